#include "femaps/contour_linear.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "projection/forward.hpp"
#include "projection/setup.hpp"
#include "projection/uvec.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using cont_test::count_of;
using cont_test::drawn;
using cont_test::Lines;
using cont_test::p;
using cont_test::stops_with;
using cont_test::unit_zoom;

constexpr double kR = 6371000.0;

Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

// The right triangle (0, 0), (100, 0), (0, 100) in metres, mid value 0, high
// values not blue: band [0, 1) is yellowgree, [1, 2) green_____, [2, 3)
// blue_green, [-1, 0) yellow____; every line is black.
Lines plane(double f1, double f2, double f3, std::int32_t group, bool skip_zero = false,
            double ci = 1.0) {
  return drawn(unit_zoom, [&] {
    double low = 1e30, high = -1e30;
    DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, f1, f2, f3, low, high, ci, 0.0, false,
                                   group, skip_zero);
  });
}

const Lines kTriangle = {p(0, 0, "m"), p(100, 0, "l"), p(0, 100, "l"), p(0, 0, "l"), "f"};

Lines fill_triangle(const char* color) {
  Lines out{std::string("fill ") + color};
  out.insert(out.end(), kTriangle.begin(), kTriangle.end());
  return out;
}

TEST(ContourLinearPlane, OneLevelBandLineBand) {
  // f = (0, 0.5, 1.5): L = node 1, M = node 2, H = node 3; the level 1 crosses
  // the long side at 2/3 and side M-H at its middle.
  const Lines want = {"fill yellowgree", p(0, 0, "m"), p(0, 66.66667, "l"), p(50, 50, "l"),
                      p(100, 0, "l"), p(0, 0, "l"), "f",
                      "stroke black_____", p(0, 66.66667, "m"), p(50, 50, "l"), "S",
                      "fill green_____", p(0, 66.66667, "m"), p(0, 100, "l"), p(50, 50, "l"),
                      p(0, 66.66667, "l"), "f"};
  EXPECT_EQ(plane(0, 0.5, 1.5, 0), want);
  // Bands only, lines only.
  EXPECT_EQ(plane(0, 0.5, 1.5, 1), (Lines{want[0], want[1], want[2], want[3], want[4], want[5],
                                          want[6], want[11], want[12], want[13], want[14],
                                          want[15], want[16]}));
  EXPECT_EQ(plane(0, 0.5, 1.5, 2), (Lines{want[7], want[8], want[9], want[10]}));
}

TEST(ContourLinearPlane, TwoLevelsWithTheMiddleNodeInTheMiddleBand) {
  // f = (0, 2.5, 1.5): L = 1, M = 3, H = 2.  Level 1 lies below M (B on side
  // L-M), level 2 above it (B on side M-H): band [1, 2) holds node M.
  const Lines want = {
      "fill yellowgree", p(0, 0, "m"), p(40, 0, "l"), p(0, 66.66667, "l"), p(0, 0, "l"), "f",
      "stroke black_____", p(40, 0, "m"), p(0, 66.66667, "l"), "S",
      "fill green_____", p(40, 0, "m"), p(80, 0, "l"), p(50, 50, "l"), p(0, 100, "l"),
      p(0, 66.66667, "l"), p(40, 0, "l"), "f",
      p(80, 0, "m"), p(50, 50, "l"), "S",
      "fill blue_green", p(80, 0, "m"), p(100, 0, "l"), p(50, 50, "l"), p(80, 0, "l"), "f"};
  EXPECT_EQ(plane(0, 2.5, 1.5, 0), want);
}

TEST(ContourLinearPlane, LevelThroughTheMiddleNode) {
  // f = (0, 1, 2): B of level 1 is node M itself, held twice in band 0.
  const Lines want = {"fill yellowgree", p(0, 0, "m"), p(0, 50, "l"), p(100, 0, "l"), p(0, 0, "l"), "f",
                      "stroke black_____", p(0, 50, "m"), p(100, 0, "l"), "S",
                      "fill green_____", p(0, 50, "m"), p(0, 100, "l"), p(100, 0, "l"), p(0, 50, "l"),
                      "f"};
  EXPECT_EQ(plane(0, 1, 2, 0), want);
}

TEST(ContourLinearPlane, NoLevelIsOneBandAtTheMean) {
  EXPECT_EQ(plane(0.2, 0.4, 0.6, 0), fill_triangle("yellowgree"));
  // The side between the two zero nodes lies on the level 0: drawn even
  // though no level crosses the element.
  Lines with_side = fill_triangle("yellowgree");
  with_side.insert(with_side.end(), {"stroke black_____", p(0, 0, "m"), p(100, 0, "l"), "S"});
  EXPECT_EQ(plane(0, 0, 0.5, 0), with_side);
  // Node values on levels at both ends only: -1 and 0 are the extremes.
  EXPECT_EQ(plane(-1, 0, -0.5, 2), Lines{});
  EXPECT_EQ(plane(-1, 0, -0.5, 1), fill_triangle("yellow____"));
}

TEST(ContourLinearPlane, SideAtALevelMinimumIsALine) {
  // f = (0, 0, 1.5): level 1, then the side 1-2 at 0, unless skip_zero.
  const Lines bands_and_level = {"fill yellowgree", p(0, 0, "m"), p(0, 66.66667, "l"), p(33.33333, 66.66667, "l"),
                                 p(100, 0, "l"), p(0, 0, "l"), "f",
                                 "stroke black_____", p(0, 66.66667, "m"), p(33.33333, 66.66667, "l"), "S",
                                 "fill green_____", p(0, 66.66667, "m"), p(0, 100, "l"),
                                 p(33.33333, 66.66667, "l"), p(0, 66.66667, "l"), "f"};
  Lines want = bands_and_level;
  want.insert(want.end(), {p(0, 0, "m"), p(100, 0, "l"), "S"});
  EXPECT_EQ(plane(0, 0, 1.5, 0), want);
  EXPECT_EQ(plane(0, 0, 1.5, 0, true), bands_and_level);
  // A side at a non-zero level minimum is drawn even with skip_zero.
  const Lines lines = plane(1, 1, 2.5, 2, true);
  EXPECT_EQ(lines, (Lines{"stroke black_____", p(0, 66.66667, "m"), p(33.33333, 66.66667, "l"), "S",
                          p(0, 0, "m"), p(100, 0, "l"), "S"}));
  // The side at the maximum is never drawn by this element.
  EXPECT_EQ(count_of(plane(0, 1.5, 1.5, 2), "S"), 1u);
}

TEST(ContourLinearPlane, SkipZeroDropsOnlyTheZeroLine) {
  const Lines all = plane(-1.5, 0.5, 1.5, 2);
  const Lines skipped = plane(-1.5, 0.5, 1.5, 2, true);
  EXPECT_EQ(count_of(all, "S"), 3u);   // -1, 0, 1
  EXPECT_EQ(count_of(skipped, "S"), 2u);
}

TEST(ContourLinearPlane, ConstantElements) {
  // On a level: the plateau lies in the band above the level (as every value
  // on a level does), and strokes none of its sides: they are drawn by the
  // elements around it that are not constant, so that a plateau of many
  // elements shows no mesh.
  struct Case {
    double f;
    std::int32_t group;
    Lines want;
  } cases[] = {
      {2.0, 0, fill_triangle("blue_green")},
      {2.0, 1, fill_triangle("blue_green")},
      {2.0, 2, {}},
      {0.0, 1, fill_triangle("yellowgree")},   // sea level: the band [0, 1)
      {-3.0, 1, fill_triangle("brown_____")},   // the band [-3, -2)
      {2.5, 0, fill_triangle("blue_green")},
      {2.5, 1, fill_triangle("blue_green")},
      {2.5, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.f << " group " << c.group);
    EXPECT_EQ(plane(c.f, c.f, c.f, c.group), c.want);
  }
  // No black fill, which no band or legend has.
  EXPECT_EQ(count_of(plane(0, 0, 0, 0), "fill black_____"), 0u);
}

// Two elements sharing the side from (100, 0) to (0, 100), whose two nodes
// hold the level value s: the element (0, 0), (100, 0), (0, 100) with a at
// its third node and the element (100, 0), (100, 100), (0, 100) with b.
// Returns how often the shared side is stroked by the pair (the same black
// line drawn twice looks drawn once).
template <class Draw>
std::size_t shared_side_strokes(Draw draw) {
  const Lines got = drawn(unit_zoom, draw);
  std::size_t n = 0;
  for (std::size_t k = 0; k + 1 < got.size(); ++k) {
    const bool forth = got[k] == p(100, 0, "m") && got[k + 1] == p(0, 100, "l");
    const bool back = got[k] == p(0, 100, "m") && got[k + 1] == p(100, 0, "l");
    if ((forth || back) && k + 2 < got.size() && got[k + 2] == "S") ++n;
  }
  return n;
}

TEST(ContourLinearPlane, ASharedSideOnALevelIsStrokedByEachElementNotConstant) {
  // A level between the two third nodes, a valley and a ridge on the level:
  // both elements stroke the side.  A plateau beside a slope: the slope
  // strokes it, the plateau does not.  Two plateaus: no line between them.
  const double pairs[][3] = {{3, 2, 1.5}, {1.5, 2, 3}, {3.5, 2, 3}, {1, 2, 1.5}, {2, 2, 3}, {1.5, 2, 2},
                             {2, 2, 2}, {3, 2, 3.5}};
  for (const auto& q : pairs) {
    const double a = q[0], s = q[1], b = q[2];
    SCOPED_TRACE(testing::Message() << a << " | " << s << " | " << b);
    const std::size_t sloping = (a != s ? 1u : 0u) + (b != s ? 1u : 0u);
    for (std::int32_t group : {0, 2}) {
      EXPECT_EQ(shared_side_strokes([&] {
                  double low = 1e30, high = -1e30;
                  DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, a, s, s, low, high, 1.0, 0.0, false, group);
                  DContour_3Node_Scalar_in_Plane(100, 0, 100, 100, 0, 100, s, b, s, low, high, 1.0, 0.0, false, group);
                }),
                sloping);
    }
  }
}

TEST(ContourLinearPlane, TooManyLevelsStop) {
  // Values 0..1 with the interval 2^-17 (about 1e-5) would need 131 073
  // levels, 0 and 1 included.
  stops_with(unit_zoom,
             [] {
               double low = 0, high = 0;
               DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, 0, 0.5, 1, low, high, std::ldexp(1.0, -17), 0.0,
                                              false, 0);
             },
             {" ERROR: Contour interval is too small in DContour_3Node_Scalar_in_Plane:",
              "        contour_interval = 7.629E-06 gives 131073 levels in one element;",
              "        at most 500 are drawn."});
  // 500 levels, both ends included, are drawn: the 498 strictly inside and
  // the side at 0.
  EXPECT_EQ(count_of(plane(0, 0, 499.0 / 512, 2, false, 1.0 / 512), "S"), 498u + 1u);
}

TEST(ContourLinearPlane, RunningRangeIsWidened) {
  ConsoleCapture con;
  geom_test::Page page("page.ai", cont_test::model());
  ASSERT_TRUE(page.ok());
  unit_zoom();
  double low = 1e30, high = -1e30;
  DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, 0.25, -3.5, 7.0, low, high, 1.0, 0.0, false, 0);
  EXPECT_EQ(low, -3.5);
  EXPECT_EQ(high, 7.0);
  DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, 2.0, 2.0, 2.0, low, high, 1.0, 0.0, false, 1);
  EXPECT_EQ(low, -3.5);
  EXPECT_EQ(high, 7.0);
  DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, 8.0, 8.0, 8.0, low, high, 1.0, 0.0, false, 1);
  EXPECT_EQ(high, 8.0);
  page.finish();
}

TEST(ContourLinearPlane, BandsRenderInTheirColours) {
  RT_REQUIRE_GHOSTSCRIPT();
  rt_test::TempDir dir;
  std::string ppm = (dir.path() / "page.ppm").string();
  drawn([] { DSet_Zoom(2834.645688 / 3.0, 0.0, 0.25); }, [] {
    double low = 1e30, high = -1e30;
    DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, 0, 0.5, 1.5, low, high, 1.0, 0.0, false, 0);
  }, nullptr, &ppm);
  // Read the 792 x 612 raw PPM back: yellowgree (128, 196, 48) near node 2,
  // green_____ (0, 122, 50) near node 3.
  const std::string bytes = rt_test::read_file(ppm);
  const std::size_t header = bytes.find("255\n") + 4;
  auto at = [&](double x, double y) {
    const int col = static_cast<int>(x), row = 612 - 1 - static_cast<int>(y);
    const std::size_t k = header + 3 * (static_cast<std::size_t>(row) * 792 + col);
    return rt_test::Rgb{static_cast<unsigned char>(bytes[k]), static_cast<unsigned char>(bytes[k + 1]),
                        static_cast<unsigned char>(bytes[k + 2])};
  };
  const rt_test::Rgb band0 = at(397.5 + 3 * 80, 304.0 + 3 * 5);
  const rt_test::Rgb band1 = at(397.5 + 3 * 5, 304.0 + 3 * 90);
  EXPECT_GT(band0.g, 150);
  EXPECT_GT(band0.r, 80);
  EXPECT_LT(band1.r, 60);
  EXPECT_GT(band1.g, 80);
}

TEST(ContourLinearPlane, Refusals) {
  auto call = [](double ci, std::int32_t group) {
    return [=] {
      double low = 0, high = 0;
      DContour_3Node_Scalar_in_Plane(0, 0, 1, 0, 0, 1, 0, 1, 2, low, high, ci, 0.0, false, group);
    };
  };
  stops_with(unit_zoom, call(0.0, 0),
             {" ERROR: Positive contour interval required for DContour_3Node_Scalar_in_Plane."});
  stops_with(unit_zoom, call(-1.0, 0),
             {" ERROR: Positive contour interval required for DContour_3Node_Scalar_in_Plane."});
  stops_with(unit_zoom, call(1.0, 3), {" ERROR: Illegal group =     3 to DContour_3Node_Scalar_in_Plane."});
  stops_with(unit_zoom, call(1.0, -1), {" ERROR: Illegal group =    -1 to DContour_3Node_Scalar_in_Plane."});
}

// ------------------------------------------------------------ sphere --

void stereographic() {
  DSet_Stereographic(kR, ll(10, 45));
  DSet_Zoom(1e7);
}

TEST(SpherePlane, MappingsRoundTripOnTheTriangle) {
  const Uvec u1 = ll(10, 45), u2 = ll(12, 45), u3 = ll(11, 47);
  Uvec normal, north, east;
  double d = 0;
  DSet_Sphere_2_Plane(u1, u2, u3, normal, d, north, east);
  EXPECT_GT(d, 0.999);
  EXPECT_LT(d, 1.0);
  EXPECT_NEAR(DDot(normal, u1), DDot(normal, u2), 1e-15);
  EXPECT_NEAR(DDot(normal, north), 0.0, 1e-15);
  EXPECT_NEAR(DDot(normal, east), 0.0, 1e-15);
  // u2 is east of u1 and u3 north of both, in plane metres.
  double x1, y1, x2, y2, x3, y3;
  DSphere_2_Plane(u1, normal, d, north, east, x1, y1);
  DSphere_2_Plane(u2, normal, d, north, east, x2, y2);
  DSphere_2_Plane(u3, normal, d, north, east, x3, y3);
  EXPECT_NEAR(y1, y2, 1e-6);
  EXPECT_GT(x2 - x1, 150000.0);
  EXPECT_GT(y3 - y1, 200000.0);
  for (const Uvec& u : {u1, u2, u3, ll(11, 46)}) {
    double x, y;
    Uvec back;
    DSphere_2_Plane(u, normal, d, north, east, x, y);
    DPlane_2_Sphere(x, y, normal, d, north, east, back);
    EXPECT_NEAR(back.x, u.x, 1e-14);
    EXPECT_NEAR(back.y, u.y, 1e-14);
    EXPECT_NEAR(back.z, u.z, 1e-14);
  }
}

Lines sphere(double f1, double f2, double f3, std::int32_t group, double ci) {
  return drawn(stereographic, [&] {
    double low = 1e30, high = -1e30;
    DContour_3Node_Scalar_on_Sphere(ll(10, 45), ll(12, 45), ll(11, 47), f1, f2, f3, low, high, ci, 0.0,
                                    false, group);
    EXPECT_EQ(low, std::min({f1, f2, f3}));
    EXPECT_EQ(high, std::max({f1, f2, f3}));
  });
}

TEST(ContourLinearSphere, NodeValuesNearALevelLieOnIt) {
  // 5 lies within 1e-5 interval of the minimum 4.999999 and 10 is the
  // maximum: no level, one band.  The plane has the level 5.
  const Lines s = sphere(4.999999, 7, 10, 0, 5);
  EXPECT_EQ(count_of(s, "f"), 1u);
  EXPECT_EQ(count_of(s, "S"), 0u);
  const Lines flat = plane(4.999999, 7, 10, 0, false, 5);
  EXPECT_EQ(count_of(flat, "f"), 2u);
  EXPECT_EQ(count_of(flat, "S"), 1u);
  // Levels -5 and 0, not the minimum -10: three bands, two lines.
  const Lines neg = sphere(-10, -7, 3, 0, 5);
  EXPECT_EQ(count_of(neg, "f"), 3u);
  EXPECT_EQ(count_of(neg, "S"), 2u);
}

TEST(ContourLinearSphere, SameBandsAsThePlaneOfTheTriangle) {
  // The band boundaries of the spherical element lie on the great circles
  // through the plane crossings: band 0 starts at node 1 and the first level
  // line joins the crossings of sides 1-3 and 2-3.
  const Lines s = sphere(0, 0.5, 1.5, 0, 1);
  EXPECT_EQ(count_of(s, "f"), 2u);
  EXPECT_EQ(count_of(s, "S"), 1u);
  EXPECT_EQ(s[0], "fill yellowgree");
  double px = 0, py = 0, x = 0, y = 0;
  DUvec_to_L3(ll(10, 45), x, y);
  DL3_to_Page(x, y, px, py);
  EXPECT_EQ(s[1], ff::format("(F6.1,1X,F6.1,1X,A)", {px, py, std::string("m")}));
}

TEST(ContourLinearSphere, ASharedSideOnALevelIsStrokedByEachElementNotConstant) {
  // The side from (12E, 45N) to (11E, 47N) at the level 2, with the third
  // nodes on one side of the level and on both: one stroke from each
  // element; beside a plateau on the level, one from the other element.
  const double pairs[][2] = {{1.5, 3}, {3, 3}, {1.5, 1}, {3, 1.5}, {2, 3}, {1, 2}, {2, 2}};
  for (const auto& q : pairs) {
    SCOPED_TRACE(testing::Message() << q[0] << " | " << q[1]);
    const Lines got = drawn(stereographic, [&] {
      double low = 1e30, high = -1e30;
      DContour_3Node_Scalar_on_Sphere(ll(10, 45), ll(12, 45), ll(11, 47), q[0], 2, 2, low, high, 1.0, 0.0, false, 2);
      DContour_3Node_Scalar_on_Sphere(ll(12, 45), ll(13, 47), ll(11, 47), 2, q[1], 2, low, high, 1.0, 0.0, false, 2);
    });
    EXPECT_EQ(count_of(got, "S"), (q[0] != 2 ? 1u : 0u) + (q[1] != 2 ? 1u : 0u));
  }
}

TEST(ContourLinearSphere, Refusals) {
  auto call = [](Uvec a, Uvec b, Uvec c, double ci, std::int32_t group) {
    return [=] {
      double low = 0, high = 0;
      DContour_3Node_Scalar_on_Sphere(a, b, c, 0, 1, 2, low, high, ci, 0.0, false, group);
    };
  };
  const Uvec a = ll(10, 45), b = ll(12, 45), c = ll(11, 47);
  stops_with(stereographic, call(a, b, c, 0.0, 0),
             {" ERROR: Positive contour interval required for DContour_3Node_Scalar_on_Sphere."});
  stops_with(stereographic, call(a, b, c, 1.0, 7),
             {" ERROR: Illegal group =     7 to DContour_3Node_Scalar_on_Sphere."});
  stops_with(stereographic, call(a, c, b, 1.0, 0),
             {" ERROR: 3 nodes sent to DSet_Sphere_2_Plane not in counterclockwise order.",
              " 1:    10.0000E,   45.0000N", " 2:    11.0000E,   47.0000N", " 3:    12.0000E,   45.0000N"});
  // A point far outside the triangle's plane patch.
  stops_with(stereographic,
             [=] {
               Uvec normal, north, east;
               double d = 0, x = 0, y = 0;
               DSet_Sphere_2_Plane(a, b, c, normal, d, north, east);
               DSphere_2_Plane(ll(40, 45), normal, d, north, east, x, y);
             },
             {" ERROR: Uvec sent to DSphere_2_Plane is not in triangle."});
}

}  // namespace
