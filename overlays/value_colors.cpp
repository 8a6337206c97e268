#include "overlays/value_colors.hpp"

#include <array>
#include <cmath>
#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_style.hpp"

// The single instance is built on the first call, and every caller gets a reference to that same
// object.
ck_Shading_State& ck_shading_state() {
  static ck_Shading_State state;
  return state;
}

// Assigns over the existing object, so references already handed out stay valid and see the
// defaults.
void Reset_Overlays_State() { ck_shading_state() = ck_Shading_State{}; }

namespace {

using Rgb = std::array<int, 3>;

// x limited to lo..hi; a NaN gives lo.  Quiet comparisons: no trap on NaN.
double limit(double x, double lo, double hi) {
  // The negated test is what catches NaN. The casts to int and byte below rely on it, since
  // converting a NaN or an out-of-range double is undefined.
  if (!std::isgreaterequal(x, lo)) return lo;
  if (std::isgreater(x, hi)) return hi;
  return x;
}

// Elevation thresholds (m), each with the colour of the values below it.
struct Threshold {
  double top;
  Rgb rgb;
};
// Must stay in ascending order, because DRGB_UNAVCO takes the first entry whose top exceeds the
// elevation.
constexpr std::array<Threshold, 20> unavco{{
    {-5000, {255, 75, 255}}, {-4000, {220, 0, 200}},  {-3000, {180, 0, 255}},  {-2500, {105, 0, 255}},
    {-2000, {50, 5, 255}},   {-1500, {15, 50, 255}},  {-1000, {0, 120, 255}},  {-500, {50, 195, 255}},
    {0, {100, 255, 255}},    {250, {100, 230, 110}},  {500, {160, 245, 150}},  {750, {247, 215, 104}},
    {1000, {220, 255, 20}},  {1500, {255, 225, 0}},   {2000, {255, 135, 0}},   {2500, {255, 75, 0}},
    {3000, {238, 80, 78}},   {4000, {255, 124, 124}}, {5000, {245, 179, 174}}, {6000, {255, 215, 215}},
}};

constexpr std::array<Rgb, 44> kansas{{
    {16, 0, 90},    {24, 24, 107},  {0, 8, 123},    {0, 69, 123},   {16, 93, 140},  {57, 121, 156},
    {24, 138, 156}, {82, 166, 173}, {74, 190, 181}, {82, 211, 189}, {123, 231, 206},
    {115, 219, 189}, {99, 199, 165}, {74, 178, 140}, {33, 162, 107}, {66, 150, 107}, {66, 125, 90},
    {57, 109, 74},  {24, 89, 49},   {0, 69, 0},     {0, 77, 0},     {0, 97, 0},
    {74, 109, 49},  {90, 117, 49},  {107, 130, 57}, {107, 142, 41}, {140, 166, 49}, {148, 178, 24},
    {173, 199, 16}, {198, 211, 107}, {222, 231, 132}, {247, 243, 140}, {255, 243, 173},
    {255, 227, 156}, {247, 203, 132}, {239, 186, 115}, {239, 178, 107}, {222, 158, 82}, {206, 134, 57},
    {181, 113, 49}, {132, 85, 41},  {123, 81, 49},  {99, 65, 41},   {74, 44, 16},
}};

// Ten anchors bound nine segments, hence the 9.0 in DRGB_Munsell.
constexpr std::array<Rgb, 10> munsell{{
    {255, 80, 255}, {192, 127, 255}, {0, 0, 255},   {31, 233, 255}, {0, 215, 103},
    {125, 255, 31}, {255, 255, 0},   {255, 193, 31}, {255, 0, 0},    {255, 80, 80},
}};

// A fraction 0..1 as a byte: times 255, rounded half away from zero, 0..255.
std::uint8_t to_byte(double c) { return static_cast<std::uint8_t>(limit(std::round(255.0 * c), 0.0, 255.0)); }

// The brightness factor on three channel fractions, then bytes.
RGB_code shade(double r, double g, double b, double brightness) {
  // A NaN brightness becomes 0 and so gives black.
  const double f = limit(brightness, 0.0, 2.0);
  auto one = [f](double c) {
    if (f < 1.0) return c * f;
    // Blends towards white: a channel of 0.5 at brightness 1.5 gives 0.5 * 0.5 + 0.5 = 0.75, or
    // byte 191.
    if (f > 1.0) return (2.0 - f) * c + (f - 1.0);
    return c;
  };
  return RGB_code{to_byte(one(r)), to_byte(one(g)), to_byte(one(b))};
}

RGB_code shade(const Rgb& rgb, double brightness) {
  return shade(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0, brightness);
}

// Quotients beyond this magnitude are reported as this large: band
// positions that far from the anchor all take an end colour (six bands each
// way), and scale fractions that far outside 0..1 are clamped all the same.
constexpr double far_quotient = 0x1p60;

// x / y for y >= 0, or +-far_quotient when the quotient would be larger (or y
// is 0): no overflow for any finite x and y.
double limited_quotient(double x, double y) {
  if (std::fabs(x) * (1.0 / far_quotient) >= y) return x < 0.0 ? -far_quotient : far_quotient;
  return x / y;
}

// Scales three finite numbers by a power of two (which leaves their
// differences' quotients as they are) when one of them is so large that a
// difference of two, or a multiple of one near another, could overflow.
void keep_differences_finite(double& a, double& b, double& c) {
  if (std::fmax(std::fmax(std::fabs(a), std::fabs(b)), std::fabs(c)) >= 0x1p1020) {
    a *= 0x1p-8;
    b *= 0x1p-8;
    c *= 0x1p-8;
  }
}

// (value - m0) / interval, m0 the multiple of the interval nearest the mid
// value, for finite arguments and a positive interval.  Ordinary numbers go
// through the plain arithmetic as it stands; a value farther from the anchor
// than far_quotient intervals is put at that distance.
double band_position(double value, double contour_interval, double mid_value) {
  double v = value, ci = contour_interval, mid = mid_value;
  keep_differences_finite(v, ci, mid);
  // Beyond far_quotient intervals the nearest multiple is the mid value itself.
  const double m0 = std::fabs(mid) * (1.0 / far_quotient) >= ci ? mid : ci * std::round(mid / ci);
  return limited_quotient(v - m0, ci);
}

// The band index 0..13 of a value: the entry of ai_color_table.
int band_index(double value, double contour_interval, double mid_value, bool low_blue) {
  const double k = std::floor(band_position(value, contour_interval, mid_value));
  // Bands 0 and -1 meet at the anchor and take the middle entries 7 and 6, swapped when low_blue
  // is set. In the example above, 47 gets 7, or 6 with low_blue. Bands further out than the table
  // share its end entries.
  return static_cast<int>(limit(low_blue ? 6.0 - k : k + 7.0, 0.0, 13.0));
}

// A value, interval and mid value that place a band; a non-finite one places
// none, and the caller takes its no-band colour.
bool band_defined(double value, double contour_interval, double mid_value) {
  return std::isfinite(value) && std::isfinite(contour_interval) && std::isfinite(mid_value);
}

}  // namespace

void DSet_Fill_by_Value(const double& value, const double& contour_interval, const double& mid_value,
                        const bool& low_blue) {
  // Written with isgreater so that a NaN interval stops the run as well; an infinite one passes
  // here and is caught by band_defined.
  if (!std::isgreater(contour_interval, 0.0))
    Traceback_With(" ERROR: Non-positive contour interval in DSet_Fill_by_Value.");
  if (!band_defined(value, contour_interval, mid_value)) {
    DSet_Fill_or_Pattern(false, "foreground");
    return;
  }
  // Testing against the interval alone is enough, because the anchor is itself a multiple of it.
  // Zero therefore counts as a boundary too.
  if (std::fmod(value, contour_interval) == 0.0) {
    rt::write_record(" WARNING: Value " + ff::ES(value, 12, 5) + " is exact multiple of contour interval " +
                     ff::ES(contour_interval, 12, 5));
    rt::write_record("    Color will be set to contour color \"foreground\" by DSet_Fill_by_Value.");
    DSet_Fill_or_Pattern(false, "foreground");
    return;
  }
  const int index = band_index(value, contour_interval, mid_value, low_blue);
  if (ai_page().ai_using_color) {
    DSet_Fill_or_Pattern(false, ai_color_table[index].name);
  } else {
    // Gray0 and Gray13 are taken as the colours off_white_ and gray______.
    DSet_Fill_or_Pattern(true, std::nullopt, "Gray" + std::to_string(index));
  }
}

void DSet_Stroke_by_Value(const double& value, const double& contour_interval, const double& mid_value,
                          const bool& low_blue) {
  if (!std::isgreater(contour_interval, 0.0))
    Traceback_With(" ERROR: Non-positive contour interval in DSet_Stroke_by_Value.");
  if (!band_defined(value, contour_interval, mid_value)) {
    DSet_Stroke_Color("black_____");
    return;
  }
  // Contour lines lie on band boundaries: the nearest one, not the floor.
  const double j = std::round(band_position(value, contour_interval, mid_value));
  // This is the lower table index of the two bands that meet at the line; the other is one higher.
  // At 13 or more both clamp to 13 and the line turns white. With interval 10, anchor 40 and
  // low_blue off, 100 gives 12 (black) and 110 gives 13 (white). It stays a double, so a huge j
  // needs no cast.
  const double index = low_blue ? 6.0 - j : j + 6.0;
  DSet_Stroke_Color(index < 13.0 ? "black_____" : "white_____");
}

RGB_code DRGB_AI(const double& value, const double& contour_interval, const double& mid_value,
                 const bool& low_blue, const double& brightness) {
  if (!std::isgreater(contour_interval, 0.0)) Traceback_With(" ERROR: Non-positive contour interval in DRGB_AI.");
  if (!band_defined(value, contour_interval, mid_value)) return shade(0.9, 0.9, 0.9, brightness);
  // No boundary test here: a value exactly on a boundary takes the band above it, through the
  // floor in band_index.
  const ai_Color& c = ai_color_table[band_index(value, contour_interval, mid_value, low_blue)];
  return shade(Rgb{c.red, c.green, c.blue}, brightness);
}

double ck_scale_fraction(double value, double at_0, double at_1) {
  if (!std::isfinite(value) || !std::isfinite(at_0) || !std::isfinite(at_1)) return 0.0;
  double v = value, a0 = at_0, a1 = at_1;
  keep_differences_finite(v, a0, a1);
  const double f = limited_quotient(v - a0, std::fabs(a1 - a0));
  return a1 < a0 ? -f : f;
}

RGB_code DRGB_UNAVCO(const double& elevation_m, const double& brightness) {
  if (!std::isfinite(elevation_m)) return shade(0.9, 0.9, 0.9, brightness);   // no threshold holds it
  for (const Threshold& t : unavco) {
    // The comparison is strict, so an elevation of exactly 0 takes the colour listed for 250. From
    // 6000 up no entry matches and the grey below is returned.
    if (std::isgreater(t.top, elevation_m)) return shade(t.rgb, brightness);
  }
  return shade(0.9, 0.9, 0.9, brightness);
}

RGB_code DRGB_Kansas(const double& fraction, const double& brightness) {
  const double f = limit(fraction, 0.0, 1.0);
  // A fraction of 0.5 gives n = 23, and 1.0 would give 45, which the clamp brings back to the last
  // colour.
  const int n = static_cast<int>(limit(std::trunc(44.0 * f + 1.0), 1.0, 44.0));
  return shade(kansas[n - 1], brightness);
}

RGB_code DRGB_Munsell(const double& fraction, const double& brightness) {
  const double a = 9.0 * limit(fraction, 0.0, 1.0);
  // Capping n at 9 keeps munsell[n] inside the table. A fraction of 1.0 then gives n = 9 and t =
  // 1, exactly the last anchor; 0.5 gives a = 4.5, n = 5 and t = 0.5, halfway between the fifth
  // and sixth anchors.
  const int n = static_cast<int>(limit(std::trunc(a + 1.0), 1.0, 9.0));
  const double t = limit(a - (n - 1), 0.0, 1.0);
  const Rgb& lo = munsell[n - 1];
  const Rgb& hi = munsell[n];
  auto channel = [t](int l, int h) { return (l + t * (h - l)) / 255.0; };
  return shade(channel(lo[0], hi[0]), channel(lo[1], hi[1]), channel(lo[2], hi[2]), brightness);
}
