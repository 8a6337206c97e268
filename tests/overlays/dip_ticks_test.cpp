#include "overlays/dip_ticks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "overlays/symbol_paths.hpp"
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
