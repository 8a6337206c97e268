#include "projection/rind_clip.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "illustrator/ai_paths.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/projection/paths_support.hpp"
#include "tests/projection/rendered_paths.hpp"

namespace {

using paths_test::count_of;
using paths_test::drawn;
using paths_test::Lines;
using paths_test::ll;
using paths_test::stops_with;
using paths_test::xy;

constexpr double kR = 6371000.0;
using paths_test::filled_ring;
using paths_test::five_teeth;
using paths_test::LonLats;
using paths_test::round_the_south_pole;

void mercator(double scale = 1.5e8) {
  DSet_Mercator(kR, ll(0, 0), 1.5707963267949);
  DSet_Zoom(scale);
}
void mercator_default() { mercator(); }
void stereographic() {
  DSet_Stereographic(kR, ll(0, 0));
  DSet_Zoom(1.2e8);
}

std::string page_of(const Uvec& p, const char* op) {
  double x = 0, y = 0, px = 0, py = 0;
  DUvec_to_L3(p, x, y);
  DL3_to_Page(x, y, px, py);
  return xy(px, py, op);
}

// A level-7 path of great-circle steps.
void path7(const LonLats& pts, bool close, bool fill, std::optional<bool> region = std::nullopt) {
  DNew_L67_Path(7, pts[0].first, pts[0].second);
  for (std::size_t i = 1; i < pts.size(); ++i) DGreat_To_L67(pts[i].first, pts[i].second);
  DEnd_L67_Path(close, true, fill, region);
}

// Page points of the body's path lines (m, l and the ends of c).
std::vector<std::pair<double, double>> points_of(const Lines& body) {
  std::vector<std::pair<double, double>> pts;
  for (const auto& run : rendered_test::runs_of(body)) pts.insert(pts.end(), run.begin(), run.end());
  return pts;
}

std::size_t paint_count(const Lines& body) {
  std::size_t n = 0;
  for (const char* op : {"S", "s", "F", "f", "B", "b"}) n += count_of(body, op);
  return n;
}

// ------------------------------------------------------------ as lines --

// The page x and y of a point, for comparisons within a tolerance.
std::pair<double, double> page_xy(const Uvec& p) {
  double x = 0, y = 0, px = 0, py = 0;
  DUvec_to_L3(p, x, y);
  DL3_to_Page(x, y, px, py);
  return {px, py};
}

TEST(RindLines, SeamCrossingStepsAreCutAtTheSeamWalls) {
  // The step from 170E to 170W is cut where it meets the walls at +-179.9.
  // The whole world fits the map window at 1:1.7e8.
  auto world = [] { mercator(1.7e8); };
  Lines body = drawn(world, [] { path7({{160, 10}, {170, 10}, {-170, 10}, {-160, 10}}, false, false); });
  EXPECT_EQ(count_of(body, "S"), 2u);
  world();
  ASSERT_FALSE(body.empty());
  EXPECT_EQ(body[0], page_of(ll(160, 10), "m"));
  const auto pts = points_of(body);
  ASSERT_EQ(pts.size(), 6u);   // m, two steps; m, two steps
  EXPECT_NEAR(pts[2].first, page_xy(ll(179.9, 10)).first, 0.15);
  EXPECT_NEAR(pts[3].first, page_xy(ll(-179.9, 10)).first, 0.15);
  EXPECT_EQ(xy(pts[5].first, pts[5].second, "c"), page_of(ll(-160, 10), "c"));
}

TEST(RindLines, StepsEndingOnTheSeamKeepTheirShownParts) {
  // A vertex at 180 degrees lies in the seam: the steps on either side of it
  // are drawn up to the walls at +-179.9.
  auto world = [] { mercator(1.7e8); };
  Lines body = drawn(world, [] { path7({{170, 10}, {180, 10}, {-170, 10}}, false, false); });
  world();
  EXPECT_EQ(count_of(body, "S"), 2u);
  const auto pts = points_of(body);
  ASSERT_EQ(pts.size(), 4u);
  EXPECT_EQ(xy(pts[0].first, pts[0].second, "m"), page_of(ll(170, 10), "m"));
  EXPECT_NEAR(pts[1].first, page_xy(ll(179.9, 10)).first, 0.15);
  EXPECT_NEAR(pts[2].first, page_xy(ll(-179.9, 10)).first, 0.15);
  EXPECT_EQ(xy(pts[3].first, pts[3].second, "l"), page_of(ll(-170, 10), "l"));
}

TEST(RindLines, RunsStartWhereTheyEnterTheRind) {
  // The first step comes in over the cap wall at 69.98N: the run starts there.
  Lines body = drawn(mercator_default, [] { path7({{0, 75}, {0, 60}, {10, 60}, {20, 60}}, false, false); });
  EXPECT_EQ(count_of(body, "S"), 1u);
  mercator();
  ASSERT_EQ(body.size(), 5u);   // m, three steps, S
  const auto pts = points_of(body);
  EXPECT_NEAR(pts[0].first, 397.5, 0.05);
  EXPECT_NEAR(pts[0].second, page_xy(ll(0, 69.98)).second, 0.15);
  EXPECT_EQ(body[1], page_of(ll(0, 60), "l"));
}

TEST(RindLines, StepsAreCutWhereTheyLeaveTheRind) {
  // The great circle between 80W 65N and 80E 65N passes 85N, beyond the cap
  // at 69.98N: it is drawn up to the cap wall and on from it.
  auto set_up = [] { mercator(5e8); };
  Lines body = drawn(set_up, [] { path7({{-80, 65}, {80, 65}}, false, false); });
  set_up();
  ASSERT_EQ(count_of(body, "S"), 2u);
  EXPECT_EQ(body.front(), page_of(ll(-80, 65), "m"));
  const double cap = page_xy(ll(0, 69.98)).second;
  for (const auto& [x, y] : points_of(body)) EXPECT_LE(y, cap + 0.15) << x;
  const auto pts = points_of(body);
  EXPECT_EQ(xy(pts.back().first, pts.back().second, "c"), page_of(ll(80, 65), "c"));
}

TEST(RindLines, PathsThatStayInsideGoOnUnchanged) {
  // Closed and filled, touching no wall: one path with its own flags, as a
  // level-4 path of the same steps.
  const LonLats square{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}};
  Lines lines = drawn(mercator_default, [&] { path7(square, true, true); });
  Lines level4 = drawn(mercator_default, [&] {
    DNew_L45_Path(4, ll(-20, -20));
    for (std::size_t i = 1; i < square.size(); ++i) DGreat_To_L45(ll(square[i].first, square[i].second));
    DEnd_L45_Path(true, true, true);
  });
  EXPECT_EQ(lines, level4);
  EXPECT_EQ(count_of(lines, "b"), 1u);
}

TEST(RindLines, FilledPathsLeavingTheRindBecomeFilledOpenRuns) {
  // A square across the seam: cut at the seam walls, it leaves three runs
  // that keep the fill (the one west of the seam, and the two east of it
  // that meet at the start point); as a region it becomes two closed
  // polygons instead.
  const LonLats square{{150, -10}, {-150, -10}, {-150, 10}, {150, 10}};
  auto world = [] { mercator(1.7e8); };
  Lines lines = drawn(world, [&] { path7(square, true, true); });
  EXPECT_EQ(count_of(lines, "B"), 3u);
  EXPECT_EQ(paint_count(lines), 3u);
  Lines as_lines = drawn(world, [&] { path7(square, true, true, false); });
  EXPECT_EQ(as_lines, lines);
  Lines region = drawn(world, [&] { path7(square, true, true, true); });
  EXPECT_EQ(count_of(region, "b"), 2u);
  EXPECT_EQ(paint_count(region), 2u);
}

TEST(RindLines, SinglePoints) {
  for (bool region : {false, true}) {
    Lines inside = drawn(mercator_default, [&] {
      DNew_L67_Path(7, 10, 10);
      DEnd_L67_Path(false, true, false, region);
    });
    mercator();
    EXPECT_EQ(inside, (Lines{page_of(ll(10, 10), "m"), "S"}));
    Lines outside = drawn(mercator_default, [&] {
      DNew_L45_Path(5, ll(10, 80));
      DEnd_L45_Path(false, true, false, region);
    });
    EXPECT_TRUE(outside.empty());
  }
}

TEST(RindLines, NothingShownNothingDrawn) {
  std::string console;
  Lines body = drawn(mercator_default, [] { path7({{0, 75}, {40, 80}, {80, 75}}, false, false); }, &console);
  EXPECT_TRUE(body.empty());
  EXPECT_TRUE(console.empty());
}

TEST(RindLines, LevelFourPathsAreNotClipped) {
  // A level-4 path is taken as inside: the region option has no effect and
  // its vertex beyond the cap is projected as it is.
  const LonLats pts{{0, 60}, {0, 75}};
  auto draw4 = [&](std::optional<bool> region) {
    DNew_L45_Path(4, ll(pts[0].first, pts[0].second));
    DGreat_To_L45(ll(pts[1].first, pts[1].second));
    DEnd_L45_Path(false, true, false, region);
  };
  auto set_up = [] { mercator(5e8); };
  Lines plain = drawn(set_up, [&] { draw4(std::nullopt); });
  Lines region = drawn(set_up, [&] { draw4(true); });
  EXPECT_EQ(plain, region);
  set_up();
  ASSERT_EQ(plain.size(), 4u);
  EXPECT_EQ(plain[2], page_of(ll(0, 75), "l"));
}

TEST(RindLines, Visibility) {
  ConsoleCapture con;
  geom_test::Page page("page.ai", paths_test::model());
  mercator();
  EXPECT_TRUE(DVisible(ll(0, 0)));
  EXPECT_TRUE(DVisible(ll(170, 60)));
  EXPECT_FALSE(DVisible(ll(0, 75)));      // beyond the cap
  EXPECT_FALSE(DVisible(ll(179.95, 0)));  // in the seam
  mercator(3e7);
  EXPECT_TRUE(DVisible(ll(10, 0)));
  EXPECT_FALSE(DVisible(ll(60, 0)));      // inside the rind, off the map window
}

// ----------------------------------------------------------- as regions --

// Dark pixels of the page rendered at 72 dpi.
long dark_pixels(const std::function<void()>& set_up, const std::function<void()>& draw) {
  ConsoleCapture con;
  geom_test::Page page("page.ai", paths_test::model());
  set_up();
  draw();
  page.finish();
  const std::string ppm = (page.file().parent_path() / "page.ppm").string();
  EXPECT_TRUE(page.renders(ppm)) << page.gs_log();
  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int w = 0, h = 0, max = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') in.ignore(1 << 20, '\n');
  in >> w >> h >> max;
  in.get();
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w) * h * 3);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  long n = 0;
  for (std::size_t i = 0; i < rgb.size(); i += 3) n += rgb[i] < 128;
  return n;
}

double rind_radius_points() {
  // The stereographic cap lies 90.06 degrees from P.
  return 2 * kR * std::tan(90.06 / 2 * M_PI / 180) * 2834.645688 / 1.2e8;
}

TEST(RindRegions, StrokedRegions) {
  // Wholly inside: one closed path.  Leaving the rind: open pieces.
  Lines inside = drawn(stereographic, [] {
    path7({{-20, -20}, {20, -20}, {20, 20}, {-20, 20}, {-20, -20}}, true, false, true);
  });
  EXPECT_EQ(count_of(inside, "s"), 1u);
  EXPECT_EQ(paint_count(inside), 1u);
  Lines leaving = drawn(stereographic, [] {
    path7({{60, -10}, {120, -10}, {120, 10}, {60, 10}, {60, -10}}, true, false, true);
  });
  EXPECT_EQ(count_of(leaving, "S"), 2u);
  EXPECT_EQ(paint_count(leaving), 2u);
}

TEST(RindRegions, FilledRegionsInsideAndOutside) {
  const LonLats square{{-20, -20}, {20, -20}, {20, 20}, {-20, 20}};
  Lines region = drawn(stereographic, [&] { path7(square, true, true, true); });
  Lines lines = drawn(stereographic, [&] { path7(square, true, true); });
  EXPECT_EQ(count_of(region, "b"), 1u);
  EXPECT_EQ(region, lines);   // drawn unchanged
  std::string console;
  Lines none = drawn(stereographic, [] { path7({{120, -20}, {160, -20}, {160, 20}, {120, 20}}, true, true, true); },
                     &console);
  EXPECT_TRUE(none.empty());
  EXPECT_TRUE(console.empty());
}

TEST(RindRegions, FilledRegionCrossingTheRindTwice) {
  Lines body = drawn(stereographic, [] { path7({{60, -10}, {120, -10}, {120, 10}, {60, 10}}, true, true, true); });
  EXPECT_EQ(count_of(body, "b"), 1u);
  EXPECT_EQ(paint_count(body), 1u);
  const auto pts = points_of(body);
  ASSERT_GE(pts.size(), 4u);
  EXPECT_EQ(pts.front(), pts.back());
  const double rim = rind_radius_points();
  int on_rim = 0;
  for (const auto& [x, y] : pts) {
    const double r = std::hypot(x - 397.5, y - 304.25);
    EXPECT_LE(r, rim + 0.1);
    on_rim += std::fabs(r - rim) < 0.1;
  }
  EXPECT_GE(on_rim, 2);
}

TEST(RindRegions, CrossingsSortedByRindPositionEitherWay) {
  // A region with a notch: it crosses the rind four times, and the part
  // inside is one polygon whether the outline runs one way or the other.
  const LonLats c_shape{{60, -40}, {120, -40}, {120, -20}, {80, -20}, {80, 20}, {120, 20}, {120, 40}, {60, 40}};
  const LonLats reversed(c_shape.rbegin(), c_shape.rend());
  Lines ccw = drawn(stereographic, [&] { path7(c_shape, true, true, true); });
  Lines cw = drawn(stereographic, [&] { path7(reversed, true, true, true); });
  EXPECT_EQ(count_of(ccw, "b"), 1u);
  EXPECT_EQ(count_of(cw, "b"), 1u);
  const long a = dark_pixels(stereographic, [&] { path7(c_shape, true, true, true); });
  const long b = dark_pixels(stereographic, [&] { path7(reversed, true, true, true); });
  // The inside part: 60E to the rind, 40S to 40N, less 80E to the rind, 20S to 20N.
  EXPECT_GT(a, 4000);
  EXPECT_NEAR(static_cast<double>(a), static_cast<double>(b), 0.01 * a);
}

TEST(RindRegions, RegionsEnclosingAPole) {
  auto cap = [] {
    DNew_L67_Path(7, 0, 60);
    for (double lon : {90.0, 180.0, -90.0, 0.0}) DSmall_To_L67(0, 90, lon, 60);
    DEnd_L67_Path(true, true, true, true);
  };
  // Mercator: the cap north of 60N is the band up to the cap wall, across the map.
  Lines band = drawn(mercator_default, cap);
  EXPECT_EQ(count_of(band, "b"), 1u);
  mercator();
  double x = 0, y60 = 0, ycap = 0, px = 0;
  DUvec_to_L3(ll(0, 60), x, y60);
  DUvec_to_L3(ll(0, 69.98), x, ycap);
  DL3_to_Page(0, y60, px, y60);
  DL3_to_Page(0, ycap, px, ycap);
  double low = 1e9, high = -1e9;
  for (const auto& [bx, by] : points_of(band)) {
    low = std::min(low, by);
    high = std::max(high, by);
  }
  EXPECT_NEAR(low, y60, 1.0);
  EXPECT_NEAR(high, ycap, 2.0);
  // Stereographic on the equator: the visible half of the cap, closed along the rind.
  Lines half = drawn(stereographic, cap);
  EXPECT_EQ(count_of(half, "b"), 1u);
  const auto pts = points_of(half);
  ASSERT_FALSE(pts.empty());
  EXPECT_EQ(pts.front(), pts.back());
}

// A filled disc: one whole turn of a small circle.
void disc(const Uvec& centre, double degrees) {
  Uvec pole, start;
  DTravel_Uvec(0, centre, degrees * 0.0174532925199433, pole, start);
  DNew_L45_Path(5, start);
  DSmall_To_L45(centre, start);
  DEnd_L45_Path(true, true, true, true);
}

TEST(RindRegions, DiscsAcrossTheRindTheSeamAndAPole) {
  struct Case {
    const char* name;
    void (*set_up)();
    Uvec centre;
    double degrees;
    std::size_t polygons;
  } cases[] = {
      {"on the stereographic rim", stereographic, ll(90, 0), 15, 1},
      {"round the pole below the rim", stereographic, ll(0, -90), 25, 1},
      {"across the Mercator seam", mercator_default, ll(180, 0), 15, 2},
      {"round the pole, through cap and seam", mercator_default, ll(0, 90), 25, 1},
      {"across the seam and the cap", mercator_default, ll(179.5, -62), 10, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines body = drawn(c.set_up, [&] { disc(c.centre, c.degrees); });
    EXPECT_EQ(count_of(body, "b"), c.polygons);
    EXPECT_EQ(paint_count(body), c.polygons);
  }
}

TEST(RindRegions, TurningSense) {
  ConsoleCapture con;
  geom_test::Page page("page.ai", paths_test::model());
  stereographic();
  const LonLats east{{0, 60}, {90, 60}, {180, 60}, {-90, 60}, {0, 60}};
  for (bool reverse : {false, true}) {
    LonLats pts = east;
    if (reverse) pts.assign(east.rbegin(), east.rend());
    DNew_L45_Path(5, ll(pts[0].first, pts[0].second));
    for (std::size_t i = 1; i < pts.size(); ++i) DGreat_To_L45(ll(pts[i].first, pts[i].second));
    EXPECT_EQ(DClockways(ai_paths().open_slot()), reverse);
    DEnd_L45_Path(true, true, false);
  }
  // Small circles about the north pole run counter-clockwise seen from above it.
  DNew_L45_Path(4, ll(0, 60));
  DSmall_To_L45({0, 0, 1}, ll(0, 60));
  EXPECT_FALSE(DClockways(ai_paths().open_slot()));
  DEnd_L45_Path(true, true, false);
}

TEST(RindRegions, ALonLatBoxTouchingThePole) {
  // Its side along the pole is a step from the pole to itself; the part
  // below the cap wall is drawn, closed along the wall.
  Lines body = drawn(mercator_default, [] { path7({{-10, 60}, {10, 60}, {10, 90}, {-10, 90}}, true, true, true); });
  EXPECT_EQ(count_of(body, "b"), 1u);
  EXPECT_EQ(paint_count(body), 1u);
}

TEST(RindRegions, TurningSenseRefusals) {
  stops_with(stereographic, [] {
    DNew_L67_Path(7, 0, 0);
    DClockways(ai_paths().open_slot());
  }, " ERROR: Wrong path level for argument of DClockways:  7");
  stops_with(stereographic, [] {
    DNew_L45_Path(5, ll(0, 0));
    DClockways(ai_paths().open_slot());
  }, " ERROR: Single-point paths cannot have the DClockways property.");
}

TEST(RindRegions, WalksAlongTheRind) {
  ConsoleCapture con;
  geom_test::Page page("page.ai", paths_test::model());
  mercator();
  const mp_State& m = mp_state();
  const Uvec from = ll(179.9, 0), to = ll(-179.9, 0);
  struct Case {
    double f;
    bool clockwise;
    double p;
  } cases[] = {{2.5, true, 4.5}, {2.5, false, 4.5}, {2.3, false, 2.7}, {2.7, true, 2.3}, {2.5, true, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    SCOPED_TRACE(c.clockwise);
    SCOPED_TRACE(c.p);
    // The steps expected: the corners on the way, then the to point.
    std::vector<std::pair<Uvec, Uvec>> want;
    if (c.f != c.p) {
      const int end = c.clockwise ? 1 : 2;
      int d = static_cast<int>(c.f);
      auto pole = [&](int side) { return c.clockwise ? m.wall(side).A : -m.wall(side).A; };
      if (d != static_cast<int>(c.p)) {
        for (int walked = 0; d != static_cast<int>(c.p) && walked < 5; ++walked) {
          want.emplace_back(pole(d), mp_state().corner(d, end));
          d = mp_state().adjacency(d, end);
        }
      }
      want.emplace_back(pole(d), to);
    }
    DNew_L45_Path(4, from);
    DTrace_Rind(c.f, c.clockwise, to, c.p);
    const std::int32_t s = ai_paths().open_slot();
    ASSERT_EQ(ai_paths().point_count(s), static_cast<std::int32_t>(want.size()));
    for (std::size_t k = 0; k < want.size(); ++k) {
      const auto& v = ai_paths().point(s, k + 1);
      EXPECT_TRUE(ai_paths().curve(s, k + 1));
      EXPECT_EQ((Uvec{v[0], v[1], v[2]}), want[k].first) << k;
      EXPECT_EQ((Uvec{v[3], v[4], v[5]}), want[k].second) << k;
    }
    DEnd_L45_Path(false, true, false);
  }
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
}

TEST(RindRegions, SegmentLeavingTheRindWithoutACrossing) {
  // A rind whose wall is only a quarter of its circle, away from the step:
  // the step goes from inside to outside and meets no wall.
  auto set_up = [] {
    stereographic();
    mp_state().corner(1, 2) = {-0.001, 0, -0.9999995};
  };
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", paths_test::model());
  set_up();
  DNew_L45_Path(5, ll(0, 0));
  DGreat_To_L45(ll(95, 0));
  const std::size_t before = con.text().size();
  expect_stop([] { DEnd_L45_Path(false, true, false, true); });
  EXPECT_EQ(con.text().substr(before).rfind("\nERROR!  Segment start point (   0.00000,   0.00000) is I\n"
                                            "and end point (  95.00000,   0.00000) is O\n"
                                            "but no intersections with any rind walls were detected.\n",
                                            0),
            0u)
      << con.text().substr(before);
}

TEST(RindRegions, OutlinesHoldingNothingShownDrawNothing) {
  // Islands far from the shown part, whichever way they run; a coast whose
  // vertices touch a wall from outside (at -65, the Albers cap, to within
  // rounding): nothing is drawn and nothing is said.
  LonLats touching;
  for (int lon = -180; lon <= 180; lon += 10) touching.push_back({lon, (lon / 10) % 2 != 0 ? -65 : -70});
  struct Case {
    const char* name;
    std::function<void()> set_up;
    LonLats ring;
  } cases[] = {
      {"island on the far side of an orthographic map of the south pole",
       [] { DSet_Orthographic(kR, ll(0, -90)); DSet_Zoom(7e7); }, {{0, 40}, {5, 50}, {10, 40}}},
      {"ice-shelf island south of the Mercator cap", [] { mercator(1.6e8); },
       {{-65.7, -80.5}, {-66.3, -80.3}, {-60.6, -79.6}}},
      {"coast touching the Albers cap from outside",
       [] { DSet_Albers_Equal_Area_Conic(kR, ll(-60, -20), ll(0, -90), 20 * M_PI / 180); DSet_Zoom(1.5e8); },
       round_the_south_pole(touching)},
  };
  for (const Case& c : cases) {
    for (bool reverse : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (reverse ? ", reversed" : ""));
      std::string console;
      const Lines body = drawn(c.set_up, [&] { filled_ring(c.ring, reverse); }, &console);
      EXPECT_TRUE(body.empty()) << body.front();
      EXPECT_TRUE(console.empty()) << console;
    }
  }
}

TEST(RindRegions, EveryShownPieceIsTraced) {
  // A cap south of 80S with five teeth reaching 60S, across the Mercator cap
  // wall: five tips are shown, each one polygon.
  const LonLats teeth = five_teeth();
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "as given");
    const Lines body = drawn([] { mercator(1.6e8); }, [&] { filled_ring(teeth, reverse); });
    EXPECT_EQ(count_of(body, "f"), 5u);
    EXPECT_EQ(paint_count(body), 5u);
  }
}

TEST(RindRegions, TooManyCrossings) {
  // A comb across the rind at 90.06E: 10002 crossings.
  paths_test::stops_with(stereographic, [] {
    DNew_L67_Path(7, 80, -52.5);
    for (int i = 1; i <= 10002; ++i) DGreat_To_L67(i % 2 == 1 ? 100 : 80, -52.5 + 105.0 * i / 10002);
    DGreat_To_L67(60, 60);
    DGreat_To_L67(60, -60);
    DEnd_L67_Path(true, true, true, true);
  }, " ERROR: Increase parameter inout_list_limit.");
}

TEST(RindRegions, ATriangleTouchingAWallAtAVertexIsFilledEitherWayRound) {
  // A small triangle inside the Mercator cap wall at 69.98S whose first
  // vertex lies on the wall (to the last bit): it is filled as one polygon,
  // and the page renders the same whichever way round it runs.
  const Uvec ring[] = {{0x1.5e59d711f0b7ap-2, 0x1.878139335a60ap-7, -0x1.e10fbc3e1fd46p-1},
                       {0x1.7d8cb6dadab66p-2, 0x1.55622f5eb0f1fp-5, -0x1.daa6b20c1722dp-1},
                       {0x1.7f98d1467f20ap-2, -0x1.fe82871fd0bfcp-7, -0x1.daa6b20c1722dp-1}};
  std::string rendered[2];
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "as given");
    std::string ppm = (std::filesystem::path(::testing::TempDir()) / "touching.ppm").string();
    const Lines body = drawn([] { mercator(1.6e8); }, [&] {
      DNew_L45_Path(5, ring[0]);
      DGreat_To_L45(ring[reverse ? 2 : 1]);
      DGreat_To_L45(ring[reverse ? 1 : 2]);
      DEnd_L45_Path(true, false, true, true);
    }, nullptr, &ppm);
    EXPECT_EQ(count_of(body, "f"), 1u);
    std::ifstream in(ppm, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    rendered[reverse] = bytes.str();
  }
  // Some 90 dark pixels in the 792 x 612 image that ends the file.
  const std::size_t image = 792 * 612 * 3;
  ASSERT_GT(rendered[0].size(), image);
  EXPECT_GT(std::count_if(rendered[0].end() - image, rendered[0].end(),
                          [](char c) { return static_cast<unsigned char>(c) < 128; }),
            3 * 60)
      << "nothing drawn";
  EXPECT_TRUE(rendered[0] == rendered[1]) << "reversing the ring changed the page";
}

}  // namespace
