#include "overlays/dip_ticks.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "overlays/symbol_paths.hpp"
#include "tests/overlays/page_geometry.hpp"
#include "tests/overlays/symbols_support.hpp"
#include "tests/projection/rendered_paths.hpp"

namespace {

using namespace sym_test;

TEST(DipTicks, PlaneStylesOnThePage) {
  struct Case {
    char style;
    double angle;
    Lines want;
  } cases[] = {
      {'N', 0.0, {xy(100, 200, "m"), xy(110, 200, "l"), "S"}},
      {'N', 1.5707963267948966, {xy(100, 200, "m"), xy(100, 210, "l"), "S"}},
      // The square spans x 0..10 and y -5..5 from the base point.
      {'D', 0.0,
       {xy(100, 195, "m"), xy(110, 195, "l"), xy(110, 205, "l"), xy(100, 205, "l"), xy(100, 195, "l"),
        "f"}},
      {'T', 0.0, {xy(100, 194.23, "m"), xy(110, 200, "l"), xy(100, 205.77, "l"), xy(100, 194.23, "l"), "s"}},
      {'P', 0.0, {xy(100, 194.23, "m"), xy(110, 200, "l"), xy(100, 205.77, "l"), xy(100, 194.23, "l"), "f"}},
      {'S', 0.0, {xy(100, 194.23, "m"), xy(110, 200, "l"), xy(100, 205.77, "l"), xy(100, 194.23, "l"), "f"}},
      // Two half-arrows, each the point reflection of the other through (100, 200).
      {'L', 0.0,
       {xy(105, 195, "m"), xy(105, 205, "l"), xy(107, 203, "l"), "S", xy(95, 205, "m"), xy(95, 195, "l"),
        xy(93, 197, "l"), "S"}},
      {'R', 0.0,
       {xy(105, 205, "m"), xy(105, 195, "l"), xy(107, 197, "l"), "S", xy(95, 195, "m"), xy(95, 205, "l"),
        xy(93, 203, "l"), "S"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.style));
    Lines body = drawn(plane_zoom, [&] { DDipTick_in_Plane(1, 100, 200, c.angle, c.style, 10, 0); });
    EXPECT_EQ(body, c.want);
  }
}

TEST(DipTicks, OffsetMovesTheBaseAlongTheAngle) {
  Lines body = drawn(plane_zoom, [] { DDipTick_in_Plane(2, 100, 200, 0.0, 'N', 10, 5); });
  EXPECT_EQ(body, (Lines{xy(105, 200, "m"), xy(115, 200, "l"), "S"}));
}

TEST(DipTicks, MapPlaneSizesAreGroundMetres) {
  // At 1:1000000 a 10-point tick is 3527.777 m on the map plane, which the
  // zoom brings back to 10 points on the page.
  Lines body = drawn([] { DSet_Zoom(1.0e6); }, [] {
    EXPECT_DOUBLE_EQ(10 * sym::plane_meters_per_point(), 3527.777);
    DDipTick_in_Plane(3, 0, 0, 0.0, 'N', 10, 0);
  });
  EXPECT_EQ(body, (Lines{xy(397.5, 304.25, "m"), xy(407.5, 304.25, "l"), "S"}));
}

TEST(DipTicks, PlaneRefusals) {
  stops_with(plane_zoom, [] { DDipTick_in_Plane(4, 0, 0, 0, 'N', 10, 0); },
             " ERROR: Illegal level =  4 for DDipTick_in_Plane.");
  stops_with(plane_zoom, [] { DDipTick_in_Plane(1, 0, 0, 0, 'X', 10, 0); },
             " ERROR: Illegal style_byte (X) to DDipTick_in_Plane.");
  stops_with(plane_zoom, [] { DDipTick_in_Plane(1, 0, 0, 0, ' ', 10, 0); },
             " ERROR: Illegal style_byte ( ) to DDipTick_in_Plane.");
}

TEST(DipTicks, SphereStylesDrawAndABadLetterOnlyWarns) {
  std::string console;
  Lines body = drawn(globe, [] { DDipTick_on_Sphere(ll(0, 0), 0.0, 'x', 10, 0); }, &console);
  EXPECT_TRUE(body.empty());
  EXPECT_EQ(console,
            "\nERROR: Illegal style_byte (x) to DDipTick_on_Sphere."
            "\nNo dip tick or movement sense will be displayed for this fault.");
  body = drawn(globe, [] { DDipTick_on_Sphere(ll(0, 0), 0.0, ' ', 10, 0); });
  EXPECT_TRUE(body.empty());
  // "N" due north from the centre of the globe: a line straight up, 10 points
  // less a hair (0.0003527777 m per point against 1 / 2834.645688).
  body = drawn(globe, [] { DDipTick_on_Sphere(ll(0, 0), 0.0, 'N', 10, 0); });
  EXPECT_EQ(body, (Lines{xy(397.5, 304.25, "m"), xy(397.5, 314.24, "l"), "S"}));
  // "L" on the sphere: two open half-arrows; "D": one filled square.
  body = drawn(globe, [] { DDipTick_on_Sphere(ll(0, 0), 0.0, 'L', 10, 0); });
  EXPECT_EQ(paths_test::count_of(body, "S"), 2u);
  body = drawn(globe, [] { DDipTick_on_Sphere(ll(0, 0), 0.0, 'D', 10, 0); });
  EXPECT_EQ(body.back(), "f");
}

TEST(Vectors, PlaneArrow) {
  // Barbs one sixth of the length back and one fifteenth to the side:
  // (49.999998, +-4.000002) for an arrow from (0, 0) to (60, 0).
  Lines body = drawn(plane_zoom, [] { DVector_in_Plane(1, 100, 100, 160, 100); });
  EXPECT_EQ(body, (Lines{"u", xy(100, 100, "m"), xy(160, 100, "l"), "S", xy(150, 104, "m"), xy(160, 100, "l"),
                         xy(150, 96, "l"), "S", "U"}));
  stops_with(plane_zoom, [] { DVector_in_Plane(0, 0, 0, 1, 1); }, " ERROR: Illegal level =  0 for DVector_in_Plane.");
}

TEST(Vectors, SphereArrowOfZeroLength) {
  Lines body = drawn(globe, [] { DVector_on_Sphere(ll(10, 10), ll(10, 10), 1); });
  EXPECT_TRUE(body.empty());
  stops_with(globe, [] { DVector_on_Sphere(ll(10, 10), ll(10, 10), 3); },
             " ERROR: Great circle from point to itself is nonunique.");
  stops_with(globe, [] { DVector_on_Sphere(ll(10, 10), ll(20, 10), 5); },
             " ERROR: Illegal kind =  5 for DVector_on_Sphere.");
}

TEST(Vectors, ShortSphereArrowIsAShaftAndAHead) {
  Lines body = drawn(globe, [] { DVector_on_Sphere(ll(0, 0), ll(20, 0), 1); });
  ASSERT_GE(body.size(), 4u);
  EXPECT_EQ(body.front(), "u");
  EXPECT_EQ(body.back(), "U");
  EXPECT_EQ(body[1], xy(397.5, 304.25, "m"));
  EXPECT_EQ(paths_test::count_of(body, "S"), 2u);
}

TEST(Vectors, LocalVectorChoosesTheKindByItsArc) {
  // A local vector pointing east whose arc is a times pi: the arrow is the
  // sphere arrow of the kind its length calls for.
  struct Case {
    double turns;
    std::int32_t kind;
  } cases[] = {{0.5, 1}, {1.5, 2}, {2.5, 3}, {3.5, 4}};
  const double pi = 3.14159265358979;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.turns);
    const double arc = c.turns * pi;
    const double east = arc * kR / 1000.0;   // scale 1000 m per unit
    Lines local = drawn(globe, [&] { DLocal_Vector_on_Sphere(ll(0, 0), 0.0, east, 1000.0, false); });
    Lines direct = drawn(globe, [&] {
      DVector_on_Sphere(ll(0, 0), sym::travel(std::atan2(east, -0.0), ll(0, 0), arc), c.kind);
    });
    EXPECT_EQ(local, direct);
    EXPECT_FALSE(local.empty());
    if (c.kind > 1) {
      Lines other = drawn(globe, [&] {
        DVector_on_Sphere(ll(0, 0), sym::travel(std::atan2(east, -0.0), ll(0, 0), arc), c.kind - 1);
      });
      EXPECT_NE(local, other);
    }
  }
  Lines none = drawn(globe, [] {
    DLocal_Vector_on_Sphere(ll(0, 0), 0.0, 0.0, 1000.0, true);
    DLocal_Vector_on_Sphere(ll(0, 0), 3.0, 4.0, 0.0, true);
  });
  EXPECT_TRUE(none.empty());
}

TEST(Vectors, LongSphereArrowsShowOnlyTheirFrontOnAGlobe) {
  // Arrows along the great circle whose pole is at 0E 60N: it crosses the
  // front of the globe through 0E 30S, and its back half would project onto
  // the upper half of its ellipse.  Kind 2 goes the long way round behind
  // the globe; kind 4 turns once more first, over the whole front half.
  RT_REQUIRE_GHOSTSCRIPT();
  const Uvec n = ll(0, 60), start = ll(0, -30);
  auto at = [&](double a) { return rendered_test::on_circle(n, start, a); };
  auto page = [](const Uvec& u) {
    double x = 0, y = 0;
    EXPECT_TRUE(rendered_test::page_point(u, x, y));
    return std::pair<double, double>{x, y};
  };
  // Where a point behind the globe would be drawn if projected as it is.
  auto mirrored = [](const Uvec& u) { return Uvec{-u.x, u.y, u.z}; };
  const Uvec from = at(-0.4), to = at(0.4);
  struct Case {
    std::int32_t kind;
    std::vector<double> drawn_at, white_at;
  } cases[] = {{2, {-1.0, -1.4, 1.2, 1.45}, {0.0, -0.2, 0.2}}, {4, {0.0, -1.0, -1.4, 1.2, 1.45}, {}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const rendered_test::Drawing d = rendered_test::render(globe, [&] { DVector_on_Sphere(from, to, c.kind); });
    for (double a : c.drawn_at) {
      const auto [x, y] = page(at(a));
      EXPECT_TRUE(rendered_test::ink_near(d.page, x, y)) << "shaft at " << a;
    }
    for (double a : c.white_at) {
      const auto [x, y] = page(at(a));
      EXPECT_FALSE(rendered_test::ink_near(d.page, x, y)) << "short way at " << a;
    }
    for (double a : {2.4, 2.8, 3.1416, 3.5, 3.9}) {
      const auto [x, y] = page(mirrored(at(a)));
      EXPECT_FALSE(rendered_test::ink_near(d.page, x, y)) << "back of the globe at " << a;
    }
    // The head at `to`, arriving from beyond it: its barbs point that way.
    const double h = 3.14159 * 0.1795;
    const double b = DRelative_Compass(to, from) + 3.14159265358979;
    EXPECT_TRUE(rendered_test::ink_near(d.page, page(to).first, page(to).second));
    for (double barb : {b + 0.3805, b + 0.3805 - 0.761}) {
      const auto [x, y] = page(sym::travel(barb, to, h / 2));
      EXPECT_TRUE(rendered_test::ink_near(d.page, x, y)) << "barb at " << barb;
    }
  }
}

}  // namespace

// Where the sphere symbols lie, read back from the page of the orthographic
// globe about (0, 0) and checked against spherical trigonometry.
namespace {

using geo_test::LonLat;
using geo_test::on_globe;
using geo_test::P2;

constexpr double kHeadCap = 3.14159;   // longest arc that sizes a head

class SphereSymbols : public ::testing::Test {};

// Metres on the ground per unit of a vector of these components whose arrow
// is `arc` radians long.
double scale_for_arc(double south, double east, double arc) { return arc * kR / std::hypot(south, east); }

TEST_F(SphereSymbols, LocalVectorsPointWhereTheirComponentsSay) {
  // South is the direction of increasing colatitude, so a negative south
  // component goes north.  Each vector travels 10 degrees from (10, 20).
  const double arc = 10.0 * geo_test::kDeg;
  const LonLat from{10.0, 20.0};
  struct Case {
    const char* name;
    double south, east, azimuth;
    int lat_sign;   // of the tip's latitude minus the start's (0: not asked)
  } cases[] = {
      {"north", -1.0, 0.0, 0.0, +1},
      {"south", 1.0, 0.0, geo_test::kPi, -1},
      {"east", 0.0, 2.0, geo_test::kPi / 2, 0},
      {"west", 0.0, -0.5, -geo_test::kPi / 2, 0},
      {"north-east", -3.0, 3.0, geo_test::kPi / 4, +1},
      {"south-west", 3.0, -3.0, -3 * geo_test::kPi / 4, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const double scale = scale_for_arc(c.south, c.east, arc);
    const auto paths = geo_test::paths_of(drawn(globe, [&] {
      DLocal_Vector_on_Sphere(ll(from.lon, from.lat), c.south, c.east, scale, false);
    }));
    ASSERT_EQ(paths.size(), 2u);   // shaft and head
    const P2 start = paths[0].points.front(), tip = paths[0].points.back();
    const LonLat want = geo_test::destination(from, c.azimuth, arc);
    EXPECT_LT(geo_test::distance(start, on_globe(from)), 0.08) << start;
    EXPECT_LT(geo_test::distance(tip, on_globe(want)), 0.08) << tip << " want " << on_globe(want);
    const double rise = geo_test::globe_latitude(tip) - geo_test::globe_latitude(start);
    if (c.lat_sign != 0) {
      EXPECT_GT(c.lat_sign * rise, 5.0) << rise;
    }
    // The tip lies east of the start for an eastward component.
    if (c.east != 0.0) {
      EXPECT_GT((tip.x - start.x) * c.east, 0.0);
    }
  }
}

TEST_F(SphereSymbols, SphereArrowsOfEachKindRunTheirWayRound) {
  // From (0, 0) to (20, 0) along the equator.  Kind 1 runs east the short way;
  // kind 2 the long way, west across the far side, so that the near side
  // shows it west of the start and east of the end; kinds 3 and 4 add a full
  // turn (east for 3, west for 4), which covers the whole near side.  The
  // head sits on the end with its barbs behind it: west of it for an arrow
  // arriving eastward (kinds 1, 3), east of it for one arriving westward
  // (2, 4), the first barb to the left of the direction of travel.
  const LonLat to{20.0, 0.0};
  const double probes[] = {-60.0, -30.0, 10.0, 50.0, 80.0};   // longitudes on the equator
  struct Case {
    std::int32_t kind;
    const char* covered;   // per probe: + drawn, - not drawn, blank not asked
    bool leaves_eastward, arrives_eastward;
    double arc;            // the arrow's length
  } cases[] = {
      {1, "--+--", true, true, 20.0 * geo_test::kDeg},
      {2, "++-++", false, false, 340.0 * geo_test::kDeg},
      {3, "+++++", true, true, 380.0 * geo_test::kDeg},
      {4, "+++++", false, false, 700.0 * geo_test::kDeg},
  };
  const P2 start = on_globe({0.0, 0.0}), tip = on_globe(to);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    const auto paths = geo_test::paths_of(drawn(globe, [&] { DVector_on_Sphere(ll(0, 0), ll(20, 0), c.kind); }));
    // The shaft: the steps along the equator (the head and the cross tick
    // leave it).
    auto on_equator = [](P2 p) { return std::fabs(p.y - geo_test::kCy) < 0.2; };
    for (std::size_t i = 0; i < std::size(probes); ++i) {
      if (c.covered[i] == ' ') continue;
      const double x = on_globe({probes[i], 0.0}).x;
      bool covered = false;
      for (const auto& p : paths) {
        for (std::size_t k = 1; k < p.points.size(); ++k) {
          const P2 a = p.points[k - 1], b = p.points[k];
          if (on_equator(a) && on_equator(b) && std::min(a.x, b.x) <= x && x <= std::max(a.x, b.x)) covered = true;
        }
      }
      EXPECT_EQ(covered, c.covered[i] == '+') << "longitude " << probes[i];
    }
    // The shaft leaves the start, and reaches the tip, along its way round.
    ASSERT_FALSE(paths.empty());
    const auto& first = paths.front().points;
    ASSERT_GE(first.size(), 2u);
    EXPECT_LT(geo_test::distance(first[0], start), 0.08) << first[0];
    EXPECT_EQ(first[1].x > start.x, c.leaves_eastward) << first[1];
    bool reached = false;
    for (const auto& p : paths) {
      const std::size_t n = p.points.size();
      if (n >= 2 && on_equator(p.points[n - 2]) && geo_test::distance(p.points[n - 1], tip) < 0.08) {
        reached = true;
        EXPECT_EQ(p.points[n - 2].x < tip.x, c.arrives_eastward) << p.points[n - 2];
      }
    }
    EXPECT_TRUE(reached);
    // The head: from one barb through the tip to the other.
    const geo_test::DrawnPath* head = nullptr;
    for (const auto& p : paths) {
      const bool through_tip = std::any_of(p.points.begin(), p.points.end(),
                                           [&](P2 q) { return geo_test::distance(q, tip) < 0.08; });
      if (through_tip && !on_equator(p.points.front())) head = &p;
    }
    ASSERT_NE(head, nullptr);
    EXPECT_EQ(head->paint, "S");
    const double back = c.arrives_eastward ? -geo_test::kPi / 2 : geo_test::kPi / 2;
    const double h = std::min(c.arc, kHeadCap) * 0.1795;
    const P2 barb1 = head->points.front(), barb2 = head->points.back();
    EXPECT_LT(geo_test::distance(barb1, on_globe(geo_test::destination(to, back + 0.3805, h))), 0.1) << barb1;
    EXPECT_LT(geo_test::distance(barb2, on_globe(geo_test::destination(to, back - 0.3805, h))), 0.1) << barb2;
    const double travel = c.arrives_eastward ? 1.0 : -1.0;
    EXPECT_LT(travel * (barb1.x - tip.x), -1.0);
    EXPECT_LT(travel * (barb2.x - tip.x), -1.0);
    EXPECT_GT(travel * (barb1.y - tip.y), 1.0);
    EXPECT_LT(travel * (barb2.y - tip.y), -1.0);
    // Kinds 3 and 4 mark the extra turn with a tick across the start, along
    // the arrow's pole: north first for kind 3 (pole from x to), south
    // first for kind 4 (pole to x from).
    const double lat = std::atan(std::min(c.arc, kHeadCap) * 0.0666667) / geo_test::kDeg;
    const double tick_first = c.kind == 3 ? lat : -lat;
    const bool ticked = std::any_of(paths.begin(), paths.end(), [&](const geo_test::DrawnPath& p) {
      return p.points.size() >= 2 && geo_test::distance(p.points.front(), on_globe({0.0, tick_first})) < 0.08 &&
             geo_test::distance(p.points.back(), on_globe({0.0, -tick_first})) < 0.08;
    });
    EXPECT_EQ(ticked, c.kind >= 3);
  }
}

TEST_F(SphereSymbols, StrikeSlipHalfArrowsMoveLeftOrRight) {
  // Facing along the azimuth from the trace, the far side's half-arrow runs
  // to the left for "L" (left-lateral) and to the right for "R"; the near
  // side's runs the other way.  Each barb points back along its half-arrow
  // and away from the trace.
  struct Case {
    char style;
    double azimuth;
  } cases[] = {{'L', 0.0}, {'R', 0.0}, {'L', geo_test::kPi / 2}, {'R', geo_test::kPi / 2}, {'L', -2.5}, {'R', -2.5}};
  const P2 centre{geo_test::kCx, geo_test::kCy};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.style) + " at " + std::to_string(c.azimuth));
    const auto paths =
        geo_test::paths_of(drawn(globe, [&] { DDipTick_on_Sphere(ll(0, 0), c.azimuth, c.style, 20, 0); }));
    ASSERT_EQ(paths.size(), 2u);
    // At the centre of the globe north is up and east is right.
    const P2 along{std::sin(c.azimuth), std::cos(c.azimuth)};
    const P2 left{-along.y, along.x};
    const double sense = c.style == 'L' ? 1.0 : -1.0;
    for (std::size_t k = 0; k < 2; ++k) {
      SCOPED_TRACE(k == 0 ? "far side" : "near side");
      const auto& pts = paths[k].points;
      ASSERT_GE(pts.size(), 3u);
      EXPECT_EQ(paths[k].paint, "S");
      const P2 p1 = pts.front(), p2 = pts[pts.size() - 2], p3 = pts.back();
      const double side = k == 0 ? 1.0 : -1.0;
      const P2 middle{(p1.x + p2.x) / 2 - centre.x, (p1.y + p2.y) / 2 - centre.y};
      EXPECT_GT(side * geo_test::dot(middle, along), 5.0);
      EXPECT_GT(side * sense * geo_test::dot(p2 - p1, left), 15.0);
      EXPECT_LT(std::fabs(geo_test::dot(p2 - p1, along)), 0.5);
      EXPECT_LT(geo_test::dot(p3 - p2, p2 - p1), 0.0);
      EXPECT_GT(side * geo_test::dot(p3 - p2, along), 2.0);
    }
  }
}

}  // namespace
