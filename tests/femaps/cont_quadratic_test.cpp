#include "femaps/contour_quadratic.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "femaps/bands_quadratic.hpp"
#include "illustrator/ai_state.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using cont_test::count_of;
using cont_test::drawn;
using cont_test::Lines;
using cont_test::p;
using cont_test::stops_with;
using cont_test::unit_zoom;

using cont_test::kStraight;
using cont_test::Nodes;
using cont_test::Values;

Values sampled(const Nodes& xy, const std::function<double(double, double)>& field) {
  Values f{};
  for (int k = 0; k < 6; ++k) f[k] = field(xy[k][0], xy[k][1]);
  return f;
}

// The work records of the last call of element().
ck_Contour_6Node_Work& last_work() {
  static ck_Contour_6Node_Work work;
  return work;
}

Lines element(const Nodes& xy, const Values& f, std::int32_t group, double ci = 1.0, bool nonneg = false,
              double mid = 0.0) {
  return drawn(unit_zoom, [&] {
    double low = 1e30, high = -1e30;
    last_work() = ck_Contour_6Node_Work{};
    DContour_6Node_Scalar_in_Plane(xy, f, low, high, ci, mid, false, nonneg, group, last_work());
  });
}

// Draws the element on the straight triangle at 5 points per metre (the
// point (50, 50) at the window centre), renders the page and checks, on a grid
// of page points inside the element and clear of the contour levels, that
// every point shows the colour of its band: points of one band share one
// colour and different bands have different colours.  Returns the number of
// band colours seen; *body gets the drawn lines.
int bands_match_field(const std::function<double(double, double)>& field, double ci, double mid,
                      Lines* body = nullptr) {
  const Values f = sampled(kStraight, field);
  ConsoleCapture con;
  geom_test::Page page("field.ai", cont_test::model());
  EXPECT_TRUE(page.ok());
  DSet_Zoom(2834.645688 / 5.0, 50.0, 50.0);
  double low = 1e30, high = -1e30;
  try {
    DContour_6Node_Scalar_in_Plane(kStraight, f, low, high, ci, mid, false, false, 1);
  } catch (const rt::RunStop&) {
    ADD_FAILURE() << "the drawing stopped:" << con.text();
    throw;
  }
  const std::string file = page.finish();
  if (body != nullptr) *body = cont_test::shortened(geom_test::Page::body(file, false));
  const rt_test::Rendered image = rt_test::render_ai(page.file());
  EXPECT_TRUE(rt_test::rendered_cleanly(image));
  std::map<int, rt_test::Rgb> color_of_band;
  int checked = 0;
  for (double px = 150.0; px < 650.0; px += 6.0) {
    for (double py = 56.0; py < 556.0; py += 6.0) {
      const double x = 50.0 + (px - 397.5) / 5.0, y = 50.0 + (py - 304.25) / 5.0;
      if (x < 1.0 || y < 1.0 || x + y > 99.0) continue;
      const double v = field(x, y);
      const double h = 1e-3;
      const double grad = std::hypot(field(x + h, y) - field(x - h, y), field(x, y + h) - field(x, y - h)) / (2 * h);
      const double off = std::fabs(v - std::round(v / ci) * ci);
      // The Bezier pieces of a hyperbola are approximate: stay 2.5 m clear.
      if (off < grad * 2.5) continue;
      // The band's colour index (bands beyond the 14 colours share the end ones).
      const int band = std::clamp(static_cast<int>(std::floor((v - ci * std::round(mid / ci)) / ci)) + 7, 0, 13);
      const rt_test::Rgb c = image.at(px, py);
      auto [it, fresh] = color_of_band.emplace(band, c);
      EXPECT_EQ(it->second, c) << "band " << band << " at (" << x << ", " << y << ")";
      if (!(it->second == c)) return -1;
      ++checked;
    }
  }
  EXPECT_GT(checked, 200);
  for (auto a = color_of_band.begin(); a != color_of_band.end(); ++a) {
    for (auto b = std::next(a); b != color_of_band.end(); ++b) {
      EXPECT_NE(a->second, b->second) << "bands " << a->first << " and " << b->first;
    }
  }
  EXPECT_EQ(low, std::min(*std::min_element(f.begin(), f.end()), low));
  return static_cast<int>(color_of_band.size());
}

TEST(ContourQuadraticRender, BandsOfEveryTypeShowTheField) {
  RT_REQUIRE_GHOSTSCRIPT();
  struct Case {
    const char* name;
    std::function<double(double, double)> field;
    double ci;
    double mid;
    int bands;
  } cases[] = {
      {"linear", [](double x, double y) { return x / 10 + y / 20; }, 1.5, 3.0, 7},
      {"circular minimum inside", [](double x, double y) { return ((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 100; },
       7.0, 28.0, 7},
      {"circular maximum inside", [](double x, double y) { return 60 - ((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 100; },
       7.0, 28.0, 7},
      {"circular minimum outside", [](double x, double y) { return ((x + 20) * (x + 20) + (y - 40) * (y - 40)) / 200; },
       3.0, 10.0, 6},
      {"saddle on a level inside", [](double x, double y) { return ((x - 30) * (x - 30) - (y - 30) * (y - 30)) / 100; },
       4.0, 0.0, 8},
      {"saddle off the levels", [](double x, double y) { return ((x - 30) * (x - 30) - (y - 35) * (y - 35)) / 100 + 1.0; },
       4.0, 0.0, 7},
      {"saddle outside", [](double x, double y) { return ((x + 10) * (y + 30)) / 400; },
       2.0, 6.0, 6},
      {"parabolic without slope", [](double x, double) { return (x - 30) * (x - 30) / 100; }, 5.0, 20.0, 4},
      {"parabolic with slope", [](double x, double y) { return (x - 30) * (x - 30) / 100 + y / 5; }, 5.0, 20.0, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(bands_match_field(c.field, c.ci, c.mid), c.bands);
  }
}

// A curved element: midside nodes off the chords.
const Nodes kCurved = {{{0, 0}, {100, 0}, {0, 100}, {50, -10}, {55, 55}, {-10, 50}}};

std::string c(double x1, double y1, double x2, double y2, double x3, double y3) {
  return ff::format("(6(F6.1,1X),A)", {397.5 + x1, 304.0 + y1, 397.5 + x2, 304.0 + y2, 397.5 + x3, 304.0 + y3,
                                       std::string("c")});
}

TEST(ParabolaRoutines, Roots) {
  struct Case {
    double f0, fm, f1, level;
    std::int32_t count;
    double t1, t2;
  } cases[] = {
      {1, 1, 1, 1, 0, 0, 0},                              // flat on the level: no crossing
      {1, 0, 1, 0, 2, 0.5, 0.5},                          // touching at the middle
      {1, 0, 1, 0.5, 2, 0.5 - std::sqrt(8.0) / 8, 0.5 + std::sqrt(8.0) / 8},
      {0, 0.75, 2, 1.25, 1, (std::sqrt(6.0) - 1) / 2, (-1 - std::sqrt(6.0)) / 2},   // the roots swap
      {0, 0.5, 1, 0.25, 1, 0.25, 0},                      // straight
      {0, 0.5, 1, 1.5, 0, 1.5, 0},                        // straight, beyond the end
      {1, 0, 1, -1, 0, 0, 0},                             // no real root
      {1, 0, 1, 2, 0, (1 - std::sqrt(2.0)) / 2, (1 + std::sqrt(2.0)) / 2},   // both roots outside [0, 1]
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.f0 << " " << k.fm << " " << k.f1 << " at " << k.level);
    std::int32_t n = -1;
    double t1 = -9, t2 = -9;
    DParabola_Roots(k.f0, k.fm, k.f1, k.level, n, t1, t2);
    EXPECT_EQ(n, k.count);
    EXPECT_NEAR(t1, k.t1, 1e-15);
    EXPECT_NEAR(t2, k.t2, 1e-15);
  }
}

TEST(ParabolaRoutines, BezierPointsRangeAndAngles) {
  double b[8];
  DParabola_2_Bezier(0, 0, 1, 1, 2, 0, b[0], b[1], b[2], b[3], b[4], b[5], b[6], b[7]);
  EXPECT_EQ((std::vector<double>(b, b + 8)), (std::vector<double>{0, 0, 2.0 / 3, 4.0 / 3, 4.0 / 3, 4.0 / 3, 2, 0}));
  double x = 0, y = 0, angle = 0;
  DPoint_on_Parabola(0, 0, 1, 1, 2, 0, 0.5, x, y, angle);
  EXPECT_EQ(x, 1.0);
  EXPECT_EQ(y, 1.0);
  EXPECT_EQ(angle, 0.0);
  DPoint_on_Parabola(0, 0, 1, 1, 2, 0, 0.0, x, y, angle);
  EXPECT_EQ(angle, std::atan2(4.0, 2.0));

  EXPECT_NEAR(DFraction_off_Contour(2.3, 1.0), 0.3, 1e-15);
  EXPECT_EQ(DFraction_off_Contour(-2.5, 1.0), 0.5);
  EXPECT_NEAR(DFraction_off_Contour(7.05, 0.5), 0.1, 1e-14);

  double low = 0, high = 0;
  DRange_on_6Node_Sides({0, 0, 0, 1, 0, 0}, low, high);   // a hump on side 1
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 1.0);
  DRange_on_6Node_Sides({1, 1, 1, 1, 1, 0}, low, high);   // a dip on side 3
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 1.0);
  DRange_on_6Node_Sides({3, 1, 2, 2, 1.5, 2.5}, low, high);   // straight sides: the corners
  EXPECT_EQ(low, 1.0);
  EXPECT_EQ(high, 3.0);

  EXPECT_NEAR(DMod_2pi(-0.5), 6.28318530717959 - 0.5, 1e-14);
  EXPECT_NEAR(DMod_2pi(7.0), 7.0 - 6.28318530717959, 1e-14);
  EXPECT_EQ(DMod_2pi(0.0), 0.0);
}

TEST(ContourQuadratic, ConstantElements) {
  const Lines outline = {p(0, 0, "m"), c(33.33333, -13.33333, 66.66667, -13.33333, 100, 0),
                         c(73.33333, 40, 40, 73.33333, 0, 100), c(-13.33333, 66.66667, -13.33333, 33.33333, 0, 0),
                         "f"};
  auto with = [&](const char* fill) {
    Lines out{std::string("fill ") + fill};
    out.insert(out.end(), outline.begin(), outline.end());
    return out;
  };
  // On a level the plateau lies in the band above the level, as every value
  // on a level does, and strokes none of its sides: they are drawn by the
  // elements around it that are not constant.
  struct Case {
    double f;
    std::int32_t group;
    bool nonneg;
    Lines want;
    double low, high;   // after low = 10, high = 10
  } cases[] = {
      {2.0, 0, false, with("blue_green"), 2, 10},
      {2.0, 2, false, {}, 2, 10},   // nothing drawn, the range still widened
      {2.0, 1, false, with("blue_green"), 2, 10},
      {0.0, 1, false, with("yellowgree"), 0, 10},   // sea level: the band [0, 1)
      {2.5, 0, false, with("blue_green"), 2.5, 10},
      {2.5, 1, false, with("blue_green"), 2.5, 10},
      {2.5, 2, false, {}, 10, 10},
      {-3.0, 0, true, with("yellowgree"), -3, 10},   // raised to 0.01 interval for the colour only
      {12.0, 1, false, with("gray______"), 10, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(testing::Message() << k.f << " group " << k.group);
    double low = 10, high = 10;
    const Lines got = drawn(unit_zoom, [&] {
      Values f;
      f.fill(k.f);
      DContour_6Node_Scalar_in_Plane(kCurved, f, low, high, 1.0, 0.0, false, k.nonneg, k.group);
    });
    EXPECT_EQ(got, k.want);
    EXPECT_EQ(low, k.low);
    EXPECT_EQ(high, k.high);
  }
}

TEST(ContourQuadratic, LinearFieldBandsAndLines) {
  // f = x / 50 on the straight element: the level 1 runs from node 4 to node
  // 5.  Side 3 (x = 0) lies on the level 0 and is a line of its own.
  const Values f = sampled(kStraight, [](double x, double) { return x / 50; });
  const Lines bands = {"fill yellowgree", p(0, 100, "m"), p(0, 0, "l"), p(50, 0, "l"), p(50, 50, "l"),
                       p(0, 100, "l"), "f",
                       "fill green_____", p(100, 0, "m"), p(50, 50, "l"), p(50, 0, "l"), p(100, 0, "l"), "f"};
  const Lines lines = {"stroke black_____", p(50, 0, "m"), p(50, 50, "l"), "S", p(0, 100, "m"), p(0, 0, "l"), "S"};
  Lines both = bands;
  both.insert(both.end(), lines.begin(), lines.end());
  EXPECT_EQ(element(kStraight, f, 0), both);
  EXPECT_EQ(element(kStraight, f, 1), bands);
  EXPECT_EQ(element(kStraight, f, 2), lines);
}

// The element across side 2 of the straight element: it shares the side
// from (100, 0) through (50, 50) to (0, 100) and runs along it the other way.
const Nodes kAcross = {{{100, 0}, {100, 100}, {0, 100}, {100, 50}, {50, 100}, {50, 50}}};

TEST(ContourQuadratic, ASharedSideOnALevelIsStrokedByEachElementNotConstant) {
  // Fields whose level 0 runs along the shared side: a slope through it, a
  // valley and a ridge on it (both elements stroke it), a plateau beside a
  // slope (the slope strokes it, the plateau does not).
  const auto d = [](double x, double y) { return (x + y - 100) / 50; };
  struct Case {
    const char* name;
    std::function<double(double, double)> field;
    std::size_t strokes;
  } cases[] = {
      {"slope", [&](double x, double y) { return d(x, y) + 0.25; }, 2},
      {"valley", [&](double x, double y) { return d(x, y) * d(x, y) + 0.25; }, 2},
      {"ridge", [&](double x, double y) { return 0.25 - d(x, y) * d(x, y); }, 2},
      {"plateau beside a slope", [&](double x, double y) { return std::max(d(x, y), 0.0) + 0.25; }, 1},
  };
  // The writer gives the straight side as a line.
  const std::string forth = p(0, 100, "l");
  const std::string back = p(100, 0, "l");
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // The field less 0.25 at the nodes: the shared side's nodes lie on 0.
    auto values = [&](const Nodes& xy) {
      Values f = sampled(xy, k.field);
      for (double& v : f) v -= 0.25;
      return f;
    };
    const Lines got = drawn(unit_zoom, [&] {
      double low = 1e30, high = -1e30;
      DContour_6Node_Scalar_in_Plane(kStraight, values(kStraight), low, high, 1.0, 0.0, false, false, 2);
      DContour_6Node_Scalar_in_Plane(kAcross, values(kAcross), low, high, 1.0, 0.0, false, false, 2);
    });
    std::size_t strokes = 0;
    for (std::size_t n = 0; n + 2 < got.size(); ++n) {
      const bool along = (got[n] == p(100, 0, "m") && got[n + 1] == forth) ||
                         (got[n] == p(0, 100, "m") && got[n + 1] == back);
      if (along && got[n + 2] == "S") ++strokes;
    }
    EXPECT_EQ(strokes, k.strokes) << testing::PrintToString(got);
  }
}

TEST(ContourQuadratic, NonNegativeFieldRaisesLowBandsAndLow) {
  const Values f = sampled(kStraight, [](double x, double) { return x / 50 - 1; });
  double low = 1e30, high = -1e30;
  const Lines got = drawn(unit_zoom, [&] {
    DContour_6Node_Scalar_in_Plane(kStraight, f, low, high, 1.0, 0.0, false, true, 0);
  });
  // Both bands in the colour of 0.5; no line at 0.
  EXPECT_EQ(count_of(got, "f"), 2u);
  EXPECT_EQ(count_of(got, "fill yellowgree"), 1u);
  EXPECT_EQ(count_of(got, "S"), 0u);
  EXPECT_EQ(low, 0.0);
  EXPECT_EQ(high, 1.0);
}

TEST(ContourQuadratic, NoCrossingIsOneAreaOfTheThreeSides) {
  // Values 0.3 to 0.325: the three boundary pieces, from the last, make one area.
  const Values f = sampled(kStraight, [](double x, double y) { return 0.3 + x * y / 1e5; });
  EXPECT_EQ(element(kStraight, f, 0),
            (Lines{"fill yellowgree", p(0, 100, "m"), p(0, 0, "l"), p(100, 0, "l"), p(0, 100, "l"), "f"}));
  EXPECT_EQ(element(kStraight, f, 2), Lines{});
  // On the curved element the sides are Beziers.
  const Values g = sampled(kCurved, [](double x, double y) { return 0.3 + x * y / 1e5; });
  const Lines curved = element(kCurved, g, 1);
  ASSERT_EQ(curved.size(), 6u);
  EXPECT_EQ(curved[1], p(0, 100, "m"));
  EXPECT_EQ(curved[2], c(-13.33333, 66.66667, -13.33333, 33.33333, 0, 0));
}

TEST(ContourQuadratic, WholeCirclesInnermostFirstArePaintedLast) {
  // A minimum 0 at (30, 30); the lowest side level is 10.5: the levels 3.5 and
  // 7 are whole circles of four quarter arcs.
  const auto field = [](double x, double y) { return ((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 100; };
  const Values f = sampled(kStraight, field);
  const Lines got = element(kStraight, f, 0, 3.5, false, 14.0);
  const ck_Contour_6Node_Work& w = last_work();
  ASSERT_GE(w.axes.curve_count, 8);
  for (int n = 0; n < 8; ++n) {
    SCOPED_TRACE(n);
    const ck_Contour_Curve& k = w.curves[n];
    EXPECT_TRUE(k.is_contour);
    EXPECT_EQ(k.half_steps, n < 4 ? 2 : 4);
    EXPECT_FALSE(k.backward_free);
    const double r = std::sqrt((n < 4 ? 3.5 : 7.0) * 100);
    EXPECT_NEAR(std::hypot(k.x[0] - 30, k.y[0] - 30), r, 1e-9);
    EXPECT_NEAR(std::hypot(k.x[3] - 30, k.y[3] - 30), r, 1e-9);
    EXPECT_NEAR(k.x[3], w.curves[n % 4 == 3 ? n - 3 : n + 1].x[0], 1e-9);   // the arcs chain
  }
  // The last area is the innermost disc: four arcs, band [0, 3.5).
  const auto last_fill = std::find(got.rbegin(), got.rend(), "f");
  ASSERT_NE(last_fill, got.rend());
  const std::size_t end = static_cast<std::size_t>(got.rend() - last_fill) - 1;
  ASSERT_GE(end, 7u);
  EXPECT_EQ(got[end - 6], "fill brick_____");
  for (std::size_t k = end - 4; k < end; ++k) EXPECT_EQ(got[k].back(), 'c') << got[k];
}

TEST(ContourQuadratic, SaddleOnALevelGivesItsAsymptotes) {
  const Values f = sampled(kStraight, [](double x, double y) { return ((x - 30) * (x - 30) - (y - 30) * (y - 30)) / 100; });
  element(kStraight, f, 2, 4.0);
  const ck_Contour_6Node_Work& w = last_work();
  // Four straight pieces from the saddle to (60, 0), (50, 50), (0, 60), (0, 0).
  const double ends[4][2] = {{60, 0}, {50, 50}, {0, 60}, {0, 0}};
  std::vector<bool> seen(4, false);
  for (int n = 0; n < 4; ++n) {
    const ck_Contour_Curve& k = w.curves[n];
    EXPECT_EQ(k.half_steps, 0);
    EXPECT_NEAR(k.x[0], 30, 1e-9);
    EXPECT_NEAR(k.y[0], 30, 1e-9);
    for (int e = 0; e < 4; ++e) {
      if (std::fabs(k.x[3] - ends[e][0]) < 1e-9 && std::fabs(k.y[3] - ends[e][1]) < 1e-9) seen[e] = true;
    }
  }
  EXPECT_EQ(seen, std::vector<bool>(4, true));
}

TEST(ContourQuadratic, Refusals) {
  const Values linear = sampled(kStraight, [](double x, double) { return x / 50; });
  const Values bowl = sampled(kStraight, [](double x, double y) { return ((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 100; });
  auto call = [](Values f, double ci) {
    return [=] {
      double low = 0, high = 0;
      DContour_6Node_Scalar_in_Plane(kStraight, f, low, high, ci, 0.0, false, false, 0);
    };
  };
  stops_with(unit_zoom, call(linear, 0.0),
             {" ERROR: Input parameter contour_interval must be positive", "        in DContour_6Node_Scalar_in_Plane"});
  // The work lists themselves refuse a 211th point and a 313th curve.
  stops_with(unit_zoom,
             [] {
               ck_Principal_Axes axes;
               axes.point_count = ck_max_contour_points;
               Next_Contour_Point_Index(axes);
             },
             {" ERROR: Contour interval is too small, causing too many contour points,",
              " exhausting the working storage in DContour_6Node_Scalar_in_Plane."});
  stops_with(unit_zoom,
             [] {
               ck_Principal_Axes axes;
               axes.curve_count = ck_max_contours;
               Next_Contour_Index(axes);
             },
             {" ERROR: Contour interval is too small, causing too many contours,",
              " exhausting the working storage in DContour_6Node_Scalar_in_Plane."});
  // Nodal values 8 to 58 at the interval 0.1 would need 501 levels.
  stops_with(unit_zoom, call(bowl, 0.1),
             {" ERROR: Contour interval is too small in DContour_6Node_Scalar_in_Plane:",
              "        contour_interval = 1.000E-01 gives 501 levels in one element;",
              "        at most 500 are drawn."});
  // An element that fills them (119 levels of two crossings each, 53 whole
  // circles of four arcs each) is drawn as four linear triangles instead.
  for (const auto& [values, ci, reason] :
       {std::tuple{linear, 2.0 / 120, "Too many contour points for the working storage of 210."},
        std::tuple{bowl, 0.15, "Too many contours for the working storage of 312."}}) {
    std::string console;
    const Lines got = drawn(unit_zoom, [&] {
      double low = 1e30, high = -1e30;
      DContour_6Node_Scalar_in_Plane(kStraight, values, low, high, ci, 0.0, false, false, 2);
    }, &console);
    EXPECT_EQ(console.rfind(std::string("\nWARNING: ") + reason + "\n", 0), 0u) << console;
    EXPECT_GT(count_of(got, "S"), 100u);
  }
  // Well inside the limits: 52 levels and the side at 0.
  const Lines many = element(kStraight, linear, 2, 2.0 / 53);
  EXPECT_EQ(count_of(many, "S"), 53u);
}

}  // namespace

namespace {

// Draws one element on a page of its own; false (with the message) when the
// run stopped.
bool draws(const Nodes& xy, const Values& f, double ci, bool nonneg, std::int32_t group, std::string* message) {
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", cont_test::model());
  unit_zoom();
  try {
    double low = 1e30, high = -1e30;
    DContour_6Node_Scalar_in_Plane(xy, f, low, high, ci, 0.0, false, nonneg, group);
    page.finish();
    return true;
  } catch (const rt::RunStop&) {
    *message = con.text().substr(con.text().find("ERROR"), 120);
    Reset_Illustrator_State();
    return false;
  }
}

TEST(ContourQuadratic, ContoursNearCornersAndLevelsThroughCorners) {
  // Elements whose contours pass at or very near a corner: a contour tangent
  // to side 2 at corner 2 (values on levels), a crossing at the end of side 3
  // that rounds to just below perimeter 3, a contour cutting off the tip of
  // corner 2 with one crossing within 0.0001 of the corner and one beyond,
  // a band area at corner 1 smaller than the closing tolerance, a level
  // that rounding puts on the value of a circular field's centre, and a
  // saddle on side 1 whose value is a level (two crossings at one point).
  struct Case {
    const char* name;
    Values f;
    Nodes xy;
    double ci;
  } cases[] = {
      {"tangent at a corner",
       {0, 8.3183596186962419, 1.6636719237392483, 8.3183596186962419, 6.6546876949569933, 1.6636719237392483},
       {{{0, 0}, {100, 0}, {0, 100}, {50.039221424163436, -6.4038531698649699},
         {46.094163090511053, 45.268187029312401}, {-1.1001636847933423, 44.677228433628194}}},
       1.6636719237392483},
      {"end of side 3",
       {8.7714708003371396, 8.7714708003371396, 2.9238236001123799, -5.8476472002247597, -5.8476472002247597,
        8.7714708003371396},
       {{{0, 0}, {100, 0}, {0, 100}, {44.882957298701896, 7.9829215320575955},
         {51.368129377491485, 46.736369572992849}, {7.5398240120791158, 54.336604758635573}}},
       2.9238236001123799},
      {"tip of a corner",
       {-0.085611318124851898, -6.7540832176405381, -8.8642993417373788, -3.6690812219077773, 6.5291941298281593,
        -9.8031253965123462},
       {{{0, 0}, {100, 0}, {0, 100}, {49.992855756501882, -5.2739100024649126},
         {50.253268954696772, 48.599459857709718}, {-0.94421060274609125, 55.852303049600607}}},
       0.96456520677457092},
      {"tiny area at a corner",
       {4.3998661777156016, -4.946195001873928, 5.0863326069359971, -3.4915746200303355, 3.1414137008555643,
        -0.20160053117989296},
       {{{0, 0}, {100, 0}, {0, 100}, {51.177055013061874, -2.2239212090074734},
         {47.126912655433252, 49.847232671116025}, {7.8506737001252151, 50.890240855149358}}},
       2.1987955746892838},
      {"level on the value of the centre",
       {-9.1419511276687686, -9.1419511276687686, -9.1419511276687686, 0, 3.0473170425562559, -6.0946340851125118},
       {{{0, 0}, {100, 0}, {0, 100}, {43.834024848664939, 1.3689074303029276},
         {53.562746631196603, 50.839244233743571}, {-3.7675947482287295, 48.040216535168071}}},
       3.0473170425562559},
      {"saddle on a side, at a level",
       {-2.8711923469175344, -2.8711923469175344, -2.8711923469175344, 2.8711923469175344, 5.7423846938350689,
        -5.7423846938350689},
       {{{0, 0}, {100, 0}, {0, 100}, {43.296618935753969, 6.5585261952621092},
         {46.337782886060964, 48.139837337534964}, {6.835721432520474, 49.095385626789422}}},
       2.8711923469175344},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string message;
    EXPECT_TRUE(draws(c.xy, c.f, c.ci, false, 0, &message)) << message;
  }
}

TEST(ContourQuadratic, RandomElementsAllClose) {
  // Curved elements with random nodal values, intervals, groups and the
  // non-negative option: every element draws.
  std::mt19937 gen(12345);
  std::uniform_real_distribution<double> U(-1, 1);
  int drawn_count = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    Nodes xy = kStraight;
    for (int k = 3; k < 6; ++k) {
      xy[k][0] += 8 * U(gen);
      xy[k][1] += 8 * U(gen);
    }
    Values f;
    for (double& v : f) v = 10 * U(gen);
    if (trial % 3 == 0) {
      for (int k = 3; k < 6; ++k) f[k] = 0.5 * (f[k - 3] + f[(k - 2) % 3]) + 0.5 * U(gen);
    }
    const double ci = 0.2 + 1.5 * (U(gen) + 1);
    const bool nonneg = trial % 5 == 1;
    if (nonneg) {
      for (double& v : f) v = std::fabs(v);
    }
    std::string message;
    if (draws(xy, f, ci, nonneg, trial % 4 == 3 ? 1 : 0, &message)) {
      ++drawn_count;
    } else {
      ADD_FAILURE() << "trial " << trial << ": " << message;
    }
  }
  EXPECT_EQ(drawn_count, 3000);
}

}  // namespace

namespace {

// The elements of six values on or near levels that used to stop the run.
struct Level_Fixture {
  const char* name;
  Values f;
  double ci;
};
const Level_Fixture kLevelFixtures[] = {
    {"conflicting bands", {3, -1, 3, -5, -5, 0}, 1.0},
    {"circular, odd crossings", {3, -4, -1, 3, 5, 2}, 1.0},
    {"parabolic, odd crossings", {0, 4, -4, 2, 1, -1}, 1.0},
    {"areas that did not close", {4, -3, -1, 4, 4, 1}, 1.0},
    {"hyperbolic, odd crossings", {-0.3, -0.1, 0.5, 0.0, -0.1, -0.5}, 0.1},
};

TEST(ContourQuadratic, ElementsWithValuesOnLevelsDraw) {
  // Each alone and with 10 000 added (mid value too).
  for (const Level_Fixture& k : kLevelFixtures) {
    SCOPED_TRACE(k.name);
    for (double shift : {0.0, 1e4}) {
      Values f = k.f;
      for (double& v : f) v += shift;
      std::string console;
      const Lines got = drawn(unit_zoom, [&] {
        double low = 1e30, high = -1e30;
        DContour_6Node_Scalar_in_Plane(kStraight, f, low, high, k.ci, shift, false, false, 0);
      }, &console);
      // Drawn as the quadratic it is, not as linear triangles.
      EXPECT_EQ(console, "");
      EXPECT_GE(count_of(got, "f"), 2u);
      EXPECT_GE(count_of(got, "S"), 1u);
    }
  }
}

}  // namespace

namespace {

// The value of the quadratic field of six nodal values at internal
// coordinates (s1, s2), from the 6-node shape functions.
double quadratic_value(const Values& f, double s1, double s2) {
  const double s3 = 1.0 - s1 - s2;
  return f[0] * s1 * (2 * s1 - 1) + f[1] * s2 * (2 * s2 - 1) + f[2] * s3 * (2 * s3 - 1) +
         4 * (f[3] * s1 * s2 + f[4] * s2 * s3 + f[5] * s3 * s1);
}

TEST(ContourQuadraticRender, BandAreasMatchAFineSamplingOfTheField) {
  RT_REQUIRE_GHOSTSCRIPT();
  // The element drawn at 5 points per metre and rendered at 216 dpi (15
  // pixels per metre, about 1.1 million pixels inside it): the area of each
  // band, counted in pixels of its colour, against the area where the
  // quadratic field, sampled at the same pixel centres, lies in that band.
  // Tolerance: 0.5 % of the element's area per band (pixels along the
  // contour lines go either way), hyperbolas crossing the element away from
  // their vertex included.
  struct Case {
    const char* name;
    Values f;
    double ci;
    double tolerance;
  } cases[] = {
      {"circular minimum inside", sampled(kStraight, [](double x, double y) {
         return ((x - 30) * (x - 30) + (y - 30) * (y - 30)) / 100;
       }), 7.0, 0.005},
      {"parabolic with slope", sampled(kStraight, [](double x, double y) { return (x - 30) * (x - 30) / 100 + y / 5; }),
       5.0, 0.005},
      {"saddle on a level inside", sampled(kStraight, [](double x, double y) {
         return ((x - 30) * (x - 30) - (y - 30) * (y - 30)) / 100;
       }), 4.0, 0.005},
      {"values on levels, circular", {3, -4, -1, 3, 5, 2}, 1.0, 0.005},
      {"values on levels, hyperbolic", {4, -3, -1, 4, 4, 1}, 1.0, 0.005},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ConsoleCapture con;
    geom_test::Page page("areas.ai", cont_test::model());
    ASSERT_TRUE(page.ok());
    DSet_Zoom(2834.645688 / 5.0, 50.0, 50.0);
    double low = 1e30, high = -1e30;
    DContour_6Node_Scalar_in_Plane(kStraight, c.f, low, high, c.ci, 0.0, false, false, 1);
    page.finish();
    const rt_test::Rendered image = rt_test::render_ai(page.file(), 216.0);
    ASSERT_TRUE(rt_test::rendered_cleanly(image));
    // Per band (the colour index, bands beyond the 14 colours sharing the end
    // ones): pixels where the field lies in it, and pixels of each colour.
    std::map<int, long> sampled_pixels;
    std::map<int, std::map<std::tuple<int, int, int>, long>> colours_in_band;
    std::map<std::tuple<int, int, int>, long> drawn_pixels;
    long inside = 0;
    for (int row = 0; row < image.height; ++row) {
      for (int col = 0; col < image.width; ++col) {
        const double px = image.llx + (col + 0.5) * 72.0 / image.dpi;
        const double py = image.lly + (image.height - row - 0.5) * 72.0 / image.dpi;
        const double x = 50.0 + (px - 397.5) / 5.0, y = 50.0 + (py - 304.25) / 5.0;
        if (x < 0 || y < 0 || x + y > 100) continue;
        ++inside;
        const int band = std::clamp(static_cast<int>(std::floor(quadratic_value(c.f, 1 - x / 100 - y / 100, x / 100) / c.ci)) + 7, 0, 13);
        const rt_test::Rgb rgb = image.pixel(col, row);
        const std::tuple<int, int, int> key{rgb.r, rgb.g, rgb.b};
        ++sampled_pixels[band];
        ++colours_in_band[band][key];
        ++drawn_pixels[key];
      }
    }
    ASSERT_GT(inside, 1000000);
    for (const auto& [band, count] : sampled_pixels) {
      // The band's colour: the one most of its pixels show.
      const auto& seen = colours_in_band[band];
      const auto colour = std::max_element(seen.begin(), seen.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
      EXPECT_NEAR(static_cast<double>(drawn_pixels[colour->first]) / inside, static_cast<double>(count) / inside,
                  c.tolerance)
          << "band " << band;
    }
  }
}

}  // namespace
