/*
 * Draws small paths that cross, touch or miss the map window and compares the lines written to the
 * page file, character for character in most tests, with lists worked out by hand. A drawing
 * normally goes through drawn(), which opens a page, runs the callback, finishes and renders the
 * file, and hands back its body. Tests that expect the run to stop hold the page themselves, since
 * control never comes back to finish it. The expected texts rest on a window of 25.5 to 769.5 by
 * 25.5 to 583, apart from one test that sets its own.
 */
#include "illustrator/ai_clip.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include <string>
#include <utility>
#include <vector>

#include "illustrator/ai_geometry.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "tests/illustrator/geom_page_support.hpp"
#include "tests/support/console_capture.hpp"

namespace {

using geom_test::Page;
using Lines = std::vector<std::string>;
using Points = std::vector<std::pair<double, double>>;

// Needs at least one point, because pts[0] starts the path. A single point draws no line at all,
// which is how the one-point cases arise.
void polyline(int level, const Points& pts, bool closed, bool stroke, bool fill) {
  DNew_L12_Path(level, pts[0].first, pts[0].second);
  for (std::size_t i = 1; i < pts.size(); ++i) DLine_To_L12(pts[i].first, pts[i].second);
  DEnd_L12_Path(closed, stroke, fill);
}

// Draws on a fresh letter page, checks that the file renders and gives the body.
template <class Draw>
Lines drawn(Draw draw, std::string* console = nullptr) {
  ConsoleCapture con;
  Page page;
  EXPECT_TRUE(page.ok());
  // The text sizes are taken just round draw(), so messages from opening or finishing the page
  // stay out of *console.
  const std::size_t before = con.text().size();
  draw();
  const std::size_t after = con.text().size();
  const std::string file = page.finish();
  EXPECT_TRUE(page.renders()) << page.gs_log();
  if (console != nullptr) *console = con.text().substr(before, after - before);
  // Every path begun in draw() must have been given back by now; one still in use would point to a
  // path that was not ended or not released.
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
  return Page::body(file);
}

TEST(ClipStroked, LinesSquaresAndOnePointPaths) {
  struct Case {
    const char* name;
    Points pts;
    bool closed;
    // The exact body, with coordinates rounded to 0.1; an empty list means that nothing at all may
    // be written. For the line from (0, 300) to (800, 310), the left crossing has y = 300 + 10 *
    // 25.5 / 800 = 300.32, written as 300.3.
    Lines want;
  } cases[] = {
      {"line across the left edge", {{0, 300}, {400, 300}}, false,
       {"  25.5  300.0 m", " 400.0  300.0 l", "S"}},
      {"line across the whole window", {{0, 300}, {800, 310}}, false,
       {"  25.5  300.3 m", " 769.5  309.6 l", "S"}},
      {"line outside", {{0, 0}, {800, 10}}, false, {}},
      {"closed square cut by the right edge",
       {{700, 100}, {800, 100}, {800, 200}, {700, 200}, {700, 100}}, true,
       {" 700.0  100.0 m", " 769.5  100.0 l", "S", " 769.5  200.0 m", " 700.0  200.0 l",
        " 700.0  100.0 l", "S"}},
      {"closed square inside",
       {{100, 100}, {200, 100}, {200, 200}, {100, 200}, {100, 100}}, true,
       {" 100.0  100.0 m", " 200.0  100.0 l", " 200.0  200.0 l", " 100.0  200.0 l",
        " 100.0  100.0 l", "s"}},
      {"one point inside", {{300, 300}}, false, {" 300.0  300.0 m", "S"}},
      {"one point on the edge", {{25.5, 300}}, false, {"  25.5  300.0 m", "S"}},
      {"one point outside", {{10, 300}}, false, {}},
      {"start on the edge, first piece hidden", {{25.5, 300}, {0, 300}, {0, 200}}, false,
       {"  25.5  300.0 m", "S"}},
      {"line rising through the top edge", {{100, 582.999}, {700, 583.001}}, false,
       {" 100.0  583.0 m", " 400.0  583.0 l", "S"}},
      {"line falling through the bottom edge", {{700, 25.5001}, {100, 25.4999}}, false,
       {" 700.0   25.5 m", " 400.0   25.5 l", "S"}},
      {"line leaving through the left edge", {{25.5 + 1e-10, 100}, {25.5 - 1e-10, 500}}, false,
       {"  25.5  100.0 m", "  25.5  300.0 l", "S"}},
      {"line across, its ends a hair outside", {{25.5 - 1e-13, 300}, {769.5 + 1e-13, 300}}, false,
       {"  25.5  300.0 m", " 769.5  300.0 l", "S"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines body = drawn([&] { polyline(2, c.pts, c.closed, true, false); });
    EXPECT_EQ(body, c.want);
  }
}

// The line leaves exactly through the corner, half-way along, and these numbers are held exactly
// in binary, so both edges are crossed at the same parameter. The tie must give one end point,
// with no extra piece.
TEST(ClipStroked, CornerPassWithExactArithmetic) {
  Lines body = drawn([] {
    DSet_Map_Window(0, 512, 0, 512);
    polyline(2, {{256, 256}, {768, 768}}, false, true, false);
  });
  EXPECT_EQ(body, (Lines{" 256.0  256.0 m", " 512.0  512.0 l", "S"}));
}

// The summed length of the written strokes.
double stroke_length(const Lines& body) {
  // Only straight strokes are summed: a line "S" fails the scan and is skipped, and an "m" moves
  // the position without adding length. A curve line would add nothing either.
  double sum = 0.0, x = 0.0, y = 0.0;
  for (const std::string& line : body) {
    double u = 0.0, v = 0.0;
    char op = 0;
    if (std::sscanf(line.c_str(), "%lf %lf %c", &u, &v, &op) != 3) continue;
    if (op == 'l') sum += std::hypot(u - x, v - y);
    x = u;
    y = v;
  }
  return sum;
}

TEST(ClipStroked, FrameOnTheEdgesKeepsEveryVisiblePart) {
  // A frame on the window edges whose corners are off by 1E-10 in and out:
  // every side crosses its edge half-way, and keeps its inside half.
  const double e = 1e-10;
  Lines frame = drawn([&] {
    polyline(2, {{25.5 + e, 25.5 - e}, {769.5 - e, 25.5 + e}, {769.5 + e, 583 - e}, {25.5 - e, 583 + e},
                 {25.5 + e, 25.5 - e}},
             true, true, false);
  });
  // Half of each side survives: 372 + 278.75 + 372 + 278.75 = 1301.5, which is the window's width
  // plus its height. The 0.5 allows for the rounding of written coordinates.
  EXPECT_NEAR(stroke_length(frame), 744.0 + 557.5, 0.5);
}

// The height is y = 500 + 600 t (1 - t), which reaches 583 at t = 0.166 and t = 0.834. The arch
// between them is dropped and each remaining end is written as a curve of its own, with new
// control points: the first is (300 + 50 t, 500 + 200 t) = (308.3, 533.2).
TEST(ClipStroked, BezierOverTheTopEdgeIsCutAtItsCrossings) {
  Lines body = drawn([] {
    DNew_L12_Path(2, 300, 500);
    DCurve_To_L12(350, 700, 450, 700, 500, 500);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(body, (Lines{" 300.0  500.0 m", " 308.3  533.2  318.0  560.8  328.5  583.0 c", "S",
                         " 471.5  583.0 m", " 482.0  560.8  491.7  533.2  500.0  500.0 c", "S"}));
}

// A start lying on the edge must not count as a crossing that splits or hides the curve, so the
// control points come out as they were given.
TEST(ClipStroked, CurveStartingOnAnEdgeKeepsItsWholeCurve) {
  Lines body = drawn([] {
    DNew_L12_Path(2, 25.5, 300);
    DCurve_To_L12(100, 350, 200, 350, 300, 300);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(body, (Lines{"  25.5  300.0 m", " 100.0  350.0  200.0  350.0  300.0  300.0 c", "S"}));
}

// The operator tells the two apart: "s" closes the outline, while "S" leaves it open. A cut circle
// must not be closed, or a stroke would appear along the window edge.
TEST(ClipStroked, ClosedCircleInsideStaysClosedAndCutCircleOpens) {
  Lines inside = drawn([] { DCircle_on_L12(2, 300, 300, 50, true, false); });
  ASSERT_FALSE(inside.empty());
  EXPECT_EQ(inside.back(), "s");
  Lines cut = drawn([] { DCircle_on_L12(2, 769.5, 300, 50, true, false); });
  // The left half stays: from the top crossing round to the bottom crossing.
  ASSERT_FALSE(cut.empty());
  EXPECT_EQ(cut.front(), " 769.5  350.0 m");
  EXPECT_EQ(cut.back(), "S");
  // The last 15 characters of a curve line hold its end point and operator; the control points
  // before them are not compared.
  EXPECT_EQ(cut[cut.size() - 2].substr(cut[cut.size() - 2].size() - 15), " 769.5  250.0 c");
}

// A cut polygon starts where the path comes in from outside, follows the path to where it leaves,
// and returns along the window edge. Over the corner, the path leaves at (769.5, 500) and comes in
// at (700, 583), so the corner (769.5, 583) has to be added between them. The clockwise cases
// check that the return goes the other way round.
TEST(ClipFilled, SquaresAgainstTheWindow) {
  struct Case {
    const char* name;
    Points pts;
    Lines want;
  } cases[] = {
      {"inside: written unchanged", {{100, 100}, {200, 100}, {200, 200}, {100, 200}},
       {" 100.0  100.0 m", " 200.0  100.0 l", " 200.0  200.0 l", " 100.0  200.0 l",
        " 100.0  100.0 l", "f"}},
      {"across the right edge", {{700, 100}, {800, 100}, {800, 200}, {700, 200}, {700, 100}},
       {" 769.5  200.0 m", " 700.0  200.0 l", " 700.0  100.0 l", " 769.5  100.0 l",
        " 769.5  200.0 l", "f"}},
      {"across the right edge, clockwise",
       {{700, 100}, {700, 200}, {800, 200}, {800, 100}, {700, 100}},
       {" 769.5  100.0 m", " 700.0  100.0 l", " 700.0  200.0 l", " 769.5  200.0 l",
        " 769.5  100.0 l", "f"}},
      {"over the upper-right corner", {{700, 500}, {800, 500}, {800, 700}, {700, 700}, {700, 500}},
       {" 700.0  583.0 m", " 700.0  500.0 l", " 769.5  500.0 l", " 769.5  583.0 l",
        " 700.0  583.0 l", "f"}},
      {"over the upper-right corner, clockwise",
       {{700, 500}, {700, 700}, {800, 700}, {800, 500}, {700, 500}},
       {" 769.5  500.0 m", " 700.0  500.0 l", " 700.0  583.0 l", " 769.5  583.0 l",
        " 769.5  500.0 l", "f"}},
      {"covering the whole window",
       {{-100, -100}, {1000, -100}, {1000, 1000}, {-100, 1000}, {-100, -100}},
       {"  25.5   25.5 m", " 769.5   25.5 l", " 769.5  583.0 l", "  25.5  583.0 l",
        "  25.5   25.5 l", "f"}},
      {"beside the window", {{800, 100}, {900, 100}, {900, 200}, {800, 200}, {800, 100}}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Lines body = drawn([&] { polyline(2, c.pts, true, false, true); });
    EXPECT_EQ(body, c.want);
  }
}

// Two quarter arcs remain, from the top crossing through (719.5, 300) to the bottom one, and a
// straight line along the edge closes them.
TEST(ClipFilled, CircleCutByTheRightEdge) {
  Lines body = drawn([] { DCircle_on_L12(2, 769.5, 300, 50, false, true); });
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0], " 769.5  350.0 m");
  EXPECT_EQ(body[1].substr(body[1].size() - 15), " 719.5  300.0 c");
  EXPECT_EQ(body[2].substr(body[2].size() - 15), " 769.5  250.0 c");
  EXPECT_EQ(body[3], " 769.5  350.0 l");
  EXPECT_EQ(body[4], "f");
}

// A comb hanging from above the top edge, its teeth dipping into the window.
Points comb(int teeth, double pitch = 60.0) {
  // Each tooth is half a pitch wide and reaches down to y = 500. The gaps run at y = 650, above
  // the window, so each tooth crosses the top edge twice and forms a separate lobe.
  Points pts{{50, 700}};
  for (int i = 0; i < teeth; ++i) {
    const double x = 50 + pitch * i;
    pts.push_back({x, 500});
    pts.push_back({x + pitch / 2, 500});
    pts.push_back({x + pitch / 2, 650});
    pts.push_back({x + pitch, 650});
  }
  // Raises the last gap's end from 650 to 700, so that the closing side runs level above the whole
  // comb.
  pts.back().second = 700;
  pts.push_back({50, 700});
  return pts;
}

int count_of(const Lines& lines, const std::string& line) {
  int n = 0;
  for (const std::string& l : lines) n += (l == line);
  return n;
}

// Two teeth stay under the limit and print nothing. Eleven exceed it by one: the warning appears
// once, yet all eleven polygons are still written.
TEST(ClipFilled, EveryLobeBecomesOnePolygon) {
  std::string console;
  Lines two = drawn([] { polyline(2, comb(2), true, false, true); }, &console);
  EXPECT_EQ(count_of(two, "f"), 2);
  EXPECT_EQ(console, "");
  EXPECT_EQ(std::vector<std::string>(two.begin(), two.begin() + 6),
            (Lines{"  50.0  583.0 m", "  50.0  500.0 l", "  80.0  500.0 l", "  80.0  583.0 l",
                   "  50.0  583.0 l", "f"}));

  Lines eleven = drawn([] { polyline(2, comb(11), true, true, true); }, &console);
  EXPECT_EQ(count_of(eleven, "b"), 11);
  EXPECT_EQ(console, "\nWARNING: A filled path needs more than 10 polygons, in DProcess_L2_Paths.\n");
}

// With the vertex at 769.499 the path crosses the edge at about y = 300.0006, which is written as
// 300.0 like the vertex on the edge. Both outlines must therefore give the same text, and one
// polygon, since the two excursions to the right leave the visible region in one piece.
TEST(ClipFilled, ExcursionFromAVertexOnTheEdgeMatchesOneJustInside) {
  auto shape = [](double on_edge_x) {
    return Points{{600, 100}, {800, 150}, {800, 200}, {700, 250}, {on_edge_x, 300},
                  {850, 350}, {850, 400}, {700, 450}, {600, 450}, {600, 100}};
  };
  Lines on_edge = drawn([&] { polyline(2, shape(769.5), true, false, true); });
  Lines inside = drawn([&] { polyline(2, shape(769.499), true, false, true); });
  EXPECT_EQ(on_edge, inside);
  EXPECT_EQ(count_of(on_edge, "f"), 1);
  EXPECT_EQ(on_edge.front().substr(0, 7), " 769.5 ");
}

TEST(ClipFilled, TooManyTransitionsStop) {
  ConsoleCapture con("\n");
  Page page;
  ASSERT_TRUE(page.ok());
  // 201 teeth make 402 crossings of the top edge. The pitch of 3.5 keeps the comb between x = 50
  // and 753.5, so that none is lost beyond the right edge.
  rt::RunStop stop = expect_stop([] { polyline(2, comb(201, 3.5), true, false, true); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_NE(con.text().find("\nERROR: Increase parameter inout_list_limit.\n-----"),
            std::string::npos);
}

TEST(ClipLimits, PiecesReachingTheStoreLengthStop) {
  ConsoleCapture con("\n");
  Page page;
  ASSERT_TRUE(page.ok());
  rt::RunStop stop = expect_stop([] {
    DNew_L12_Path(2, 100, 100);
    // The zigzag climbs only to y = 100 + 0.004 * 100000 = 500, so the whole path is visible and
    // its length alone causes the stop.
    for (int i = 1; i <= 100000; ++i) DLine_To_L12(100 + (i % 2), 100 + 0.004 * i);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(stop.status, 0);
  EXPECT_NE(con.text().find("\nERROR: Path length > ai_longest =100000\n-----"), std::string::npos);
}

// The third argument true means clockwise. The trace adds the corners it passes and then its end,
// but not its start, so the path must already stand at that point.
TEST(TraceWindow, WalksTheBoundaryEitherWay) {
  Lines cw = drawn([] {
    DNew_L12_Path(1, 25.5, 300);
    DTrace_Window(25.5, 300, true, 400, 583);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(cw, (Lines{"  25.5  300.0 m", "  25.5  583.0 l", " 400.0  583.0 l", "S"}));
  Lines ccw = drawn([] {
    DNew_L12_Path(1, 25.5, 300);
    DTrace_Window(25.5, 300, false, 400, 583);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(ccw, (Lines{"  25.5  300.0 m", "  25.5   25.5 l", " 769.5   25.5 l", " 769.5  583.0 l",
                        " 400.0  583.0 l", "S"}));
  // Both ends on one edge: the short way, or all the way round.
  Lines same = drawn([] {
    DNew_L12_Path(1, 769.5, 100);
    DTrace_Window(769.5, 100, false, 769.5, 200);
    DTrace_Window(769.5, 200, true, 769.5, 100.5);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(same, (Lines{" 769.5  100.0 m", " 769.5  200.0 l", " 769.5  100.5 l", "S"}));
  // Clockwise on the right edge means downwards, so reaching a point above the start takes the
  // walk past all four corners.
  Lines round = drawn([] {
    DNew_L12_Path(1, 769.5, 100);
    DTrace_Window(769.5, 100, true, 769.5, 200);
    DEnd_L12_Path(false, true, false);
  });
  EXPECT_EQ(round, (Lines{" 769.5  100.0 m", " 769.5   25.5 l", "  25.5   25.5 l", "  25.5  583.0 l",
                          " 769.5  583.0 l", " 769.5  200.0 l", "S"}));
}

}  // namespace
