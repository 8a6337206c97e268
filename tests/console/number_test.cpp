/*
 * Checks the number readers in fnum against fixed tables and against the standard library.
 * read_real and read_int take a whole token and must refuse leftovers, while the field readers
 * take fixed-width text with implied decimals, blanks and a scale. read_decimal is held to a
 * stricter rule: it must accept, refuse and round exactly as std::from_chars does, first on chosen
 * edge cases and then on seeded random decimals. The two real readers differ in syntax, since
 * read_real accepts "+.5", "1.5D3" and "1.5+3", which from_chars does not read as whole tokens.
 */
#include "console/number.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace {

// One token with the expected verdict; value is compared only for tokens that should be accepted,
// so the refused rows carry a dummy 0.
struct RealCase {
  const char* text;
  bool ok;
  double value;
};

// An exponent may follow E or D in either case, or just a sign: "1.5-3" is 1.5 times 10 to the -3,
// or 0.0015. The range ends differ: "1e400" is refused, but "1e-400" is accepted and becomes 0.
const RealCase free_cases[] = {
    {"1.5", true, 1.5},        {"-2", true, -2.0},        {"+.5", true, 0.5},
    {"3.", true, 3.0},         {"1.5e3", true, 1500.0},   {"1.5D3", true, 1500.0},
    {"1.5d-3", true, 0.0015},  {"1.5E+3", true, 1500.0},  {"1.5+3", true, 1500.0},
    {"1.5-3", true, 0.0015},   {"2e0", true, 2.0},        {"0.000", true, 0.0},
    {"1e400", false, 0},       {"-1e400", false, 0},      {"1.8e308", false, 0},
    {"1e-400", true, 0.0},     {"", false, 0},            {".", false, 0},
    {"-", false, 0},           {"1.5e", false, 0},        {"e5", false, 0},
    {"1.5x", false, 0},        {"1..5", false, 0},        {"nan", false, 0},
    {"inf", false, 0},         {"1,5", false, 0},         {"12345678901234567890123", true, 1.2345678901234568e22},
};

TEST(NumberSyntax, FreeFormatReals) {
  for (const auto& c : free_cases) {
    double v = -99;
    bool ok = fnum::read_real(c.text, v);
    EXPECT_EQ(ok, c.ok) << '"' << c.text << '"';
    // Skips the value check after a wrong verdict, which has already been reported, so one bad row
    // does not give two failures.
    if (ok && c.ok) {
      // Exact equality is intended: the reader must give the same double as the compiler does for
      // the literal.
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

// Both ends of the 32-bit range must be readable and one past the upper end refused. A real such
// as "1.0" or "1e3" is no integer, even where its value is whole.
TEST(NumberSyntax, Integers) {
  std::int32_t v = 0;
  EXPECT_TRUE(fnum::read_int("2147483647", v));
  EXPECT_EQ(v, 2147483647);
  EXPECT_TRUE(fnum::read_int("-2147483648", v));
  // Written as a subtraction because 2147483648 does not fit in an int, so the minimum cannot be
  // spelled as one negated int literal.
  EXPECT_EQ(v, -2147483647 - 1);
  EXPECT_FALSE(fnum::read_int("2147483648", v));
  EXPECT_FALSE(fnum::read_int("99999999999999999999", v));
  EXPECT_FALSE(fnum::read_int("1.0", v));
  EXPECT_FALSE(fnum::read_int("1e3", v));
  EXPECT_FALSE(fnum::read_int("+", v));
}

// The arguments after the text are the implied decimals, the scale, and whether blanks count as
// zeros. With two implied decimals "12345" gives 12345 / 100 = 123.45.
TEST(NumberSyntax, FixedFieldsImpliedDecimalsBlanksAndScale) {
  double v = -1;
  EXPECT_TRUE(fnum::read_real_field("   12345", 2, 0, false, v));
  EXPECT_DOUBLE_EQ(v, 123.45);
  EXPECT_TRUE(fnum::read_real_field(" 1.2345", 2, 0, false, v));   // a point wins over d
  EXPECT_DOUBLE_EQ(v, 1.2345);
  EXPECT_TRUE(fnum::read_real_field("        ", 3, 0, false, v));
  EXPECT_EQ(v, 0.0);
  EXPECT_TRUE(fnum::read_real_field(" 1 2. 5", 0, 0, false, v));   // blanks ignored
  EXPECT_DOUBLE_EQ(v, 12.5);
  EXPECT_TRUE(fnum::read_real_field(" 1.5  ", 0, 0, true, v));      // BZ: trailing zeros
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_TRUE(fnum::read_real_field("  15E1 ", 0, 0, true, v));     // BZ: exponent 10
  EXPECT_DOUBLE_EQ(v, 15e10);
  EXPECT_TRUE(fnum::read_real_field("  150", 0, 1, false, v));      // 1P: divided by 10
  EXPECT_DOUBLE_EQ(v, 15.0);
  EXPECT_TRUE(fnum::read_real_field("1.5E2", 0, 1, false, v));      // not with an exponent
  EXPECT_DOUBLE_EQ(v, 150.0);
  // A tab does not count as a blank here, so the field is refused rather than read as 1.5.
  EXPECT_FALSE(fnum::read_real_field(" 1.5\t", 0, 0, false, v));
  std::int32_t n = -1;
  // An all-blank field is a valid zero; n starts at -1 so that a reader which left it alone would
  // fail the next check.
  EXPECT_TRUE(fnum::read_int_field("   ", false, n));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(fnum::read_int_field(" -4 2", false, n));
  EXPECT_EQ(n, -42);
}

}  // namespace

namespace {

// The outcome of std::from_chars on the whole token, as read_decimal must give it.
bool from_chars_whole(const std::string& token, double& v) {
  double x = 0;
  const auto r = std::from_chars(token.data(), token.data() + token.size(), x);
  // from_chars succeeds on a readable prefix, for example the "1" of "1e", so the end pointer must
  // be checked as well as the error code.
  if (r.ec != std::errc() || r.ptr != token.data() + token.size()) return false;
  v = x;
  return true;
}

void expect_as_from_chars(const std::string& token) {
  // Both start from the same marker, so for a refused token the bit comparison below also requires
  // read_decimal to leave its output untouched.
  double want = -99, got = -99;
  const bool ok = from_chars_whole(token, want);
  ASSERT_EQ(fnum::read_decimal(token, got), ok) << token;
  // Compared as bits because -0.0 == 0.0 holds for doubles and would hide a lost sign.
  ASSERT_EQ(std::bit_cast<std::uint64_t>(got), std::bit_cast<std::uint64_t>(want)) << token;
}

}  // namespace

TEST(NumberSyntax, DecimalsReadToTheBitAsFromChars) {
  // The edges of the short conversion (19 digits, 2^53, 10^22, four exponent
  // digits), signed zeros, and what from_chars refuses or stops early at.
  const char* cases[] = {
      "4.016810E+00", "-5.575215E-01", "0", "-0", "-0.000000E+00", "0e9999", "1e22", "1e23", "9007199254740992",
      "9007199254740993", "9007199254740993e-5", "1234567890123456789", "12345678901234567890", "0.1", "0.3",
      "1e-22", "1e-23", "123456789e-22", "2.2250738585072014e-308", "4.9e-324", "1e-400", "1e400", "1.7976931348623157e308",
      "1.8e308", "5.", ".5", "-.5", "1.e5", "1e+05", "1E-0005", "1e00001", "", "-", ".", "-.", "e5", "1e", "1e+",
      "1e5.", "1.5.", "1..5", "--1", "+1", "1-", "1e5e5", "1.5-3", "00000000000000000000001", "0.00000000000000000000000001",
      "1234567890.123456789e-9",
  };
  for (const char* c : cases) expect_as_from_chars(c);
  // Seeded random decimals of every length and exponent the files hold, and beyond.
  std::mt19937_64 rng(20270104);
  for (int k = 0; k < 200000; ++k) {
    std::string t = rng() % 4 == 0 ? "-" : "";
    // Up to 11 digits before the point and 13 after it, so 24 in all, which goes past the 19-digit
    // edge. Both counts can be 0, which yields malformed tokens such as "-" or "." that both sides
    // must refuse.
    const int before = static_cast<int>(rng() % 12), after = static_cast<int>(rng() % 14);
    for (int d = 0; d < before; ++d) t += static_cast<char>('0' + rng() % 10);
    if (after > 0 || rng() % 2) t += '.';
    for (int d = 0; d < after; ++d) t += static_cast<char>('0' + rng() % 10);
    if (rng() % 3) {
      t += rng() % 2 ? 'E' : 'e';
      const int sign = static_cast<int>(rng() % 3);
      if (sign) t += sign == 1 ? '-' : '+';
      char e[8];
      // The exponent is 0 to 39, with or without a leading zero: 5 appears as "05" or "5".
      std::snprintf(e, sizeof e, rng() % 2 ? "%02d" : "%d", static_cast<int>(rng() % 40));
      t += e;
    }
    expect_as_from_chars(t);
    // A fatal assertion leaves just the helper it stands in, so without this check the loop would
    // go on and could report thousands of failures.
    if (::testing::Test::HasFatalFailure()) return;
  }
}
