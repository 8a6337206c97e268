#include "overlays/strain_symbols.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "console/format.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/dip_ticks.hpp"
#include "overlays/symbol_paths.hpp"
#include "tests/overlays/symbols_support.hpp"

namespace {

using namespace sym_test;

TEST(PrincipalAxes, ValuesAndAngle) {
  struct Case {
    double a, b, c, e1, e2, G;
  } cases[] = {
      {-1, 0, 0, -1, 0, 3.14159265358979},          // from the second-row formula
      {1, 0, -1, -1, 1, 1.5707963267948966},        // from the first-row formula
      {1, 0, 1, 1, 1, 0},                           // equal rates
      {3e-300, 0, 1e-300, 1e-300, 3e-300, 1.5707963267948966},  // tiny but not zero
      {0, 2, 0, -2, 2, 2.356194490192345},   // the axis (-1, 1)
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.a);
    double e1 = 9, e2 = 9, G = 9;
    DPrincipal_Axes(c.a, c.b, c.c, e1, e2, G);
    EXPECT_DOUBLE_EQ(e1, c.e1);
    EXPECT_DOUBLE_EQ(e2, c.e2);
    EXPECT_NEAR(G, c.G, 1e-14);
  }
}

TEST(Strain, UniaxialShorteningIsAThrust) {
  // e1 = -1 along x, e3 = 1: e1 is odd, f = 2, H = 10; a bar along y of
  // 8.6 points each side, with filled diamonds reaching 10 points.
  Lines body = drawn(plane_zoom, [] { DStrain_in_Plane(1, 100, 200, -1, 0, 0, 0, 20, 0); });
  EXPECT_EQ(body, (Lines{"u", xy(100, 191.4, "m"), xy(100, 208.6, "l"), "S",
                         xy(100, 190, "m"), xy(101.414, 191.414, "l"), xy(100, 192.828, "l"),
                         xy(98.586, 191.414, "l"), xy(100, 190, "l"), "f",
                         xy(100, 210, "m"), xy(98.586, 208.586, "l"), xy(100, 207.172, "l"),
                         xy(101.414, 208.586, "l"), xy(100, 210, "l"), "f", "U"}));
}

TEST(Strain, Mode0SymbolDoesNotDependOnTheRateScale) {
  // Rates whose products would underflow or overflow draw the same symbol.
  const Lines unit = drawn(plane_zoom, [] { DStrain_in_Plane(1, 100, 200, -1, 0.3, 0.5, 0, 20, 0); });
  for (double scale : {1e-200, 1e200}) {
    SCOPED_TRACE(scale);
    Lines body = drawn(plane_zoom, [&] { DStrain_in_Plane(1, 100, 200, -scale, 0.3 * scale, 0.5 * scale, 0, 20, 0); });
    EXPECT_EQ(body, unit);
  }
  EXPECT_GT(unit.size(), 3u);
}

TEST(Strain, PureShearIsAStrikeSlipCross) {
  Lines body = drawn(plane_zoom, [] { DStrain_in_Plane(2, 100, 200, 1, 0, -1, 0, 20, 0); });
  EXPECT_EQ(body, (Lines{"u", xy(95.803, 209.076, "m"), xy(104.197, 190.924, "l"), "S",
                         xy(104.197, 209.076, "m"), xy(95.803, 190.924, "l"), "S", "U"}));
}

TEST(Strain, EqualExtensionDrawsTwoLozenges) {
  Lines body = drawn(plane_zoom, [] { DStrain_in_Plane(1, 100, 200, 1, 0, 1, 0, 20, 0); });
  EXPECT_EQ(paths_test::count_of(body, "s"), 2u);
  EXPECT_EQ(body.size(), 2u + 2u * 6u);
}

TEST(Strain, SizesOfTheModes) {
  // Uniaxial shortening of 4 against a reference of 1: the tooth tip lies
  // H |e1| from the centre, H = size / f, size / |ref| or sqrt(f / |ref|) size / f.
  struct Case {
    std::int32_t mode;
    double tip;
  } cases[] = {{0, 10.0}, {1, 80.0}, {2, 10.0 * std::sqrt(8.0)}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    Lines body = drawn(plane_zoom, [&] { DStrain_in_Plane(1, 100, 200, -4, 0, 0, 1, 20, c.mode); });
    ASSERT_GE(body.size(), 5u);
    EXPECT_EQ(body[4], xy(100, 200 - c.tip, "m"));
  }
  // On the map plane the size is ground metres at the map scale.
  Lines body = drawn([] { DSet_Zoom(1.0e6); }, [] { DStrain_in_Plane(3, 0, 0, -1, 0, 0, 0, 20, 0); });
  ASSERT_GE(body.size(), 5u);
  EXPECT_EQ(body[4], xy(397.5, 304.25 - 10 * 0.0003527777 * 2834.645688, "m"));
}

TEST(Strain, ZeroTensorDrawsNothing) {
  Lines body = drawn(plane_zoom, [] {
    DStrain_in_Plane(1, 100, 200, 0, 0, 0, 0, 20, 0);
    DStrain_on_Sphere(ll(0, 0), 0, 0, 0, 0, 20, 0);
  });
  EXPECT_TRUE(body.empty());
}

TEST(Strain, Refusals) {
  // The mode is checked before the level.
  stops_with(plane_zoom, [] { DStrain_in_Plane(9, 0, 0, 1, 0, 0, 1, 20, 3); },
             " ERROR: Illegal mode012 =  3 for DStrain_in_Plane.");
  stops_with(plane_zoom, [] { DStrain_in_Plane(9, 0, 0, 1, 0, 0, 0, 20, 1); },
             " ERROR: ref_e3_minus_e1_SI = 0. in DStrain_in_Plane.");
  stops_with(plane_zoom, [] { DStrain_in_Plane(0, 0, 0, 1, 0, 0, 0, 20, 0); },
             " ERROR: Illegal level =  0 for DStrain_in_Plane.");
  stops_with(globe, [] { DStrain_on_Sphere(ll(0, 0), 1, 0, 0, 1, 20, -1); },
             " ERROR: Illegal mode012 = -1 for DStrain_on_Sphere.");
  stops_with(globe, [] { DStrain_on_Sphere(ll(0, 0), 1, 0, 0, 0, 20, 2); },
             " ERROR: ref_e3_minus_e1_SI = 0.D0 in DStrain_on_Sphere.");
}

// An infinity or a NaN in any argument of a symbol routine stops the run
// with the routine's name before anything is drawn (traps are on here).
TEST(Symbols, NonFiniteArgumentsStopNamingTheRoutine) {
  struct Case {
    const char* routine;
    bool sphere;
    std::function<void(double)> draw;
  };
  const Case cases[] = {
      {"DStrain_in_Plane", false, [](double v) { DStrain_in_Plane(1, 100, 100, v, 0, 0, 1, 20, 0); }},
      {"DStrain_in_Plane", false, [](double v) { DStrain_in_Plane(1, 100, 100, 1, 0, 0, 1, v, 0); }},
      {"DStrain_on_Sphere", true, [](double v) { DStrain_on_Sphere(ll(0, 0), 1, v, 0, 1, 20, 0); }},
      {"DStress_in_Plane", false, [](double v) { DStress_in_Plane(1, v, 100, 1, 0, 0, 0, 1, 20); }},
      {"DStress_in_Plane", false, [](double v) { DStress_in_Plane(1, 100, 100, 1, 0, 0, v, 1, 20); }},
      {"DStress_on_Sphere", true, [](double v) { DStress_on_Sphere(ll(0, 0), v, 1, 0, 0, 1, 20); }},
      {"DDipTick_in_Plane", false, [](double v) { DDipTick_in_Plane(1, 100, 100, v, 'N', 10, 0); }},
      {"DDipTick_on_Sphere", true, [](double v) { DDipTick_on_Sphere(ll(0, 0), 0.0, 'T', v, 0.8); }},
      {"DDipTick_on_Sphere", true, [](double v) { DDipTick_on_Sphere(Uvec{v, 0, 0}, 0.0, 'T', 6, 0.8); }},
      {"DVector_in_Plane", false, [](double v) { DVector_in_Plane(1, 100, 100, v, 200); }},
      {"DLocal_Vector_on_Sphere", true, [](double v) { DLocal_Vector_on_Sphere(ll(0, 0), v, 1e-9, 1e14, true); }},
      {"DLocal_Vector_on_Sphere", true, [](double v) { DLocal_Vector_on_Sphere(ll(0, 0), 1e-9, 1e-9, v, false); }},
  };
  for (const Case& c : cases) {
    for (double v : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
      SCOPED_TRACE(std::string(c.routine) + " " + std::to_string(v));
      if (c.sphere) {
        stops_with(globe, [&] { c.draw(v); }, std::string(" ERROR: Non-finite argument to ") + c.routine + ".");
      } else {
        stops_with(plane_zoom, [&] { c.draw(v); }, std::string(" ERROR: Non-finite argument to ") + c.routine + ".");
      }
    }
  }
}

TEST(Strain, SphereMarks) {
  struct Case {
    const char* name;
    double ss, se, ee;
    std::size_t open, filled, closed;
  } cases[] = {
      {"thrust", -1, 0, 0, 1, 2, 0},
      {"strike-slip", 1, 0, -1, 2, 0, 0},
      {"two normal lozenges", 1, 0, 1, 0, 0, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Lines body = drawn(globe, [&] { DStrain_on_Sphere(ll(0, 0), c.ss, c.se, c.ee, 0, 20, 0); });
    EXPECT_EQ(body.front(), "u");
    EXPECT_EQ(body.back(), "U");
    EXPECT_EQ(paths_test::count_of(body, "S"), c.open);
    EXPECT_EQ(paths_test::count_of(body, "f"), c.filled);
    EXPECT_EQ(paths_test::count_of(body, "s"), c.closed);
  }
  // Uniaxial south-south shortening at the centre: the bar runs east-west
  // (across the shortening), from 8.6 points west to 8.6 points east.
  Lines body = drawn(globe, [] { DStrain_on_Sphere(ll(0, 0), -1, 0, 0, 0, 20, 0); });
  ASSERT_GE(body.size(), 3u);
  EXPECT_EQ(body[1], " 388.9  304.3 m");
  EXPECT_EQ(body[2], " 406.1  304.2 l");
}

TEST(Stress, PlaneArrowsAndIsotropicMarks) {
  // s1 = -2 along x (G = pi): inward arrows of 10 points; s2 = 1 across it:
  // outward arrows of 5 points.
  Lines body = drawn(plane_zoom, [] { DStress_in_Plane(1, 100, 200, -2, 0, 1, 0, 1, 10); });
  Lines want = drawn(plane_zoom, [] {
    DBegin_Group();
    DVector_in_Plane(1, 90, 200, 100, 200);
    DVector_in_Plane(1, 110, 200, 100, 200);
    DVector_in_Plane(1, 100, 200, 100, 205);
    DVector_in_Plane(1, 100, 200, 100, 195);
    DEnd_Group();
  });
  EXPECT_EQ(body, want);
  EXPECT_EQ(paths_test::count_of(body, "u"), 5u);
  // Positive isotropic part: a triangle with its apex up; negative: a circle.
  body = drawn(plane_zoom, [] { DStress_in_Plane(2, 100, 200, 0, 0, 0, 2, -1, 10); });
  EXPECT_EQ(body, (Lines{"u", xy(100, 210, "m"), xy(91.34, 195, "l"), xy(108.66, 195, "l"),
                         xy(100, 210, "l"), "s", "U"}));
  body = drawn(plane_zoom, [] { DStress_in_Plane(1, 100, 200, 0, 0, 0, -1, 1, 10); });
  ASSERT_EQ(body.size(), 8u);
  EXPECT_EQ(body[1], xy(105, 200, "m"));
  EXPECT_EQ(body[6], "s");
}

TEST(Stress, Refusals) {
  stops_with(plane_zoom, [] { DStress_in_Plane(4, 0, 0, 1, 0, 0, 0, 1, 10); },
             " ERROR: Illegal level =  4 for DStress_in_Plane.");
  // A zero reference would divide every length by zero.
  stops_with(plane_zoom, [] { DStress_in_Plane(1, 0, 0, 1, 0, 0, 0, 0, 10); },
             " ERROR: reference = 0. in DStress_in_Plane.");
  stops_with(globe, [] { DStress_on_Sphere(ll(0, 0), 0, 1, 0, 0, 0, 10); },
             " ERROR: reference = 0. in DStress_on_Sphere.");
}

TEST(Stress, SphereSymbols) {
  // Inward arrows along north-south and outward arrows east-west, each a
  // group of a shaft and a head.
  Lines body = drawn(globe, [] { DStress_on_Sphere(ll(0, 0), 0.0, -2, 1, 0, 1, 10); });
  EXPECT_EQ(paths_test::count_of(body, "u"), 5u);
  EXPECT_EQ(paths_test::count_of(body, "S"), 8u);
  // The first arrow runs from 10 points north down to the centre.
  ASSERT_GE(body.size(), 4u);
  EXPECT_EQ(body[2], xy(397.5, 314.24, "m"));
  EXPECT_EQ(body[3], xy(397.5, 304.25, "l"));
  // An isotropic part of one point or less is not drawn; more is a small
  // circle (negative) or a great-circle triangle (positive).
  body = drawn(globe, [] { DStress_on_Sphere(ll(0, 0), 0.0, 0, 0, 0.2, 1, 10); });
  EXPECT_TRUE(body.empty());
  body = drawn(globe, [] { DStress_on_Sphere(ll(0, 0), 0.0, 0, 0, -1, 1, 10); });
  EXPECT_EQ(paths_test::count_of(body, "s"), 1u);
  body = drawn(globe, [] { DStress_on_Sphere(ll(0, 0), 0.0, 0, 0, 1, 1, 10); });
  EXPECT_EQ(paths_test::count_of(body, "s"), 1u);
}

TEST(Stress, SphereSymbolLargerThanARadianStops) {
  const double k = 0.0003527777 * 8.0e7 / kR;
  const double D = 0.5 * 10 * k * 100;
  stops_with(globe, [] { DStress_on_Sphere(ll(0, 0), 0.0, -100, 0, 0, 1, 10); },
             ff::format("(' ERROR: DStress_on_Sphere symbol size is ',1PE10.2,' radians.')", {D}));
}

}  // namespace
