/*
 * Draws colour spectra into the bottom and right legend strips of a test page and checks the page
 * file that results. A case opens a Page, asserts that it is ok, draws, and calls finish, which
 * ends the page and returns the drawn lines. The helpers pull the raster, the texts and the stroke
 * counts out of those lines, and the expected coordinates are worked out by hand from the strip
 * sizes. Refused calls never reach finish: they stop with a message and the open page is
 * abandoned. The shading flag in ck_shading_state() is shared by the whole program, so a case that
 * depends on it sets it before drawing.
 */
#include "overlays/spectrum.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "overlays/legends.hpp"
#include "overlays/value_colors.hpp"
#include "tests/overlays/overlay_support.hpp"
#include "tests/support/ai_extent.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using namespace ov_test;

// Designated initialisers leave color at its default of true. Cases that expect a refusal for a
// missing strip build their own Reserve instead.
constexpr Reserve all{.titles = true, .right = true, .bottom = true};

// The one raster object of a page: its placement line and its pixels.
struct Raster {
  // dx and dy are the size of one pixel in points, and x, y is the upper left corner of the image.
  // In the first test 360 columns of 1.028 make the 370 point bar, and 37 rows of 0.757 make its
  // 28 point height, down from 54.5 to 26.5.
  std::string placement;   // "[ dx 0 0 dy x y ] ncol nrow 0 Xh"
  int nrow = 0, ncol = 0;
  // Stored row by row from the top of the image, each row from left to right.
  std::vector<RGB_code> pixels;
  // Rows and columns count from 1, so row 1 is the top edge of the bar. The cast makes the product
  // unsigned before it is used as an index; there is no range check, so callers assert nrow and
  // ncol first or rely on the fixed 360 by 37 size.
  RGB_code at(int row, int col) const { return pixels[static_cast<std::size_t>(row - 1) * ncol + (col - 1)]; }
};

// Finds the first raster block, reads its size from the placement line and then decodes the hex
// data. If the page has no raster, the expectation fails and an empty Raster comes back, whose
// pixels must not be read.
Raster raster(const Lines& lines) {
  Raster r;
  auto begin = std::find(lines.begin(), lines.end(), "%AI5_BeginRaster");
  EXPECT_NE(begin, lines.end());
  if (begin == lines.end()) return r;
  // The placement stands two lines below the marker, so one line between them is skipped.
  r.placement = *(begin + 2);
  const std::string counts = r.placement.substr(r.placement.find("] ") + 2);
  // The counts are fields five characters wide with one blank between them: columns at offset 0,
  // rows at offset 6. The order is columns first, the reverse of the arguments of at().
  r.ncol = std::stoi(counts.substr(0, 5));
  r.nrow = std::stoi(counts.substr(6, 5));
  std::vector<int> bytes;
  // The search for XI starts at the raster marker, so nothing drawn earlier on the page can be
  // taken for the start of the data.
  for (auto it = std::find(begin, lines.end(), "XI") + 1; it != lines.end() && *it != "%%EndData"; ++it) {
    // Each data line opens with one character that is not data, so the hex pairs start at index 1.
    // The test on k + 1 keeps a lone last digit from being read as a byte.
    for (std::size_t k = 1; k + 1 < it->size(); k += 2) bytes.push_back(std::stoi(it->substr(k, 2), nullptr, 16));
  }
  // Three bytes per pixel: a bar of 360 by 37 must give 39960 bytes. A wrong count is reported
  // here, and the loop below then keeps whole pixels only.
  EXPECT_EQ(bytes.size(), static_cast<std::size_t>(3 * r.nrow * r.ncol));
  for (std::size_t k = 0; k + 2 < bytes.size(); k += 3) {
    r.pixels.push_back(RGB_code{static_cast<std::uint8_t>(bytes[k]), static_cast<std::uint8_t>(bytes[k + 1]),
                                static_cast<std::uint8_t>(bytes[k + 2])});
  }
  return r;
}

bool same(RGB_code a, RGB_code b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; }

// Returns the written strings in drawing order, which the tests compare as a whole. The five
// characters dropped are the opening parenthesis and the closing ") Tx": "(37 mm/a) Tx" has 12
// characters and yields the 7 of "37 mm/a". Escapes inside the string are left as written.
std::vector<std::string> texts(const Lines& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    if (l.ends_with(") Tx")) out.push_back(l.substr(1, l.size() - 5));
  }
  return out;
}

// Matches whole lines only, so the padding blanks in an expected coordinate line are part of the
// comparison.
long count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

// The step comes from an eighth of the range, 37 / 8 = 4.625. The bar is centred at 360.75, so 37
// / 5 x 50 = 370 points start at 360.75 - 185 = 175.75. The unit is passed with a trailing blank,
// which must not appear in the label.
TEST(BottomSpectrum, SmoothSpectrumWithTicksAtRoundSteps) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // Step DRound(4.625) = 5; 50 points per step: 370 points from 175.75.
  DSpectrum_in_BottomLegend(0.0, 37.0, "mm/a ", 1, 0.0, 37.0, false);
  const Lines lines = page.finish();
  EXPECT_TRUE(page.renders());
  const Raster r = raster(lines);
  // The numbers are printed with fixed decimals: 370 / 360 = 1.028, 28 / 37 = 0.757 and 175.75 as
  // 175.8.
  EXPECT_EQ(r.placement, "[    1.028 0 0    0.757   175.8    54.5 ]   360    37 0 Xh");
  ASSERT_EQ(r.nrow, 37);
  ASSERT_EQ(r.ncol, 360);
  for (int col : {1, 100, 360}) {
    // A column shows the value at its centre, hence col - 0.5. Column 1 stands for 37 x 0.5 / 360
    // = 0.051, not for 0. Without shading the rows of a column must all be equal, which the loop
    // checks at the top, middle and bottom.
    const RGB_code want = DRGB_Munsell(37.0 * (col - 0.5) / 360.0 / 37.0, 1.0);
    for (int row : {1, 19, 37}) EXPECT_TRUE(same(r.at(row, col), want)) << row << " " << col;
  }
  // The two end labels are written before the tick labels, and the unit goes with the high end
  // only.
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"0", "37 mm/a", "5", "10", "15", "20", "25", "30", "35"}));
  // Outline and the seven ticks of 2 points below the bar.
  EXPECT_EQ(count(lines, "s"), 1);
  EXPECT_EQ(count(lines, "S"), 7);
  // The tick at 5 lies one step from the low end, 175.75 + 50 = 225.75, and runs from the lower
  // edge of the bar at 26.5 down to 24.5.
  EXPECT_EQ(count(lines, " 225.8   26.5 m"), 1);
  EXPECT_EQ(count(lines, " 225.8   24.5 l"), 1);
  // No zero line outside mode 0.
  EXPECT_EQ(count(lines, "0.00 0.00 0.00 0.00 (background) 0 X"), 0);
}

TEST(BottomSpectrum, ModeZeroMarksTheZeroValueWhereTheBarShowsIt) {
  // The line marks the value 0 on the bar, where blue_value <= 0 <= red_value,
  // and is drawn only when 0 lies in low..high.
  struct Case {
    double low, high, blue, red;
    const char* x;   // the line's page x, or nullptr for no line
  };
  const Case cases[] = {
      {0.0, 37.0, -10.0, 30.0, " 175.8"},   // at the low end
      {-20.0, 20.0, -10.0, 30.0, " 360.8"},   // mid-bar (400 points from 160.75), not at -10
      {-30.0, -5.0, -40.0, 10.0, nullptr},
      {5.0, 37.0, -10.0, 30.0, nullptr},
      // A scale whose blue and red ends do not hold 0 has no zero line, even
      // where the bar shows 0.
      {-20.0, 30.0, 5.0, 30.0, nullptr},
      {-20.0, 30.0, -40.0, -5.0, nullptr},
      {-20.0, 20.0, 30.0, -10.0, nullptr},
      {-20.0, 30.0, 0.0, 30.0, " 319.1"},   // 0 at the blue end: 152.4 + 20 x 416.7 / 50
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.low);
    Page page(all);
    ASSERT_TRUE(page.ok());
    DSpectrum_in_BottomLegend(c.low, c.high, "mm/a", 0, c.blue, c.red, false);
    const Lines lines = page.finish();
    // The zero line is recognised by its colour, the page background, and not by its position. The
    // first line with that colour setting is taken as its start.
    const auto at = std::find(lines.begin(), lines.end(), "0.00 0.00 0.00 0.00 (background) 0 X");
    if (c.x == nullptr) {
      EXPECT_EQ(at, lines.end());
      continue;
    }
    // The line crosses the full height of the bar, 26.5 to 54.5. The three strokes must follow the
    // colour setting directly, with nothing drawn in between.
    const Lines zero = {std::string(c.x) + "   26.5 m", std::string(c.x) + "   54.5 l", "S"};
    ASSERT_NE(at, lines.end());
    EXPECT_TRUE(std::equal(zero.begin(), zero.end(), at + 1));
  }
}

// At full light or full dark the hue vanishes, so one pair of expected colours serves four modes.
// The last three arguments are the contour interval, the middle value and the flag for the low end
// being blue; they matter to the band colours of mode 4.
TEST(BottomSpectrum, ShadingRunsFromWhiteAtTheTopToBlackAtTheBottom) {
  for (int mode : {1, 2, 3, 4}) {
    Page page(all);
    ASSERT_TRUE(page.ok());
    DSpectrum_in_BottomLegend(-500.0, 700.0, "m", mode, -500.0, 700.0, true, 100.0, 0.0, true);
    const Raster r = raster(page.finish());
    for (int col : {1, 180, 360}) {
      EXPECT_TRUE(same(r.at(1, col), RGB_code{255, 255, 255})) << mode << " " << col;
      EXPECT_TRUE(same(r.at(37, col), RGB_code{0, 0, 0})) << mode << " " << col;
    }
  }
}

// Both sources of brightness are switched on, the shingled flag and the shading argument, and
// neither may change a grey. The equal anchors 0 and 0 also show that these modes do not need a
// blue and a red value.
TEST(BottomSpectrum, GreyRampsIgnoreBrightness) {
  for (int mode : {101, 102}) {
    ck_shading_state().ck_shingled_brightness = true;
    Page page(all);
    ASSERT_TRUE(page.ok());
    DSpectrum_in_BottomLegend(0.0, 36.0, "m", mode, 0.0, 0.0, true);
    const Raster r = raster(page.finish());
    // Column 180 shows 17.95, the fraction 0.49861: grey 128 (101) or 127 (102).
    const std::uint8_t g = mode == 101 ? 128 : 127;
    for (int row : {1, 19, 37}) EXPECT_TRUE(same(r.at(row, 180), RGB_code{g, g, g})) << mode << " " << row;
    EXPECT_EQ(r.at(19, 1).red, mode == 101 ? 255 : 0);
  }
}

// Brightness is 0.8 plus 0.8 times the part of the value after the decimal point.
TEST(BottomSpectrum, ShingledBrightnessFollowsTheValueFraction) {
  ck_shading_state().ck_shingled_brightness = true;
  Page page(all);
  ASSERT_TRUE(page.ok());
  DSpectrum_in_BottomLegend(-2.0, 6.0, "m", 1, -2.0, 6.0, false);
  const Raster r = raster(page.finish());
  for (int col : {1, 50, 200, 360}) {
    const double v = -2.0 + 8.0 * (col - 0.5) / 360.0;
    // trunc cuts toward zero, so negative values have a negative fraction and turn dark. Column 50
    // shows -0.9 and gets 0.8 - 0.72 = 0.08; column 200 shows 2.433 and gets 0.8 + 0.347 = 1.147.
    // With floor, column 50 would come out at 0.88.
    const RGB_code want = DRGB_Munsell((v + 2.0) / 8.0, 0.8 + 0.8 * (v - std::trunc(v)));
    EXPECT_TRUE(same(r.at(19, col), want)) << col;
  }
  // Later cases expect mode 1 colours at brightness 1.0, so the flag has to be off again by then.
  ck_shading_state().ck_shingled_brightness = false;
}

TEST(BottomSpectrum, AnchorsOfAnySizeColourWithoutOverflow) {
  // The fraction of the pixels' values between the blue and red anchors,
  // however far apart or close the anchors are: beyond the scale the end
  // colours.
  struct Case {
    double blue, red;
    double fraction;   // of every pixel (0..1 shows 0.00139 .. 0.99861)
  };
  // In the first row red - blue is 2e308, beyond the range of a double, so a plain quotient would
  // give 0 in place of 0.5. The second and third rows have quotients near +1.4e297 and -1.4e297 at
  // column 1, which must end at 1 and 0. In the last row the bar lies wholly past the red anchor:
  // 1e308 / 9e307 = 1.11 is held at 1.
  const Case cases[] = {
      {-1e308, 1e308, 0.5},
      {0.0, 1e-300, 1.0},
      {1e-300, 0.0, 0.0},
      {-1e308, -1e307, 1.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.blue << " " << c.red);
    Page page(all);
    ASSERT_TRUE(page.ok());
    DSpectrum_in_BottomLegend(0.0, 1.0, "m", 1, c.blue, c.red, false);
    const Raster r = raster(page.finish());
    for (int col : {1, 180, 360}) EXPECT_TRUE(same(r.at(19, col), DRGB_Munsell(c.fraction, 1.0))) << col;
  }
}

TEST(BottomSpectrum, CrowdedTicksAreLabelledEveryStrideth) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // Mode 3: step 1000, 100 steps in the room of 593.5 points (from 59): 5.935
  // points apart; "100000" needs 35, so every 6th tick is labelled.
  DSpectrum_in_BottomLegend(0.0, 100000.0, "m", 3, 0.0, 0.0, false);
  const Lines lines = page.finish();
  std::vector<std::string> want = {"0", "100000 m"};
  for (int j = 6; j <= 96; j += 6) want.push_back(std::to_string(j * 1000));
  EXPECT_EQ(texts(lines), want);
  // Labels at 6 to 96 in steps of 6 make 16, and the strokes are also 16: in the bottom strip a
  // tick without a label gets no mark.
  EXPECT_EQ(count(lines, "S"), 16);
  // Not every tick labelled: the bar moves up to 34..62.
  EXPECT_EQ(raster(lines).placement, "[    1.649 0 0    0.757    59.0    64.5 ]   360    37 0 Xh");
}

// In mode 4 the tick step is the contour interval, here 10, and the anchors may be equal.
TEST(BottomSpectrum, BandColoursOfTheInterval) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DSpectrum_in_BottomLegend(0.0, 100.0, "mm/a", 4, 0.0, 0.0, false, 10.0, 50.0, false);
  const Lines lines = page.finish();
  const Raster r = raster(lines);
  // The pairs straddle a change of band: columns 36 and 37 show 9.86 and 10.14, on either side of
  // the limit at 10, and columns 180 and 181 show 49.86 and 50.14, on either side of the middle
  // value 50.
  for (int col : {1, 36, 37, 180, 181, 360}) {
    const double v = 100.0 * (col - 0.5) / 360.0;
    EXPECT_TRUE(same(r.at(19, col), DRGB_AI(v, 10.0, 50.0, false, 1.0))) << col;
  }
  EXPECT_EQ(count(lines, "S"), 9);   // ticks at 10 to 90
}

TEST(BottomSpectrum, EmptyRangeHasOnlyItsEndLabels) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DSpectrum_in_BottomLegend(5.0, 5.0, "m", 1, 0.0, 10.0, false);
  const Lines lines = page.finish();
  // Both ends are labelled although they hold the same value.
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"5", "5 m"}));
  EXPECT_EQ(count(lines, "S"), 0);
  // The bar of no length at 360.75: the labels end and start half a
  // character away from it, so that they do not read "55 m".
  EXPECT_EQ(count(lines, "  1.000  0.000 -0.000  1.000   358.3    16.5 0 Tp"), 1);
  // Half a character is 2.5 points here: 360.75 - 2.5 = 358.25 for the low label and 360.75 + 2.5
  // = 363.25 for the high one.
  EXPECT_EQ(count(lines, "  1.000  0.000 -0.000  1.000   363.3    16.5 0 Tp"), 1);
}

// The length is the number of steps times the points per step: 0.03 / 0.004 = 7.5 steps give 7.5 x
// 50 = 375 points in the bottom strip and 7.5 x 28 = 210 in the right one.
TEST(Spectra, NarrowRangesKeepTheirWidth) {
  // 1000 .. 1000.03: step 0.004, 50 points a step, ticks at 1000.004 to
  // 1000.028 all labelled "1000"; the bar keeps its 375 points (bottom) or
  // 210 (right).  A range at the rounding level of its values (1000 ..
  // 1000.0000001) or narrower than 1e-60 is the single value low: a bar of no
  // length, no tick.
  struct Case {
    bool bottom;
    double low, high;
    const char* placement;
    long ticks;
    std::vector<std::string> labels;   // of a bar of no length
  };
  const Case cases[] = {
      {true, 1000.0, 1000.03, "[    1.042 0 0    0.757   173.3    54.5 ]   360    37 0 Xh", 7, {}},
      {false, 1000.0, 1000.03, "[    0.757 0 0    0.583   752.5   420.2 ]    37   360 0 Xh", 7, {}},
      {true, 0.0, 1e-50, "[    1.389 0 0    0.757   110.8    54.5 ]   360    37 0 Xh", 9, {}},
      {true, 1000.0, 1000.0000001, "[    0.000 0 0    0.757   360.8    54.5 ]   360    37 0 Xh", 0,
       {"1000", "1000 m"}},
      {false, 1000.0, 1000.0000001, "[    0.757 0 0    0.000   752.5   315.3 ]    37   360 0 Xh", 0,
       {"1000", "1000", "m"}},
      {true, 0.0, 1e-70, "[    0.000 0 0    0.757   360.8    54.5 ]   360    37 0 Xh", 0, {"0", "0 m"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bottom ? "bottom " : "right ") << c.low << ".." << c.high);
    Page page(all);
    ASSERT_TRUE(page.ok());
    if (c.bottom) {
      // The red anchor lies one above high so that it differs from the blue one even for the
      // narrowest range; mode 1 scales between the two.
      DSpectrum_in_BottomLegend(c.low, c.high, "m", 1, c.low, c.high + 1.0, false);
    } else {
      DSpectrum_in_RightLegend(c.low, c.high, "m", 1, c.low, c.high + 1.0, false);
    }
    const Lines lines = page.finish();
    EXPECT_EQ(raster(lines).placement, c.placement);
    EXPECT_EQ(count(lines, "S"), c.ticks);
    // Labels are compared only for bars of no length, since the rows with ticks leave the list
    // empty.
    if (c.ticks == 0) {
      EXPECT_EQ(texts(lines), c.labels);
    }
  }
}

TEST(RightSpectrum, ElevationScaleWithHighValuesAtTheTop) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // Step 1000: its one multiple equals high, so no tick.  28 points of the
  // right box 65.5..565, from 301.25; the bar 752.5..780.5.
  DSpectrum_in_RightLegend(0.0, 1000.0, "m", 3, 0.0, 0.0, false);
  const Lines lines = page.finish();
  EXPECT_TRUE(page.renders());
  EXPECT_EQ(texts(lines), (std::vector<std::string>{"0", "1000", "m"}));
  EXPECT_EQ(count(lines, "S"), 0);
  const Raster r = raster(lines);
  EXPECT_EQ(r.placement, "[    0.757 0 0    0.078   752.5   329.3 ]    37   360 0 Xh");
  ASSERT_EQ(r.nrow, 360);
  ASSERT_EQ(r.ncol, 37);
  // Row 1 is the top and shows nearly the high value, 1000 x (1 - 0.5 / 360) = 998.6, while row
  // 360 shows 1.4. Rows 90 and 91 lie on either side of 750, at 751.4 and 748.6.
  for (int row : {1, 90, 91, 180, 360}) {
    const RGB_code want = DRGB_UNAVCO(1000.0 * (1.0 - (row - 0.5) / 360.0), 1.0);
    EXPECT_TRUE(same(r.at(row, 1), want)) << row;
    EXPECT_TRUE(same(r.at(row, 37), want)) << row;
  }
}

TEST(RightSpectrum, ShadingRunsFromLightAtTheLeftToDarkAtTheRight) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DSpectrum_in_RightLegend(0.0, 100.0, "mm/a", 2, 0.0, 100.0, true);
  const Lines lines = page.finish();
  const Raster r = raster(lines);
  for (int row : {1, 360}) {
    EXPECT_TRUE(same(r.at(row, 1), RGB_code{255, 255, 255}));
    EXPECT_TRUE(same(r.at(row, 37), RGB_code{0, 0, 0}));
    // Column 19 is the middle of 37, with 18 columns on each side, and there the shading leaves
    // the plain colour at brightness 1.0.
    EXPECT_TRUE(same(r.at(row, 19), DRGB_Kansas(1.0 - (row - 0.5) / 360.0, 1.0)));
  }
  // Step 10, 28 points each: ticks from (750.5, y) to (752.5, y), labels at 10..90.
  EXPECT_EQ(count(lines, "S"), 9);
  EXPECT_EQ(count(lines, " 750.5  203.3 m"), 1);   // the tick at 10: 175.25 + 28
  EXPECT_EQ(count(lines, " 752.5  203.3 l"), 1);
}

TEST(RightSpectrum, CrowdedTicksAreLabelledEveryStrideth) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // 100 steps in 469.5 points: 4.695 apart, every 3rd labelled, except 99000:
  // 4.7 points under the high end its label would run into the end label.
  DSpectrum_in_RightLegend(0.0, 100000.0, "m", 3, 0.0, 0.0, false);
  const Lines lines = page.finish();
  std::vector<std::string> want = {"0", "100000", "m"};
  for (int j = 3; j <= 96; j += 3) want.push_back(std::to_string(j * 1000));
  EXPECT_EQ(texts(lines), want);
  // The marks are at 3, 6 up to 99, which is 33, one more than the 32 tick labels: dropping the
  // label at 99000 does not drop its mark.
  EXPECT_EQ(count(lines, "S"), 33);   // every labelled tick keeps its mark
}

// Each row draws on a fresh page and must stop with exactly its message. Counts of ticks are range
// / step: 1000 / 1e-6 = 1000000000. For 1e300 / 1e-10 the quotient overflows a double, so the
// message says more than 1E+300 instead of a number.
TEST(Spectra, Refusals) {
  struct Case {
    const char* what;
    Reserve reserve;
    // Runs after the page has begun and before the draw, to move the map window so that the strip
    // left beside it is too small. With the window's lower edge at 40 the bottom strip ends at 30,
    // as the message states.
    void (*shrink)();
    // A plain function pointer, so the lambdas in the table cannot capture anything.
    void (*draw)();
    // The leading blank is the control character of the message record; expect_error strips it
    // before searching the console text.
    const char* message;
  };
  auto none = [] {};
  const Case cases[] = {
      {"bottom not reserved", {.right = true}, none,
       [] { DSpectrum_in_BottomLegend(0.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR: No space reserved (in DBegin_Page) for bottom legend."},
      {"right not reserved", {.bottom = true}, none,
       [] { DSpectrum_in_RightLegend(0.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR: No space reserved (in DBegin_Page) for right legend."},
      {"bottom reversed", all, none, [] { DSpectrum_in_BottomLegend(2.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR: low_value > high_value in DSpectrum_in_BottomLegend."},
      {"right reversed", all, none, [] { DSpectrum_in_RightLegend(2.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR: low_value > high_value in DSpectrum_in_RightLegend."},
      {"bottom low", all, [] { DSet_Map_Window(25.5, 697.5, 40.0, 555.0); },
       [] { DSpectrum_in_BottomLegend(0.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR:    14. < y <    30. points is too tight for DSpectrum_in_BottomLegend."},
      {"bottom units", all, none,
       [] { DSpectrum_in_BottomLegend(0.0, 1.0, std::string(119, 'u'), 1, 0.0, 1.0, false); },
       " ERROR:    14. < x <   708. points is too tight for DSpectrum_in_BottomLegend."},
      {"right narrow", all, [] { DSet_Map_Window(25.5, 727.5, 75.5, 555.0); },
       [] { DSpectrum_in_RightLegend(0.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR:   738. < x <   781. points is too tight for DSpectrum_in_RightLegend."},
      {"right short", all, [] { DSet_Map_Window(25.5, 697.5, 75.5, 150.0); },
       [] { DSpectrum_in_RightLegend(0.0, 1.0, "m", 1, 0.0, 1.0, false); },
       " ERROR:    66. < y <   160. points is too tight for DSpectrum_in_RightLegend."},
      {"unknown mode", all, none, [] { DSpectrum_in_BottomLegend(0.0, 1.0, "m", 7, 0.0, 1.0, false); },
       " ERROR: Coloring mode 7 is not known to DSpectrum_in_BottomLegend."},
      {"equal anchors", all, none, [] { DSpectrum_in_RightLegend(0.0, 1.0, "m", 2, 3.0, 3.0, false); },
       " ERROR: red_value must differ from blue_value in DSpectrum_in_RightLegend."},
      {"bottom runaway ticks", all, none,
       [] { DSpectrum_in_BottomLegend(0.0, 1000.0, "m", 4, 0.0, 1.0, false, 1.0e-6, 0.0, false); },
       " ERROR: DSpectrum_in_BottomLegend would need 1000000000 ticks at the tick step 1E-6; a legend holds at"
       " most 500."},
      {"right runaway elevation ticks", all, none,
       [] { DSpectrum_in_RightLegend(0.0, 1.0e9, "m", 3, 0.0, 0.0, false); },
       " ERROR: DSpectrum_in_RightLegend would need 1000000 ticks at the tick step 1000; a legend holds at most"
       " 500."},
      {"bottom countless ticks", all, none,
       [] { DSpectrum_in_BottomLegend(0.0, 1.0e300, "m", 4, 0.0, 1.0, false, 1.0e-10, 0.0, false); },
       " ERROR: DSpectrum_in_BottomLegend would need more than 1E+300 ticks at the tick step 1E-10; a legend"
       " holds at most 500."},
      {"right too wide", all, none, [] { DSpectrum_in_RightLegend(-1.0e308, 1.0e308, "m", 1, 0.0, 1.0, false); },
       " ERROR: low_value..high_value is not a range of finite width in DSpectrum_in_RightLegend."},
      {"negative interval", all, none,
       [] { DSpectrum_in_BottomLegend(0.0, 1.0, "m", 4, 0.0, 1.0, false, -0.1, 0.0, false); },
       " ERROR: Non-positive contour interval in DRGB_AI."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.reserve);
    ASSERT_TRUE(page.ok());
    c.shrink();
    expect_error(c.draw, c.message);
    // The stop leaves the page open in the global state. It has to be cleared before the next row
    // begins a page.
    abandon_page();
  }
}

TEST(Legends, AllKindsOnOnePageRender) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DTop_Titles("Residual speed", "class 3");
  DBar_in_RightLegend(-30.0, 45.0, 10.0, 0.0, true, "mm/a");
  DSpectrum_in_BottomLegend(-4000.0, 3000.0, "m", 3, 0.0, 0.0, true);
  // The page must be ended before renders, which runs Ghostscript on the finished file.
  page.finish();
  EXPECT_TRUE(page.renders());
}

}  // namespace

namespace {

TEST(Legends, EveryKindStaysInsideTheBoxWithoutLabelsRunningTogether) {
  // Titles, colour bars and spectra in both strips, with labels of 3 and 4
  // digits, crowded ticks and empty ranges.
  struct Case {
    const char* what;
    void (*draw)();
  };
  // The title texts hold parentheses, which PostScript strings must escape, and letters that reach
  // below the baseline, such as g, Q and j, so the lower extent of the text is tested too.
  const Case cases[] = {
      {"titles", [] { DTop_Titles("Residual speed (class 3)", "run g7 (2026), Q and j"); }},
      {"bottom bar", [] { DBar_in_BottomLegend(0.0, 100.0, 10.0, 50.0, true, "mm/a"); }},
      {"crowded bottom bar", [] { DBar_in_BottomLegend(10.0, 10.3, 0.01, 10.15, false, "m"); }},
      {"empty bottom bar", [] { DBar_in_BottomLegend(12.0, 12.0, 5.0, 0.0, false, "(m/yr)"); }},
      {"right bar", [] { DBar_in_RightLegend(-30.0, 45.0, 10.0, 0.0, true, "mm/a"); }},
      {"crowded right bar", [] { DBar_in_RightLegend(0.0, 100.0, 1.0, 0.0, false, "mm/a"); }},
      {"empty right bar", [] { DBar_in_RightLegend(5.0, 5.0, 1.0, 0.0, false, "m"); }},
      {"bottom spectrum", [] { DSpectrum_in_BottomLegend(0.0, 37.0, "mm/a", 0, -10.0, 30.0, false); }},
      {"crowded bottom spectrum", [] { DSpectrum_in_BottomLegend(0.0, 100000.0, "m", 3, 0.0, 0.0, false); }},
      {"empty bottom spectrum", [] { DSpectrum_in_BottomLegend(5.0, 5.0, "same", 1, 0.0, 10.0, false); }},
      {"right spectrum", [] { DSpectrum_in_RightLegend(-4000.0, 3000.0, "m", 3, 0.0, 0.0, true); }},
      {"crowded right spectrum", [] { DSpectrum_in_RightLegend(0.0, 1.0e5, "m", 3, 0.0, 0.0, false); }},
      {"empty right spectrum", [] { DSpectrum_in_RightLegend(5.0, 5.0, "m", 1, 0.0, 10.0, false); }},
      {"four-digit spectrum", [] { DSpectrum_in_BottomLegend(1000.0, 1000.03, "m", 1, 1000.0, 1000.03, false); }},
      {"four-digit right spectrum", [] { DSpectrum_in_RightLegend(1000.0, 1000.03, "m", 1, 1000.0, 1000.03, false); }},
      {"narrow bottom bar", [] { DBar_in_BottomLegend(1000.0, 1000.03, 0.001, 1000.0, false, "m"); }},
      {"narrow right bar", [] { DBar_in_RightLegend(1000.0, 1000.03, 0.001, 1000.0, false, "m"); }},
      {"narrow bottom bar of few bands", [] { DBar_in_BottomLegend(10000.0, 10004.0, 1.0, 10000.0, false, "m"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(all);
    ASSERT_TRUE(page.ok());
    c.draw();
    page.finish();
    // Reads the file while page is still in scope, because its destructor deletes the folder. An
    // empty list means that no problem was found; otherwise the joined list becomes the failure
    // text.
    const std::vector<std::string> problems = rt_test::extent_problems(rt_test::read_file(page.file()));
    EXPECT_TRUE(problems.empty()) << rt_test::joined(problems);
  }
}

}  // namespace
