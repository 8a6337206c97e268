#include "femaps/velocity_contours.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "femaps/contour_linear.hpp"
#include "femaps/sphere_element.hpp"
#include "projection/setup.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using cont_test::count_of;
using cont_test::drawn;
using cont_test::Lines;
using cont_test::stops_with;

constexpr double kR = 6371000.0;

Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

void stereographic() {
  DSet_Stereographic(kR, ll(11, 46));
  DSet_Zoom(2e6);
}

const Uvec kA = ll(10, 45), kB = ll(12, 45), kC = ll(11, 47);

struct Speeds {
  double v[6];
};

// The work lists of the last call of velocity().
ck_Velocity_Work& last_work() {
  static ck_Velocity_Work work;
  return work;
}

Lines velocity(const Speeds& s, double ci, std::int32_t group, double* low = nullptr, double* high = nullptr,
               std::string* console = nullptr) {
  return drawn(stereographic, [&] {
    double lo = 1e30, hi = -1e30;
    last_work() = ck_Velocity_Work{};
    Contour_3Node_Sphere_Velocity(kA, kB, kC, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5], lo, hi, ci, 0.0,
                                  false, group, last_work());
    if (low != nullptr) *low = lo;
    if (high != nullptr) *high = hi;
  }, console);
}

TEST(VelocityContours, SpeedsRisingAcrossTheElement) {
  // Speeds 10, 20, 30 eastward, interval 4: levels 12 to 28 cross the sides;
  // bands [8, 12) to [28, 32), one line per level.
  double lo = 0, hi = 0;
  const Lines got = velocity({{0, 10, 0, 20, 0, 30}}, 4.0, 0, &lo, &hi);
  EXPECT_EQ(count_of(got, "f"), 6u);
  EXPECT_EQ(count_of(got, "S"), 5u);
  EXPECT_EQ(lo, 10.0);
  EXPECT_EQ(hi, 30.0);
  // Every traced contour used its own entry and the one where it left.
  const ck_Velocity_Work& w = last_work();
  EXPECT_EQ(w.entry_count, 0);   // emptied for the interior walks, which found nothing
  EXPECT_EQ(count_of(velocity({{0, 10, 0, 20, 0, 30}}, 4.0, 1), "S"), 0u);
  EXPECT_EQ(count_of(velocity({{0, 10, 0, 20, 0, 30}}, 4.0, 1), "f"), 6u);
  EXPECT_EQ(count_of(velocity({{0, 10, 0, 20, 0, 30}}, 4.0, 2), "f"), 0u);
  EXPECT_EQ(count_of(velocity({{0, 10, 0, 20, 0, 30}}, 4.0, 2), "S"), 5u);
  // Another group draws nothing, yet the range widens.
  EXPECT_EQ(velocity({{0, 10, 0, 20, 0, 30}}, 4.0, 3, &lo, &hi), Lines{});
  EXPECT_EQ(lo, 10.0);
  EXPECT_EQ(hi, 30.0);
}

TEST(VelocityContours, SimpleElementsGoToTheScalarContouring) {
  double lo = 0, hi = 0;
  // No velocity: a constant 0, on a level, painted in the line colour.
  EXPECT_EQ(count_of(velocity({{0, 0, 0, 0, 0, 0}}, 4.0, 0, &lo, &hi), "f"), 1u);
  EXPECT_EQ(lo, 0.0);
  EXPECT_EQ(hi, 0.0);
  // The interval at or above the largest node speed: the node speeds
  // 5, 13 and 25 contoured linearly: one band at their mean.
  const Lines got = velocity({{3, 4, 5, 12, 7, 24}}, 25.0, 0, &lo, &hi);
  EXPECT_EQ(count_of(got, "f"), 1u);
  EXPECT_EQ(count_of(got, "S"), 0u);
  EXPECT_EQ(got[0], "fill yellowgree");
  EXPECT_EQ(lo, 5.0);
  EXPECT_EQ(hi, 25.0);
  EXPECT_EQ(velocity({{3, 4, 5, 12, 7, 24}}, 25.0, 5, &lo, &hi), Lines{});
  EXPECT_EQ(lo, 5.0);
  EXPECT_EQ(hi, 25.0);
}

TEST(VelocityContours, InteriorMinimumGivesClosedContours) {
  // The nodes move away from the centre: the speed falls to almost 0 inside,
  // well below every level the sides reach.
  double lo = 0, hi = 0;
  const Lines got = velocity({{7, -7, 7, 7, -10, 0}}, 1.5, 0, &lo, &hi);
  EXPECT_LT(lo, 1.5);
  EXPECT_GE(hi, 10.0);
  const ck_Velocity_Work& w = last_work();
  ASSERT_GT(w.piece_count, 0);
  for (std::int32_t n = 0; n < w.piece_count; ++n) {
    EXPECT_TRUE(w.piece_on_level[n]);
    EXPECT_FALSE(w.piece_higher_left[n]);   // around a minimum
  }
  EXPECT_GT(count_of(got, "f"), 3u);
}

TEST(VelocityContours, WorkSpaceLimit) {
  stops_with(stereographic,
             [] {
               double lo = 0, hi = 0;
               Contour_3Node_Sphere_Velocity(kA, kB, kC, 0, 10, 0, 20, 0, 30, lo, hi, 0.01, 0.0, false, 0);
             },
             {" ERROR: Space exhausted in Contour_3Node_Sphere_Velocity;",
              "        increase parameter WorkSpace, or increase contour_interval."});
  std::int32_t count = 999;
  EXPECT_EQ(Next_WorkSpace_Index(count), 1000);
  EXPECT_EQ(count, 1000);
}

TEST(VelocityContours, PoleOfTangentCircle) {
  // The circle through A and B tangent at A to a direction: its pole lies
  // equally far from both, a quarter turn from the direction at A, and the
  // circle runs from A to B counter-clockwise about it.
  const Uvec A = ll(10, 45), B = ll(12, 46);
  for (double azimuth : {0.3, 1.2, 2.0, -0.5}) {
    SCOPED_TRACE(azimuth);
    Uvec pole;
    DPole_of_Tangent_Circle(A, -std::cos(azimuth), std::sin(azimuth), B, pole);
    EXPECT_NEAR(DArc_Distance(pole, A), DArc_Distance(pole, B), 1e-12);
    // Counter-clockwise about the pole: the direction at A is pole x A.
    Uvec t;
    DMake_Uvec(cross(pole, A), t);
    EXPECT_NEAR(DAzimuth_of_Vector(A, t), azimuth, 1e-9);
  }
}

}  // namespace
