#include "console/record_reader.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// A file of the given text, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    static int serial = 0;
    path_ = ::testing::TempDir() + "record_reader_" + std::to_string(::getpid()) + "_" + std::to_string(serial++);
    std::ofstream(path_, std::ios::binary) << text;
  }
  ~TempFile() { std::remove(path_.c_str()); }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// Items described by kinds "r" (real), "i" (integer), "l" (logical), "aN"
// (text of N characters); their values are printed back for comparison.
class Items {
 public:
  explicit Items(const std::string& kinds) {
    std::istringstream in(kinds);
    std::string k;
    while (in >> k) {
      kinds_.push_back(k);
      switch (k[0]) {
        case 'r': reals_.push_back(-999.0); targets_.emplace_back(reals_.back()); break;
        case 'i': ints_.push_back(-999); targets_.emplace_back(ints_.back()); break;
        case 'l': bools_.push_back(false); targets_.emplace_back(bools_.back()); break;
        default: texts_.emplace_back("old"); targets_.emplace_back(texts_.back(), std::stoul(k.substr(1))); break;
      }
    }
  }
  const std::vector<rt::RecordTarget>& targets() const { return targets_; }

  // The values as "v|v|...": reals with 17 significant digits.
  std::string values() const {
    std::string out;
    std::size_t r = 0, i = 0, l = 0, t = 0;
    for (std::size_t n = 0; n < kinds_.size(); ++n) {
      if (n) out += '|';
      switch (kinds_[n][0]) {
        case 'r': out += real(reals_[r++]); break;
        case 'i': out += std::to_string(ints_[i++]); break;
        case 'l': out += bools_[l++] ? "T" : "F"; break;
        default: out += texts_[t++]; break;
      }
    }
    return out;
  }

  // The expected "v|v|..." with every real written the same way.
  std::string normalise(const std::string& expected) const {
    std::string out;
    std::size_t from = 0;
    for (std::size_t n = 0; n < kinds_.size(); ++n) {
      std::size_t bar = expected.find('|', from);
      std::string v = expected.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      from = bar == std::string::npos ? expected.size() : bar + 1;
      if (n) out += '|';
      out += kinds_[n][0] == 'r' ? real(std::strtod(v.c_str(), nullptr)) : v;
    }
    return out;
  }

 private:
  static std::string real(double v) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", v);
    return buf;
  }
  std::vector<std::string> kinds_;
  std::deque<double> reals_;
  std::deque<std::int32_t> ints_;
  std::deque<bool> bools_;
  std::deque<std::string> texts_;
  std::vector<rt::RecordTarget> targets_;
};

std::string nested(int groups) {
  return "(" + std::string(static_cast<std::size_t>(groups), '(') + "F1.0" +
         std::string(static_cast<std::size_t>(groups), ')') + ")";
}

struct Row {
  std::string layout;
  const char* file;      // the record lines
  const char* kinds;
  const char* expect;    // "v|v|...", or BAD (cannot be read), END, MALFORMED
  int lines_used;        // lines of the file the read took
};

const Row rows[] = {
    // Implied decimals, exponent forms, blanks.
    {"(F6.3)", "  1234\n", "r", "1.234", 1},
    {"(F6.3)", " 1.5  \n", "r", "1.5", 1},
    {"(F8.2)", " 1.5E2  \n", "r", "150", 1},
    {"(E10.3)", "   12345E1\n", "r", "123.45", 1},
    {"(D10.2)", "  1.5D+02\n", "r", "150", 1},
    {"(E8.1)", "   15+02\n", "r", "150", 1},
    {"(E8.1)", "   15-02\n", "r", "0.015", 1},
    {"(ES9.2,EN9.2,G9.2)", "  1.0E+01  2.5E-03     3.75\n", "r r r", "10|0.0025|3.75", 1},
    {"( e9.2 , 1 x, f5.1 )", "  1.0e+01  2.5\n", "r r", "10|2.5", 1},
    {"(F7.2)", " 1 2 3 \n", "r", "1.23", 1},
    {"(2F5.1)", "          \n", "r r", "0|0", 1},
    {"(F5.1,F5.1,I3)", "  1.5\n", "r r i", "1.5|0|0", 1},
    {"(F5.1)", "  1x5\n", "r", "BAD", 1},
    {"(F5.1)", " 1.5\t\n", "r", "BAD", 1},
    {"(F5.1)", "  1.5\r\n", "r", "1.5", 1},
    {"(F6.1)", " 1e400\n", "r", "BAD", 1},
    {"(F8.1)", " -1e-400\n", "r", "-0", 1},
    // Blanks as zeros, also where the line is short.
    {"(BZ,F5.1)", "  1 5\n", "r", "10.5", 1},
    {"(BZ,F6.1)", "  1\n", "r", "100", 1},
    {"(F6.1)", "  1\n", "r", "0.1", 1},
    {"(BZ,I5)", "  1\n", "i", "100", 1},
    {"(BZ,F3.0,BN,F3.0)", " 1  1 \n", "r r", "10|1", 1},
    {"(BZ,F30.25)", "1\n", "r", "10000", 1},
    {"(BZ,F30.25)", "1.5\n", "r", "1.5", 1},
    {"(BZ,E12.3)", "1.5E1\n", "r", "BAD", 1},
    {"(BZ,E12.3)", "1.5E\n", "r", "1.5", 1},
    {"(BZ,I20)", "1\n", "i", "BAD", 1},
    {"(BZ,Z6)", "f\n", "i", "15728640", 1},
    // Scale factors divide only fields without an exponent.
    {"(2P,F6.0)", "   150\n", "r", "1.5", 1},
    {"(1P,E9.2)", "  1.5E+02\n", "r", "150", 1},
    {"(-1P,F5.0)", "   15\n", "r", "150", 1},
    {"(1PF5.0,0P,F5.0)", "   15   15\n", "r r", "1.5|15", 1},
    // Integers, hexadecimal, logicals; G reads every kind.
    {"(I4,I3)", "  -7 42\n", "i i", "-7|42", 1},
    {"(I11)", " 2147483648\n", "i", "BAD", 1},
    {"(I3)", " 1.\n", "i", "BAD", 1},
    {"(Z4,Z9)", "  ff FFFFFFFF\n", "i i", "255|-1", 1},
    {"(Z9)", "100000000\n", "i", "BAD", 1},
    {"(G5.0,G5.0,G3.0,G4.0)", "   12  2.5 .Tabcd\n", "i r l a4", "12|2.5|T|abcd", 1},
    {"(L3,L4)", " .T  fx\n", "l l", "T|F", 1},
    {"(L3)", "   \n", "l", "BAD", 1},
    // A descriptor of the wrong kind for its item.
    {"(I4)", "   7\n", "r", "BAD", 1},
    {"(F4.1)", " 1.0\n", "i", "BAD", 1},
    {"(A4)", "abcd\n", "r", "BAD", 1},
    {"(F4.1)", " 1.0\n", "a4", "BAD", 1},
    {"(L1)", "T\n", "r", "BAD", 1},
    {"(Z2)", "1f\n", "r", "BAD", 1},
    // Text fields: truncation and padding.
    {"(A5)", "abcdefg\n", "a3", "cde", 1},
    {"(A3)", "abcdefg\n", "a5", "abc  ", 1},
    {"(A)", "abcdefg\n", "a4", "abcd", 1},
    {"(A)", "ab\n", "a4", "ab  ", 1},
    {"(A10)", "ab\n", "a4", "    ", 1},
    {"(5X,A3)", "abcdefghij\n", "a3", "fgh", 1},
    {"(A1,I4,A1,A1)", "F0012DN extra\n", "a1 i a1 a1", "F|12|D|N", 1},
    {"(A1,I4,A1,A1)", "f  7\n", "a1 i a1 a1", "f|7| | ", 1},
    {"(A1,I4,A1,A1)", "Fabcd\n", "a1 i a1 a1", "BAD", 1},
    {"(A1,I4,A1,A1)", "\n", "a1 i a1 a1", " |0| | ", 1},
    {"(T12,F6.3,1X,A1,1X,F7.3,1X,A1)", "Etna region 10500 S  120250 W\n", "r a1 r a1", "10.5|S|120.25|W", 1},
    {"(T12,F6.3,1X,A1,1X,F7.3,1X,A1)", "Etna region10.500 N 120.25  E\n", "r a1 r a1", "10.5|N|120.25|E", 1},
    // Positions.
    {"(T5,F3.0,TL6,F2.0,TR2,F1.0,1X,I1)", "12345678901234\n", "r r r i", "567|23|6|8", 1},
    {"(F2.0,TL9,F2.0)", "1234\n", "r r", "12|12", 1},
    {"(T99999999,F5.1,T1,I2)", "12\n", "r i", "0|12", 1},
    // "/" and reversion.
    {"(F3.0/F3.0)", "  1\n  2\n", "r r", "1|2", 2},
    {"(F3.0,2/F3.0)", "  1\nskip\n  3\n", "r r", "1|3", 3},
    {"(F3.0/F3.0)", "  1\n", "r r", "BAD", 1},
    {"(F2.0,2(F2.0))", " 1 2 3\n 4 5\n", "r r r r r", "1|2|3|4|5", 2},
    {"(2F2.0)", " 1 2\n 3\n", "r r r", "1|2|3", 2},
    {"(F1.0,(F1.0,2(F1.0)),F1.0)", "12345\n6789\n", "r r r r r r", "1|2|3|4|5|6", 2},
    {"(F1.0,2(F1.0),F1.0)", "1234\n5678\n", "r r r r r r r", "1|2|3|4|5|6|7", 2},
    {"(I2)", " 1\n 2\n 3\n", "i i i", "1|2|3", 3},
    {"(I2)", " 1\n 2\n", "i i i", "BAD", 2},
    // Termination when the items are used up.
    {"(2F4.0,/,F4.0)", "   1   2\n   3\n   4\n", "r r", "1|2", 2},
    {"(2F4.0,F4.0/F4.0)", "   1   2   3\n   4\n", "r r", "1|2", 1},
    {"(F4.0,:,/F4.0)", "   1\n   2\n", "r", "1", 1},
    {"(F4.0,3X,T1,/)", "   1\n   2\n", "r", "1", 2},
    {"(F4.0,2(1X,:),/)", "   1\n   2\n", "r", "1", 1},
    {"(F4.0/)", "   1\n", "r", "1", 1},
    {"(F4.0,2/,F4.0)", "   1\n", "r", "1", 1},
    {"(/,F4.0)", "a\nb\n", "", "", 2},
    {"(F4.0,'x')", "   1\n", "r", "BAD", 1},
    {"('x',F4.0)", "   1\n", "r", "BAD", 1},
    // Malformed layouts.
    {"2F10.3", "  1\n", "r", "MALFORMED", 0},
    {"(F10)", "  1\n", "r", "MALFORMED", 0},
    {"(F10.3", "  1\n", "r", "MALFORMED", 0},
    {"(F10.3))", "  1\n", "r", "MALFORMED", 0},
    {"(Q5)", "  1\n", "r", "MALFORMED", 0},
    {"(0F5.1)", "  1\n", "r", "MALFORMED", 0},
    {"(T0,F5.1)", "  1\n", "r", "MALFORMED", 0},
    {"(999999999X,F5.1)", "  1\n", "r", "MALFORMED", 0},
    {"", "  1\n", "r", "MALFORMED", 0},
    {nested(16), "1\n", "r", "MALFORMED", 0},
    {nested(15), "1\n", "r", "1", 1},
    // Hostile layouts: bounded work, nothing expanded, no loop.
    {"(99999999(99999999(1X)),F5.1)", "  1.5\n", "r", "0", 1},
    {"(99999999(T1,TL5,TR3),F2.0)", "12345\n", "r", "45", 1},
    {"(99999999(99999999(99999999(TR99999999))),T2,F1.0)", "12\n", "r", "2", 1},
    {"(99999999(F1.0,99999999(TR1,TL1)))", "123\n", "r r r", "1|2|3", 1},
    {"(99999999F5.1)", "  1.5  2.5\n", "r r", "1.5|2.5", 1},
    {"(99999999(/),F3.0)", "a\nb\n", "r", "BAD", 2},
    {"(A99999999)", "abc\n", "a9", "         ", 1},
    {"(A99999999,T1,A3)", "abc\n", "a2 a3", "  |abc", 1},
    {"(1X)", "abc\n", "r", "BAD", 1},
    {"()", "abc\n", "r", "BAD", 1},
    {"(1X)", "abc\n", "", "", 1},
    {"(F3.0,(1X,/))", "  1\nx\ny\n", "r r", "BAD", 2},
    {"(F0.0)", "1\n", "r", "BAD", 1},
    // The file ended before the record.
    {"(F3.0)", "", "r", "END", 0},
};

TEST(RecordReader, TableOfLayoutsLinesAndItems) {
  for (const Row& row : rows) {
    SCOPED_TRACE("layout " + row.layout + " on \"" + row.file + "\"");
    std::string why;
    auto layout = rt::RecordLayout::compile(row.layout, &why);
    if (std::string(row.expect) == "MALFORMED") {
      EXPECT_FALSE(layout.has_value());
      EXPECT_FALSE(why.empty());
      continue;
    }
    ASSERT_TRUE(layout.has_value()) << why;
    TempFile file(row.file);
    rt::TextFile f;
    ASSERT_TRUE(f.open(file.path()));
    Items items(row.kinds);
    rt::RecordStatus status = rt::read_record(f, *layout, items.targets());
    std::string expect = row.expect;
    if (expect == "BAD") {
      EXPECT_EQ(status, rt::RecordStatus::Bad);
    } else if (expect == "END") {
      EXPECT_EQ(status, rt::RecordStatus::End);
    } else {
      EXPECT_EQ(status, rt::RecordStatus::Ok);
      EXPECT_EQ(items.values(), items.normalise(expect));
    }
    EXPECT_EQ(f.line_number(), row.lines_used);
  }
}

}  // namespace
