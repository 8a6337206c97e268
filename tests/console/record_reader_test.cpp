/*
 * Tests reading text records under a layout in the style of Fortran formats. A layout is compiled
 * once and then applied to a line, a file, or a line that continues in a file; the values go into
 * targets that refer to the caller's variables, and the status is Ok, Bad or End. Most cases sit
 * in one table, which Items supports by creating variables for a list of kinds and printing them
 * back as text. The last test feeds random layouts and lines from Fuzz and checks properties that
 * hold whatever the values are.
 */
#include "console/record_reader.hpp"

#include "console/format.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>
#include "tests/support/temp_files.hpp"

namespace {

// A file of the given text, removed at the end of the test.
class TempFile {
 public:
  explicit TempFile(const std::string& text) {
    // Numbers the files, so that two TempFile objects alive at once in this process do not share a
    // path.
    static int serial = 0;
    path_ = rt_test::temp_path("record_reader_" + std::to_string(serial++));
    // Binary mode keeps the bytes as given, which matters for the row with a carriage return. The
    // stream is a temporary, so it is flushed and closed by the end of this statement, before a
    // test opens the file.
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
  // For each kind this adds a variable with a starting value and a target bound to it. Targets are
  // in the order of the kinds, although the variables are kept in one container per type.
  explicit Items(const std::string& kinds) {
    std::istringstream in(kinds);
    std::string k;
    while (in >> k) {
      kinds_.push_back(k);
      switch (k[0]) {
        case 'r': reals_.push_back(-999.0); targets_.emplace_back(reals_.back()); break;
        case 'i': ints_.push_back(-999); targets_.emplace_back(ints_.back()); break;
        case 'l': bools_.push_back(false); targets_.emplace_back(bools_.back()); break;
        // The number after the letter is the text length, so "a12" gives a target of 12
        // characters. The starting text "old" is expected to be replaced by exactly that many.
        default: texts_.emplace_back("old"); targets_.emplace_back(texts_.back(), std::stoul(k.substr(1))); break;
      }
    }
  }
  const std::vector<rt::RecordTarget>& targets() const { return targets_; }

  // The values as "v|v|...": reals with 17 significant digits.
  std::string values() const {
    // Each type has its own running index, since the variables were stored by type; stepping
    // through kinds_ restores the order of the items.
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
    // Lets the table say 1.234 where values() prints 17 digits: each real is parsed and printed
    // again in the same form. The sign of zero survives this, so an expected "-0" does not match a
    // plain 0.
    std::string out;
    std::size_t from = 0;
    for (std::size_t n = 0; n < kinds_.size(); ++n) {
      std::size_t bar = expected.find('|', from);
      std::string v = expected.substr(from, bar == std::string::npos ? std::string::npos : bar - from);
      // After the last value this moves to the end of the text, where substr yields an empty
      // string instead of throwing.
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
  // Deques, because adding at the end leaves references to earlier elements valid, and the targets
  // rely on that; a vector would move its elements as it grows. A vector of bool would not even
  // have elements that a bool reference can bind to.
  std::deque<double> reals_;
  std::deque<std::int32_t> ints_;
  std::deque<bool> bools_;
  std::deque<std::string> texts_;
  std::vector<rt::RecordTarget> targets_;
};

// The outer pair comes on top of the groups. The table uses this to fix the depth limit: 15 groups
// inside the outer pair compile and 16 are refused.
std::string nested(int groups) {
  return "(" + std::string(static_cast<std::size_t>(groups), '(') + "F1.0" +
         std::string(static_cast<std::size_t>(groups), ')') + ")";
}

// One layout applied to one small file. For instance, "(BZ,F6.1)" on "  1" fills the short line up
// to six columns and takes blanks as zeros, giving 001000, and one implied decimal makes that 100.
// Without BZ the same line gives 0.1.
struct Row {
  std::string layout;
  const char* file;      // the record lines
  const char* kinds;
  const char* expect;    // "v|v|...", or BAD (cannot be read), END, MALFORMED
  int lines_used;        // lines of the file the read took
};

// Some rows worth tracing. "(A5)" into three characters keeps the rightmost ones, cde, while
// "(A3)" into five pads on the right. "(T5,F3.0,TL6,F2.0,TR2,F1.0,1X,I1)" reads columns 5-7, steps
// back to column 2 for 23, skips to column 6 for 6 and then to column 8 for 8. With items left
// over at the closing parenthesis, reading goes on with a new line at the last inner group, count
// included: "(F1.0,2(F1.0),F1.0)" takes 1 to 4 from the first line and 5 to 7 from the second.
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

// Compiles each layout, reads one record and compares status, values and lines taken. A malformed
// layout must be refused with a reason, and no file is read for it. The rows with counts of
// 99999999 guard the running time as much as the result: "(99999999(T1,TL5,TR3),F2.0)" must settle
// at column 4 and read 45 without stepping through each repetition.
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
    // Fresh variables for each row, so a value left by an earlier row cannot make this one pass.
    Items items(row.kinds);
    rt::RecordStatus status = rt::read_record(f, *layout, items.targets());
    std::string expect = row.expect;
    if (expect == "BAD") {
      // After a failed read the items are not compared, so this table promises nothing about what
      // they then hold.
      EXPECT_EQ(status, rt::RecordStatus::Bad);
    } else if (expect == "END") {
      // End means that no line was left to start the record. A file that runs out in the middle of
      // one gives Bad, as for "(F3.0/F3.0)" on a single line.
      EXPECT_EQ(status, rt::RecordStatus::End);
    } else {
      EXPECT_EQ(status, rt::RecordStatus::Ok);
      EXPECT_EQ(items.values(), items.normalise(expect));
    }
    // Lines are counted on failed reads too. Once the items are used up, the layout is still
    // followed to the next descriptor that needs one: "(2F4.0,/,F4.0)" with two items passes the
    // slash and takes 2 lines, whereas the colon in "(F4.0,:,/F4.0)" stops it after 1.
    EXPECT_EQ(f.line_number(), row.lines_used);
  }
}

TEST(RecordReader, OneLineOfTextHasNothingAfterIt) {
  auto header = rt::RecordLayout::compile("(A1,I4,A1,A1)");
  ASSERT_TRUE(header);
  std::string f1, t1, t2;
  std::int32_t number = 0;
  // Each text target carries its own length. I4 takes 0042 as 42, and the letters keep their case.
  EXPECT_EQ(rt::read_record("f0042dn", *header, {{f1, 1}, number, {t1, 1}, {t2, 1}}), rt::RecordStatus::Ok);
  EXPECT_EQ(f1 + t1 + t2, "fdn");
  EXPECT_EQ(number, 42);

  auto two = rt::RecordLayout::compile("(F3.0/F3.0)");
  ASSERT_TRUE(two);
  double a = 0, b = 0;
  EXPECT_EQ(rt::read_record("  1", *two, {a, b}), rt::RecordStatus::Bad);   // needs a second line
  EXPECT_EQ(rt::read_record("  1", *two, {a}), rt::RecordStatus::Ok);       // the "/" after the last item
  EXPECT_EQ(a, 1.0);
  auto revert = rt::RecordLayout::compile("(F3.0)");
  ASSERT_TRUE(revert);
  // The second item sends the layout back to its start, which calls for another line, and a single
  // line of text has none.
  EXPECT_EQ(rt::read_record("  1", *revert, {a, b}), rt::RecordStatus::Bad);
}

// The line passed in serves as the first line of the record, and the slash then takes "  2" from
// the file. This is for a caller that has already read a line to inspect it.
TEST(RecordReader, ALineAlreadyTakenContinuesInItsFile) {
  TempFile file("  2\n  3\n  4\n");
  rt::TextFile f;
  ASSERT_TRUE(f.open(file.path()));
  auto lay = rt::RecordLayout::compile("(F3.0/F3.0)");
  ASSERT_TRUE(lay);
  double a = 0, b = 0;
  EXPECT_EQ(rt::read_record("  1", f, *lay, {a, b}), rt::RecordStatus::Ok);
  EXPECT_EQ(a, 1.0);
  EXPECT_EQ(b, 2.0);
  std::string_view line;
  ASSERT_EQ(f.next(line), rt::TextFile::Status::Ok);   // the record read left line 3 alone
  EXPECT_EQ(line, "  3");
}

// The .GPS frame: the count pass takes two reals per record, the full pass
// every item, and both see the same records.
TEST(RecordReader, CountPassAndFullPassAgree) {
  // A record is 2 x 10 + 5 x 8 + 1 + 80 + 80 = 221 columns wide; the count pass needs no more than
  // the first 20.
  const std::string layout_text = "(2F10.3,5F8.2,1X,A80,A80)";
  std::string text;
  const char* sites[] = {"ALPH", "BRAV", "CHAR"};
  for (int k = 0; k < 3; ++k) {
    // The same layout writes and reads the records. The coordinates have at most two decimals, so
    // F10.3 loses nothing and they can be compared exactly below.
    text += ff::format(layout_text, {-122.5 + k, 37.25 - k, 1.0 * k, -2.0, 0.5, 0.25, 0.125,
                                     "note" + std::string(76, '.'), rt::pad_cut(std::string(" ") + sites[k], 80)});
    text += "\n";
  }
  // The first ten columns are three blanks and "garbage", which is no real, so this line stops the
  // counting loop with Bad rather than End.
  text += "   garbage   x  \n";
  TempFile file(text);
  auto lay = rt::RecordLayout::compile(layout_text);
  ASSERT_TRUE(lay);
  rt::TextFile f;
  ASSERT_TRUE(f.open(file.path()));

  int count = 0;
  double lon = 0, lat = 0;
  while (rt::read_record(f, *lay, {lon, lat}) == rt::RecordStatus::Ok) ++count;
  EXPECT_EQ(count, 3);

  // The count pass has already gone past the last good record, so the full pass must start again
  // from the top.
  f.rewind();
  double r[5];
  std::string note, site;
  for (int k = 0; k < count; ++k) {
    ASSERT_EQ(rt::read_record(f, *lay, {lon, lat, r[0], r[1], r[2], r[3], r[4], {note, 80}, {site, 80}}),
              rt::RecordStatus::Ok);
    EXPECT_EQ(lon, -122.5 + k);
    EXPECT_EQ(lat, 37.25 - k);
    EXPECT_EQ(r[0], 1.0 * k);
    EXPECT_EQ(r[4], 0.13);   // written as "0.13" by F8.2
    EXPECT_EQ(note, "note" + std::string(76, '.'));
    EXPECT_EQ(site, std::string(" ") + sites[k] + std::string(75, ' '));
  }
  // A record that cannot be read is still taken from the file, which is why the read after it
  // reaches the end instead of failing on the same line again.
  EXPECT_EQ(rt::read_record(f, *lay, {lon, lat}), rt::RecordStatus::Bad);
  EXPECT_EQ(rt::read_record(f, *lay, {lon, lat}), rt::RecordStatus::End);
}

// Random layouts (well-formed, hostile and garbled) against random lines: no
// crash, no hang, texts of their exact length, and a read of fewer items
// agrees with a successful read of more.
class Fuzz {
 public:
  explicit Fuzz(unsigned seed) : rng_(seed) {}

  // Builds a layout from the grammar below and damages about one in three, so the compiler meets
  // both sound text and near misses.
  std::string layout() {
    std::string s = "(" + list(0) + ")";
    if (pick(3) == 0) garble(s);
    return s;
  }
  std::string line() {
    // There is no '|' here, because Items::values() separates values with it and a text item
    // containing one would upset the splitting in expect_texts_sized. There is no line end either,
    // so one call makes one line.
    static const char chars[] = " 0123456789.+-EeDdTtFfab\t";
    std::size_t n = pick(5) == 0 ? pick(300) : pick(40);
    std::string s;
    // The size of the array includes the closing null character, which is left out of the choice.
    for (std::size_t k = 0; k < n; ++k) s += chars[pick(sizeof chars - 1)];
    return s;
  }
  std::string kinds() {
    static const char* kinds[] = {"r", "i", "l", "a1", "a5", "a12"};
    std::string s;
    // Gives zero to six kinds, each followed by a blank; the prefix taken in the random test
    // relies on that trailing blank.
    for (std::size_t n = pick(7); n > 0; --n) s += std::string(kinds[pick(6)]) + " ";
    return s;
  }
  // Yields 0 to n - 1. n must not be zero, since it is the divisor.
  std::size_t pick(std::size_t n) { return static_cast<std::size_t>(rng_() % n); }

 private:
  std::mt19937 rng_;

  // One time in six a huge count, to catch work that grows with the repetitions, and one time in
  // six a number from 0 to 3, so that zero turns up where a layout may not allow it.
  std::string count() {
    switch (pick(6)) {
      case 0: return "99999999";
      case 1: return std::to_string(pick(4));
      default: return std::to_string(1 + pick(12));
    }
  }
  std::string list(int depth) {
    std::string s;
    for (std::size_t n = 1 + pick(4); n > 0; --n) {
      if (!s.empty()) s += ",";
      s += item(depth);
    }
    return s;
  }
  std::string item(int depth) {
    static const char* reals[] = {"F", "E", "ES", "EN", "D", "G"};
    // Nesting is not cut off at depth 6, just made rarer. Above that depth 3 of 14 choices open a
    // group with a list; from there on it is 1 of 12. With 2.5 items per list on average, that is
    // about 0.2 further groups per list, so the recursion dies out.
    switch (pick(depth < 6 ? 14 : 12)) {
      case 0: case 1: case 2: return (pick(2) ? count() : "") + reals[pick(6)] + count() + "." + count();
      case 3: return (pick(2) ? count() : "") + "I" + count();
      case 4: return (pick(2) ? count() : "") + "A" + (pick(2) ? count() : "");
      case 5: return std::string(pick(2) ? "L" : "Z") + count();
      case 6: return count() + "X";
      case 7: { static const char* t[] = {"T", "TL", "TR"}; return t[pick(3)] + count(); }
      case 8: return pick(2) ? "/" : count() + "/";
      case 9: { static const char* m[] = {":", "BN", "BZ", "SP", "S", "'x'", "1P", "-2P"}; return m[pick(8)]; }
      case 10: return count() + "(" + list(depth + 1) + ")";
      case 11: return "()";
      default: return count() + "(" + list(depth + 1) + ")";
    }
  }
  void garble(std::string& s) {
    static const char chars[] = "()/,:.'0123456789FEIADGLZXTPSBNR -+";
    // One to three edits, each deleting, inserting or replacing a character. The test for an empty
    // string protects pick, which cannot take zero.
    for (std::size_t n = 1 + pick(3); n > 0 && !s.empty(); --n) {
      std::size_t at = pick(s.size());
      switch (pick(3)) {
        case 0: s.erase(at, 1); break;
        case 1: s.insert(at, 1, chars[pick(sizeof chars - 1)]); break;
        default: s[at] = chars[pick(sizeof chars - 1)]; break;
      }
    }
  }
};

void expect_texts_sized(const Items& items, const std::string& kinds) {
  // Finds each item's value by walking the separators in step with the kinds. Reals, integers and
  // logicals are merely stepped over, since their printed width varies.
  std::string values = items.values();
  // Texts hold exactly their length whenever the read succeeded.
  std::istringstream in(kinds);
  std::string k;
  std::size_t from = 0;
  while (in >> k) {
    std::size_t bar = values.find('|', from);
    std::size_t len = (bar == std::string::npos ? values.size() : bar) - from;
    if (k[0] == 'a') {
      EXPECT_EQ(len, std::stoul(k.substr(1)));
    }
    from = bar == std::string::npos ? values.size() : bar + 1;
  }
}

TEST(RecordReader, RandomLayoutsAndLinesNeverCrashOrHang) {
  // The fixed seed gives the same sequence of random numbers on each run, and the trace below
  // shows the layout that failed.
  Fuzz fuzz(20261221u);
  std::string lines;
  for (int n = 0; n < 200; ++n) lines += fuzz.line() + "\n";
  TempFile file(lines);
  rt::TextFile f;
  ASSERT_TRUE(f.open(file.path()));

  int compiled = 0, read_ok = 0;
  for (int round = 0; round < 3000; ++round) {
    std::string text = fuzz.layout();
    SCOPED_TRACE(text);
    auto lay = rt::RecordLayout::compile(text);
    // Being refused is a valid outcome for a random layout; the test is that compiling returns at
    // all.
    if (!lay) continue;
    ++compiled;
    std::string kinds = fuzz.kinds();

    std::string line = fuzz.line();
    Items all(kinds);
    if (rt::read_record(line, *lay, all.targets()) == rt::RecordStatus::Ok) {
      ++read_ok;
      expect_texts_sized(all, kinds);
      // The first items alone read the same values.
      std::string prefix = kinds.substr(0, kinds.find(' ', fuzz.pick(kinds.size() + 1)));
      Items some(prefix);
      ASSERT_EQ(rt::read_record(line, *lay, some.targets()), rt::RecordStatus::Ok) << kinds << " / " << prefix;
      // The shorter list must print as the beginning of the longer one, since both start with the
      // same items.
      EXPECT_EQ(all.values().substr(0, some.values().size()), some.values());
    }

    // Records through the whole file; every read takes at least one line.
    f.rewind();
    rt::RecordStatus status;
    // The file has 200 lines and each read takes at least one, so End must come by the 201st read.
    // The loop condition lets one more read happen, so a reader that makes no progress fails the
    // check below instead of running forever.
    long reads = 0;
    do {
      // New items for every read, including those after a Bad record, which do not stop the loop.
      Items items(kinds);
      status = rt::read_record(f, *lay, items.targets());
      if (status == rt::RecordStatus::Ok) expect_texts_sized(items, kinds);
      ++reads;
    } while (status != rt::RecordStatus::End && reads <= 201);
    EXPECT_LE(reads, 201);
  }
  std::printf("%d of 3000 layouts compiled, %d single-line reads succeeded\n", compiled, read_ok);
  // These floors keep the test meaningful: if a change made nearly every random layout or read
  // fail, the checks above would pass without testing much.
  EXPECT_GT(compiled, 1000);
  EXPECT_GT(read_ok, 100);
}

}  // namespace
