#include "console/label_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace {

struct LabelCase {
  double x;
  const char* t10;
  const char* t9;
  const char* t8;
};

const LabelCase cases[] = {
    {123456.7, "123500", "123000", "120000"},
    {0.001234, "0.001234", "0.00123", "0.0012"},
    {2.5, "2.5", "2.5", "2.5"},
    {100, "100", "100", "100"},
    {-0.03, "-0.03", "-0.03", "-0.03"},
    {0, "0", "0", "0"},
    {-0.0, "0", "0", "0"},
    {-3, "-3", "-3", "-3"},
    {1000000, "1000000", "1000000", "1000000"},
    {0.0012345, "0.001234", "0.00123", "0.0012"},   // 0.00123449999... in binary
    {-123456.7, "-123500", "-123000", "-120000"},
    // Decimal ties that lie just below the tie in binary round down, as the
    // exact value and a printed F field of the same value do.
    {1.15, "1.15", "1.15", "1.1"},
    {1.45, "1.45", "1.45", "1.4"},
    {12.35, "12.35", "12.3", "12"},
    {1.0125, "1.012", "1.01", "1"},
    {-661.55, "-661.5", "-662", "-660"},
    {0.125, "0.125", "0.125", "0.13"},   // an exact tie rounds away from zero
    {-2.5e-3, "-0.0025", "-0.0025", "-0.0025"},
    // thresholds of the scientific form
    {999999999.4, "1000000000", "1E9", "1E9"},
    {999999999.5, "1E9", "1E9", "1E9"},
    {99999999.5, "100000000", "100000000", "1E8"},
    {1.0e-5, "0.00001", "0.00001", "0.00001"},
    {9.9e-6, "9.9E-6", "9.9E-6", "9.9E-6"},
    {-1.0e-4, "-0.0001", "-0.0001", "-0.0001"},
    {-9.0e-5, "-9E-5", "-9E-5", "-9E-5"},
    {-99999999.4, "-100000000", "-1E8", "-1E8"},
    {-99999999.5, "-1E8", "-1E8", "-1E8"},
    {-9999999.5, "-10000000", "-10000000", "-1E7"},
    {1.234e-5, "0.00001234", "0.0000123", "0.000012"},
    {-1.234e-4, "-0.0001234", "-0.000123", "-0.00012"},
    // the scientific form, trimmed
    {1.0e9, "1E9", "1E9", "1E9"},
    {-1.5e-5, "-1.5E-5", "-1.5E-5", "-1.5E-5"},
    {1.234e12, "1.234E12", "1.23E12", "1.2E12"},
    {2.0e-6, "2E-6", "2E-6", "2E-6"},
    {9.9996e12, "1E13", "1E13", "1E13"},
    // a rounding that carries into one more digit than the field holds
    {999.6e6, "999600000", "1E9", "1E9"},
    {99.6e6, "99600000", "99600000", "1E8"},
    {-99.96e6, "-99960000", "-1E8", "-1E8"},
    {-9.96e6, "-9960000", "-9960000", "-1E7"},
    // three-digit exponents keep every digit; decimals go first
    {1.234e100, "1.234E100", "1.23E100", "1.2E100"},
    {-1.234e-100, "-1.23E-100", "-1.2E-100", "-1E-100"},
    {-1.5e-100, "-1.5E-100", "-1.5E-100", "-2E-100"},
    {-1.7976931348623157e308, "-1.798E308", "-1.8E308", "-1.8E308"},
};

std::string right(const char* text, std::size_t w) { return std::string(w - std::string(text).size(), ' ') + text; }

TEST(LabelText, AllThreeWidths) {
  for (const LabelCase& c : cases) {
    EXPECT_EQ(DReal_To_Text10(c.x), right(c.t10, 10)) << c.x;
    EXPECT_EQ(DReal_To_Text9(c.x), right(c.t9, 9)) << c.x;
    EXPECT_EQ(DReal_To_Text8(c.x), right(c.t8, 8)) << c.x;
  }
}

TEST(LabelText, NonFiniteValuesFillTheFieldWithAsterisks) {
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(DReal_To_Text10(inf), "**********");
  EXPECT_EQ(DReal_To_Text9(-inf), "*********");
  EXPECT_EQ(DReal_To_Text8(nan), "********");
}

}  // namespace
