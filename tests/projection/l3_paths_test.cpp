/*
 * Draws paths, circles and texts and compares the lines that reach the page file, or the message
 * of the stop when a call is refused. Most tests pass a set-up and a drawing to drawn, which opens
 * a page, runs both in that order, checks that no path is left in the store and returns the body
 * lines. Projection, zoom and path store are shared global state, so the order matters: DSet_Zoom,
 * then DNew_L3_Path, the steps, and DEnd_L3_Path. Tests that expect a stop avoid drawn, which
 * reports one as a failure.
 */
#include "projection/l3_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "illustrator/ai_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/forward.hpp"
#include "projection/setup.hpp"
#include "tests/projection/paths_support.hpp"

namespace {

using paths_test::drawn;
using paths_test::Lines;
using paths_test::ll;
using paths_test::stops_with;
using paths_test::xy;

constexpr double kR = 6371000.0;

// One point per metre, with the map-plane origin at page (397.5, 304.0).
void unit_zoom() { DSet_Zoom(2834.645688, 0.0, 0.25); }

// Counts the steps stored in the open path. The starting point is not among them, so DNew_L3_Path
// and one line give 1. It asks for the open slot and is therefore called before DEnd_L3_Path.
std::int32_t open_count() { return ai_paths().point_count(ai_paths().open_slot()); }

TEST(L3Paths, StepsRepeatsAndClosingSteps) {
  struct Case {
    const char* name;
    bool close, stroke, fill;
    Lines want;
  } cases[] = {
      {"open stroke: no closing step", false, true, false,
       {xy(397.5, 304, "m"), xy(497.5, 304, "l"), xy(497.5, 404, "l"), "S"}},
      {"closed stroke: closed by its operator only", true, true, false,
       {xy(397.5, 304, "m"), xy(497.5, 304, "l"), xy(497.5, 404, "l"), "s"}},
      {"fill: a step back to the start", false, false, true,
       {xy(397.5, 304, "m"), xy(497.5, 304, "l"), xy(497.5, 404, "l"), xy(397.5, 304, "l"), "F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines body = drawn(unit_zoom, [&] {
      DNew_L3_Path(0, 0);
      DLine_To_L3(100, 0);
      // The same point again is dropped: the count stays at 1 and the body holds a single line to
      // (497.5, 304).
      DLine_To_L3(100, 0);
      EXPECT_EQ(open_count(), 1);
      DLine_To_L3(100, 100);
      DEnd_L3_Path(c.close, c.stroke, c.fill);
      // -9e25 in both coordinates marks that there is no current point; ending the path has to put
      // it back.
      EXPECT_EQ(mp_state().mp_current_l3[0], -9e25);
      EXPECT_EQ(mp_state().mp_current_l3[1], -9e25);
    });
    EXPECT_EQ(body, c.want);
  }
}

// With fill on, the ender adds a step home when the last point differs from the start. Here the
// third line already returns to (0, 0), so the three stored steps stay three.
TEST(L3Paths, FilledPathEndingOnItsStartGetsNoExtraStep) {
  Lines body = drawn(unit_zoom, [] {
    DNew_L3_Path(0, 0);
    DLine_To_L3(100, 0);
    DLine_To_L3(100, 100);
    DLine_To_L3(0, 0);
    EXPECT_EQ(open_count(), 3);
    DEnd_L3_Path(true, true, true);
  });
  EXPECT_EQ(body, (Lines{xy(397.5, 304, "m"), xy(497.5, 304, "l"), xy(497.5, 404, "l"),
                         xy(397.5, 304, "l"), "b"}));
}

TEST(L3Paths, BeziersWithinHalfAPointOfTheChordAreStraight) {
  struct Case {
    double off;
    bool straight;
  } cases[] = {{0.5, true}, {0.5001, false}, {-0.5, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.off);
    Lines body = drawn(unit_zoom, [&] {
      DNew_L3_Path(0, 0);
      DCurve_To_L3(30, c.off, 60, c.off, 100, 0);
      DLine_To_L3(100, 0);   // the end of the Bezier: a repeat
      EXPECT_EQ(open_count(), 1);
      DEnd_L3_Path(false, true, false);
    });
    ASSERT_EQ(body.size(), 3u);
    EXPECT_EQ(body[1].back(), c.straight ? 'l' : 'c') << body[1];
  }
}

// Start and end coincide, so the chord has no length and a line to that point would be dropped as
// a repeat. The control points 50 m away keep the step, which is written as c.
TEST(L3Paths, ABezierBackToItsStartIsKept) {
  Lines body = drawn(unit_zoom, [] {
    DNew_L3_Path(0, 0);
    DCurve_To_L3(50, 50, -50, 50, 0, 0);
    EXPECT_EQ(open_count(), 1);
    DEnd_L3_Path(false, true, false);
  });
  ASSERT_EQ(body.size(), 3u);
  EXPECT_EQ(body[1].back(), 'c');
}

TEST(L3Paths, TheLongestPath) {
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", paths_test::model());
  unit_zoom();
  DNew_L3_Path(0, 0);
  // Neighbouring points lie 0.001 point apart, far below the printed tenth, yet they do not count
  // as repeats. The store therefore fills exactly to ai_longest, and the next step stops the run.
  for (int k = 1; k <= ai_Paths::ai_longest; ++k) DLine_To_L3(k * 1e-3, 0);
  EXPECT_EQ(open_count(), ai_Paths::ai_longest);
  rt::RunStop stop = expect_stop([] { DLine_To_L3(-1, 0); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_NE(con.text().find("\nERROR: Increase ai_longest from current 100000\n"), std::string::npos);
}

TEST(L3Paths, FillClosingStepBeyondTheLongestPathStops) {
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", paths_test::model());
  unit_zoom();
  DNew_L3_Path(0, 0);
  // The y of 1 keeps the last point, (100, 1), off the start (0, 0). The store is now full, so the
  // closing step a fill needs would be number 100001, and the stop comes from DEnd_L3_Path instead
  // of a line.
  for (int k = 1; k <= ai_Paths::ai_longest; ++k) DLine_To_L3(k * 1e-3, 1);
  expect_stop([] { DEnd_L3_Path(true, false, true); });
  EXPECT_NE(con.text().find("\nERROR: Increase ai_longest from current 100000\n"), std::string::npos);
}

TEST(L3Paths, Circles) {
  // A radius of zero is accepted and writes nothing, whereas a negative one stops the run (see
  // Refusals).
  Lines none = drawn(unit_zoom, [] { DCircle_on_L3(0, 0, 0, true, false); });
  EXPECT_TRUE(none.empty());
  // 100 m at one point per metre is 100 / 2834.645688 * 2834.6 points.
  Lines body = drawn(unit_zoom, [] { DCircle_on_L3(0, 0, 100, true, true); });
  ASSERT_EQ(body.size(), 6u);
  const double r = 100.0 / 2834.645688 * 2834.6;
  // The circle starts at its rightmost point. r is about 99.998, so x prints as 497.5; four lines
  // follow before the paint operator.
  EXPECT_EQ(body[0], xy(397.5 + r, 304, "m"));
  EXPECT_EQ(body[5], "b");
}

void no_set_up() {}

TEST(L3Paths, Refusals) {
  struct Case {
    const char* name;
    std::function<void()> set_up, draw;
    const char* message;
  } cases[] = {
      {"no zoom", no_set_up, [] { DNew_L3_Path(0, 0); }, " ERROR: Must DSet_Zoom before DNew_L3_Path."},
      {"path open", unit_zoom, [] { DNew_L3_Path(0, 0); DNew_L3_Path(0, 0); },
       " ERROR: Cannot DNew_L3_Path with a path open."},
      {"line, no path", unit_zoom, [] { DLine_To_L3(0, 0); },
       " ERROR: Cannot DLine_To_L3 before DNew_L3_Path."},
      {"line, level 2", unit_zoom, [] { DNew_L12_Path(2, 0, 0); DLine_To_L3(1, 0); },
       " ERROR: Cannot DLine_To_L3 in path on level  2"},
      {"curve, no path", unit_zoom, [] { DCurve_To_L3(0, 0, 0, 0, 0, 0); },
       " ERROR: Cannot DCurve_To_L3 before DNew_L3_Path."},
      {"curve, level 1", unit_zoom, [] { DNew_L12_Path(1, 0, 0); DCurve_To_L3(0, 0, 0, 0, 1, 0); },
       " ERROR: Cannot DCurve_To_L3 in path on level  1"},
      {"end, no path", unit_zoom, [] { DEnd_L3_Path(false, true, false); },
       " ERROR: Cannot DEnd_L3_Path when path not open."},
      {"end, level 2", unit_zoom, [] { DNew_L12_Path(2, 0, 0); DEnd_L3_Path(false, true, false); },
       " ERROR: Cannot DEnd_L3_path when other level open:  2"},
      {"end, no paint", unit_zoom, [] { DNew_L3_Path(0, 0); DEnd_L3_Path(true, false, false); },
       " ERROR: DEnd_L3_path with neither fill nor stroke."},
      {"circle, no zoom", no_set_up, [] { DCircle_on_L3(0, 0, 1, true, false); },
       " ERROR: Cannot DCircle_on_L3 before DSet_Zoom."},
      {"circle, path open", unit_zoom, [] { DNew_L3_Path(0, 0); DCircle_on_L3(0, 0, 1, true, false); },
       " ERROR: Cannot DCircle_on_L3 with another path already open."},
      {"circle, negative", unit_zoom, [] { DCircle_on_L3(0, 0, -1, true, false); },
       " ERROR: Negative radius to DCircle_on_L3: -1.00E+00"},
      {"text, colatitude", unit_zoom, [] { DL67_Text(6, 3.2, 0, 0, false, 10, 0, 0, "x"); },
       " ERROR: Illegal colatitude theta for DL67_Text."},
      {"text, latitude", unit_zoom, [] { DL67_Text(7, 0, 91, 0, false, 10, 0, 0, "x"); },
       " ERROR: Illegal latitude for DL67_Text."},
      {"text, level", unit_zoom, [] { DL67_Text(5, 0, 0, 0, false, 10, 0, 0, "x"); },
       " ERROR: DL67_Text cannot accept level  5."},
  };
  // stops_with resets the page and projection state before each case, so a zoom set by one case
  // cannot reach those that need none. The message's leading blank is a control character,
  // compared as a newline. The text cases sit just outside their ranges: colatitude 3.2 exceeds
  // pi, and latitude 91 exceeds 90.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stops_with(c.set_up, c.draw, c.message);
  }
}

TEST(L3Paths, RefusalsBeforeThePage) {
  struct Case {
    std::function<void()> draw;
    const char* message;
  } cases[] = {
      {[] { DNew_L3_Path(0, 0); }, "\nERROR: Cannot DNew_L3_Path before DBegin_Page.\n"},
      {[] { DCircle_on_L3(0, 0, 1, true, false); }, "\nERROR: Cannot DCircle_on_L3 before DBegin_Page.\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture con("\n");
    expect_stop(c.draw);
    // Searching backwards from position 0 can match only at the start, so the message must come
    // first, while any text after it is accepted.
    EXPECT_EQ(con.text().rfind(c.message, 0), 0u) << con.text();
  }
}

// The text matrix line of the one text object in the body.
std::string matrix_of(const Lines& body) {
  for (const std::string& l : body) {
    if (l.ends_with(" Tp")) return l;
  }
  return "";
}

// Builds the expected line: the rotation as cos, sin, -sin, cos in four columns of 7 characters,
// then the position in two columns of 8. The first 28 characters are thus the rotation alone,
// which some tests compare without the position. For 0.2 they hold 0.980, 0.199, -0.199 and 0.980.
std::string matrix(double angle, double x, double y) {
  return ff::format("(4F7.3,2F8.1,' 0 Tp')",
                    {std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), x, y});
}

// The map is turned by 0.5 radians. Without the flag the angle 0.25 is measured on the page; with
// it the map's rotation is added, 0.25 + 0.5 = 0.75.
TEST(PlacedText, MapPlaneTextAndTheMapRotation) {
  auto turned = [] { DSet_Zoom(2834.645688, 0.0, 0.0, 0.5); };
  Lines plain = drawn(turned, [] { DL3_Text(0, 0, 0.25, false, 10, 0, 0, "A"); });
  EXPECT_EQ(matrix_of(plain), matrix(0.25, 397.5, 304.25));
  Lines with = drawn(turned, [] { DL3_Text(0, 0, 0.25, true, 10, 0, 0, "A"); });
  EXPECT_EQ(matrix_of(with), matrix(0.75, 397.5, 304.25));
  Lines blank = drawn(turned, [] { DL3_Text(0, 0, 0.25, true, 10, 0, 0, "   "); });
  EXPECT_TRUE(blank.empty());
}

// The zoom is given no centre or rotation, so the projection point falls on the window centre, and
// directions on the map plane equal directions on the page.
void stereographic_40N() {
  DSet_Stereographic(kR, ll(0, 40));
  DSet_Zoom(1e8);
}

TEST(PlacedText, SphereTextInsideAndOutsideTheRind) {
  // The antipode side of the rind shows nothing; a blank text writes nothing.
  Lines outside = drawn(stereographic_40N, [] {
    DL45_Text(ll(180, -40), 0, false, 10, 0, 0, "far");
    DL67_Text(7, 180, -40, 0, false, 10, 0, 0, "far");
    DL67_Text(7, 0, 40, 0, false, 10, 0, 0, "");
  });
  EXPECT_TRUE(outside.empty());
  // At the projection point the text sits at the window centre.
  Lines centre = drawn(stereographic_40N, [] { DL67_Text(7, 0, 40, 0.2, false, 10, 0, 0, "P"); });
  EXPECT_EQ(matrix_of(centre), matrix(0.2, 397.5, 304.25));
  Lines level6 = drawn(stereographic_40N, [] {
    // Level 6 takes colatitude and longitude in radians: 90 - 40 = 50 degrees is about 0.873, the
    // same point as longitude 0, latitude 40 at level 7.
    DL67_Text(6, (90.0 - 40.0) * 0.0174532925199433, 0, 0.2, false, 10, 0, 0, "P");
  });
  EXPECT_EQ(matrix_of(level6), matrix(0.2, 397.5, 304.25));
}

TEST(PlacedText, RelativeAnglesFollowTheParallel) {
  // At 30E 40N the parallel runs obliquely across a stereographic map centred
  // on 0E 40N: the text turns with its direction there.
  Lines body = drawn(stereographic_40N, [] { DL45_Text(ll(30, 40), 0.1, true, 10, 0, 0, "E"); });
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  stereographic_40N();
  DUvec_to_L3(ll(30, 40), x0, y0);
  DUvec_to_L3(ll(30.001, 40), x1, y1);
  // The points are 0.001 degree of longitude apart, about 85 m at 40N, so their difference gives
  // the local direction of the parallel.
  const double east = std::atan2(y1 - y0, x1 - x0);
  EXPECT_GT(east, 0.1);   // clearly turned
  const std::string line = matrix_of(body);
  ASSERT_FALSE(line.empty());
  const double c = std::stod(line.substr(0, 7)), s = std::stod(line.substr(7, 7));
  // The angle is recovered from a cosine and sine printed with three decimals, hence the loose
  // tolerance.
  EXPECT_NEAR(std::atan2(s, c), east + 0.1, 0.01);
  // At a pole the angle is used as it is.
  Lines pole = drawn(stereographic_40N, [] { DL45_Text({0, 0, 1}, 0.3, true, 10, 0, 0, "N"); });
  EXPECT_EQ(matrix_of(pole).substr(0, 28), matrix(0.3, 0, 0).substr(0, 28));
}

TEST(PlacedText, RelativeAnglesStayOnTheirSideOfTheSeam) {
  // On a Mercator map the parallel at 179.5E runs along the page's x axis:
  // the helper point a degree further east lies across the seam and is
  // continued on this side of it.
  auto mercator = [] {
    DSet_Mercator(kR, ll(0, 0), 1.5707963267949);
    // At this scale a point is about 70556 m, so 179.5E lies some 283 points right of the centre,
    // within the window's half width of 372.
    DSet_Zoom(2e8);
  };
  Lines body = drawn(mercator, [] { DL67_Text(7, 179.5, 0, 0.2, true, 10, 0, 0, "E"); });
  const std::string line = matrix_of(body);
  ASSERT_FALSE(line.empty());
  // Placed across the seam at 179.5W, the helper point would make east run to the left and turn
  // the text by pi + 0.2, giving a cosine of -0.980 instead of 0.980.
  EXPECT_EQ(line.substr(0, 28), matrix(0.2, 0, 0).substr(0, 28));
}

}  // namespace
