// Elements whose data lie on contour levels or close to them, as real grids
// have them: sides on a level (zero on the edge of the mesh), plateaus on a
// level, a level crossing a side at a very small angle, a quadratic element
// at the edge of a plateau, velocity elements whose node speeds lie on a
// level.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "femaps/contour_linear.hpp"
#include "femaps/contour_quadratic.hpp"
#include "femaps/velocity_contours.hpp"
#include "overlays/value_colors.hpp"
#include "projection/forward.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/support/ai_lines.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using cont_test::count_of;
using cont_test::drawn;
using cont_test::Lines;
using cont_test::p;
using cont_test::unit_zoom;

using cont_test::kStraight;
using cont_test::Nodes;
using cont_test::Values;
using paths_test::ll;

Lines quadratic(const Nodes& xy, const Values& f, std::int32_t group, double ci, std::string* console = nullptr) {
  return drawn(unit_zoom, [&] {
    double low = 1e30, high = -1e30;
    DContour_6Node_Scalar_in_Plane(xy, f, low, high, ci, 0.0, false, false, group);
  }, console);
}

// Whether the body strokes a straight line from a to b (either way).
bool strokes_line(const Lines& body, const std::string& a, const std::string& b) {
  const auto to = [](std::string s) { return s.replace(s.size() - 1, 1, "l"); };
  for (std::size_t n = 0; n + 2 < body.size(); ++n) {
    const bool forth = body[n] == a && body[n + 1] == to(b);
    const bool back = body[n] == b && body[n + 1] == to(a);
    if ((forth || back) && body[n + 2] == "S") return true;
  }
  return false;
}

TEST(LevelSides, EverySideOfTheMeshEdgeOnALevelIsStroked) {
  // A fan of four counter-clockwise triangles about (100, 100), the corners
  // of the 200 m square at 0 and the centre at 1.5: the four sides of the
  // square are lines of the level 0, whichever way their elements run.
  const double corner[4][2] = {{0, 0}, {200, 0}, {200, 200}, {0, 200}};
  const Lines lines = drawn(unit_zoom, [&] {
    double low = 1e30, high = -1e30;
    for (int k = 0; k < 4; ++k) {
      const int j = (k + 1) % 4;
      DContour_3Node_Scalar_in_Plane(corner[k][0], corner[k][1], corner[j][0], corner[j][1], 100, 100, 0, 0, 1.5,
                                     low, high, 1.0, 0.0, false, 2);
    }
  });
  for (int k = 0; k < 4; ++k) {
    const int j = (k + 1) % 4;
    EXPECT_TRUE(strokes_line(lines, p(corner[k][0], corner[k][1], "m"), p(corner[j][0], corner[j][1], "m"))) << k;
  }
  EXPECT_EQ(count_of(lines, "S"), 8u);   // and the level 1 in each element
}

TEST(LevelSides, ASideOnALevelIsStrokedInEveryNodeOrder) {
  // One value off the level, the two others on it: the side between the
  // two is a line of the level, as the element is given from any node.
  const std::string corner[3] = {p(0, 0, "m"), p(100, 0, "m"), p(0, 100, "m")};
  for (int high = 0; high < 3; ++high) {
    SCOPED_TRACE(high);
    double f[3] = {0, 0, 0};
    f[high] = 1.5;
    const Lines linear = drawn(unit_zoom, [&] {
      double low = 1e30, top = -1e30;
      DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, f[0], f[1], f[2], low, top, 1.0, 0.0, false, 0);
    });
    EXPECT_TRUE(strokes_line(linear, corner[(high + 1) % 3], corner[(high + 2) % 3]));
    // Quadratic: 3.5 at that corner, 2 on the opposite side, 2.75 between.
    Values q{};
    for (int k = 0; k < 3; ++k) {
      q[k] = k == high ? 3.5 : 2.0;
      q[3 + k] = k == high || (k + 1) % 3 == high ? 2.75 : 2.0;
    }
    const Lines curved = quadratic(kStraight, q, 0, 1.0);
    EXPECT_TRUE(strokes_line(curved, corner[(high + 1) % 3], corner[(high + 2) % 3]));
  }
}

TEST(Plateaus, APlateauOnALevelShowsNoMesh) {
  // Eight triangles of a 2 x 2 square of 100 m squares, every value 2,
  // interval 1: eight fills of the band [2, 3) and no line at all, in linear
  // and quadratic elements; a slope beside the plateau draws the side they
  // share.
  for (const bool curved : {false, true}) {
    SCOPED_TRACE(curved ? "quadratic" : "linear");
    const Lines got = drawn(unit_zoom, [&] {
      double low = 1e30, high = -1e30;
      for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) {
          const double x = 100.0 * i, y = 100.0 * j;
          const double t[2][6] = {{x, y, x + 100, y, x + 100, y + 100}, {x, y, x + 100, y + 100, x, y + 100}};
          for (const auto& c : t) {
            if (!curved) {
              DContour_3Node_Scalar_in_Plane(c[0], c[1], c[2], c[3], c[4], c[5], 2, 2, 2, low, high, 1.0, 0.0, false,
                                             0);
              continue;
            }
            Nodes xy{};
            for (int k = 0; k < 3; ++k) {
              const int m = (k + 1) % 3;
              xy[k] = {c[2 * k], c[2 * k + 1]};
              xy[3 + k] = {0.5 * (c[2 * k] + c[2 * m]), 0.5 * (c[2 * k + 1] + c[2 * m + 1])};
            }
            Values f;
            f.fill(2.0);
            DContour_6Node_Scalar_in_Plane(xy, f, low, high, 1.0, 0.0, false, false, 0);
          }
        }
      }
    });
    EXPECT_EQ(count_of(got, "f"), 8u);
    EXPECT_EQ(count_of(got, "S"), 0u);
    EXPECT_EQ(count_of(got, "fill blue_green"), 1u);
  }
  const Lines beside = drawn(unit_zoom, [&] {
    double low = 1e30, high = -1e30;
    DContour_3Node_Scalar_in_Plane(0, 0, 100, 0, 0, 100, 2, 2, 2, low, high, 1.0, 0.0, false, 0);
    DContour_3Node_Scalar_in_Plane(100, 0, 100, 100, 0, 100, 2, 2.5, 2, low, high, 1.0, 0.0, false, 0);
  });
  EXPECT_EQ(count_of(beside, "S"), 1u);
  EXPECT_TRUE(strokes_line(beside, p(100, 0, "m"), p(0, 100, "m")));
}

TEST(ShallowCrossings, ALevelAlmostAlongASideKeepsItsLine) {
  // A linear field from 41 at node 3 down to about 1 along side 1, which runs
  // from 0.998 to 1.002: the level 1 meets side 1 at its middle at an angle
  // of about 1e-4 rad and runs to side 3 just above node 1.  All 40 levels
  // are drawn, and the 41 bands with them.
  const Values f = {0.998, 1.002, 41, 1.0, 21.001, 20.999};
  std::string console;
  const Lines lines = quadratic(kStraight, f, 2, 1.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(count_of(lines, "S"), 40u);
  EXPECT_TRUE(strokes_line(lines, p(50, 0, "m"), p(0, 0, "m")));
  EXPECT_EQ(count_of(quadratic(kStraight, f, 1, 1.0), "f"), 41u);
}

// The field of six nodal values at (x, y) of an element with straight sides
// and midside nodes at their middles, from the 6-node shape functions.
double on_element(const Nodes& xy, const Values& f, double x, double y) {
  const auto cross = [](double ax, double ay, double bx, double by) { return ax * by - ay * bx; };
  const double area = cross(xy[1][0] - xy[0][0], xy[1][1] - xy[0][1], xy[2][0] - xy[0][0], xy[2][1] - xy[0][1]);
  const double s2 = cross(x - xy[0][0], y - xy[0][1], xy[2][0] - xy[0][0], xy[2][1] - xy[0][1]) / area;
  const double s3 = cross(xy[1][0] - xy[0][0], xy[1][1] - xy[0][1], x - xy[0][0], y - xy[0][1]) / area;
  const double s1 = 1 - s2 - s3;
  return f[0] * s1 * (2 * s1 - 1) + f[1] * s2 * (2 * s2 - 1) + f[2] * s3 * (2 * s3 - 1) +
         4 * (f[3] * s1 * s2 + f[4] * s2 * s3 + f[5] * s3 * s1);
}

// Points along every stroked path of a unit-zoom page, in map metres: each
// straight step and each Bezier step sampled at 20 points.
std::vector<std::array<double, 2>> stroked_points(const Lines& body) {
  std::vector<std::array<double, 2>> out, path;
  double x = 0, y = 0;
  for (const std::string& line : body) {
    if (const auto step = rt_test::path_step(line)) {
      const double ex = step->end_x() - 397.5, ey = step->end_y() - 304.0;
      if (step->op == 'm') {
        path.clear();
        path.push_back({ex, ey});
      } else {
        for (int k = 1; k <= 20; ++k) {
          const double t = k / 20.0, s = 1 - t;
          if (step->op == 'l') {
            path.push_back({x + t * (ex - x), y + t * (ey - y)});
          } else {
            const double x1 = step->v[0] - 397.5, y1 = step->v[1] - 304.0, x2 = step->v[2] - 397.5,
                         y2 = step->v[3] - 304.0;
            path.push_back({s * s * s * x + 3 * s * s * t * x1 + 3 * s * t * t * x2 + t * t * t * ex,
                            s * s * s * y + 3 * s * s * t * y1 + 3 * s * t * t * y2 + t * t * t * ey});
          }
        }
      }
      x = ex;
      y = ey;
    } else if (line == "S") {
      out.insert(out.end(), path.begin(), path.end());
    }
  }
  return out;
}

// Every point of every line of the drawn element lies within 0.5 m of its
// level (one point per metre: the page writer writes a curve whose control
// points lie within 0.5 point of its chord as a straight line, 0.375 point
// off at most); the levels met are returned.
std::set<double> lines_on_their_levels(const Nodes& xy, const Values& f, double ci, const Lines& lines) {
  std::set<double> levels;
  const std::vector<std::array<double, 2>> points = stroked_points(lines);
  EXPECT_GT(points.size(), 20u);
  for (const auto& [x, y] : points) {
    const double h = 1e-4;
    const double gx = (on_element(xy, f, x + h, y) - on_element(xy, f, x - h, y)) / (2 * h);
    const double gy = (on_element(xy, f, x, y + h) - on_element(xy, f, x, y - h)) / (2 * h);
    const double v = on_element(xy, f, x, y);
    const double level = std::round(v / ci) * ci;
    EXPECT_LT(std::fabs(v - level), 0.5 * std::hypot(gx, gy)) << "(" << x << ", " << y << ") " << v;
    levels.insert(level);
  }
  return levels;
}

TEST(PlateauEdges, AQuadraticElementAtTheEdgeOfAPlateauIsDrawnAsTheQuadratic) {
  // The level 4500 runs through corner 1 and midside node 4; side 3 comes
  // back to 4500 within 0.001 of it just before corner 1 (its two roots lie
  // 0.002 apart), touching the level rather than crossing it.  The element
  // is drawn as the quadratic it is, and every line lies on its level.
  const Values f = {4500, 4327, 3538, 4500, 4061, 4260};
  std::string console;
  const Lines lines = quadratic(kStraight, f, 2, 500.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(lines_on_their_levels(kStraight, f, 500.0, lines), (std::set<double>{4000, 4500}));
  // Bands: the quadratic pieces, no linear sub-triangles.
  const Lines bands = quadratic(kStraight, f, 1, 500.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(count_of(bands, "f"), 3u);
}

TEST(Hyperbolas, BranchesAcrossALongElementStayOnTheirLevels) {
  // A sliver 500 m long and 15 m wide from a station mesh, its field a
  // saddle: the level 1 runs out from corner 1 along the sliver and back to
  // side 3, the levels 2 and 3 likewise; each stays on its level all along.
  const Nodes xy = {{{13.703046555539231, 198.25435411605423},
                     {308.93361553246177, 209.66691357421337},
                     {-201.8544164700956, 214.36079734679873},
                     {161.3183310440005, 203.9606338451338},
                     {53.539599531183086, 212.01385546050605},
                     {-94.075684957278185, 206.30757573142648}}};
  const Values f = {1, 0, 0, 0, 0, 3};
  std::string console;
  const Lines lines = quadratic(xy, f, 2, 1.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(lines_on_their_levels(xy, f, 1.0, lines), (std::set<double>{0, 1, 2, 3}));
}

TEST(Touchings, CirclesTouchingASideStayInTheirElementAndBands) {
  // From station meshes: the level 1 of a maximum inside touches side 2 at
  // its midside node (the side's values 0, 1, 0); it is drawn inside the
  // element, on its level (arcs of any angle on the circle).  And a maximum
  // whose circle of the level 3 touches all three sides at their midside
  // nodes (corners 2, midsides 3): the element outside the circle lies in
  // the band [2, 3), as the values along the sides do, the disc in [3, 4).
  const Nodes touching = {{{-139.83027331964965, 194.90381441183547},
                           {-217.70930414035291, 204.92900264905654},
                           {-240.49853420168324, 172.90015854900662},
                           {-178.76978873000127, 199.91640853044601},
                           {-229.10391917101808, 188.91458059903158},
                           {-190.16440376066646, 183.90198648042104}}};
  const Values f = {3, 0, 0, 2, 1, 2};
  std::string console;
  const Lines lines = quadratic(touching, f, 2, 1.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(lines_on_their_levels(touching, f, 1.0, lines), (std::set<double>{1, 2}));
  for (const auto& [x, y] : stroked_points(lines)) {
    for (int k = 0; k < 3; ++k) {
      const auto& a = touching[static_cast<std::size_t>(k)];
      const auto& b = touching[static_cast<std::size_t>((k + 1) % 3)];
      const double outside = ((b[0] - a[0]) * (a[1] - y) - (b[1] - a[1]) * (a[0] - x)) / std::hypot(b[0] - a[0], b[1] - a[1]);
      EXPECT_LT(outside, 0.1) << "(" << x << ", " << y << ") beyond side " << k + 1;
    }
  }

  const Nodes inscribed = {{{-228.53276365633513, 0.40511083527772485},
                            {-313.99439447586479, 64.36709634919896},
                            {-278.14187107370225, -49.984956902905452},
                            {-271.26357906609996, 32.386103592238342},
                            {-296.06813277478352, 7.1910697231467537},
                            {-253.33731736501869, -24.789923033813864}}};
  const Lines bands = quadratic(inscribed, {2, 2, 2, 3, 3, 3}, 1, 1.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(count_of(bands, "f"), 2u);
  EXPECT_EQ(count_of(bands, "fill blue_green"), 1u);
  EXPECT_EQ(count_of(bands, "fill sky_blue__"), 1u);
}

// ------------------------------------------------ velocity elements --

struct Velocity_Case {
  const char* name;
  double lon[3], lat[3];
  double v[6];            // south, east at each node
  double band_middle;     // the band every point inside lies in
  bool lines;             // whether the element draws any line
};

TEST(VelocityOnLevels, ElementsWithNodeSpeedsOnALevelFillTheirInsideAndNothingElse) {
  RT_REQUIRE_GHOSTSCRIPT();
  // Speeds 8 at every node, interval 4, on a Lambert conformal conic map:
  // the same velocity at the three nodes (the speed stays within 2e-5 of 8:
  // on the level, in the band above it, a plateau with no line), two
  // velocities a quarter turn apart (5.7 to 7.9 inside: the band below) and
  // two of the three speeds on the level (8 to 8.06 inside: the band above).
  const Velocity_Case cases[] = {
      {"one velocity", {104.3804255279, 104.5595059732, 104.16}, {35.7151982556, 35.9856211462, 35.88},
       {0, 8, 0, 8, 0, 8}, 10, false},
      {"a quarter turn between", {104.3804255279, 104.5595059732, 104.16}, {35.7151982556, 35.9856211462, 35.88},
       {0, 8, 8, 0, 0, 8}, 6, true},
      {"two speeds on the level", {103.1998153694, 102.8258992149, 103.15}, {34.4300315544, 34.3504265129, 34.11},
       {0, 8, 0, 8, 1, 8}, 10, true},
  };
  for (const Velocity_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Uvec u[3] = {ll(c.lon[0], c.lat[0]), ll(c.lon[1], c.lat[1]), ll(c.lon[2], c.lat[2])};
    const auto set_up = [&] {
      DSet_Lambert_Conformal_Conic(6371000.0, ll(92, 33), Uvec{0, 0, 1}, 0.0);
      double cx = 0, cy = 0;
      Uvec centre;
      DMake_Uvec(u[0] + u[1] + u[2], centre);
      DUvec_to_L3(centre, cx, cy);
      DSet_Zoom(4e5, cx, cy);
    };
    const auto draw = [&](std::int32_t group) {
      double low = 1e30, high = -1e30;
      Contour_3Node_Sphere_Velocity(u[0], u[1], u[2], c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5], low, high,
                                    4.0, 0.0, false, group);
    };
    std::string console;
    EXPECT_EQ(count_of(drawn(set_up, [&] { draw(2); }, &console), "S") > 0, c.lines);
    EXPECT_EQ(console, "");
    // The bands, with swatches of the colours of the bands below and above
    // the level in the corner of the window.
    ConsoleCapture con;
    geom_test::Page page("speeds.ai", cont_test::model());
    ASSERT_TRUE(page.ok());
    set_up();
    for (const double band : {6.0, 10.0}) {
      DSet_Fill_by_Value(band, 4.0, 0.0, false);
      const double x = band == 6.0 ? 30 : 40;
      DNew_L12_Path(1, x, 30);
      DLine_To_L12(x + 10, 30);
      DLine_To_L12(x + 10, 50);
      DLine_To_L12(x, 50);
      DEnd_L12_Path(true, false, true);
    }
    draw(1);
    const Lines body = cont_test::shortened(geom_test::Page::body(page.finish(), false));
    // The element on the page (its sides are straight to well under a point).
    double px[3], py[3];
    for (int k = 0; k < 3; ++k) {
      double x = 0, y = 0;
      DUvec_to_L3(u[k], x, y);
      DL3_to_Page(x, y, px[k], py[k]);
    }
    // Signed distance of a page point inside the element from its nearest side.
    const auto inside_by = [&](double x, double y) {
      double d = 1e30;
      for (int k = 0; k < 3; ++k) {
        const int j = (k + 1) % 3;
        const double ex = px[j] - px[k], ey = py[j] - py[k];
        d = std::min(d, (ex * (y - py[k]) - ey * (x - px[k])) / std::hypot(ex, ey));
      }
      return d;
    };
    // Every point of every path lies in the element (or the swatch).
    for (const std::string& line : body) {
      const auto step = rt_test::path_step(line);
      if (!step || (step->end_x() <= 50 && step->end_y() <= 50)) continue;
      EXPECT_GT(inside_by(step->end_x(), step->end_y()), -0.1) << line;
    }
    const rt_test::Rendered image = rt_test::render_ai(page.file(), 144.0);
    ASSERT_TRUE(rt_test::rendered_cleanly(image));
    const rt_test::Rgb band = image.at(c.band_middle == 6 ? 35 : 45, 40);
    const rt_test::Rgb other = image.at(c.band_middle == 6 ? 45 : 35, 40), paper{255, 255, 255};
    // Inside, clear of the sides: the band of the speeds there; the other
    // band only along a side on the level, where the speed stays within
    // 1e-5 of it.  Outside: nothing.
    long inside = 0, in_band = 0, in_other = 0, painted_outside = 0;
    std::string first_wrong;
    for (int row = 0; row < image.height; ++row) {
      for (int col = 0; col < image.width; ++col) {
        const double x = image.llx + (col + 0.5) * 72.0 / image.dpi;
        const double y = image.lly + (image.height - row - 0.5) * 72.0 / image.dpi;
        if (x < 60 && y < 60) continue;
        const double d = inside_by(x, y);
        const rt_test::Rgb got = image.pixel(col, row);
        if (d > 1.0) {
          ++inside;
          if (got == band) ++in_band;
          if (got == other) ++in_other;
        }
        const bool wrong = (d > 1.0 && !(got == band) && !(got == other)) || (d < -1.0 && !(got == paper));
        if (d < -1.0 && wrong) ++painted_outside;
        if (wrong && first_wrong.empty()) {
          first_wrong = testing::PrintToString(got) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
        }
      }
    }
    EXPECT_EQ(in_band + in_other, inside) << first_wrong;
    EXPECT_LT(in_other, inside / 1000 + 1);
    EXPECT_EQ(painted_outside, 0) << first_wrong;
    EXPECT_GT(inside, 1000);
  }
}

}  // namespace
