#include "femaps/velocity_contours.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "femaps/contour_linear.hpp"
#include "femaps/sphere_element.hpp"
#include "projection/forward.hpp"
#include "projection/inverse.hpp"
#include "projection/setup.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/support/ai_lines.hpp"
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
  const ck_Velocity_Work& w = last_work();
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
  // interval 0.5: one whose pieces fill the work list is drawn from its node
  // speeds, with a warning and no pause, as a simple element is; and one
  // with a contour round a loop that touches a side, through a gap narrower
  // than a step, which went round the loop for 1001 steps: it is drawn as
  // it is, the contour leaving where it came in.
  struct Case {
    const char* name;
    Uvec u[3];
    double v[6];
    const char* warning;
  } cases[] = {
      {"a loop touching a side",
       {{0.63797971638195616, 0.056270939789278572, 0.76799444192027211},
        {0.64048060315355815, 0.05699689173030556, 0.76585635162028798},
        {0.64093268902789591, 0.062400471431356172, 0.76505651379529793}},
       {12.71772521178562, -19.574093895816652, -14.022409036062481, 4.6765095916885748, 17.863369455281806,
        10.766937896736547},
       nullptr},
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
    double speeds[3];
    for (int k = 0; k < 3; ++k) speeds[k] = std::hypot(c.v[2 * k], c.v[2 * k + 1]);
    EXPECT_GE(count_of(got, "f"), 1u);
    if (c.warning == nullptr) {
      EXPECT_EQ(console, "");
      EXPECT_GE(count_of(got, "f"), 20u);
      EXPECT_LE(lo, *std::min_element(speeds, speeds + 3));
      EXPECT_GE(hi, *std::max_element(speeds, speeds + 3));
      continue;
    }
    const std::string number = ff::I(ck_velocity_element(), 6);
    EXPECT_EQ(console, "\n" + std::string(c.warning) + number +
                           "\n         This element is colored/contoured by its three node speeds.");
    EXPECT_EQ(console.find("Press [Enter]"), std::string::npos);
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

TEST(VelocityContours, LinesFollowTheirLevelInNeedlesAndAlongSides) {
  // Elements of a station mesh with a node of no velocity on its edge, at the
  // interval 4: a needle whose side 3 is its short one (its steps were too
  // short to reach across in 1001 of them), and two slivers whose level
  // comes within a point of a side and turns back along it (velocities
  // (-5, 4) and (5, 4), whose mean (0, 4) is on the level): every point of
  // every line has a speed within a point and a half's worth of its level
  // (they were 2.5 points off), on a map where each element is some 300
  // points long.
  struct Case {
    const char* name;
    Uvec u[3];
    double v[6];
  } cases[] = {
      {"needle",
       {{0.087299075133027218, 0.88317552818228884, 0.4608468920377497},
        {0.089084276130832737, 0.86691005703143331, 0.49043954241476356},
        {0.087656411551718091, 0.88317454172061738, 0.46078094835881989}},
       {1, 6, 2, 6, 0, 0}},
      {"sliver, level along a side",
       {{0.15826363816481398, 0.78402193613702853, 0.60021848063082994},
        {0.15908840655921577, 0.75667874041611571, 0.63413576046516262},
        {0.16929949869781541, 0.84864936789127887, 0.50113065174503291}},
       {-5, 4, 0, 0, 5, 4}},
      {"sliver, a bend the other way",
       {{0.16231129125964133, 0.80391729261984024, 0.57216433946586898},
        {0.17102392079046516, 0.83293794577619495, 0.52627483029648026},
        {0.16531611869886734, 0.83324476755085364, 0.52761135151498184}},
       {-3, 4, 0, 0, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Uvec centre;
    DMake_Uvec(c.u[0] + c.u[1] + c.u[2], centre);
    const double longest = std::max({DArc_Distance(c.u[0], c.u[1]), DArc_Distance(c.u[1], c.u[2]),
                                     DArc_Distance(c.u[2], c.u[0])});
    std::string console;
    const Lines lines = drawn([&] {
      DSet_Gnomonic(kR, centre);
      DSet_Zoom(longest * kR / 300.0 * 2834.645688);
    }, [&] {
      double lo = 1e30, hi = -1e30;
      Contour_3Node_Sphere_Velocity(c.u[0], c.u[1], c.u[2], c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], lo, hi,
                                    4.0, 0.0, false, 2);
    }, &console);
    EXPECT_EQ(console, "");
    const auto speed = [&](double px, double py) {
      double x = 0, y = 0, s = 0, gs = 0, ge = 0;
      bool inside = false;
      Uvec p;
      DPage_to_L3(px, py, x, y);
      DL3_to_Uvec(x, y, inside, p);
      DVelocity_Size_in_3Node_Sphere(77, c.u[0], c.u[1], c.u[2], c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], p, s,
                                     gs, ge);
      return s;
    };
    int points = 0;
    double x0 = 0, y0 = 0;
    for (const std::string& line : lines) {
      const auto step = rt_test::path_step(line);
      if (!step) continue;
      std::vector<std::array<double, 2>> at = {{step->end_x(), step->end_y()}};
      if (step->op == 'c') {
        at.push_back({0.125 * x0 + 0.375 * (step->v[0] + step->v[2]) + 0.125 * step->end_x(),
                      0.125 * y0 + 0.375 * (step->v[1] + step->v[3]) + 0.125 * step->end_y()});
      }
      for (const auto& [x, y] : at) {
        const double s = speed(x, y), h = 0.01;
        const double slope = std::hypot(speed(x + h, y) - speed(x - h, y), speed(x, y + h) - speed(x, y - h)) / (2 * h);
        EXPECT_LT(std::fabs(s - 4.0 * std::round(s / 4.0)), 1.5 * slope + 0.004) << line << " speed " << s;
        ++points;
      }
      x0 = step->end_x();
      y0 = step->end_y();
    }
    EXPECT_GT(points, 4);
  }
}

}  // namespace
