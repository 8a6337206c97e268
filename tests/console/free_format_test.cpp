/*
 * Checks rt::read_free, which reads separated values from a line or a TextFile into typed targets
 * in the style of Fortran list-directed input. Tables give the text, the expected status and the
 * target contents afterwards, so values kept through nulls, slashes and failures are checked along
 * with those stored. Later tests follow the file cursor from one read to the next, fill arrays,
 * and compare plain numbers with the parsers in fnum.
 */
#include "console/free_format.hpp"
#include "console/number.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>
#include "tests/support/temp_files.hpp"

namespace {

using rt::FreeStatus;

// A file holding exactly `text`, in the test's temporary folder.
std::string write_file(const std::string& name, const std::string& text) {
  std::string path = rt_test::temp_path(name);
  // Binary mode keeps line ends as given, which the case with carriage returns relies on.
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

// Turns the status into text so that a failed comparison prints a readable word.
const char* name(FreeStatus s) {
  switch (s) {
    case FreeStatus::Ok: return "Ok";
    case FreeStatus::End: return "End";
    case FreeStatus::Bad: return "Bad";
  }
  return "?";
}

// Every read fills (row, column, value) as the covariance reader does; the
// old contents are -7, -8 and -9.5, so a null or an unreached target shows.
struct Triple {
  std::int32_t i = -7, j = -8;
  double v = -9.5;
};

// The three values are what the targets hold after the read, whatever the status. File cases reuse
// the type and leave the line empty, because their text comes from the file.
struct LineCase {
  const char* line;
  FreeStatus status;
  std::int32_t i, j;
  double v;
};

// Targets are filled from left to right, and a failure leaves the earlier ones stored: "1 2 x"
// gives 1 and 2 and keeps -9.5. Too few values is End on a line, but a slash or nulls complete the
// read as Ok, so "1 2" and "1 2 /" leave the same contents with different statuses. A repeat count
// without a value stands for that many nulls, so "2* 3" skips two targets and puts 3 in the last.
const LineCase line_cases[] = {
    {"  123   456  1.2345E-02", FreeStatus::Ok, 123, 456, 1.2345E-02},
    {"1,2,3", FreeStatus::Ok, 1, 2, 3},
    {"1 , 2 ,3", FreeStatus::Ok, 1, 2, 3},
    {"1\t2\t\t3", FreeStatus::Ok, 1, 2, 3},
    {"1 2 3 4 junk", FreeStatus::Ok, 1, 2, 3},      // the rest of the line is dropped
    {"1 2 3,", FreeStatus::Ok, 1, 2, 3},
    {"+1 -2 +.5", FreeStatus::Ok, 1, -2, 0.5},
    {"1 2 1.5+3", FreeStatus::Ok, 1, 2, 1500},
    {"1 2 1.5d-3", FreeStatus::Ok, 1, 2, 1.5e-3},
    {"1 2 5.", FreeStatus::Ok, 1, 2, 5},
    // nulls keep the old content
    {"1,,3", FreeStatus::Ok, 1, -8, 3},
    {"1, ,3", FreeStatus::Ok, 1, -8, 3},
    {",2,3", FreeStatus::Ok, -7, 2, 3},
    {" , , ,", FreeStatus::Ok, -7, -8, -9.5},
    {"1,2,,", FreeStatus::Ok, 1, 2, -9.5},
    // a slash ends the read
    {"1 2 /", FreeStatus::Ok, 1, 2, -9.5},
    {"1 2,/", FreeStatus::Ok, 1, 2, -9.5},
    {"1/ 2 3", FreeStatus::Ok, 1, -8, -9.5},
    {"/", FreeStatus::Ok, -7, -8, -9.5},
    // repeat counts
    {"2*5 6", FreeStatus::Ok, 5, 5, 6},
    {"3*7", FreeStatus::Ok, 7, 7, 7},
    {"5*1", FreeStatus::Ok, 1, 1, 1},               // copies beyond the last target are dropped
    {"2* 3", FreeStatus::Ok, -7, -8, 3},
    {"1 2*", FreeStatus::Ok, 1, -8, -9.5},
    {"2*,3", FreeStatus::Ok, -7, -8, 3},
    {"1 2*4/", FreeStatus::Ok, 1, 4, 4},
    // a line read never continues
    {"1 2", FreeStatus::End, 1, 2, -9.5},
    {"", FreeStatus::End, -7, -8, -9.5},
    {"   \t ", FreeStatus::End, -7, -8, -9.5},
    // values that do not read as the target's type
    {"1 2 x", FreeStatus::Bad, 1, 2, -9.5},
    {"1 2 3x", FreeStatus::Bad, 1, 2, -9.5},
    {"1.5 2 3", FreeStatus::Bad, -7, -8, -9.5},
    {"1e3 2 3", FreeStatus::Bad, -7, -8, -9.5},
    {"99999999999 2 3", FreeStatus::Bad, -7, -8, -9.5},
    {"1 2 1e400", FreeStatus::Bad, 1, 2, -9.5},     // out of range, and no trap
    {"1 2 nan", FreeStatus::Bad, 1, 2, -9.5},
    {"1 2 '3'", FreeStatus::Bad, 1, 2, -9.5},
    {"0*1 2 3", FreeStatus::Bad, -7, -8, -9.5},
    {"*1 2 3", FreeStatus::Bad, -7, -8, -9.5},
    {"-2*1 2 3", FreeStatus::Bad, -7, -8, -9.5},
    {"2*3*4 5", FreeStatus::Bad, -7, -8, -9.5},
    {"2*1.5 3", FreeStatus::Bad, -7, -8, -9.5},
};

TEST(FreeFormat, LineReads) {
  for (const LineCase& c : line_cases) {
    // A new Triple for each case, since a value left from the case before would hide a target that
    // was not written.
    Triple t;
    FreeStatus s = rt::read_free(c.line, {t.i, t.j, t.v});
    EXPECT_STREQ(name(s), name(c.status)) << '"' << c.line << '"';
    EXPECT_EQ(t.i, c.i) << '"' << c.line << '"';
    EXPECT_EQ(t.j, c.j) << '"' << c.line << '"';
    EXPECT_EQ(t.v, c.v) << '"' << c.line << '"';
  }
}

TEST(FreeFormat, OneValueReadsAsTheConsolePromptersUseIt) {
  struct Case {
    const char* text;
    FreeStatus status;
    double v;
  };
  // A comma separates values and is no decimal sign, so "1,5" gives 1 and the 5 is ignored. A lone
  // comma or slash is Ok and keeps the 42, which is how an answer can leave a default in place.
  const Case cases[] = {
      {"1,5        ", FreeStatus::Ok, 1},    {"  1.5e3    ", FreeStatus::Ok, 1500},
      {"12345678901", FreeStatus::Ok, 12345678901.0}, {",          ", FreeStatus::Ok, 42},
      {"/          ", FreeStatus::Ok, 42},   {" '         ", FreeStatus::Bad, 42},
  };
  for (const Case& c : cases) {
    double v = 42;
    EXPECT_STREQ(name(rt::read_free(c.text, {v})), name(c.status)) << '"' << c.text << '"';
    EXPECT_EQ(v, c.v) << '"' << c.text << '"';
  }
  std::int32_t k = 9;
  EXPECT_EQ(rt::read_free("12 34", {k}), FreeStatus::Ok);
  EXPECT_EQ(k, 12);
  // An integer target refuses a fraction instead of truncating it, and k still holds 12 after both
  // failures.
  EXPECT_EQ(rt::read_free("12.5", {k}), FreeStatus::Bad);
  EXPECT_EQ(rt::read_free("99999999999", {k}), FreeStatus::Bad);
  EXPECT_EQ(k, 12);
}

// An empty list of reads means that the very first read already reports End.
struct FileCase {
  const char* text;
  // The outcome of successive reads of a triple, until End.
  std::vector<LineCase> reads;
};

TEST(FreeFormat, FileReadsStartOnANewLineAndContinueOntoFollowingLines) {
  // A read takes as many lines as it needs, passing over blank ones, and drops what is left of its
  // last line: after "1 2 3 4" the next read starts with 5, not 4. A bad value also uses up its
  // line, so the read after "1 2 x" begins at 4.
  const FileCase cases[] = {
      {"1\n2\n3\n4 5 6\n", {{"", FreeStatus::Ok, 1, 2, 3}, {"", FreeStatus::Ok, 4, 5, 6}}},
      {"1 2 3 4\n5 6 7\n", {{"", FreeStatus::Ok, 1, 2, 3}, {"", FreeStatus::Ok, 5, 6, 7}}},
      {"\n\n1 2\n \t\n3\n", {{"", FreeStatus::Ok, 1, 2, 3}}},
      {"1 2 /\n3 4 5\n", {{"", FreeStatus::Ok, 1, 2, -9.5}, {"", FreeStatus::Ok, 3, 4, 5}}},
      {"1 2 x\n4 5 6", {{"", FreeStatus::Bad, 1, 2, -9.5}, {"", FreeStatus::Ok, 4, 5, 6}}},
      {"1 2 3\r\n4 5 6\r\n", {{"", FreeStatus::Ok, 1, 2, 3}, {"", FreeStatus::Ok, 4, 5, 6}}},
      // a comma after a line end separates; a second comma is a null
      {"1\n,2 3\n", {{"", FreeStatus::Ok, 1, 2, 3}}},
      {"1,\n,3\n", {{"", FreeStatus::Ok, 1, -8, 3}}},
      {"2*\n3\n", {{"", FreeStatus::Ok, -7, -8, 3}}},
      {"1 2\n", {{"", FreeStatus::End, 1, 2, -9.5}}},
      {"", {}},
  };
  int number = 0;
  for (const FileCase& c : cases) {
    std::string path = write_file("free" + std::to_string(++number) + ".txt", c.text);
    rt::TextFile f;
    // Stops the test here, as the reads below need an open file.
    ASSERT_TRUE(f.open(path));
    for (const LineCase& r : c.reads) {
      Triple t;
      FreeStatus s = rt::read_free(f, {t.i, t.j, t.v});
      EXPECT_STREQ(name(s), name(r.status)) << "file " << number;
      EXPECT_EQ(t.i, r.i) << "file " << number;
      EXPECT_EQ(t.j, r.j) << "file " << number;
      EXPECT_EQ(t.v, r.v) << "file " << number;
    }
    Triple t;
    // One more read than listed must report End, which also shows that End repeats once it has
    // been reached.
    EXPECT_EQ(rt::read_free(f, {t.i, t.j, t.v}), FreeStatus::End) << "file " << number;
  }
}

TEST(FreeFormat, FileReadLeavesTheCursorAfterTheLastLineRead) {
  rt::TextFile f;
  ASSERT_TRUE(f.open(write_file("cursor.txt", "header\n1\n2 3 rest\nnext line\n")));
  std::string_view line;
  ASSERT_EQ(f.next(line), rt::TextFile::Status::Ok);
  Triple t;
  ASSERT_EQ(rt::read_free(f, {t.i, t.j, t.v}), FreeStatus::Ok);
  EXPECT_EQ(f.line_number(), 3);
  ASSERT_EQ(f.next(line), rt::TextFile::Status::Ok);
  EXPECT_EQ(line, "next line");
}

TEST(FreeFormat, ArraysOfValues) {
  rt::TextFile f;
  ASSERT_TRUE(f.open(write_file("arrays.txt", "1.5 2*0\n,,4\n7 8 9\n")));
  std::vector<double> row(5, -1.0);
  ASSERT_EQ(rt::read_free(f, std::span<double>(row)), FreeStatus::Ok);
  // The line end and the first comma together separate the third value from the fourth; the second
  // comma makes the fourth a null, which keeps its -1, and 4 fills the last place.
  EXPECT_EQ(row, (std::vector<double>{1.5, 0, 0, -1, 4}));
  std::vector<std::int32_t> nodes(2, 0);
  ASSERT_EQ(rt::read_free(f, std::span<std::int32_t>(nodes)), FreeStatus::Ok);
  // Two targets take 7 and 8, and the 9 is dropped with its line.
  EXPECT_EQ(nodes, (std::vector<std::int32_t>{7, 8}));
  EXPECT_EQ(rt::read_free("1 x", std::span<std::int32_t>(nodes)), FreeStatus::Bad);
  // The 1 was stored before the x failed, so an array can be left partly overwritten.
  EXPECT_EQ(nodes, (std::vector<std::int32_t>{1, 8}));
}

}  // namespace

namespace {

// The quick paths for plain numbers must give exactly what the full number
// syntax gives.
TEST(FreeFormat, PlainNumbersReadAsTheFullSyntaxReadsThem) {
  // Hand-picked edges of double: both zeros, 1e22 and 1e23 on either side of the last exact power
  // of ten, 9007199254740993, which has no exact double, and the smallest and largest magnitudes.
  std::vector<std::string> tokens = {
      "0",        "-0",        "+0.0",      "-0.0e5",    "1e22",       "1e23",        "1e-22",
      "1e-23",    "5e-324",    "9007199254740992",      "9007199254740993",         "123456789012345678",
      "1234567890123456789",   "12345678901234567890",  "0.1",        "0.3",         "2.2250738585072014e-308",
      "1.7976931348623157e308", "4.35D+02", "4.35d-02", "12.e3",      ".5E1",        "00000000000000000000001.5",
      "1.5e0003", "1.5e00003", "1E+0",      "3.14159265358979",        "0.0174532925199433"};
  unsigned seed = 12345;
  // Unsigned arithmetic wraps by definition, and the fixed seed lets a failure be repeated.
  auto next = [&seed] { return seed = seed * 1103515245u + 12345u; };
  // The longest token comes from a magnitude of 1e25 with 17 decimals: sign, 26 digits, point and
  // decimals make 45 characters, which fits.
  char buf[64];
  for (int n = 0; n < 4000; ++n) {
    const double x = (static_cast<double>(next() % 2000000) - 1e6) * std::pow(10.0, static_cast<int>(next() % 40) - 20);
    const int digits = static_cast<int>(next() % 18);
    // Odd n writes the exponent form and even n the plain decimal form.
    std::snprintf(buf, sizeof buf, n % 2 ? "%.*E" : "%.*f", digits, x);
    tokens.emplace_back(buf);
  }
  for (const std::string& t : tokens) {
    double expected = -1, got = -1;
    const bool ok = fnum::read_real(t, expected);
    // Both readers must agree on refusal as well as on the value.
    EXPECT_EQ(rt::read_free(t, {got}) == FreeStatus::Ok, ok) << t;
    if (ok) {
      EXPECT_EQ(got, expected) << t;
      // Needed because -0.0 and 0.0 compare equal, so the check above would miss a lost sign.
      EXPECT_EQ(std::signbit(got), std::signbit(expected)) << t;
    }
  }
  // Values on both sides of the 32-bit limits, and small ones with many leading zeros, for which
  // the length of the token says nothing about overflow.
  const char* ints[] = {"0", "-0", "+7", "2147483647", "-2147483648", "2147483648", "-2147483649",
                        "9999999999", "0000000000012", "-00000000000000000042", "12345678901"};
  for (const char* t : ints) {
    std::int32_t expected = -1, got = -1;
    const bool ok = fnum::read_int(t, expected);
    EXPECT_EQ(rt::read_free(t, {got}) == FreeStatus::Ok, ok) << t;
    // A refused token must leave the -1 untouched.
    EXPECT_EQ(got, ok ? expected : -1) << t;
  }
}

}  // namespace
