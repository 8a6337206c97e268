#include "femaps/velocity_contours.hpp"

#include <gtest/gtest.h>

#include <algorithm>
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

Lines velocity(const Speeds& s, double ci, std::int32_t group, double* low = nullptr, double* high = nullptr,
               std::string* console = nullptr) {
  return drawn(stereographic, [&] {
    double lo = 1e30, hi = -1e30;
    Contour_3Node_Sphere_Velocity(kA, kB, kC, s.v[0], s.v[1], s.v[2], s.v[3], s.v[4], s.v[5], lo, hi, ci, 0.0,
                                  false, group);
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
  const ck_Velocity_Work& w = ck_velocity_work();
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
  // No velocity: a plateau on the level 0, in the band [0, 4).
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
  const ck_Velocity_Work& w = ck_velocity_work();
  ASSERT_GT(w.piece_count, 0);
  for (std::int32_t n = 0; n < w.piece_count; ++n) {
    EXPECT_TRUE(w.piece_on_level[n]);
    EXPECT_FALSE(w.piece_higher_left[n]);   // around a minimum
  }
  EXPECT_GT(count_of(got, "f"), 3u);
}

TEST(VelocityContours, TooManyLevelsStop) {
  // Node speeds 10 to 30 at the interval 0.01: 2001 levels.
  stops_with(stereographic,
             [] {
               double lo = 0, hi = 0;
               Contour_3Node_Sphere_Velocity(kA, kB, kC, 0, 10, 0, 20, 0, 30, lo, hi, 0.01, 0.0, false, 0);
             },
             {" ERROR: Contour interval is too small in Contour_3Node_Sphere_Velocity:",
              "        contour_interval = 1.000E-02 gives 2001 levels in one element;",
              "        at most 500 are drawn."});
  // The work lists themselves refuse a 1001st entry.
  std::int32_t count = 999;
  EXPECT_EQ(Next_WorkSpace_Index(count), 1000);
  EXPECT_EQ(count, 1000);
  stops_with(stereographic, [&] { Next_WorkSpace_Index(count); },
             {" ERROR: Space exhausted in Contour_3Node_Sphere_Velocity;",
              "        increase parameter WorkSpace, or increase contour_interval."});
}

TEST(VelocityContours, ElementsThatDoNotResolveAreColouredByTheirNodeSpeeds) {
  // Two elements of 0.3 degrees with components of up to 20 mm/a at the
  // interval 0.5: a contour that does not leave the element in 1001 steps,
  // and one whose pieces fill the work list.  Each is drawn from its node
  // speeds, with a warning and no pause, as a simple element is.
  struct Case {
    const char* name;
    Uvec u[3];
    double v[6];
    const char* warning;
  } cases[] = {
      {"integration",
       {{0.63797971638195616, 0.056270939789278572, 0.76799444192027211},
        {0.64048060315355815, 0.05699689173030556, 0.76585635162028798},
        {0.64093268902789591, 0.062400471431356172, 0.76505651379529793}},
       {12.71772521178562, -19.574093895816652, -14.022409036062481, 4.6765095916885748, 17.863369455281806,
        10.766937896736547},
       "\nWARNING: Integration of contour failed in element "},
      {"work list",
       {{0.65649574897438867, 0.066309054652882407, 0.75140963585091036},
        {0.65113606113644062, 0.06961584743396787, 0.75576151243217715},
        {0.65138661324783675, 0.064965352216592651, 0.75595964382557301}},
       {-10.918399045621101, 18.357739018242732, -10.118218376008642, -18.384938525380729, 13.16220531623447,
        -17.455556878297344},
       "\nWARNING: Space exhausted in Contour_3Node_Sphere_Velocity in element "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string console;
    double lo = 0, hi = 0;
    Uvec centre;
    DMake_Uvec(c.u[0] + c.u[1] + c.u[2], centre);
    const Lines got = drawn([&] {
      DSet_Stereographic(kR, centre);
      DSet_Zoom(2e6);
    }, [&] {
      lo = 1e30;
      hi = -1e30;
      Contour_3Node_Sphere_Velocity(c.u[0], c.u[1], c.u[2], c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], lo, hi,
                                    0.5, 0.0, false, 0);
    }, &console);
    const std::string number = ff::I(ck_velocity_work().ck_velocity_element, 6);
    EXPECT_EQ(console, "\n" + std::string(c.warning) + number +
                           "\n         This element is colored/contoured by its three node speeds.");
    EXPECT_EQ(console.find("Press [Enter]"), std::string::npos);
    EXPECT_GE(count_of(got, "f"), 1u);
    double speeds[3];
    for (int k = 0; k < 3; ++k) speeds[k] = std::hypot(c.v[2 * k], c.v[2 * k + 1]);
    EXPECT_EQ(lo, *std::min_element(speeds, speeds + 3));
    EXPECT_EQ(hi, *std::max_element(speeds, speeds + 3));
  }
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
