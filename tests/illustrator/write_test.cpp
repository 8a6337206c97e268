/*
 * Compares the exact lines that a finished level-1 path puts in the file. The style calls set what
 * is wanted; ending the path writes the style lines that differ from what the file already has,
 * then the points, then one paint operator. Tests draw on a fresh page through a shared helper, so
 * style lines left out or repeated can be told apart.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_write.hpp"
#include "tests/illustrator/page_fixture.hpp"

namespace {

using namespace ai_test;

using Lines = std::vector<std::string>;

// The lines that `draw` adds to a fresh page.
template <class F>
Lines drawn(F&& draw) {
  // A new folder each time lets t.ai be created again when a test calls this in a loop. The new
  // page also forgets the style written before, so the first path writes its colour again.
  enter_scratch_folder();
  ConsoleCapture con;
  begin_letter_page();
  draw();
  DEnd_Page();
  return drawing_lines("t.ai");
}

// The shortest path that can be painted; it leaves the style alone, so the lines in front of its
// points come from the style calls before it.
void segment(double x0, double y0, double x1, double y1, bool closed = false, bool stroke = true,
             bool fill = false) {
  DNew_L12_Path(1, x0, y0);
  DLine_To_L12(x1, y1);
  DEnd_L12_Path(closed, stroke, fill);
}

// Returns to its start itself, so the closing point is in the output whether or not the path is
// closed.
void square(bool closed, bool stroke, bool fill) {
  DNew_L12_Path(1, 100.0, 100.0);
  DLine_To_L12(200.0, 100.0);
  DLine_To_L12(200.0, 200.0);
  DLine_To_L12(100.0, 200.0);
  DLine_To_L12(100.0, 100.0);
  DEnd_L12_Path(closed, stroke, fill);
}

TEST(WriteL1, RedStrokeWritesItsColourThePointsAndS) {
  Lines lines = drawn([] {
    DSet_Stroke_Color("red_______");
    segment(100, 200, 300, 400);
    segment(100, 200, 300, 400);   // the same style again: no style lines
  });
  EXPECT_EQ(lines, (Lines{"0.00 1.00 0.60 0.00 (red_______) 0 X", " 100.0  200.0 m", " 300.0  400.0 l", "S",
                          " 100.0  200.0 m", " 300.0  400.0 l", "S"}));
}

// The width, dashes and green stroke are set but must not show up: without a stroke, the stroke
// style is not written.
TEST(WriteL1, FilledUnstrokedSquareWritesOnlyItsFill) {
  Lines lines = drawn([] {
    DSet_Line_Style(3.0, true, 2.0, 2.0);
    DSet_Stroke_Color("green_____");
    DSet_Fill_or_Pattern(false, "yellow____");
    square(true, false, true);
  });
  EXPECT_EQ(lines, (Lines{"0.00 0.00 1.00 0.00 (yellow____) 0 x", " 100.0  100.0 m", " 200.0  100.0 l",
                          " 200.0  200.0 l", " 100.0  200.0 l", " 100.0  100.0 l", "f"}));
}

// The number fills four characters: two decimals below 9.9, one from there on, and 99.9 as the
// ceiling, so 150 is cut down. A width of 1.0 writes nothing because the page starts with it.
TEST(WriteL1, WidthLines) {
  struct Case {
    double width;
    const char* line;   // "" when nothing is written
  };
  const Case cases[] = {{1.0, ""}, {12.0, "12.0 w"}, {9.9, " 9.9 w"}, {9.89, "9.89 w"}, {0.25, "0.25 w"},
                        {150.0, "99.9 w"}, {0.0, "0.00 w"}};
  for (const Case& c : cases) {
    Lines lines = drawn([&] {
      DSet_Line_Style(c.width, false);
      segment(10, 10, 20, 10);
    });
    Lines expected = {"0.00 0.00 0.00 1.00 (foreground) 0 X", "  10.0   10.0 m", "  20.0   10.0 l", "S"};
    // An empty string means no width line; otherwise it stands before the colour line.
    if (*c.line) expected.insert(expected.begin(), c.line);
    EXPECT_EQ(lines, expected) << c.width;
  }
}

TEST(WriteL1, DashLinesOnlyOnChange) {
  Lines lines = drawn([] {
    DSet_Stroke_Color("black_____");
    DSet_Line_Style(1.0, true, 4.0, 4.0);
    segment(10, 10, 20, 10);
    segment(10, 10, 20, 10);             // unchanged
    DSet_Line_Style(1.0, true, 6.0, 4.0);
    segment(10, 10, 20, 10);             // a length changed
    DSet_Line_Style(1.0, false);
    segment(10, 10, 20, 10);
    DSet_Line_Style(1.0, false, 1.0, 1.0);
    segment(10, 10, 20, 10);             // off stays off
  });
  const std::string m = "  10.0   10.0 m", l = "  20.0   10.0 l";
  // Dash and gap are written twice over. New lengths set while dashing is off cause no line, since
  // the file already says "[]0 d".
  EXPECT_EQ(lines, (Lines{"[ 4.0  4.0  4.0  4.0]0 d", "0 G", m, l, "S", m, l, "S", "[ 6.0  4.0  6.0  4.0]0 d", m, l,
                          "S", "[]0 d", m, l, "S", m, l, "S"}));
}

TEST(WriteL1, StrokeAndFillColourLines) {
  Lines lines = drawn([] {
    DSet_Stroke_Color("white_____");
    DSet_Fill_or_Pattern(false, "black_____");
    segment(10, 10, 20, 10, false, true, true);
    DSet_Stroke_Color("background");
    DSet_Fill_or_Pattern(false, "white_____");
    segment(10, 10, 20, 10, false, true, true);
    DSet_Fill_or_Pattern(true, std::nullopt, "Gray5");
    segment(10, 10, 20, 10, false, false, true);
    DSet_Fill_or_Pattern(false, "brick_____");
    segment(10, 10, 20, 10, false, false, true);
  });
  const std::string m = "  10.0   10.0 m", l = "  20.0   10.0 l";
  // Capitals G and X set the stroke, small g and x the fill. Black and white are written as plain
  // greys, while the named "background" gets its four inks and its name. The last two paths are
  // not stroked, so no stroke line comes between them.
  EXPECT_EQ(lines, (Lines{"1 G", "0 g", m, l, "B", "0.00 0.00 0.00 0.00 (background) 0 X", "1 g", m, l, "B",
                          "(Gray5) 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p", m, l, "F",
                          "0.20 1.00 0.60 0.05 (brick_____) 0 x", m, l, "F"}));
}

// Named colours are written on change, but a custom mix is repeated even when it is the same. A
// fourth ink of zero is written as a bare 0, not with six decimals.
TEST(WriteL1, CustomCmykIsWrittenBeforeEveryFilledObject) {
  Lines lines = drawn([] {
    DSet_Fill_CMYK(0.1, 0.2, 0.3, 0.0);
    segment(10, 10, 20, 10, true, false, true);
    segment(10, 10, 20, 10, true, false, true);
    DSet_Fill_CMYK(0.1, 0.2, 0.3, 0.4);
    segment(10, 10, 20, 10, true, false, true);
    DSet_Fill_or_Pattern(false, "foreground");
    segment(10, 10, 20, 10, true, false, true);
  });
  const std::string m = "  10.0   10.0 m", l = "  20.0   10.0 l";
  EXPECT_EQ(lines, (Lines{"0.100000 0.200000 0.300000 0 k", m, l, "f", "0.100000 0.200000 0.300000 0 k", m, l, "f",
                          "0.100000 0.200000 0.300000 0.400000 k", m, l, "f",
                          "0.00 0.00 0.00 1.00 (foreground) 0 x", m, l, "f"}));
}

TEST(WriteL1, PaintOperators) {
  struct Case {
    bool closed, stroke, fill;
    const char* op;
  };
  // Small letters close the path, capitals leave it open. Neither stroke nor fill is missing here
  // because DEnd_L12_Path refuses it.
  const Case cases[] = {{true, true, true, "b"},  {true, true, false, "s"},  {true, false, true, "f"},
                        {false, true, true, "B"}, {false, true, false, "S"}, {false, false, true, "F"}};
  for (const Case& c : cases) {
    Lines lines = drawn([&] {
      DSet_Stroke_Color("black_____");
      DSet_Fill_or_Pattern(false, "black_____");
      segment(10, 10, 20, 10, c.closed, c.stroke, c.fill);
    });
    // Stops here on an empty result, because back() on an empty vector is undefined.
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), c.op);
  }
}

TEST(WriteL1, PointsThatPrintAlikeAreWrittenOnce) {
  Lines lines = drawn([] {
    DSet_Stroke_Color("black_____");
    DNew_L12_Path(1, 0.0, 5.0);
    DLine_To_L12(10.04, 5.0);
    DLine_To_L12(10.01, 5.0);            // prints as the point before
    DCurve_To_L12(10.0, 5.0, 10.03, 4.98, 10.02, 5.04);   // all three print alike
    DCurve_To_L12(10.0, 5.0, 30.0, 40.0, 10.0, 5.0);      // one control point differs
    DLine_To_L12(100.25, -0.04);         // an exact tie, away from zero; a minus zero
    DLine_To_L12(100.34, -0.0);          // prints alike
    DLine_To_L12(100.3, 0.0);            // a zero without the minus differs
    DLine_To_L12(100.29999, 0.04);       // prints alike
    DLine_To_L12(100.35, 0.04);          // below the tie in binary: prints alike
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(lines, (Lines{"0 G", "   0.0    5.0 m", "  10.0    5.0 l",
                          "  10.0    5.0   30.0   40.0   10.0    5.0 c", " 100.3   -0.0 l", " 100.3    0.0 l",
                          "S"}));
}

TEST(WriteL1, CoordinatesBeyondTheFieldStopTheRun) {
  Lines lines = drawn([] { segment(9999.94, -999.94, 0, 0); });
  // Index 0 is the colour line. These are the largest values that fit six characters with one
  // decimal.
  EXPECT_EQ(lines[1], "9999.9 -999.9 m");
  // 9999.95 and -999.95 look small enough but round to 10000.0 and -1000.0, seven characters wide.
  // Each value runs in a child process, whose failed checks the parent cannot see; the child
  // therefore turns them into exit code 1.
  for (double x : {10000.0, 9999.95, -999.95, std::nan(""), HUGE_VAL}) {
    EXPECT_EXIT(
        {
          enter_scratch_folder();
          ConsoleCapture outer;
          begin_letter_page();
          DSet_Stroke_Color("black_____");
          expect_error([&] { segment(10.0, 10.0, x, 10.0); },
                       " ERROR: x or y too large for format in DWrite_L1_Paths.");
          ai_sink().close();
          // The lines before the bad point stay in the file.
          Lines all = ai_lines("t.ai");
          std::exit(!::testing::Test::HasFailure() && all.back() == "  10.0   10.0 m" ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "")
        << x;
  }
}

// The checks run inside the drawing, after the path has ended but before the page does, while the
// copies still describe this path. A pattern fill leaves its name in the fill copy and sets the
// pattern flag.
TEST(WriteL1, WrittenCopiesFollowTheFile) {
  drawn([] {
    DSet_Line_Style(2.5, true, 1.0, 2.0);
    DSet_Stroke_Color("mid_blue__");
    DSet_Fill_or_Pattern(true, std::nullopt, "Gray3");
    segment(10, 10, 20, 10, false, true, true);
    const ai_Style& s = ai_style();
    EXPECT_EQ(s.ai_written_width, 2.5);
    EXPECT_TRUE(s.ai_written_dashed);
    EXPECT_EQ(s.ai_written_dash, 1.0);
    EXPECT_EQ(s.ai_written_gap, 2.0);
    EXPECT_EQ(s.ai_written_stroke, "mid_blue__");
    EXPECT_EQ(s.ai_written_fill, "Gray3");
    EXPECT_TRUE(s.ai_written_pattern);
    // Writing the path has also given its slot back.
    EXPECT_EQ(ai_paths().paths_in_use(), 0);
    EXPECT_EQ(ai_paths().level_count(1), 0);
  });
}

}  // namespace
