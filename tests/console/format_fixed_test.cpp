// The fast way of Fw.d (integer rounding of the binary value) against the
// general one (the exact decimal expansion rounded as a string): byte for
// byte the same field, over millions of seeded values aimed at what can go
// wrong (ties and their neighbours, the rounding that carries into one more
// digit, the edge of the field, signs, zeros and non-finite values).
#include "console/format.hpp"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

struct Field {
  int w, d;
};

// Every Fw.d the program and its library write.
const Field written_fields[] = {
    {6, 1}, {4, 1}, {4, 2}, {8, 6}, {9, 6}, {7, 3}, {8, 1}, {8, 3}, {7, 1}, {6, 0}, {8, 2}, {12, 5},
    {12, 9}, {10, 4}, {9, 4}, {10, 5}, {20, 9}, {19, 8}, {17, 7}, {6, 4}, {9, 5}, {6, 2}, {12, 1},
};

// Every field of the fast way, and decimals beyond the width.
std::vector<Field> all_fields() {
  std::vector<Field> fields;
  for (int w = 1; w <= ff::fixed_value_width; ++w)
    for (int d = 0; d <= w + 1; ++d) fields.push_back({w, d});
  return fields;
}

std::string fast(double v, int w, int d) {
  std::string text(static_cast<std::size_t>(w), '?');
  char* end = ff::put_fixed(ff::fixed_value(v, w, d), w, d, text.data());
  EXPECT_EQ(end, text.data() + w);
  return text;
}

// Compares both ways (and F, which takes the fast way) on one value; counts
// the disagreements and shows the first few.
class Checker {
 public:
  void check(double v, int w, int d) {
    ++checked_;
    const std::string expected = ff::F_by_expansion(v, w, d);
    const std::string got = fast(v, w, d);
    if (got != expected || ff::F(v, w, d) != expected) report(v, w, d, expected, got, "");
  }

  void check_plus(double v, int w, int d) {
    ++checked_;
    const std::string expected = ff::F_by_expansion(v, w, d, true);
    const std::string layout = "(SP,F" + std::to_string(w) + "." + std::to_string(d) + ")";
    const std::string got = ff::format(layout, {v});
    if (got != expected) report(v, w, d, expected, got, "SP ");
  }

  ~Checker() {
    EXPECT_EQ(failures_, 0) << "of " << checked_ << " values";
    EXPECT_GT(checked_, 0);
  }

 private:
  long long checked_ = 0;
  long long failures_ = 0;

  void report(double v, int w, int d, const std::string& expected, const std::string& got, const char* sp) {
    if (++failures_ <= 20) {
      ADD_FAILURE() << sp << "F" << w << "." << d << " of " << std::hexfloat << v << std::defaultfloat << " ("
                    << v << "): \"" << got << "\" instead of \"" << expected << "\"";
    }
  }
};

// Any double at all from random bits, but a quiet NaN for a signalling one
// (which no arithmetic makes, and which would trap in the comparison).
double from_bits(std::uint64_t b) {
  if ((b & 0x7ff0000000000000) == 0x7ff0000000000000 && (b & 0x000fffffffffffff) != 0) b |= 0x0008000000000000;
  return std::bit_cast<double>(b);
}

// A value of about 10^e: a random mantissa in [1, 10) times 10^e, either sign.
double about(std::mt19937_64& g, int e) {
  const double m = std::uniform_real_distribution<double>(1.0, 10.0)(g);
  const double v = m * std::pow(10.0, e);
  return (g() & 1) ? -v : v;
}

// Random values for a field: `count` from well below its last decimal to
// beyond its width, and a tenth as many doubles of any bits at all.
void across_the_field(Checker& c, std::mt19937_64& g, const Field& f, int count) {
  for (int k = 0; k < count; ++k) {
    const int e = static_cast<int>(g() % static_cast<std::uint64_t>(f.w + f.d + 5)) - f.d - 3;
    c.check(about(g, e), f.w, f.d);
  }
  for (int k = 0; k < count / 10; ++k) c.check(from_bits(g()), f.w, f.d);
}

// The values a field is most likely to get wrong: exact ties (odd multiples
// of 2^-(d+1): binary fractions with a 5 in the first dropped decimal), the
// nearest doubles to decimal ties that binary cannot hold, the carry into one
// more digit at every power of ten, the edge of the field, and each one's
// neighbours a few ulps either way.
void near_the_edges(Checker& c, std::mt19937_64& g, int w, int d, int count) {
  const double unit = std::pow(10.0, -d);
  auto around = [&](double v) {
    double lo = v, hi = v;
    c.check(v, w, d);
    c.check(-v, w, d);
    for (int k = 0; k < 3; ++k) {
      lo = std::nextafter(lo, 0.0);
      hi = std::nextafter(hi, std::numeric_limits<double>::infinity());
      for (double x : {lo, hi, -lo, -hi}) c.check(x, w, d);
    }
  };
  const int top = std::min(w, 18);
  for (int k = 0; k < count; ++k) {
    // An exact tie below 10^e for a random e up to the field's width.
    const int e = static_cast<int>(g() % static_cast<std::uint64_t>(top + d + 1)) - d;
    const double span = std::ldexp(std::pow(10.0, e), d + 1);   // ties below 10^e, counted
    const double odd = std::floor(std::uniform_real_distribution<double>(0.0, std::min(span, 0x1p52))(g) / 2) * 2 + 1;
    around(std::ldexp(odd, -(d + 1)));
    // The double nearest a decimal tie, j + 1/2 units.
    const double j = std::floor(std::uniform_real_distribution<double>(0.0, std::pow(10.0, std::min(e + d, 15)))(g));
    around((j + 0.5) * unit);
  }
  // Every carry into one more digit: 10^e - 1/2 unit, from the last decimal
  // up to the edge of the field and past it.
  for (int e = -d; e <= top; ++e) around(std::pow(10.0, e) - 0.5 * unit);
  for (int e = -d; e <= top; ++e) around(std::pow(10.0, e));
  around(0.5 * unit);
}

TEST(FixedFast, AgreesWithTheExpansionOnRandomValuesForTheFieldsTheProgramWrites) {
  Checker c;
  std::mt19937_64 g(1103);
  for (const Field& f : written_fields) across_the_field(c, g, f, 130000);
}

TEST(FixedFast, AgreesWithTheExpansionAtTiesCarriesAndTheEdgeForTheFieldsTheProgramWrites) {
  Checker c;
  std::mt19937_64 g(2207);
  for (const Field& f : written_fields) near_the_edges(c, g, f.w, f.d, 4000);
}

TEST(FixedFast, AgreesWithTheExpansionAtEveryDecimalTieOfTheSmallFieldsOfTheFile) {
  // Coordinates (F6.1) and the widths, dashes and colours of the .ai file:
  // the double nearest every j + 1/2 units that fits, and four neighbours on
  // either side, of both signs.
  Checker c;
  for (const Field f : {Field{6, 1}, Field{6, 0}, Field{6, 2}, Field{4, 1}, Field{4, 2}}) {
    const double unit = std::pow(10.0, -f.d);
    const long long ties = static_cast<long long>(std::pow(10.0, f.w - 1));
    for (long long j = 0; j < ties; ++j) {
      double lo = (static_cast<double>(j) + 0.5) * unit, hi = lo;
      for (int k = 0; k < 5; ++k) {
        for (double x : {lo, hi, -lo, -hi}) c.check(x, f.w, f.d);
        lo = std::nextafter(lo, 0.0);
        hi = std::nextafter(hi, 1e300);
      }
    }
  }
}

TEST(FixedFast, AgreesWithTheExpansionForEveryFieldUpToItsWidth) {
  Checker c;
  std::mt19937_64 g(3301);
  for (const Field& f : all_fields()) {
    across_the_field(c, g, f, 3500);
    near_the_edges(c, g, f.w, f.d, 150);
  }
}

TEST(FixedFast, AgreesWithTheExpansionWithPlusSigns) {
  Checker c;
  std::mt19937_64 g(4409);
  for (const Field& f : all_fields()) {
    for (int k = 0; k < 150; ++k) {
      const int e = static_cast<int>(g() % static_cast<std::uint64_t>(f.w + f.d + 3)) - f.d - 2;
      c.check_plus(about(g, e), f.w, f.d);
    }
    const double unit = std::pow(10.0, -f.d);
    for (double v : {0.0, -0.0, 0.5 * unit, -0.5 * unit, 0.4 * unit, -0.4 * unit, std::pow(10.0, f.w - 2 - f.d),
                     std::pow(10.0, f.w - 2 - f.d) - 0.5 * unit})
      c.check_plus(v, f.w, f.d);
  }
}

TEST(FixedFast, SpecialValuesAgreeForEveryField) {
  Checker c;
  const double inf = std::numeric_limits<double>::infinity();
  const double specials[] = {0.0,
                             -0.0,
                             std::numeric_limits<double>::denorm_min(),
                             -std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::min(),
                             std::numeric_limits<double>::max(),
                             -std::numeric_limits<double>::max(),
                             inf,
                             -inf,
                             std::numeric_limits<double>::quiet_NaN(),
                             -std::numeric_limits<double>::quiet_NaN(),
                             0x1p-60,
                             0x1p63,
                             0x1p64,
                             1e19,
                             -1e19,
                             1e20,
                             9999999999999999999.0};
  for (const Field& f : all_fields())
    for (double v : specials) c.check(v, f.w, f.d);
}

// The fields at their edges, written out: what the file shows is fixed here,
// not only that both ways agree.
struct Edge {
  double v;
  int w, d;
  const char* text;
};
const Edge edges[] = {
    {9999.94, 6, 1, "9999.9"},      {9999.95, 6, 1, "******"},     // 9999.95 lies above the tie
    {9999.949999999999, 6, 1, "9999.9"},
    {-999.94, 6, 1, "-999.9"},      {-999.95, 6, 1, "******"},     // -999.95 lies beyond the tie
    {-999.9499999999999, 6, 1, "-999.9"},
    {0.05, 6, 1, "   0.1"},         {-0.05, 6, 1, "  -0.1"},
    {0.25, 6, 1, "   0.3"},         {-0.25, 6, 1, "  -0.3"},       // exact ties: away from zero
    {0.35, 6, 1, "   0.3"},         {0.45, 6, 1, "   0.5"},        // below and above the tie in binary
    {-0.04, 6, 1, "  -0.0"},        {-0.0, 6, 1, "  -0.0"},        // the sign stays
    {0.0, 6, 1, "   0.0"},          {10.04, 6, 1, "  10.0"},
    {10.01, 6, 1, "  10.0"},        {100.25, 6, 1, " 100.3"},
    {1e-300, 6, 1, "   0.0"},       {-1e-300, 6, 1, "  -0.0"},
    {0.5, 4, 0, "  1."},            {-0.5, 4, 0, " -1."},           {0.49999999999999994, 4, 0, "  0."},
    {999.5, 4, 0, "****"},          {999.4999999999999, 4, 0, "999."},
    {-99.5, 4, 0, "****"},          {-99.49999999999999, 4, 0, "-99."},
    {0.25, 4, 2, "0.25"},           {-0.25, 4, 2, "-.25"},         // the zero goes when there is no room
    {-0.004, 4, 2, "-.00"},         {0.995, 4, 2, "0.99"},          {0.9950000000000001, 4, 2, "1.00"},
    {9.995, 4, 2, "9.99"},          {9.995000000000001, 4, 2, "****"},
    {9.85, 4, 1, " 9.8"},           {9.95, 4, 1, " 9.9"},           {99.95, 4, 1, "****"},
    {0.1234565, 8, 6, "0.123456"},  {0.1234575, 8, 6, "0.123457"},  {0.9999995, 8, 6, "1.000000"},
    {9.9999995, 8, 6, "9.999999"},  {9.9999996, 8, 6, "********"},
    {-0.0000005, 8, 6, "-.000000"},  {-0.0000006, 8, 6, "-.000001"},
    {0.5, 1, 0, "*"},               {0.0, 1, 0, "."},               {0.5, 2, 0, "1."},
    {-0.0, 2, 0, "-."},             {-0.5, 2, 0, "**"},
    {123456.7, 20, 9, "    123456.700000000"},
    {999999999.9999999995, 20, 9, "1000000000.000000000"},
    {-99999999.9999999995, 20, 9, "-100000000.000000000"},
    {9999999999.5, 20, 9, "9999999999.500000000"},
    {99999999999.5, 20, 9, "********************"},
    {0.0000000005, 20, 9, "         0.000000001"},
    {0.00000000049999999999999995, 20, 9, "         0.000000000"},
    {std::numeric_limits<double>::infinity(), 6, 1, "******"},
    {std::numeric_limits<double>::quiet_NaN(), 6, 1, "******"},
};

TEST(FixedFast, FieldEdgesReadAsWritten) {
  for (const Edge& e : edges) {
    EXPECT_EQ(fast(e.v, e.w, e.d), e.text) << "F" << e.w << "." << e.d << " of " << e.v;
    EXPECT_EQ(ff::F(e.v, e.w, e.d), e.text) << "F" << e.w << "." << e.d << " of " << e.v;
    EXPECT_EQ(ff::F_by_expansion(e.v, e.w, e.d), e.text) << "F" << e.w << "." << e.d << " of " << e.v;
  }
}

TEST(FixedFast, ValuesAreEqualExactlyWhenTheirFieldsAre) {
  // Neighbouring values (a path's points a fraction of the last decimal
  // apart) on either side of every rounding edge, signs and zeros among them.
  std::mt19937_64 g(5503);
  long long pairs = 0, equal = 0;
  for (const Field& f : written_fields) {
    const double unit = std::pow(10.0, -f.d);
    for (int k = 0; k < 40000; ++k) {
      const double a = about(g, static_cast<int>(g() % static_cast<std::uint64_t>(f.w - f.d)) - 1) * (k % 7 == 0 ? unit : 1);
      const double b = a + std::uniform_real_distribution<double>(-unit, unit)(g);
      for (auto [x, y] : {std::pair{a, b}, std::pair{-0.0, 0.0}, std::pair{b, -b}}) {
        const bool same_value = ff::fixed_value(x, f.w, f.d) == ff::fixed_value(y, f.w, f.d);
        const bool same_text = ff::F(x, f.w, f.d) == ff::F(y, f.w, f.d);
        ++pairs;
        equal += same_text;
        ASSERT_EQ(same_value, same_text) << "F" << f.w << "." << f.d << " of " << x << " and " << y;
      }
    }
  }
  EXPECT_GT(equal, pairs / 10);   // the pairs hold many that print alike
}

TEST(FixedFast, FieldsBeyondTheTableAreAProgrammingError) {
  EXPECT_THROW(ff::fixed_value(1.0, 0, 1), std::logic_error);
  EXPECT_THROW(ff::fixed_value(1.0, ff::fixed_value_width + 1, 1), std::logic_error);
  // F itself takes the general way for them.
  EXPECT_EQ(ff::F(1.5, 22, 3), std::string(17, ' ') + "1.500");
  EXPECT_EQ(ff::F(-1.25, 0, 1), "-1.3");
}

}  // namespace
