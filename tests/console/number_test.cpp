/*
 * Pins how fnum reads numbers from text, both free-form and cut from a fixed-width field. Each
 * call reports whether the text was accepted and delivers the number through its last argument, so
 * the checks look at both. In the real field calls the arguments after the text are the implied
 * decimals, the scale factor and whether blanks count as zeros.
 */
#include "console/number.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct RealCase {
  const char* text;
  bool ok;
  double value;
};

// A refused row needs no value, since the comparison is skipped for it. Overflow is refused
// (1e400) but underflow is accepted as zero (1e-400), and an exponent may lack its letter: 1.5+3
// is 1.5 times 10^3, or 1500.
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
    if (ok && c.ok) {
      // Exact equality: the reader must land on the same double as the compiler does for the
      // literal.
      EXPECT_EQ(v, c.value) << '"' << c.text << '"';
    }
  }
}

TEST(NumberSyntax, Integers) {
  std::int32_t v = 0;
  EXPECT_TRUE(fnum::read_int("2147483647", v));
  EXPECT_EQ(v, 2147483647);
  EXPECT_TRUE(fnum::read_int("-2147483648", v));
  // Written as a subtraction because 2147483648 does not fit a 32-bit int.
  EXPECT_EQ(v, -2147483647 - 1);
  EXPECT_FALSE(fnum::read_int("2147483648", v));
  EXPECT_FALSE(fnum::read_int("99999999999999999999", v));
  EXPECT_FALSE(fnum::read_int("1.0", v));
  EXPECT_FALSE(fnum::read_int("1e3", v));
  EXPECT_FALSE(fnum::read_int("+", v));
}

TEST(NumberSyntax, FixedFieldsImpliedDecimalsBlanksAndScale) {
  double v = -1;
  // The field has no point, so d = 2 places it: 12345 becomes 123.45.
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
  // A tab is not a blank, so it spoils the field.
  EXPECT_FALSE(fnum::read_real_field(" 1.5\t", 0, 0, false, v));
  std::int32_t n = -1;
  EXPECT_TRUE(fnum::read_int_field("   ", false, n));
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(fnum::read_int_field(" -4 2", false, n));
  EXPECT_EQ(n, -42);
}

}  // namespace
