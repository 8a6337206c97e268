/*
 * Checks how a number becomes a colour, for fills, for lines and for red-green-blue colour scales.
 * The fill and line tests call a setter and read the outcome from the shared ai_style(), while the
 * scale functions return their colour as an RGB_code. Whether a band gives a colour or a grey
 * pattern depends on ai_page().ai_using_color, so tests whose expected fill hangs on that flag set
 * it before the call.
 */
#include "overlays/value_colors.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <string>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_style.hpp"
#include "tests/overlays/overlay_support.hpp"

namespace {

using ov_test::expect_error;

// A colour name is padded with underscores to ten characters, a pattern name such as Gray7 is not.
// The member pattern says which of the two kinds fill holds.
struct FillCase {
  double value, interval, mid;
  bool low_blue, color;
  const char* fill;
  bool pattern;
};

// Bands are counted from the multiple of interval nearest to mid. With interval 10 and mid 3 that
// anchor is 0, and six bands lie on each side: 5 is in the first band above, 55 in the sixth, and
// 65 is past the last and takes an end colour. In black-and-white the same twelve bands run from
// Gray1 (around -55) to Gray12 (around 55). low_blue reverses the order, so 5 takes the colour
// that -5 has otherwise.
TEST(FillByValue, BandColoursAndPatterns) {
  const FillCase cases[] = {
      {5, 10, 3, false, true, "yellowgree", false},
      {-5, 10, 3, false, true, "yellow____", false},
      {65, 10, 3, false, true, "gray______", false},
      {-75, 10, 3, false, true, "off_white_", false},
      {1e30, 10, 3, false, true, "gray______", false},
      {-1e30, 10, 3, false, true, "off_white_", false},
      {5, 10, 3, true, true, "yellow____", false},
      {-5, 10, 3, true, true, "yellowgree", false},
      {-65, 10, 3, true, true, "gray______", false},
      {55, 10, 3, false, true, "dark_blue_", false},
      {-55, 10, 3, false, true, "magenta___", false},
      // Black-and-white: patterns Gray1 to Gray12, the two end colours.
      {5, 10, 3, false, false, "Gray7", true},
      {-5, 10, 3, false, false, "Gray6", true},
      {65, 10, 3, false, false, "gray______", false},
      {-75, 10, 3, false, false, "off_white_", false},
      {-55, 10, 3, false, false, "Gray1", true},
      {55, 10, 3, false, false, "Gray12", true},
      // nint(1.5) = 2: a mid value of 15 anchors at 20, -15 at -20.
      {21, 10, 15, false, true, "yellowgree", false},
      {19, 10, 15, false, true, "yellow____", false},
      {-19, 10, -15, false, true, "yellowgree", false},
      {-21, 10, -15, false, true, "yellow____", false},
      {0.25, 0.5, 0.1, false, true, "yellowgree", false},
  };
  for (const FillCase& c : cases) {
    ai_page().ai_using_color = c.color;
    DSet_Fill_by_Value(c.value, c.interval, c.mid, c.low_blue);
    EXPECT_EQ(ai_style().ai_fill_color, c.fill) << c.value << " mid " << c.mid << " low_blue " << c.low_blue;
    EXPECT_EQ(ai_style().ai_fill_pattern, c.pattern) << c.value;
  }
}

TEST(FillByValue, ExactMultipleWarnsAndFillsForeground) {
  for (double value : {20.0, 0.0, -30.0}) {
    ConsoleCapture con;
    // Starting from red makes sure that "foreground" comes from the call under test and not from
    // an earlier pass of the loop.
    DSet_Fill_or_Pattern(false, "red_______");
    DSet_Fill_by_Value(value, 10.0, 3.0, false);
    EXPECT_EQ(ai_style().ai_fill_color, "foreground");
    const std::string number = value == 20.0 ? " 2.00000E+01" : value == 0.0 ? " 0.00000E+00" : "-3.00000E+01";
    EXPECT_EQ(con.text(), "\nWARNING: Value " + number + " is exact multiple of contour interval  1.00000E+01" +
                              "\n   Color will be set to contour color \"foreground\" by DSet_Fill_by_Value.");
  }
}

struct StrokeCase {
  double value, mid;
  bool low_blue;
  const char* stroke;
};

// The switch from black to white is counted from a rounded anchor too. With interval 10 and mid 0,
// 64 (6.4 intervals) is still black and 65 (6.5) is white. With mid 15 the anchor is 20, so 75 is
// only 5.5 intervals up and black, while 85 is 6.5 up and white. low_blue puts the white side
// below the anchor.
TEST(StrokeByValue, WhiteOnlyBetweenTwoLastBands) {
  const StrokeCase cases[] = {
      {60, 0, false, "black_____"}, {70, 0, false, "white_____"},  {65, 0, false, "white_____"},
      {64, 0, false, "black_____"}, {1e30, 0, false, "white_____"}, {-70, 0, true, "white_____"},
      {-60, 0, true, "black_____"}, {70, 0, true, "black_____"},   {-1e30, 0, false, "black_____"},
      {75, 15, false, "black_____"}, {85, 15, false, "white_____"},
  };
  ai_page().ai_using_color = false;   // the same rule in both kinds of graphic
  for (const StrokeCase& c : cases) {
    DSet_Stroke_by_Value(c.value, 10.0, c.mid, c.low_blue);
    EXPECT_EQ(ai_style().ai_stroke_color, c.stroke) << c.value << " low_blue " << c.low_blue;
  }
}

// Zero and a negative interval are both refused, and the message ends with the name of the routine
// that was called.
TEST(ValueColors, NonPositiveIntervalStops) {
  expect_error([] { DSet_Fill_by_Value(1.0, 0.0, 0.0, false); },
               " ERROR: Non-positive contour interval in DSet_Fill_by_Value.");
  expect_error([] { DSet_Stroke_by_Value(1.0, -1.0, 0.0, false); },
               " ERROR: Non-positive contour interval in DSet_Stroke_by_Value.");
  expect_error([] { DRGB_AI(1.0, 0.0, 0.0, false, 1.0); }, " ERROR: Non-positive contour interval in DRGB_AI.");
}

// A value that is not a number or infinite lies in no band: the fill takes
// "foreground", the line black and the scales their colour above every
// threshold, with no trap (the tests run with traps on).
TEST(ValueColors, NonFiniteValuesTakeTheNoBandColour) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (bool color : {true, false}) {
    ai_page().ai_using_color = color;
    for (double v : {nan, inf, -inf}) {
      DSet_Fill_or_Pattern(false, "red_______");
      DSet_Fill_by_Value(v, 10.0, 3.0, false);
      EXPECT_EQ(ai_style().ai_fill_color, "foreground") << v;
      EXPECT_FALSE(ai_style().ai_fill_pattern) << v;
      DSet_Fill_or_Pattern(false, "red_______");
      // Here the value is an ordinary number but the mid value is not, so there is no anchor to
      // count from.
      DSet_Fill_by_Value(5.0, 10.0, v, true);
      EXPECT_EQ(ai_style().ai_fill_color, "foreground") << "mid " << v;
      DSet_Stroke_Color("white_____");
      DSet_Stroke_by_Value(v, 10.0, 0.0, false);
      EXPECT_EQ(ai_style().ai_stroke_color, "black_____") << v;
      // An infinite interval passes the check for a positive one, so the third call has to reach
      // the no-band colour instead of stopping.
      for (const RGB_code& c :
           {DRGB_UNAVCO(v, 1.0), DRGB_AI(v, 10.0, 3.0, false, 1.0), DRGB_AI(5.0, inf, v, false, 1.0)}) {
        EXPECT_EQ(c.red, 230) << v;
        EXPECT_EQ(c.green, 230) << v;
        EXPECT_EQ(c.blue, 230) << v;
      }
      // Fractions and brightness are clamped; not a number clamps low.
      EXPECT_EQ(DRGB_Kansas(nan, 1.0).red, 16);
      // At brightness 1 the red part would be 63, so 0 shows that the brightness was taken as 0.
      EXPECT_EQ(DRGB_Munsell(0.5, nan).red, 0);
    }
  }
  // A contour interval that is not a number is no positive interval.
  expect_error([&] { DSet_Fill_by_Value(1.0, nan, 0.0, false); },
               " ERROR: Non-positive contour interval in DSet_Fill_by_Value.");
}

// Any finite value, interval and mid value: values beyond the scale take the
// end colour (the line white or black as for any value far beyond it), and
// nothing traps however far the value lies from the anchor in intervals.
TEST(ValueColors, ExtremeFiniteValuesTakeTheEndColours) {
  constexpr double big = std::numeric_limits<double>::max();
  constexpr double tiny = std::numeric_limits<double>::min();
  struct Case {
    double value, interval, mid;
    const char* fill;     // low_blue false
    const char* stroke;   // low_blue false
  };
  // A small interval that is no power of two, so that no value here is an
  // exact multiple of it.
  constexpr double fine = 1.2345e-307;
  // Dividing by the interval can overflow: 1e300 / 1e-10 is 1e310, above the largest double of
  // about 1.8e308. Where the distance is small the usual count holds: 1e300 + 1.5e290 lies 1.5
  // intervals above its mid value and takes the second band up. In the last row mid equals one
  // interval, so the anchor is big and tiny falls in the first band below it.
  const Case cases[] = {
      {1e300, 1e-10, 0.0, "gray______", "white_____"},
      {-1e300, 1e-10, 0.0, "off_white_", "black_____"},
      {big, fine, 0.0, "gray______", "white_____"},
      {-big, fine, 0.0, "off_white_", "black_____"},
      {big, fine, -big, "gray______", "white_____"},
      {-big, fine, big, "off_white_", "black_____"},
      {1.1, fine, big, "off_white_", "black_____"},
      {1.1, 1e-300, -1e300, "gray______", "white_____"},
      // Near the mid value the bands still count from it.
      {1e300 + 1.5e290, 1e290, 1e300, "green_____", "black_____"},
      {-1e300 - 2.5e290, 1e290, -1e300, "brown_____", "black_____"},
      // Intervals near the largest double: m0 = -big, the value 1.9 bands above it.
      {0.9 * big, big, -big, "green_____", "black_____"},
      {1e308, big, 0.0, "yellowgree", "black_____"},
      {-1e308, big, 0.0, "yellow____", "black_____"},
      {tiny, big, big, "yellow____", "black_____"},
  };
  ai_page().ai_using_color = true;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.interval << " " << c.mid);
    DSet_Fill_or_Pattern(false, "red_______");
    DSet_Fill_by_Value(c.value, c.interval, c.mid, false);
    EXPECT_EQ(ai_style().ai_fill_color, c.fill);
    DSet_Stroke_by_Value(c.value, c.interval, c.mid, false);
    EXPECT_EQ(ai_style().ai_stroke_color, c.stroke);
    // A fill name added to the cases must be an entry of ai_color_table, because the search result
    // is used directly.
    const ai_Color& want = *std::find_if(std::begin(ai_color_table), std::end(ai_color_table),
                                         [&](const ai_Color& t) { return t.name == c.fill; });
    // Brightness 1 leaves the table's colour unchanged, so the scale and the fill setter must pick
    // the same band.
    const RGB_code got = DRGB_AI(c.value, c.interval, c.mid, false, 1.0);
    EXPECT_EQ(got.red, want.red);
    EXPECT_EQ(got.green, want.green);
    EXPECT_EQ(got.blue, want.blue);
  }
}

// The fraction is 0 at at_0 and 1 at at_1 and is not clamped: -5 between 0 and 10 gives -0.5. The
// span from -big to big does not fit in a double, yet 0 must still give 0.5. Equal anchors count
// as far above.
TEST(ColourScales, FractionOfAnyFiniteAnchors) {
  constexpr double big = std::numeric_limits<double>::max();
  constexpr double far = 1e9;   // stands for "far outside 0..1, on this side"
  struct Case {
    double value, at_0, at_1;
    double want;
  };
  const Case cases[] = {
      {5.0, 0.0, 10.0, 0.5},   {5.0, 10.0, 0.0, 0.5},   {-5.0, 0.0, 10.0, -0.5},  {0.0, -big, big, 0.5},
      {big, -big, big, 1.0},   {-big, big, -big, 1.0},  {big, -big, 0.0, 2.0},    {1e-300, 0.0, big, 0.0},
      {0.5, 0.0, 1e-300, far}, {0.5, 1e-300, 0.0, -far}, {3.0, 3.0, 3.0, far},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " " << c.at_0 << " " << c.at_1);
    const double f = ck_scale_fraction(c.value, c.at_0, c.at_1);
    if (std::fabs(c.want) == far) {
      // Multiplying by want folds both signs into one check: f must be at least 1e6 for far and at
      // most -1e6 for -far.
      EXPECT_GE(f * c.want, far * 1e6);
    } else {
      EXPECT_DOUBLE_EQ(f, c.want);
    }
  }
}

struct RgbCase {
  const char* what;
  RGB_code got;
  int r, g, b;
};

// Brightness below 1 scales towards black: 128, 196, 48 at 0.5 gives 64, 98, 24. Above 1 it moves
// towards white: 230 at 1.5 gives 230 + 0.5 x 25 = 242.5, cut to 242. Brightness outside 0 to 2
// acts as the nearer limit, as does a Kansas or Munsell fraction outside 0 to 1. The pairs -5001
// and -5000, and 5999 and 6000, pin down on which side of a threshold the colour changes.
TEST(ColourScales, Table) {
  const RgbCase cases[] = {
      {"unavco -5000", DRGB_UNAVCO(-5000, 1), 220, 0, 200},
      {"unavco -5001", DRGB_UNAVCO(-5001, 1), 255, 75, 255},
      {"unavco 0", DRGB_UNAVCO(0, 1), 100, 230, 110},
      {"unavco 250", DRGB_UNAVCO(250, 1), 160, 245, 150},
      {"unavco 5999", DRGB_UNAVCO(5999, 1), 255, 215, 215},
      {"unavco 6000", DRGB_UNAVCO(6000, 1), 230, 230, 230},
      {"unavco 1e9", DRGB_UNAVCO(1e9, 1), 230, 230, 230},
      {"unavco 6000 b 1.5", DRGB_UNAVCO(6000, 1.5), 242, 242, 242},
      {"kansas 0", DRGB_Kansas(0, 1), 16, 0, 90},
      {"kansas 0.5", DRGB_Kansas(0.5, 1), 74, 109, 49},
      {"kansas 1", DRGB_Kansas(1, 1), 74, 44, 16},
      {"kansas 0.999", DRGB_Kansas(0.999, 1), 74, 44, 16},
      {"kansas -2", DRGB_Kansas(-2, 1), 16, 0, 90},
      {"kansas 7", DRGB_Kansas(7, 1), 74, 44, 16},
      {"munsell 0", DRGB_Munsell(0, 1), 255, 80, 255},
      {"munsell 0.5", DRGB_Munsell(0.5, 1), 63, 235, 67},
      {"munsell 1", DRGB_Munsell(1, 1), 255, 80, 80},
      {"munsell 1.5", DRGB_Munsell(1.5, 1), 255, 80, 80},
      {"munsell -1", DRGB_Munsell(-1, 1), 255, 80, 255},
      {"munsell 2/9", DRGB_Munsell(2.0 / 9.0, 1), 0, 0, 255},
      {"ai 5", DRGB_AI(5, 10, 3, false, 1), 128, 196, 48},
      {"ai -75", DRGB_AI(-75, 10, 3, false, 1), 230, 230, 230},
      {"ai 65 low blue", DRGB_AI(65, 10, 3, true, 1), 230, 230, 230},
      {"ai 5 b 0", DRGB_AI(5, 10, 3, false, 0), 0, 0, 0},
      {"ai 5 b 2", DRGB_AI(5, 10, 3, false, 2), 255, 255, 255},
      {"ai 5 b 0.5", DRGB_AI(5, 10, 3, false, 0.5), 64, 98, 24},
      {"unavco b 7", DRGB_UNAVCO(100, 7), 255, 255, 255},
      {"kansas b -3", DRGB_Kansas(0.3, -3), 0, 0, 0},
      {"munsell b 2", DRGB_Munsell(0.7, 2), 255, 255, 255},
      {"munsell b 0", DRGB_Munsell(0.7, 0), 0, 0, 0},
  };
  for (const RgbCase& c : cases) {
    EXPECT_EQ(c.got.red, c.r) << c.what;
    EXPECT_EQ(c.got.green, c.g) << c.what;
    EXPECT_EQ(c.got.blue, c.b) << c.what;
  }
}

// For the same arguments DSet_Fill_by_Value would choose the pattern Gray7 here, but DRGB_AI gives
// the band's colour whatever the flag says.
TEST(ColourScales, BandColourIsTheSameInBlackAndWhite) {
  ai_page().ai_using_color = false;
  const RGB_code c = DRGB_AI(5, 10, 3, false, 1);
  EXPECT_EQ(c.red, 128);
  EXPECT_EQ(c.green, 196);
  EXPECT_EQ(c.blue, 48);
}

}  // namespace
