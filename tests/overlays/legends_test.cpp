#include "overlays/legends.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "tests/overlays/overlay_support.hpp"

namespace {

using namespace ov_test;

// Reserves all three margins, which leaves a map window of 25.5..697.5 x 75.5..555. Most expected
// coordinates below follow from that window, so a change here moves them.
constexpr Reserve all{.titles = true, .right = true, .bottom = true};

// The anchor line of every text object ("c s -s c x y 0 Tp") and its text.
struct TextObject {
  std::string anchor;
  // The justification operator: "0 Ta" starts the text at the anchor, "1 Ta" centres it there and
  // "2 Ta" ends it there.
  std::string align;
  std::string text;
};

// Relies on the fixed order of a text object: "0 To", anchor, "TP", justification, two state
// lines, font, text. Hence the offsets 1, 3 and 7, and the bound i + 7, which also makes an empty
// list of lines give no objects.
std::vector<TextObject> texts(const Lines& lines) {
  std::vector<TextObject> out;
  for (std::size_t i = 0; i + 7 < lines.size(); ++i) {
    if (lines[i] == "0 To") out.push_back({lines[i + 1], lines[i + 3], lines[i + 7]});
  }
  return out;
}

// For unrotated text only. The caller passes x and y already padded to 7 columns, as in "  361.5",
// because the result is compared as a whole string.
std::string anchor(const std::string& x, const std::string& y) {
  return "  1.000  0.000 -0.000  1.000 " + x + " " + y + " 0 Tp";
}

// The cast drops any fraction, so this suits whole values only.
std::string label_of(double v) { return std::to_string(static_cast<int>(v)); }

// Matches whole lines and case matters: "S" counts open stroked paths such as contour lines, while
// the closed outline ends in "s" and is not counted.
long count(const Lines& lines, const std::string& line) { return std::count(lines.begin(), lines.end(), line); }

// The start lines ("x y m") of the paths drawn.
Lines starts(const Lines& lines) {
  // The order of drawing is kept, so the tests can index band boxes first, then contour lines,
  // then the outline.
  Lines out;
  for (const std::string& l : lines) {
    if (l.size() > 2 && l.ends_with(" m")) out.push_back(l);
  }
  return out;
}

TEST(LegendBoxes, FollowTheMapWindow) {
  struct Case {
    Reserve reserve;
    // In the order of the box functions' results: x from, x to, y from, y to.
    double bottom[4], right[4];
  };
  // The boxes begin 10 points outside the map window: with all margins reserved, 697.5 + 10 =
  // 707.5 and 75.5 - 10 = 65.5. With nothing reserved the boxes are still reported, but only 1.5
  // points thick, for example y from 14 to 15.5.
  const Case cases[] = {
      {all, {14.0, 707.5, 14.0, 65.5}, {707.5, 781.0, 65.5, 565.0}},
      {{}, {14.0, 779.5, 14.0, 15.5}, {779.5, 781.0, 15.5, 593.0}},
  };
  for (const Case& c : cases) {
    Page page(c.reserve);
    ASSERT_TRUE(page.ok());
    double b[4], r[4];
    DBottomLegend_Box(b[0], b[1], b[2], b[3]);
    DRightLegend_Box(r[0], r[1], r[2], r[3]);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(b[i], c.bottom[i]) << i;
      EXPECT_EQ(r[i], c.right[i]) << i;
    }
    page.finish();
  }
}

TEST(TopTitles, TwoLinesAboveTheWindow) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // The parentheses must come out escaped by backslashes, since plain ones delimit the string in
  // the file. Both lines are centred on the map window: (25.5 + 697.5) / 2 = 361.5.
  DTop_Titles("Class 3 (unexplained) residuals", "run  g7 (2026)");
  const Lines lines = page.finish();
  const Lines expected = {"0.00 0.00 0.00 1.00 (foreground) 0 x",
                          "0 To",
                          "  1.000  0.000 -0.000  1.000   361.5   585.5 0 Tp",   // 14 points under the top, plus a quarter size
                          "TP",
                          "1 Ta",
                          "0 Tr",
                          "0 O",
                          "/_Helvetica   14 Tf",
                          "(Class 3 \\(unexplained\\) residuals) Tx",
                          "(\\r) TX",
                          "TO",
                          "0 To",
                          "  1.000  0.000 -0.000  1.000   361.5   571.6 0 Tp",
                          "TP",
                          "1 Ta",
                          "0 Tr",
                          "0 O",
                          "/_Helvetica   14 Tf",
                          "(run  g7 \\(2026\\)) Tx",
                          "(\\r) TX",
                          "TO"};
  EXPECT_EQ(lines, expected);
}

TEST(TopTitles, BlankFirstLineKeepsItsPlace) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DTop_Titles("   ", "second");
  const std::vector<TextObject> t = texts(page.finish());
  // The blank line writes no text object at all, yet the second title stays at 571.6, the height
  // it has under a full first line.
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0].anchor, anchor("  361.5", "  571.6"));
  EXPECT_EQ(t[0].text, "(second) Tx");
}

TEST(TopTitles, RefusedWithoutReservation) {
  Page page;
  ASSERT_TRUE(page.ok());
  expect_error([] { DTop_Titles("a", "b"); }, " ERROR: No space reserved (in DBegin_Page) for top titles.");
}

// Two bands at 50 points each make a bar of 100 points, centred in the box at (14 + 707.5) / 2 =
// 360.75, so it runs from 310.75 to 410.75. The low label ends at the bar's left end, the high one
// starts at its right end, and both sit one font size of 10 below it. The trailing blanks of the
// units are dropped.
TEST(BottomBar, TwoBandsTranscript) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DBar_in_BottomLegend(0.0, 20.0, 10.0, 0.0, false, "mm/a  ");
  const Lines expected = {
      "u", "u",
      // band 0..10 at 5 and band 10..20 at 15
      "0.50 0.00 0.90 0.00 (yellowgree) 0 x", " 310.8   26.5 m", " 360.8   26.5 l", " 360.8   54.5 l",
      " 310.8   54.5 l", " 310.8   26.5 l", "f", "1.00 0.10 1.00 0.00 (green_____) 0 x", " 360.8   26.5 m",
      " 410.8   26.5 l", " 410.8   54.5 l", " 360.8   54.5 l", " 360.8   26.5 l", "f", "U",
      // contour lines at 10 and 20
      "u", "0 G", " 360.8   54.5 m", " 360.8   26.5 l", "S", " 410.8   54.5 m", " 410.8   26.5 l", "S", "U",
      // outline
      "0.00 0.00 0.00 1.00 (foreground) 0 X", " 310.8   26.5 m", " 410.8   26.5 l", " 410.8   54.5 l",
      " 310.8   54.5 l", " 310.8   26.5 l", "s",
      // labels: low, high with units, the tick at 10
      "u", "0.00 0.00 0.00 1.00 (foreground) 0 x", "0 To", "  1.000  0.000 -0.000  1.000   310.8    16.5 0 Tp",
      "TP", "2 Ta", "0 Tr", "0 O", "/_Helvetica   10 Tf", "(0) Tx", "(\\r) TX", "TO", "0 To",
      "  1.000  0.000 -0.000  1.000   410.8    16.5 0 Tp", "TP", "0 Ta", "0 Tr", "0 O", "/_Helvetica   10 Tf",
      "(20 mm/a) Tx", "(\\r) TX", "TO", "0 To", "  1.000  0.000 -0.000  1.000   360.8    16.5 0 Tp", "TP", "1 Ta",
      "0 Tr", "0 O", "/_Helvetica   10 Tf", "(10) Tx", "(\\r) TX", "TO", "U", "U"};
  EXPECT_EQ(page.finish(), expected);
}

// Without colour each of the two bands names its own gray pattern, so neighbouring bands remain
// distinguishable.
TEST(BottomBar, BlackAndWhiteBandsArePatterns) {
  Page page({.titles = true, .right = true, .bottom = true, .color = false});
  ASSERT_TRUE(page.ok());
  DBar_in_BottomLegend(0.0, 20.0, 10.0, 0.0, false, "mm/a");
  const Lines lines = page.finish();
  EXPECT_EQ(count(lines, "(Gray7) 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p"), 1);
  EXPECT_EQ(count(lines, "(Gray8) 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p"), 1);
  EXPECT_TRUE(page.renders());
}

TEST(BottomBar, EmptyRangeHasOnlyItsEndLabels) {
  // 10 is a multiple of the interval 5 and 12 is not; neither may give a contour line or a middle
  // label when the range has no width.
  for (double v : {10.0, 12.0}) {
    Page page(all);
    ASSERT_TRUE(page.ok());
    DBar_in_BottomLegend(v, v, 5.0, 0.0, false, "m");
    const Lines lines = page.finish();
    const std::vector<TextObject> t = texts(lines);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[1].text, "(" + label_of(v) + " m) Tx");
    EXPECT_EQ(count(lines, "S"), 0);
    EXPECT_TRUE(page.renders());
  }
}

TEST(BottomBar, TenBandsFiftyPointsEach) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DBar_in_BottomLegend(0.0, 100.0, 10.0, 50.0, true, "mm/a");
  const Lines lines = page.finish();
  EXPECT_EQ(count(lines, "f"), 10);   // band boxes
  EXPECT_EQ(count(lines, "S"), 10);   // contour lines at 10, 20, ..., 100
  const Lines s = starts(lines);
  // 500 points centred in 14..707.5: 110.75 to 610.75.
  EXPECT_EQ(s.front(), " 110.8   26.5 m");
  // Indices 0 to 9 are the ten band boxes, 10 to 19 the contour lines and 20 the outline.
  EXPECT_EQ(s[10], " 160.8   54.5 m");    // first contour line, at 10
  EXPECT_EQ(s[19], " 610.8   54.5 m");    // last, on the bar's right end
  EXPECT_EQ(s[20], " 110.8   26.5 m");    // outline
  const std::vector<TextObject> t = texts(lines);
  // Two end labels and nine ticks from 10 to 90. The contour line at 100 gets no tick label,
  // because the high label already stands there.
  ASSERT_EQ(t.size(), 11u);
  EXPECT_EQ(t[0].text, "(0) Tx");
  EXPECT_EQ(t[1].text, "(100 mm/a) Tx");
  for (int i = 2; i < 11; ++i) EXPECT_EQ(t[i].text, "(" + std::to_string(10 * (i - 1)) + ") Tx");
  // Low blue: the band 40..50 (just below the anchor 50) is yellowgree.
  EXPECT_EQ(count(lines, "0.50 0.00 0.90 0.00 (yellowgree) 0 x"), 1);
}

TEST(BottomBar, RangeWithoutMultipleRepeatsItsOnlyBox) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  DBar_in_BottomLegend(1.0, 9.0, 10.0, 0.0, false, "m");
  const Lines lines = page.finish();
  // 40 points centred in 14..707.5: 340.75 to 380.75.
  const Lines box = {" 340.8   26.5 m", " 380.8   26.5 l", " 380.8   54.5 l", " 340.8   54.5 l", " 340.8   26.5 l"};
  // The width is 50 points per interval times 8/10 of an interval. An outline would trace the same
  // corners as the box, so it is the count of two fills below that shows the box painted twice.
  auto at = std::search(lines.begin(), lines.end(), box.begin(), box.end());
  ASSERT_NE(at, lines.end());
  EXPECT_NE(std::search(at + 1, lines.end(), box.begin(), box.end()), lines.end());
  EXPECT_EQ(count(lines, "f"), 2);
  EXPECT_EQ(count(lines, "S"), 0);
  const std::vector<TextObject> t = texts(lines);
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0].text, "(1) Tx");
  EXPECT_EQ(t[1].text, "(9 m) Tx");
}

TEST(BottomBar, LongBarFillsTheRoomLeavingSpaceForTheLowLabel) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // 1000 points wanted; room 693.5 - 5 x 24 = 573.5, starting 45 points in.
  DBar_in_BottomLegend(0.0, 200.0, 10.0, 0.0, false, "mm/a/");
  // The 24 characters are 19 plus the 5 of the units; with units of one character the room is
  // 693.5 - 5 x 20 = 593.5, as in the next test.
  const Lines s = starts(page.finish());
  EXPECT_EQ(s.front(), "  59.0   26.5 m");
  EXPECT_EQ(s.back(), "  59.0   26.5 m");   // the outline
}

TEST(BottomBar, CrowdedLabelsUseFourDigitsAndOneMiddleLabel) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // 30 bands of 0.01 near 10: 3-digit labels repeat (10, 10, ...), so the end
  // labels take 4 digits; 593.5 points hold no label per band.
  DBar_in_BottomLegend(10.0, 10.3, 0.01, 10.15, false, "m");
  const Lines lines = page.finish();
  EXPECT_EQ(count(lines, "f"), 30);
  // The middle line is a separate stroke on top of the contour line at the same value, hence one
  // more than the 30 bands.
  EXPECT_EQ(count(lines, "S"), 31);   // 30 contour lines and the middle line
  const std::vector<TextObject> t = texts(lines);
  // Low end, high end, middle value and the statement of the interval, in this order; the single
  // bands get no labels.
  ASSERT_EQ(t.size(), 4u);
  EXPECT_EQ(t[0].text, "(10) Tx");
  EXPECT_EQ(t[1].text, "(10.3 m) Tx");
  // The middle multiple, nint((1001 + 1030) / 2) = 1016, in the 4 digits of
  // the end labels (3 digits would put "10.2" on the line at 10.16).
  EXPECT_EQ(t[2].text, "(10.16) Tx");
  EXPECT_EQ(t[3].text, "(contour interval 0.01 m) Tx");
  // The bar is moved up by a gap: 36.5..64.5.  Room 593.5 starting at 59.
  EXPECT_EQ(starts(lines).front(), "  59.0   36.5 m");
  // The interval is centred under the bar: 59 + 593.5 / 2 = 355.75. It takes the height the labels
  // have under an unraised bar, which is why the bar moves up by 10 points.
  EXPECT_EQ(t[3].anchor, anchor("  355.8", "   16.5"));
  // The middle line reaches 2 points beyond both sides at 59 + 0.16 x 593.5/0.3.
  const std::string x = "  375.5";
  // Path coordinates are written one column narrower than text anchors, so the first blank of x is
  // cut off.
  EXPECT_NE(std::find(lines.begin(), lines.end(), x.substr(1) + "   66.5 m"), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), x.substr(1) + "   34.5 l"), lines.end());
}

TEST(ColourBars, NarrowRangesDrawTheirBands) {
  // A range of finite width draws every band and contour line, however alike
  // its labels read ("1000" throughout); only a range at the rounding level
  // of its values, or narrower than 1e-60, is drawn as the single value low.
  struct Case {
    bool bottom;
    double low, high, interval;
    long boxes, lines;   // lines: contour lines, and the middle line of a crowded bar
    const char* low_label;
  };
  const Case cases[] = {
      {true, 1000.0, 1000.03, 0.001, 30, 31, "1000"},   // crowded: 19.8 points a band
      {false, 1000.0, 1000.03, 0.001, 30, 30, "1000"},
      {true, 1000.0, 1000.4, 0.1, 4, 4, "1000"},
      {false, 1000.0, 1000.4, 0.1, 4, 4, "1000"},
      {true, 10000.0, 10004.0, 1.0, 4, 4, "10000"},
      {false, 10000.0, 10004.0, 1.0, 4, 4, "10000"},
      {true, 0.0, 1e-50, 1e-51, 10, 10, "0"},
      {true, 1000.0, 1000.0000001, 1e-8, 0, 0, "1000"},
      {false, 1000.0, 1000.0000001, 1e-8, 0, 0, "1000"},
      {true, 0.0, 1e-70, 1e-71, 0, 0, "0"},
      // One value far from zero in intervals: no multiple to tell apart, no
      // trap; like any single value off the multiples, its partial band is a
      // box of no width.
      {false, 1e300, 1e300, 1e-10, 1, 0, "1E300"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.bottom ? "bottom " : "right ") << c.low << ".." << c.high);
    Page page(all);
    ASSERT_TRUE(page.ok());
    if (c.bottom) {
      DBar_in_BottomLegend(c.low, c.high, c.interval, c.low, false, "m");
    } else {
      DBar_in_RightLegend(c.low, c.high, c.interval, c.low, false, "m");
    }
    const Lines lines = page.finish();
    EXPECT_EQ(count(lines, "f"), c.boxes);
    EXPECT_EQ(count(lines, "S"), c.lines);
    const std::vector<TextObject> t = texts(lines);
    ASSERT_GE(t.size(), 2u);
    EXPECT_EQ(t[0].text, "(" + std::string(c.low_label) + ") Tx");
    if (c.lines == 0) {
      EXPECT_EQ(t.size(), c.bottom ? 2u : 3u);   // the end labels (and the units)
    }
    EXPECT_TRUE(page.renders());
  }
}

TEST(RightBar, TicksLabelledAtTwentyEightPointsPerBand) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // Box 707.5..781 x 65.5..565: 280 points from 175.25; bar 752.5..780.5.
  DBar_in_RightLegend(0.0, 100.0, 10.0, 0.0, false, "mm/a");
  const Lines lines = page.finish();
  // The bar is 10 x 28 = 280 points high, centred at (65.5 + 565) / 2 = 315.25, so it runs from
  // 175.25 to 455.25.
  EXPECT_EQ(count(lines, "f"), 10);
  EXPECT_EQ(count(lines, "S"), 10);
  const Lines s = starts(lines);
  EXPECT_EQ(s.front(), " 752.5  175.3 m");
  EXPECT_EQ(s[10], " 752.5  203.3 m");   // contour line at 10, left to right
  const std::vector<TextObject> t = texts(lines);
  // Two end labels, the units and nine ticks. Unlike on the bottom bar, the units are a text of
  // their own above the bar, not part of the high label.
  ASSERT_EQ(t.size(), 12u);
  EXPECT_EQ(t[0].text, "(0) Tx");
  EXPECT_EQ(t[0].anchor, anchor("  750.5", "  168.3"));   // offset 0.7 below the bar's bottom
  EXPECT_EQ(t[1].text, "(100) Tx");
  // The labels end 2 points left of the bar. The high label has offset 0, so its baseline lies on
  // the bar's top at 455.25, while the low one hangs 0.7 x 10 points below the bottom.
  EXPECT_EQ(t[1].anchor, anchor("  750.5", "  455.3"));
  EXPECT_EQ(t[2].text, "(mm/a) Tx");
  EXPECT_EQ(t[2].anchor, anchor("  752.5", "  457.3"));
  EXPECT_EQ(t[2].align, "0 Ta");
  EXPECT_EQ(t[3].text, "(10) Tx");
  // 175.25 + 28 - 0.35 x 10 = 199.75: the tick labels are lowered so that they are about centred
  // on their contour lines.
  EXPECT_EQ(t[3].anchor, anchor("  750.5", "  199.8"));   // offset 0.35
  EXPECT_EQ(t[11].text, "(90) Tx");
}

TEST(RightBar, CrowdedLabelsStateTheIntervalOnThreeLines) {
  Page page(all);
  ASSERT_TRUE(page.ok());
  // 2800 points wanted: the room of 439.5 points, raised by 15: 110.5..550.
  DBar_in_RightLegend(0.0, 100.0, 1.0, 0.0, false, "mm/a");
  const std::vector<TextObject> t = texts(page.finish());
  ASSERT_EQ(t.size(), 7u);
  // The middle multiple again: the first one above the low end is 1 and the last is 100, so
  // nint(50.5) gives 51.
  EXPECT_EQ(t[3].text, "(51) Tx");
  // Centred under the bar (766.75) where they fit, else ending at the box's
  // right side (781), 5 points a character.
  EXPECT_EQ(t[4].text, "(contour) Tx");
  // Seven characters take 35 points. Centred at 766.75 they would reach 784.25, beyond the box, so
  // the centre moves to 781 - 17.5 = 763.5. The other two lines move by the same rule, even "1
  // mm/a", which would pass the edge by only 0.75 points.
  EXPECT_EQ(t[4].anchor, anchor("  763.5", "   90.5"));
  EXPECT_EQ(t[5].text, "(interval) Tx");
  EXPECT_EQ(t[5].anchor, anchor("  761.0", "   80.5"));
  EXPECT_EQ(t[6].text, "(1 mm/a) Tx");
  EXPECT_EQ(t[6].anchor, anchor("  766.0", "   70.5"));
}

TEST(ColourBars, Refusals) {
  struct Case {
    const char* what;
    Reserve reserve;
    void (*shrink)();
    void (*draw)();
    const char* message;
  };
  auto none = [] {};
  const Case cases[] = {
      {"bottom not reserved", {.right = true}, none,
       [] { DBar_in_BottomLegend(0.0, 1.0, 0.1, 0.0, false, "m"); },
       " ERROR: No space reserved (in DBegin_Page) for bottom legend."},
      {"right not reserved", {.bottom = true}, none, [] { DBar_in_RightLegend(0.0, 1.0, 0.1, 0.0, false, "m"); },
       " ERROR: No space reserved (in DBegin_Page) for right legend."},
      {"bottom interval", all, none, [] { DBar_in_BottomLegend(0.0, 1.0, 0.0, 0.0, false, "m"); },
       " ERROR: Non-positive contour interval in DBar_in_BottomLegend."},
      {"right interval", all, none, [] { DBar_in_RightLegend(0.0, 1.0, -2.0, 0.0, false, "m"); },
       " ERROR: Non-positive contour interval in DBar_in_RightLegend."},
      {"bottom reversed", all, none, [] { DBar_in_BottomLegend(2.0, 1.0, 0.5, 0.0, false, "m"); },
       " ERROR: low_value > high_value in DBar_in_BottomLegend."},
      {"right reversed", all, none, [] { DBar_in_RightLegend(2.0, 1.0, 0.5, 0.0, false, "m"); },
       " ERROR: low_value > high_value in DBar_in_RightLegend."},
      {"bottom low", all, [] { DSet_Map_Window(25.5, 697.5, 40.0, 555.0); },
       [] { DBar_in_BottomLegend(0.0, 1.0, 0.1, 0.0, false, "m"); },
       " ERROR:    14. < y <    30. points is too tight for DBar_in_BottomLegend."},
      {"bottom units", all, none,
       [] { DBar_in_BottomLegend(0.0, 1.0, 0.1, 0.0, false, std::string(119, 'u') + "   "); },
       " ERROR:    14. < x <   708. points is too tight for DBar_in_BottomLegend."},
      {"right narrow", all, [] { DSet_Map_Window(25.5, 727.5, 75.5, 555.0); },
       [] { DBar_in_RightLegend(0.0, 1.0, 0.1, 0.0, false, "m"); },
       " ERROR:   738. < x <   781. points is too tight for DBar_in_RightLegend."},
      {"right short", all, [] { DSet_Map_Window(25.5, 697.5, 75.5, 150.0); },
       [] { DBar_in_RightLegend(0.0, 1.0, 0.1, 0.0, false, "m"); },
       " ERROR:    66. < y <   160. points is too tight for DBar_in_RightLegend."},
      // One box per band: a billion bands would write gigabytes.
      {"bottom runaway", all, none, [] { DBar_in_BottomLegend(0.0, 1000.0, 1.0e-6, 0.0, false, "m"); },
       " ERROR: DBar_in_BottomLegend would need 1000000000 bands at the contour interval 1E-6; a legend holds at"
       " most 500."},
      {"right runaway", all, none, [] { DBar_in_RightLegend(-1.0e12, 1.0e12, 1.0, 0.0, false, "m"); },
       " ERROR: DBar_in_RightLegend would need 2000000000000 bands at the contour interval 1; a legend holds at"
       " most 500."},
      // Counts and widths that a double cannot hold are refused, not trapped.
      {"bottom countless", all, none, [] { DBar_in_BottomLegend(0.0, 1.0e300, 1.0e-10, 0.0, false, "m"); },
       " ERROR: DBar_in_BottomLegend would need more than 1E+300 bands at the contour interval 1E-10; a legend"
       " holds at most 500."},
      {"right far from zero", all, none, [] { DBar_in_RightLegend(1.0e300, 1.1e300, 1.0e-10, 0.0, false, "m"); },
       " ERROR: DBar_in_RightLegend would need more than 1E+300 bands at the contour interval 1E-10; a legend"
       " holds at most 500."},
      {"bottom too wide", all, none, [] { DBar_in_BottomLegend(-1.0e308, 1.0e308, 1.0e307, 0.0, false, "m"); },
       " ERROR: low_value..high_value is not a range of finite width in DBar_in_BottomLegend."},
      {"right not a number", all, none,
       [] { DBar_in_RightLegend(std::numeric_limits<double>::quiet_NaN(), 1.0, 0.1, 0.0, false, "m"); },
       " ERROR: low_value..high_value is not a range of finite width in DBar_in_RightLegend."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Page page(c.reserve);
    ASSERT_TRUE(page.ok());
    c.shrink();
    expect_error(c.draw, c.message);
    abandon_page();
  }
}

}  // namespace
