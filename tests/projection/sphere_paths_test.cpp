/*
 * Draws paths made of great and small circle arcs on a sphere and checks them at three points: the
 * lines written to the page, the steps held in the shared path store, and the console text when a
 * call is refused. Levels 4 and 5 take unit vectors, level 6 takes colatitude and longitude in
 * radians, and level 7 takes longitude and latitude in degrees. Drawing needs a begun page, a zoom
 * and a projection; then a path is opened, extended step by step and ended. Projection, zoom and
 * store are global, so each scenario runs its own setup first.
 */
#include "projection/sphere_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "illustrator/ai_paths.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "tests/projection/paths_support.hpp"

namespace {

using paths_test::count_of;
using paths_test::drawn;
using paths_test::Lines;
using paths_test::ll;
using paths_test::stops_with;
using paths_test::xy;

constexpr double kR = 6371000.0;
constexpr double kScale = 1e8;
// Radians per degree: multiplying turns degrees into radians, and dividing turns a tolerance in
// radians into degrees for ll().
constexpr double kDeg = 0.0174532925199433;

// The scale is a denominator, so a smaller value gives a larger drawing: 2e7 draws five times as
// large as the default 1e8.
void stereographic_at(double lon, double lat, double scale = kScale) {
  DSet_Stereographic(kR, ll(lon, lat));
  DSet_Zoom(scale);
}
void stereographic_0() { stereographic_at(0, 0); }

const ai_Paths& store() { return ai_paths(); }
// Counts the steps after the starting point, so a path that was just opened gives 0. The open slot
// is looked up on each call, which makes this meaningful only between opening and ending a path.
std::int32_t open_count() { return store().point_count(store().open_slot()); }
// Step k is numbered from 1, as index 0 holds the start. The flag is true for a small circle arc
// and false for a great circle arc.
bool open_curve(std::int32_t k) { return store().curve(store().open_slot(), k); }

// The page point of a point of the sphere, as the writer prints it.
std::string page_of(const Uvec& p, const char* op) {
  double x = 0, y = 0, px = 0, py = 0;
  // Two stages: sphere to map metres, then map metres to page coordinates. Both use the projection
  // and zoom in force at the time of the call, so a caller must have the same setup active as the
  // drawing it compares with.
  DUvec_to_L3(p, x, y);
  DL3_to_Page(x, y, px, py);
  return xy(px, py, op);
}

TEST(SpherePaths, LevelSevenGreatCircleToTheAiLines) {
  // Along the equator through the centre of a stereographic map: a straight
  // line, cut into two pieces of 10 degrees.
  // The map centre sits 1000 m north of P, clear of a rounding boundary.
  Lines body = drawn([] { DSet_Stereographic(kR, ll(0, 0)); DSet_Zoom(kScale, 0, 1000); }, [] {
    DNew_L67_Path(7, 0, 0);
    DGreat_To_L67(20, 0);
    DEnd_L67_Path(false, true, false);
  });
  // Page units per metre on the map, about 2.83e-5 at this scale.
  const double k = 2834.645688 / kScale;
  // A stereographic map puts a point at angular distance c from its centre 2R tan(c/2) away, hence
  // the half angles 5 and 10 for points 10 and 20 degrees out. Here x10 is about 397.5 + 31.60 =
  // 429.10 and x20 about 461.19.
  const double x10 = 397.5 + k * 2 * kR * std::tan(5 * M_PI / 180);
  const double x20 = 397.5 + k * 2 * kR * std::tan(10 * M_PI / 180);
  // The equator passes through P, 1000 m south of the map centre, so the line lies about 0.028
  // below the page centre.
  const double y = 304.25 - k * 1000;
  EXPECT_EQ(body, (Lines{xy(397.5, y, "m"), xy(x10, y, "l"), xy(x20, y, "l"), "S"}));
}

TEST(SpherePaths, LevelSevenSmallCircleBecomesBeziers) {
  auto set_up = [] { stereographic_at(15, 40, 2e7); };
  Lines body = drawn(set_up, [] {
    DNew_L67_Path(7, 0, 40);
    DSmall_To_L67(0, 90, 30, 40);   // east along the parallel: 30 degrees about the pole
    DEnd_L67_Path(false, true, false);
  });
  // page_of projects through the global state, so the map is set up again before the expected
  // points are worked out.
  set_up();
  // sin(50) * 30 degrees of arc: three pieces.
  ASSERT_EQ(body.size(), 5u);
  EXPECT_EQ(body[0], page_of(ll(0, 40), "m"));
  EXPECT_EQ(body[1].back(), 'c');
  EXPECT_EQ(body[2].back(), 'c');
  // A curve line ends with its end point: 13 characters of coordinates, then a space and the
  // operator, 15 in all. The control points before them are not compared.
  EXPECT_EQ(body[3].substr(body[3].size() - 15), page_of(ll(30, 40), "c").substr(0, 13) + " c");
  EXPECT_EQ(body[4], "S");
}

TEST(SpherePaths, LevelSixWholeSmallCircleIsFourPiecesAtLeast) {
  Lines body = drawn(stereographic_0, [] {
    // The pole lies 5 degrees north of the starting point on the same meridian, so the circle has
    // a radius of 5 degrees. An end equal to the start means a full turn here, not an empty step.
    const double theta = 90 * kDeg, pole_theta = 85 * kDeg;
    DNew_L67_Path(6, theta, 0);
    DSmall_To_L67(pole_theta, 0, theta, 0);   // back to the start: one whole turn
    DEnd_L67_Path(true, true, false);
  });
  // One move, four curves and the closing stroke.
  ASSERT_EQ(body.size(), 6u);
  // The last curve must end on the printed coordinates of the move, so that the circle closes
  // without a gap.
  EXPECT_EQ(body[0].substr(0, 13), body[4].substr(body[4].size() - 15, 13));
  EXPECT_EQ(count_of(body, "s"), 1u);
}

TEST(SpherePaths, GreatStepsRepeatsAntipodesAndNearAntipodes) {
  drawn(stereographic_0, [] {
    const Uvec a{1, 0, 0};
    DNew_L45_Path(5, a);
    // A great step to the current point is dropped without an error and stores nothing.
    DGreat_To_L45(a);
    EXPECT_EQ(open_count(), 0);
    // Only 0.1 degree short of the antipode, the great circle is still determined and the step is
    // stored. The exact antipode, tried at the end of this test, has no unique great circle and
    // stops the run.
    const Uvec b = ll(179.9, 0);
    DGreat_To_L45(b);
    EXPECT_EQ(open_count(), 1);
    EXPECT_FALSE(open_curve(1));
    DEnd_L45_Path(false, true, false);
    EXPECT_EQ(mp_state().mp_current_uvec, Uvec{});
    // The zero vector left behind takes part in no test of the next path.
    DNew_L45_Path(4, a);
    DGreat_To_L45(ll(10, 0));
    EXPECT_EQ(open_count(), 1);
    DEnd_L45_Path(false, true, false);
  });
  stops_with(stereographic_0, [] {
    DNew_L45_Path(5, Uvec{1, 0, 0});
    DGreat_To_L45(Uvec{-1, 0, 0});
  }, " ERROR: Cannot DGreat_To_L45 to antipode.");
}

TEST(SpherePaths, SmallCircleRadiusTolerance) {
  const Uvec pole{0, 0, 1};
  const Uvec start = ll(0, 45);
  drawn(stereographic_0, [&] {
    DNew_L45_Path(5, start);
    // The radius at the start is 45 degrees, or 0.7854 radians. Moving the end 0.0399 radians
    // south gives 0.8253, just inside the 0.0400 tolerance; 0.0401 further down gives 0.8255 and
    // is refused.
    DSmall_To_L45(pole, ll(10, 45 - 0.0399 / kDeg));
    EXPECT_EQ(open_count(), 1);
    EXPECT_TRUE(open_curve(1));
    DEnd_L45_Path(false, true, false);
  });
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", paths_test::model());
  stereographic_0();
  DNew_L45_Path(5, start);
  // Marks where the console text stands before the refused call, so that output from opening the
  // page and path is left out of the comparison.
  const std::size_t before = con.text().size();
  expect_stop([&] { DSmall_To_L45(pole, ll(10, 45 - 0.0401 / kDeg)); });
  // rfind with position 0 can match only at the very start, so a result of 0 means the text begins
  // with this message; whatever follows it is ignored.
  EXPECT_EQ(con.text().substr(before).rfind(
                "\nERROR: Initial and final radii of small circle in DSmall_To_L45\n"
                "are 0.7854 and 0.8255, which disagree by more than\n"
                "the permitted tolerance of 0.0400 radians.\n",
                0),
            0u)
      << con.text().substr(before);
}

TEST(SpherePaths, SmallThroughThreePoints) {
  drawn(stereographic_0, [] {
    const Uvec c = ll(0, 10);
    DNew_L45_Path(5, c);
    // The first argument is the point to pass through and the second is the destination. An
    // intermediate point equal to the current one leaves no third point to fix a small circle.
    DSmall_Through_L45(c, ll(10, 10));   // through the current point: great
    EXPECT_EQ(open_count(), 1);
    EXPECT_FALSE(open_curve(1));
    // The move is 0.0009 radians of longitude at latitude 10, a chord of about 0.0009 * cos(10) =
    // 0.00089.
    DSmall_Through_L45(ll(12, 12), ll(10.0 + 0.0009 / kDeg, 10));   // chord below 0.001: great
    EXPECT_EQ(open_count(), 2);
    EXPECT_FALSE(open_curve(2));
    // Through three points of the parallel 10N: its pole is the north pole.
    DSmall_Through_L45(ll(20, 10), ll(30, 10));
    EXPECT_EQ(open_count(), 3);
    EXPECT_TRUE(open_curve(3));
    // For a small circle step the first three stored values are the pole of the circle. The sign
    // matters: +z makes the arc run eastward, from about 10 E through 20 E to 30 E.
    const std::array<double, 6>& v = store().point(store().open_slot(), 3);
    EXPECT_NEAR(v[0], 0, 1e-12);
    EXPECT_NEAR(v[1], 0, 1e-12);
    EXPECT_NEAR(v[2], 1, 1e-12);
    DEnd_L45_Path(false, true, false);
  });
  // With the destination equal to the current point only two distinct points remain, and many
  // circles pass through both.
  stops_with(stereographic_0, [] {
    DNew_L45_Path(5, ll(0, 10));
    DSmall_Through_L45(ll(5, 12), ll(0, 10));
  }, " ERROR: Cannot DSmall_Through_L45 back to present location; nonunique.");
}

// Two steps are drawn in each case. Filled paths on levels 6 and 7 gain a third, closing step,
// while levels 4 and 5 keep two even though they are ended as closed, with or without fill.
TEST(SpherePaths, ClosingStepsOfFilledPaths) {
  struct Case {
    std::int32_t level;
    bool fill;
    std::int32_t want;
  } cases[] = {{7, true, 3}, {7, false, 2}, {6, true, 3}, {5, true, 2}, {4, false, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::int32_t steps = -1;
    const std::int32_t slot_level = c.level;
    drawn(stereographic_0, [&] {
      // Catch the slot as it is handed on, before it is reduced.
      if (c.level >= 6) {
        // The same three points in both notations: longitude and latitude (0, 0), (10, 10), (20,
        // 0) on level 7, and colatitude and longitude (90, 0), (80, 10), (90, 20), converted to
        // radians, on level 6. The order of the two coordinates is swapped between the levels.
        const double a0 = c.level == 7 ? 0.0 : 90 * kDeg, b0 = 0.0;
        const double a1 = c.level == 7 ? 10.0 : 80 * kDeg, b1 = c.level == 7 ? 10.0 : 10 * kDeg;
        const double a2 = c.level == 7 ? 20.0 : 90 * kDeg, b2 = c.level == 7 ? 0.0 : 20 * kDeg;
        DNew_L67_Path(c.level, a0, b0);
        DGreat_To_L67(a1, b1);
        DGreat_To_L67(a2, b2);
        // The slot number is saved while the path is open, because the count is read from that
        // slot after the path has ended.
        const std::int32_t s = store().open_slot();
        if (c.fill) {
          // The ender adds the closing step while the path is still open.
          DEnd_L67_Path(true, true, true);
        } else {
          DEnd_L67_Path(false, true, false);
        }
        steps = store().point_count(s);
      } else {
        DNew_L45_Path(c.level, ll(0, 0));
        DGreat_To_L45(ll(10, 10));
        DGreat_To_L45(ll(20, 0));
        const std::int32_t s = store().open_slot();
        DEnd_L45_Path(true, true, c.fill);
        steps = store().point_count(s);
      }
    });
    (void)slot_level;
    EXPECT_EQ(steps, c.want);
  }
}

// Sets the zoom alone, so that the zoom check passes and the projection check is the one that
// refuses. With neither set, the expected message names the zoom, which is therefore tested first.
// Both setups rely on no projection or zoom being carried over from an earlier case.
void no_projection() { DSet_Zoom(kScale); }
void nothing() {}

// Each row breaks one precondition and names the message it must give. Some rows open a path on
// another level first, so that the level check is reached instead of the check for an open path.
TEST(SpherePaths, Refusals) {
  struct Case {
    const char* name;
    std::function<void()> set_up, draw;
    const char* message;
  } cases[] = {
      {"45 level", stereographic_0, [] { DNew_L45_Path(6, Uvec{1, 0, 0}); },
       " ERROR: Level  6 not allowed in DNew_L45_Path."},
      {"45 no zoom", nothing, [] { DNew_L45_Path(5, Uvec{1, 0, 0}); },
       " ERROR: Must DSet_Zoom before DNew_L45_Path."},
      {"45 no projection", no_projection, [] { DNew_L45_Path(5, Uvec{1, 0, 0}); },
       " ERROR: Must set map projection before DNew_L45_Path."},
      {"45 open", stereographic_0, [] { DNew_L45_Path(5, Uvec{1, 0, 0}); DNew_L45_Path(5, Uvec{1, 0, 0}); },
       " ERROR: Cannot DNew_L45_Path with a path open."},
      {"great 45 no path", stereographic_0, [] { DGreat_To_L45(Uvec{1, 0, 0}); },
       " ERROR: Cannot DGreat_To_L45 before DNew_L45_Path."},
      {"great 45 level 7", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DGreat_To_L45(Uvec{1, 0, 0}); },
       " ERROR: Cannot DGreat_To_L45 in path on level  7"},
      {"small 45 no path", stereographic_0, [] { DSmall_To_L45(Uvec{0, 0, 1}, Uvec{1, 0, 0}); },
       " ERROR: Cannot DSmall_To_L45 before DNew_L45_Path."},
      {"small 45 level 3", stereographic_0,
       [] { DNew_L12_Path(2, 0, 0); DSmall_To_L45(Uvec{0, 0, 1}, Uvec{1, 0, 0}); },
       " ERROR: Cannot DSmall_To_L45 in path on level  2"},
      {"through no path", stereographic_0, [] { DSmall_Through_L45(Uvec{0, 1, 0}, Uvec{1, 0, 0}); },
       " ERROR: Cannot DSmall_Through_L45 before DNew_L45_Path."},
      {"through level 6", stereographic_0,
       [] { DNew_L67_Path(6, 1, 0); DSmall_Through_L45(Uvec{0, 1, 0}, Uvec{1, 0, 0}); },
       " ERROR: Cannot DSmall_Through_L45 in path on level  6"},
      {"end 45 no path", stereographic_0, [] { DEnd_L45_Path(false, true, false); },
       " ERROR: Cannot DEnd_L45_Path when path not open."},
      {"end 45 level 7", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DEnd_L45_Path(false, true, false); },
       " ERROR: Cannot DEnd_L45_path when other level open."},
      {"end 45 no paint", stereographic_0, [] { DNew_L45_Path(5, Uvec{1, 0, 0}); DEnd_L45_Path(true, false, false); },
       " ERROR: DEnd_L45_path with neither fill nor stroke."},
      {"67 level", stereographic_0, [] { DNew_L67_Path(5, 0, 0); },
       " ERROR: Level  5 not allowed in DNew_L67_Path."},
      {"67 no zoom", nothing, [] { DNew_L67_Path(7, 0, 0); }, " ERROR: Must DSet_Zoom before DNew_L67_Path."},
      {"67 no projection", no_projection, [] { DNew_L67_Path(7, 0, 0); },
       " ERROR: Must set map projection before DNew_L67_Path."},
      {"67 open", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DNew_L67_Path(7, 0, 0); },
       " ERROR: Cannot DNew_L67_Path with a path open."},
      {"67 theta", stereographic_0, [] { DNew_L67_Path(6, -0.1, 0); },
       " ERROR: Illegal colatitude theta for DNew_L67_Path."},
      {"67 latitude", stereographic_0, [] { DNew_L67_Path(7, 0, 90.5); },
       " ERROR: Illegal latitude theta for DNew_L67_Path."},
      {"great 67 no path", stereographic_0, [] { DGreat_To_L67(0, 0); },
       " ERROR: Cannot DGreat_To_L67 before DNew_L67_Path."},
      {"great 67 level 5", stereographic_0, [] { DNew_L45_Path(5, Uvec{1, 0, 0}); DGreat_To_L67(0, 0); },
       " ERROR: Cannot DGreat_To_L67 in path on level  5"},
      {"great 67 theta", stereographic_0, [] { DNew_L67_Path(6, 1, 0); DGreat_To_L67(3.2, 0); },
       " ERROR: Illegal colatitude to DGreat_To_L67."},
      {"great 67 latitude", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DGreat_To_L67(0, -91); },
       " ERROR: Illegal latitude to DGreat_To_L67."},
      {"small 67 no path", stereographic_0, [] { DSmall_To_L67(0, 90, 0, 0); },
       " ERROR: Cannot DSmall_To_L67 before DNew_L67_Path."},
      {"small 67 level 4", stereographic_0, [] { DNew_L45_Path(4, Uvec{1, 0, 0}); DSmall_To_L67(0, 90, 0, 0); },
       " ERROR: Cannot DSmall_To_L67 in path on level  4"},
      {"small 67 pole theta", stereographic_0, [] { DNew_L67_Path(6, 1, 0); DSmall_To_L67(-1, 0, 1, 1); },
       " ERROR: Illegal pole colatitude to DSmall_To_L67."},
      {"small 67 theta", stereographic_0, [] { DNew_L67_Path(6, 1, 0); DSmall_To_L67(0, 0, 4, 1); },
       " ERROR: Illegal colatitude to DSmall_To_L67."},
      {"small 67 pole latitude", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DSmall_To_L67(0, 95, 1, 1); },
       " ERROR: Illegal pole latitude to DSmall_To_L67."},
      {"small 67 latitude", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DSmall_To_L67(0, 90, 1, 95); },
       " ERROR: Illegal latitude to DSmall_To_L67."},
      {"end 67 no path", stereographic_0, [] { DEnd_L67_Path(false, true, false); },
       " ERROR: Cannot DEnd_L67_Path when path not open."},
      {"end 67 level 5", stereographic_0, [] { DNew_L45_Path(5, Uvec{1, 0, 0}); DEnd_L67_Path(false, true, false); },
       " ERROR: Cannot DEnd_L67_path when other level open."},
      {"end 67 no paint", stereographic_0, [] { DNew_L67_Path(7, 0, 0); DEnd_L67_Path(true, false, false); },
       " ERROR: DEnd_L67_path with neither fill nor stroke."},
      {"level 7 latitude in the store", stereographic_0,
       [] {
         DNew_L67_Path(7, 0, 0);
         // The latitude 91 is written straight into the store, past the range checks made when a
         // path is opened or extended. The refusal must then come from the conversion made when
         // the path is ended.
         ai_paths().set_point(ai_paths().open_slot(), 0, {0, 91, 0, 0, 0, 0}, false);
         DEnd_L67_Path(false, true, false);
       },
       " ERROR: Latitude outside legal range."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stops_with(c.set_up, c.draw, c.message);
  }
}

// No page is begun here. Levels 8 and 3 must still be refused for their level, while the valid
// levels 7 and 4 get as far as the page check.
TEST(SpherePaths, RefusalsBeforeThePage) {
  struct Case {
    std::function<void()> draw;
    const char* message;
  } cases[] = {
      // The level is refused before anything else.
      {[] { DNew_L67_Path(8, 0, 0); }, "\nERROR: Level  8 not allowed in DNew_L67_Path.\n"},
      {[] { DNew_L45_Path(3, Uvec{1, 0, 0}); }, "\nERROR: Level  3 not allowed in DNew_L45_Path.\n"},
      {[] { DNew_L67_Path(7, 0, 0); }, "\nERROR: Cannot DNew_L67_Path before DBegin_Page.\n"},
      {[] { DNew_L45_Path(4, Uvec{1, 0, 0}); }, "\nERROR: Cannot DNew_L45_Path before DBegin_Page.\n"},
  };
  for (const Case& c : cases) {
    // A fresh capture for each case, so that the text starts with that case's own message.
    ConsoleCapture con("\n");
    expect_stop(c.draw);
    EXPECT_EQ(con.text().rfind(c.message, 0), 0u) << con.text();
  }
}

TEST(SpherePaths, StepLimit) {
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", paths_test::model());
  stereographic_0();
  DNew_L67_Path(7, 0, 0);
  // Steps of 0.0001 degree reach latitude 10 after 100000 steps, so the latitudes stay legal, and
  // each point differs from the one before, since a repeated point would add no step.
  for (int k = 1; k <= ai_Paths::ai_longest; ++k) DGreat_To_L67(0, k * 1e-4);
  // A store filled exactly to the limit is accepted; the next step is the one that stops.
  EXPECT_EQ(open_count(), ai_Paths::ai_longest);
  expect_stop([] { DSmall_To_L67(0, 90, 1, 1); });
  EXPECT_NE(con.text().find("\nERROR: Increase ai_longest from current 100000\n"), std::string::npos);
}

}  // namespace
