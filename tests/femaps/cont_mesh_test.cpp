// Whole meshes like those of real station networks (tests/femaps/
// station_mesh.hpp) drawn element by element, with data as real grids have
// them: integer values, flat at a level over a region, zero on the edge of
// the mesh; velocities with integer components, one velocity over a block,
// none on the edge.  Linear and quadratic elements in the plane, linear
// elements and velocity elements on the sphere.  What is drawn is checked
// against an independent evaluation of the elements' shape functions, from
// the written paths and from the rendered bands:
//  - every level curve is stroked, the sides on a level included, and no
//    line lies off its level or inside a plateau;
//  - every pixel inside the mesh is painted, none outside it;
//  - the area of each band lies within 0.5 % of the mesh's area of where
//    the field lies in that band.
// Inside a plateau on a level, values within 0.001 interval of it count as
// on it (in the band above): the speed inside an element of one velocity on
// a level strays from it by rounding only.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "femaps/contour_linear.hpp"
#include "femaps/contour_quadratic.hpp"
#include "femaps/velocity_contours.hpp"
#include "illustrator/ai_paths.hpp"
#include "overlays/value_colors.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/femaps/station_mesh.hpp"
#include "tests/support/ai_lines.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using mesh_test::Point;
using mesh_test::Triangle;

constexpr double kOnLevel = 0.001;
// Page point of the map-plane origin at the unit zoom.
constexpr double kOx = 397.5, kOy = 304.0;

// ------------------------------------------------------------- meshes --

// A station network in the box [-320, 320] x [-225, 215] metres, its
// triangles checked to tile one region: counter-clockwise, no side used
// twice the same way, the outline one closed loop whose area is theirs.
struct Network {
  std::vector<Point> p;
  std::vector<Triangle> t;
  std::vector<bool> on_edge;   // node on the edge of the mesh
  std::set<std::pair<int, int>> edge_sides;
};

// The stations of the seed in the box; triangulated where they lie, or
// where place puts them (triangles counter-clockwise there).
Network network(std::uint64_t seed, int stations, const std::function<Point(const Point&)>& place = nullptr) {
  Network net;
  net.p = mesh_test::station_points(seed, stations, 640, 440);
  for (Point& q : net.p) q = {q[0] - 320, q[1] - 225};
  std::vector<Point> placed = net.p;
  if (place) {
    for (Point& q : placed) q = place(q);
  }
  net.t = mesh_test::delaunay(placed);
  const std::vector<Point> box = net.p;
  net.p = placed;
  net.on_edge = mesh_test::edge_nodes(static_cast<int>(net.p.size()), net.t);
  std::map<std::pair<int, int>, int> directed;
  double area = 0;
  for (const Triangle& tri : net.t) {
    const double a = mesh_test::orient(net.p[tri[0]], net.p[tri[1]], net.p[tri[2]]);
    EXPECT_GT(a, 0.0);
    area += 0.5 * a;
    for (int e = 0; e < 3; ++e) ++directed[{tri[e], tri[(e + 1) % 3]}];
  }
  double outline = 0;
  for (const auto& [side, n] : directed) {
    EXPECT_EQ(n, 1);
    if (directed.count({side.second, side.first}) == 0) {
      net.edge_sides.insert(side);
      outline += 0.5 * (net.p[side.first][0] * net.p[side.second][1] - net.p[side.second][0] * net.p[side.first][1]);
    }
  }
  EXPECT_NEAR(outline, area, 1e-9 * area);
  net.p = box;
  return net;
}

// The station field: a hill with waves, flat at 8 where it rises above, as
// a value in the box.
double hill(double x, double y) {
  const double h = 1.0 + 10.0 * std::exp(-((x - 60) * (x - 60) / (180.0 * 180.0) + (y + 10) * (y + 10) / (120.0 * 120.0))) +
                   2.5 * std::sin(x / 70.0) * std::cos(y / 55.0);
  return std::min(h, 8.0);
}

// --------------------------------------------------------- the checks --

// The drawn field as the checks see it, in page points.
struct Drawn_Field {
  std::vector<Point> page;     // node positions
  std::vector<Triangle> t;
  // The field at a page point in triangle k with barycentric coordinates w.
  std::function<double(int, const std::array<double, 3>&, double, double)> value;
  std::vector<bool> plateau;                  // constant on a level: strokes none
  std::vector<std::array<bool, 3>> level_side;  // side (k, k + 1) on a level, element not a plateau
  double ci = 1.0, mid = 0.0;
  int first_band = 0, last_band = 0;
  double on_tolerance = 0.3;    // a level curve lies this near its line (points)
  double area_tolerance = 0.005;
};

// The band of a value: inside a plateau on a level, within kOnLevel
// interval of it counts as on it.
int band_of(double v, double ci, bool plateau) {
  return static_cast<int>(std::floor(v / ci + (plateau ? kOnLevel : 0.0)));
}

// Straight segments of the stroked paths (Beziers in 12 pieces).
struct Strokes {
  std::vector<std::array<double, 4>> segments;
  std::map<std::pair<int, int>, std::vector<int>> cells;
  static constexpr double kCell = 4.0;
  explicit Strokes(const cont_test::Lines& body) {
    std::vector<std::array<double, 4>> path;
    double x = 0, y = 0;
    for (const std::string& line : body) {
      if (const auto step = rt_test::path_step(line)) {
        const double ex = step->end_x(), ey = step->end_y();
        if (step->op == 'm') path.clear();
        const bool marker = x == 1.0 && y == 1.0 && ex == 2.0 && ey == 2.0;
        if (step->op == 'l' && !marker) path.push_back({x, y, ex, ey});
        if (step->op == 'c') {
          double px = x, py = y;
          for (int k = 1; k <= 12; ++k) {
            const double t = k / 12.0, s = 1 - t;
            const double qx = s * s * s * x + 3 * s * s * t * step->v[0] + 3 * s * t * t * step->v[2] + t * t * t * ex;
            const double qy = s * s * s * y + 3 * s * s * t * step->v[1] + 3 * s * t * t * step->v[3] + t * t * t * ey;
            path.push_back({px, py, qx, qy});
            px = qx;
            py = qy;
          }
        }
        x = ex;
        y = ey;
      } else if (line == "S") {
        segments.insert(segments.end(), path.begin(), path.end());
        path.clear();
      }
    }
    index();
  }
  void index() {
    for (int n = 0; n < static_cast<int>(segments.size()); ++n) {
      const auto& s = segments[static_cast<std::size_t>(n)];
      for (int i = cell(std::min(s[0], s[2])); i <= cell(std::max(s[0], s[2])); ++i) {
        for (int j = cell(std::min(s[1], s[3])); j <= cell(std::max(s[1], s[3])); ++j) cells[{i, j}].push_back(n);
      }
    }
  }
  static int cell(double v) { return static_cast<int>(std::floor(v / kCell)); }
  // Whether a stroke passes within r of (x, y) (r up to kCell).
  bool near(double x, double y, double r) const {
    for (int i = cell(x) - 1; i <= cell(x) + 1; ++i) {
      for (int j = cell(y) - 1; j <= cell(y) + 1; ++j) {
        const auto it = cells.find({i, j});
        if (it == cells.end()) continue;
        for (int n : it->second) {
          const auto& s = segments[static_cast<std::size_t>(n)];
          const double dx = s[2] - s[0], dy = s[3] - s[1], len2 = dx * dx + dy * dy;
          const double t = len2 > 0 ? std::clamp(((x - s[0]) * dx + (y - s[1]) * dy) / len2, 0.0, 1.0) : 0.0;
          if (std::hypot(s[0] + t * dx - x, s[1] + t * dy - y) <= r) return true;
        }
      }
    }
    return false;
  }
};

// Draws every element, and after each a marker path in the page's corner.
template <class Draw>
void draw_elements(const Drawn_Field& f, std::int32_t group, Draw draw) {
  for (const Triangle& tri : f.t) {
    draw(group, tri);
    DNew_L12_Path(1, 1.0, 1.0);
    DLine_To_L12(2.0, 2.0);
    DEnd_L12_Path(false, true, false);
  }
}

// Each element's paths, split at the markers, lie in the element: every
// point they pass (ends of steps, middles of curves) within 0.3 point of it.
// Returns the number of elements that draw outside themselves.
// The body may begin with paths of other things, up to a first marker.
int drawn_outside_their_elements(const Drawn_Field& f, const cont_test::Lines& body, bool preamble,
                                 std::string* first) {
  int outside = 0;
  std::size_t k = 0;
  bool out = false, before = preamble;
  double x = 0, y = 0;
  const auto away = [&](double px, double py) {
    const Triangle& tri = f.t[k];
    double d = -1e30;
    for (int e = 0; e < 3; ++e) {
      const Point& a = f.page[static_cast<std::size_t>(tri[e])];
      const Point& b = f.page[static_cast<std::size_t>(tri[(e + 1) % 3])];
      d = std::max(d, ((b[0] - a[0]) * (a[1] - py) - (b[1] - a[1]) * (a[0] - px)) / std::hypot(b[0] - a[0], b[1] - a[1]));
    }
    return d;   // positive outside
  };
  for (const std::string& line : body) {
    const auto step = rt_test::path_step(line);
    if (!step) continue;
    if (step->op == 'm' && step->end_x() == 1.0 && step->end_y() == 1.0) {
      if (out) ++outside;
      out = false;
      if (!before) ++k;
      before = false;
      continue;
    }
    if (before) continue;
    if (step->op == 'l' && step->end_x() == 2.0 && step->end_y() == 2.0) continue;
    if (k >= f.t.size()) break;
    bool here = away(step->end_x(), step->end_y()) > 0.3;
    if (step->op == 'c') {
      const double mx = 0.125 * x + 0.375 * step->v[0] + 0.375 * step->v[2] + 0.125 * step->end_x();
      const double my = 0.125 * y + 0.375 * step->v[1] + 0.375 * step->v[3] + 0.125 * step->end_y();
      here = here || away(mx, my) > 0.3;
    }
    if (here && !out && first->empty()) *first = "element " + std::to_string(k) + ": " + line;
    out = out || here;
    x = step->end_x();
    y = step->end_y();
  }
  return outside;
}

// Draws the bands (group 1) with swatches of every band's colour above the
// mesh and the lines (group 2), on two pages, and checks them against the
// field.  draw(group, triangle) draws one element after set_up.
template <class SetUp, class Draw>
void check_drawing(const char* name, const Drawn_Field& f, SetUp set_up, Draw draw) {
  SCOPED_TRACE(name);
  const mesh_test::Locator where(f.page, f.t, 8.0);
  const auto value_at = [&](double x, double y, double* v) {
    std::array<double, 3> w{};
    const int k = where.find(x, y, &w);
    if (k >= 0) *v = f.value(k, w, x, y);
    return k;
  };

  // ---- bands ----
  std::string console;
  ConsoleCapture con;
  geom_test::Page page("bands.ai", cont_test::model());
  ASSERT_TRUE(page.ok());
  set_up();
  for (int b = f.first_band; b <= f.last_band; ++b) {
    DSet_Fill_by_Value((b + 0.5) * f.ci, f.ci, f.mid, false);
    const double x = 40.0 + 20.0 * (b - f.first_band);
    DNew_L12_Path(1, x, 562);
    DLine_To_L12(x + 12, 562);
    DLine_To_L12(x + 12, 576);
    DLine_To_L12(x, 576);
    DEnd_L12_Path(true, false, true);
  }
  DNew_L12_Path(1, 1.0, 1.0);
  DLine_To_L12(2.0, 2.0);
  DEnd_L12_Path(false, true, false);
  draw_elements(f, 1, draw);
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
  std::string outside_element;
  EXPECT_EQ(drawn_outside_their_elements(f, cont_test::shortened(geom_test::Page::body(page.finish(), false)), true,
                                         &outside_element),
            0)
      << outside_element;
  const rt_test::Rendered image = rt_test::render_ai(page.file(), 144.0);
  ASSERT_TRUE(rt_test::rendered_cleanly(image));
  std::map<std::array<int, 3>, int> band_of_colour;
  for (int b = f.first_band; b <= f.last_band; ++b) {
    const rt_test::Rgb c = image.at(46.0 + 20.0 * (b - f.first_band), 569);
    EXPECT_TRUE(band_of_colour.emplace(std::array<int, 3>{c.r, c.g, c.b}, b).second) << "band " << b;
  }
  EXPECT_EQ(band_of_colour.count({255, 255, 255}), 0u);
  // Each pixel's triangle (-1 outside the mesh) and band.
  const int W = image.width, H = image.height;
  std::vector<int> tri(static_cast<std::size_t>(W * H), -1), truth(static_cast<std::size_t>(W * H), 0);
  for (int row = 0; row < H; ++row) {
    for (int col = 0; col < W; ++col) {
      const double x = image.llx + (col + 0.5) * 72.0 / image.dpi;
      const double y = image.lly + (H - row - 0.5) * 72.0 / image.dpi;
      if (y > 555) continue;
      double v = 0;
      const std::size_t at = static_cast<std::size_t>(row * W + col);
      tri[at] = value_at(x, y, &v);
      if (tri[at] >= 0) truth[at] = band_of(v, f.ci, f.plateau[static_cast<std::size_t>(tri[at])]);
    }
  }
  // Clear of the mesh's edge by two pixels: inside or outside alike.
  const auto clear = [&](int col, int row, bool inside) {
    for (int dr = -2; dr <= 2; ++dr) {
      for (int dc = -2; dc <= 2; ++dc) {
        const int c = col + dc, r = row + dr;
        const bool in = c >= 0 && r >= 0 && c < W && r < H && tri[static_cast<std::size_t>(r * W + c)] >= 0;
        if (in != inside) return false;
      }
    }
    return true;
  };
  long mesh = 0, unpainted = 0, unknown = 0, outside = 0;
  std::map<int, long> drawn_area, true_area;
  std::string first_problem;
  for (int row = 0; row < H; ++row) {
    for (int col = 0; col < W; ++col) {
      const std::size_t at = static_cast<std::size_t>(row * W + col);
      const rt_test::Rgb c = image.pixel(col, row);
      const double x = image.llx + (col + 0.5) * 72.0 / image.dpi;
      const double y = image.lly + (H - row - 0.5) * 72.0 / image.dpi;
      const bool paper = c == rt_test::Rgb{255, 255, 255};
      if (tri[at] < 0) {
        if (y < 555 && (x > 5 || y > 5) && !paper && clear(col, row, false)) {
          ++outside;
          if (first_problem.empty()) first_problem = "painted outside at " + std::to_string(x) + ", " + std::to_string(y);
        }
        continue;
      }
      ++mesh;
      if (!clear(col, row, true)) continue;
      ++true_area[truth[at]];
      const auto known = band_of_colour.find({c.r, c.g, c.b});
      if (known != band_of_colour.end()) {
        ++drawn_area[known->second];
      } else if (paper) {
        ++unpainted;
        if (first_problem.empty()) first_problem = "unpainted at " + std::to_string(x) + ", " + std::to_string(y);
      } else {
        ++unknown;
      }
    }
  }
  EXPECT_GT(mesh, 100000);
  EXPECT_EQ(unpainted, 0) << first_problem;
  EXPECT_EQ(outside, 0) << first_problem;
  EXPECT_EQ(unknown, 0);
  for (int b = f.first_band; b <= f.last_band; ++b) {
    EXPECT_NEAR(static_cast<double>(drawn_area[b]) / mesh, static_cast<double>(true_area[b]) / mesh, f.area_tolerance)
        << "band " << b;
  }

  // ---- lines ----
  const cont_test::Lines body = cont_test::drawn(set_up, [&] { draw_elements(f, 2, draw); }, &console);
  outside_element.clear();
  EXPECT_EQ(drawn_outside_their_elements(f, body, false, &outside_element), 0) << outside_element;
  const Strokes strokes(body);
  EXPECT_GT(strokes.segments.size(), 100u);
  // The side of a level a point lies on; a plateau on the level lies on it.
  const double tolv = kOnLevel * f.ci;
  const auto sign = [&](double v, bool plateau) {
    if (plateau && std::fabs(v) < tolv) return 0;
    return v > 0 ? 1 : v < 0 ? -1 : 0;
  };
  // Every level curve: where the field passes a level between two points
  // 1 point apart, a line lies near.
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (const Point& q : f.page) {
    x0 = std::min(x0, q[0]);
    y0 = std::min(y0, q[1]);
    x1 = std::max(x1, q[0]);
    y1 = std::max(y1, q[1]);
  }
  long crossings = 0, unstroked = 0;
  std::string first_unstroked;
  const int nx = static_cast<int>(x1 - x0) + 1, ny = static_cast<int>(y1 - y0) + 1;
  std::vector<double> grid(static_cast<std::size_t>(nx * ny), 0.0);
  std::vector<bool> in(static_cast<std::size_t>(nx * ny), false), flat(static_cast<std::size_t>(nx * ny), false);
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      double v = 0;
      const int k = value_at(x0 + i, y0 + j, &v);
      in[static_cast<std::size_t>(j * nx + i)] = k >= 0;
      flat[static_cast<std::size_t>(j * nx + i)] = k >= 0 && f.plateau[static_cast<std::size_t>(k)];
      grid[static_cast<std::size_t>(j * nx + i)] = v;
    }
  }
  for (int j = 0; j < ny; ++j) {
    for (int i = 0; i < nx; ++i) {
      const std::size_t a = static_cast<std::size_t>(j * nx + i);
      if (!in[a]) continue;
      for (const auto& [di, dj] : {std::pair{1, 0}, std::pair{0, 1}}) {
        if (i + di >= nx || j + dj >= ny) continue;
        const std::size_t b = static_cast<std::size_t>((j + dj) * nx + i + di);
        if (!in[b]) continue;
        const double va = grid[a], vb = grid[b];
        for (int k = static_cast<int>(std::floor(std::min(va, vb) / f.ci)); k * f.ci <= std::max(va, vb) + tolv; ++k) {
          if (sign(va - k * f.ci, flat[a]) == sign(vb - k * f.ci, flat[b])) continue;
          ++crossings;
          const double mx = x0 + i + 0.5 * di, my = y0 + j + 0.5 * dj;
          if (!strokes.near(mx, my, f.on_tolerance + 0.5)) {
            ++unstroked;
            if (first_unstroked.empty()) first_unstroked = "level " + std::to_string(k * f.ci) + " at " + std::to_string(mx) + ", " + std::to_string(my);
          }
        }
      }
    }
  }
  EXPECT_GT(crossings, 1000);
  EXPECT_EQ(unstroked, 0) << first_unstroked;
  // The sides on a level, those on the edge of the mesh included.
  long sides = 0, unstroked_sides = 0;
  for (std::size_t k = 0; k < f.t.size(); ++k) {
    for (int e = 0; e < 3; ++e) {
      if (!f.level_side[k][static_cast<std::size_t>(e)]) continue;
      ++sides;
      const Point& a = f.page[static_cast<std::size_t>(f.t[k][e])];
      const Point& b = f.page[static_cast<std::size_t>(f.t[k][(e + 1) % 3])];
      for (int s = 1; s < 10; ++s) {
        if (!strokes.near(a[0] + s * (b[0] - a[0]) / 10, a[1] + s * (b[1] - a[1]) / 10, 0.2)) {
          ++unstroked_sides;
          break;
        }
      }
    }
  }
  EXPECT_GT(sides, 10);
  EXPECT_EQ(unstroked_sides, 0);
  // Every line: on the mesh, on a level, and not inside a plateau.
  long off_mesh = 0, off_level = 0, in_plateau = 0;
  std::string first_off;
  for (const auto& s : strokes.segments) {
    for (const double t : {0.0, 0.5}) {
      const double x = s[0] + t * (s[2] - s[0]), y = s[1] + t * (s[3] - s[1]);
      // The field's range within r of the point: on rings about it and, for
      // the ridges and valleys along sides, at the nearest point of every
      // side near it.
      const double r = f.on_tolerance + 0.3;
      double lo = 1e30, hi = -1e30;
      bool by_slope = false;
      const auto sample = [&](int k, double px, double py) {
        const std::array<double, 3> w = where.weights(k, px, py);
        if (w[0] < -1e-9 || w[1] < -1e-9 || w[2] < -1e-9) return;
        const double v = f.value(k, w, px, py);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        if (!f.plateau[static_cast<std::size_t>(k)] && std::hypot(px - x, py - y) <= 0.3) by_slope = true;
      };
      for (const int k : where.near(x, y, r)) {
        for (int d = 0; d <= 24; ++d) {
          const double rd = d == 0 ? 0.0 : d <= 12 ? 0.3 : r;
          sample(k, x + rd * std::cos(0.523598775598299 * d), y + rd * std::sin(0.523598775598299 * d));
        }
        for (int e = 0; e < 3; ++e) {
          const Point& a = f.page[static_cast<std::size_t>(f.t[static_cast<std::size_t>(k)][e])];
          const Point& b = f.page[static_cast<std::size_t>(f.t[static_cast<std::size_t>(k)][(e + 1) % 3])];
          const double dx = b[0] - a[0], dy = b[1] - a[1];
          const double u = std::clamp(((x - a[0]) * dx + (y - a[1]) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
          const double px = a[0] + u * dx, py = a[1] + u * dy;
          if (std::hypot(px - x, py - y) <= r) sample(k, px, py);
        }
      }
      if (hi < lo) {
        ++off_mesh;
        continue;
      }
      // Or, within an element too thin for the samples, a level within the
      // distance r at the field's slope there.
      bool level_near = false;
      for (const int k : where.near(x, y, r)) {
        const std::array<double, 3> w = where.weights(k, x, y);
        if (w[0] < -0.01 || w[1] < -0.01 || w[2] < -0.01) continue;
        const auto at = [&](double px, double py) { return f.value(k, where.weights(k, px, py), px, py); };
        const double v = at(x, y), h = 0.01;
        const double slope = std::hypot(at(x + h, y) - at(x - h, y), at(x, y + h) - at(x, y - h)) / (2 * h);
        if (std::fabs(v - std::round(v / f.ci) * f.ci) <= slope * r + tolv) level_near = true;
      }
      const bool level_between = std::floor((hi + tolv) / f.ci) * f.ci >= lo - tolv || level_near;
      if (!level_between) {
        ++off_level;
        if (first_off.empty()) first_off = "off its level at " + std::to_string(x) + ", " + std::to_string(y);
      }
      if (!by_slope) ++in_plateau;
    }
  }
  EXPECT_EQ(off_mesh, 0);
  EXPECT_EQ(off_level, 0) << first_off;
  EXPECT_EQ(in_plateau, 0);
  EXPECT_EQ(con.text().find("WARNING"), std::string::npos) << con.text().substr(0, 600);
  EXPECT_EQ(console.find("WARNING"), std::string::npos) << console.substr(0, 600);
}

// ---------------------------------------------------------- the plane --

TEST(StationMesh, LinearAndQuadraticElementsInThePlane) {
  RT_REQUIRE_GHOSTSCRIPT();
  const Network net = network(20240607, 420);
  const std::size_t nodes = net.p.size();
  // Nodal values: the hill rounded to integers, 0 on the edge of the mesh.
  std::vector<double> f(nodes);
  for (std::size_t n = 0; n < nodes; ++n) f[n] = net.on_edge[n] ? 0.0 : std::round(hill(net.p[n][0], net.p[n][1]));
  // Midside values of the quadratic elements, one per side.
  std::map<std::pair<int, int>, double> mid;
  for (const Triangle& tri : net.t) {
    for (int e = 0; e < 3; ++e) {
      const int a = tri[e], b = tri[(e + 1) % 3];
      const bool edge = net.edge_sides.count({a, b}) > 0;
      mid[{std::min(a, b), std::max(a, b)}] =
          edge ? 0.0 : std::round(hill(0.5 * (net.p[a][0] + net.p[b][0]), 0.5 * (net.p[a][1] + net.p[b][1])));
    }
  }
  const auto mid_of = [&](int a, int b) { return mid.at({std::min(a, b), std::max(a, b)}); };

  Drawn_Field field;
  field.t = net.t;
  field.ci = 1.0;
  field.mid = 4.0;
  field.first_band = -2;
  field.last_band = 8;
  for (const Point& q : net.p) field.page.push_back({q[0] + kOx, q[1] + kOy});
  const auto plateaus = [&](bool quadratic) {
    field.plateau.assign(net.t.size(), false);
    field.level_side.assign(net.t.size(), {false, false, false});
    for (std::size_t k = 0; k < net.t.size(); ++k) {
      const Triangle& tri = net.t[k];
      bool constant = true;
      for (int e = 0; e < 3; ++e) {
        const int a = tri[e], b = tri[(e + 1) % 3];
        constant = constant && f[a] == f[b] && (!quadratic || mid_of(a, b) == f[a]);
      }
      field.plateau[k] = constant;
      for (int e = 0; e < 3; ++e) {
        const int a = tri[e], b = tri[(e + 1) % 3];
        field.level_side[k][static_cast<std::size_t>(e)] = !constant && f[a] == f[b] && (!quadratic || mid_of(a, b) == f[a]);
      }
    }
  };

  plateaus(false);
  field.on_tolerance = 0.3;
  field.value = [&](int k, const std::array<double, 3>& w, double, double) {
    const Triangle& tri = net.t[static_cast<std::size_t>(k)];
    return w[0] * f[tri[0]] + w[1] * f[tri[1]] + w[2] * f[tri[2]];
  };
  check_drawing("linear", field, cont_test::unit_zoom, [&](std::int32_t group, const Triangle& tri) {
    double low = 1e30, high = -1e30;
    DContour_3Node_Scalar_in_Plane(net.p[tri[0]][0], net.p[tri[0]][1], net.p[tri[1]][0], net.p[tri[1]][1],
                                   net.p[tri[2]][0], net.p[tri[2]][1], f[tri[0]], f[tri[1]], f[tri[2]], low, high, 1.0,
                                   4.0, false, group);
  });

  plateaus(true);
  field.on_tolerance = 0.5;
  field.value = [&](int k, const std::array<double, 3>& w, double, double) {
    const Triangle& tri = net.t[static_cast<std::size_t>(k)];
    double v = 0;
    for (int e = 0; e < 3; ++e) {
      const int a = tri[e], b = tri[(e + 1) % 3];
      const double s = w[static_cast<std::size_t>(e)], t = w[static_cast<std::size_t>((e + 1) % 3)];
      v += s * (2 * s - 1) * f[a] + 4 * s * t * mid_of(a, b);
    }
    return v;
  };
  check_drawing("quadratic", field, cont_test::unit_zoom, [&](std::int32_t group, const Triangle& tri) {
    double low = 1e30, high = -1e30;
    std::array<std::array<double, 2>, 6> xy{};
    std::array<double, 6> v{};
    for (int e = 0; e < 3; ++e) {
      const int a = tri[e], b = tri[(e + 1) % 3];
      xy[e] = net.p[a];
      xy[3 + e] = {0.5 * (net.p[a][0] + net.p[b][0]), 0.5 * (net.p[a][1] + net.p[b][1])};
      v[e] = f[a];
      v[3 + e] = mid_of(a, b);
    }
    DContour_6Node_Scalar_in_Plane(xy, v, low, high, 1.0, 4.0, false, false, group);
  });
}

// --------------------------------------------------------- the sphere --

constexpr double kR = 6371000.0;
constexpr double kDeg = 0.0174532925199433;

Uvec ll(double lon, double lat) {
  return Uvec{std::cos(lat * kDeg) * std::cos(lon * kDeg), std::cos(lat * kDeg) * std::sin(lon * kDeg),
              std::sin(lat * kDeg)};
}
Uvec unit_of(const Uvec& v) { return (1.0 / std::sqrt(DDot(v, v))) * v; }
Uvec cross_of(const Uvec& a, const Uvec& b) {
  return Uvec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

// The gnomonic map about P written out: a point goes to where the line from
// the centre through it meets the plane touching the sphere at P, north up.
struct Gnomonic {
  Uvec P, north, east;
  explicit Gnomonic(const Uvec& p) : P(p) {
    east = unit_of(Uvec{-p.y, p.x, 0.0});
    north = cross_of(p, east);
  }
  Point map(const Uvec& u) const {
    const double a = DDot(u, P);
    return {kR * DDot(u, east) / a, kR * DDot(u, north) / a};
  }
  Uvec sphere(double x, double y) const { return unit_of(P + (x / kR) * east + (y / kR) * north); }
};

// A spherical element's linear field at u: linear in the plane of its
// nodes, which u is sent to from the centre.
double linear_on_sphere(const Uvec (&n)[3], const double (&f)[3], const Uvec& u) {
  const Uvec normal = cross_of(n[1] - n[0], n[2] - n[0]);
  const Uvec q = (DDot(normal, n[0]) / DDot(normal, u)) * u;
  const double whole = DDot(normal, normal);
  double v = 0;
  for (int k = 0; k < 3; ++k) {
    const Uvec& b = n[(k + 1) % 3];
    const Uvec& c = n[(k + 2) % 3];
    v += f[k] * DDot(cross_of(b - q, c - q), normal) / whole;
  }
  return v;
}

// A velocity element's speed at u: each node's velocity (south, east) as a
// vector of space, weighted by u's coordinates in the basis of the three
// nodes, and the part of the sum along the sphere at u.
double speed_on_sphere(const Uvec (&n)[3], const double (&v)[6], const Uvec& u) {
  Uvec sum{0, 0, 0};
  const double volume = DDot(n[0], cross_of(n[1], n[2]));
  for (int k = 0; k < 3; ++k) {
    const double w = DDot(u, cross_of(n[(k + 1) % 3], n[(k + 2) % 3])) / volume;
    const double theta = std::acos(n[k].z), phi = std::atan2(n[k].y, n[k].x);
    const Uvec south{std::cos(theta) * std::cos(phi), std::cos(theta) * std::sin(phi), -std::sin(theta)};
    const Uvec east{-std::sin(phi), std::cos(phi), 0.0};
    sum = sum + (w * v[2 * k]) * south + (w * v[2 * k + 1]) * east;
  }
  const Uvec along = sum - DDot(sum, u) * u;
  return std::sqrt(DDot(along, along));
}

TEST(StationMesh, LinearAndVelocityElementsOnTheSphere) {
  RT_REQUIRE_GHOSTSCRIPT();
  // The network spread over 78 to 104 E, 26 to 40 N (like the stations of
  // Tibet) on a gnomonic map about (91 E, 33 N), on which the elements'
  // sides are straight.
  // The stations are triangulated on the map, where the sides are straight.
  const Gnomonic map(ll(91, 33));
  const auto station = [](const Point& q) { return ll(78 + 26 * (q[0] + 320) / 640, 26 + 14 * (q[1] + 225) / 440); };
  const Network net = network(77031, 420,
                              [&](const Point& q) { return map.map(station(q)); });
  const std::size_t nodes = net.p.size();
  std::vector<Uvec> u(nodes);
  for (std::size_t n = 0; n < nodes; ++n) u[n] = station(net.p[n]);
  double x0 = 1e30, y0 = 1e30, x1 = -1e30, y1 = -1e30;
  for (const Uvec& q : u) {
    const Point m = map.map(q);
    x0 = std::min(x0, m[0]);
    y0 = std::min(y0, m[1]);
    x1 = std::max(x1, m[0]);
    y1 = std::max(y1, m[1]);
  }
  const double scale = 2834.645688 * std::max((x1 - x0) / 640, (y1 - y0) / 440);
  const auto set_up = [&] {
    DSet_Gnomonic(kR, ll(91, 33));
    DSet_Zoom(scale, 0.5 * (x0 + x1), 0.5 * (y0 + y1) + 0.5 * (y1 - y0) / 440 * 20);
  };
  Drawn_Field field;
  field.t = net.t;
  {
    ConsoleCapture con;
    geom_test::Page page("setup.ai", cont_test::model());
    set_up();
    for (const Uvec& q : u) {
      const Point m = map.map(q);
      double mx = 0, my = 0, px = 0, py = 0;
      DUvec_to_L3(q, mx, my);
      EXPECT_NEAR(mx, m[0], 1e-6);
      EXPECT_NEAR(my, m[1], 1e-6);
      DL3_to_Page(m[0], m[1], px, py);
      field.page.push_back({px, py});
    }
    page.finish();
  }
  const auto sphere_at = [&](double px, double py) {
    double mx = 0, my = 0;
    DPage_to_L3(px, py, mx, my);
    return map.sphere(mx, my);
  };
  const auto nodes_of = [&](int k, Uvec (&n)[3]) {
    for (int e = 0; e < 3; ++e) n[e] = u[static_cast<std::size_t>(net.t[static_cast<std::size_t>(k)][e])];
  };

  // The hill, as in the plane.
  std::vector<double> f(nodes);
  for (std::size_t n = 0; n < nodes; ++n) f[n] = net.on_edge[n] ? 0.0 : std::round(hill(net.p[n][0], net.p[n][1]));
  field.ci = 1.0;
  field.mid = 4.0;
  field.first_band = -2;
  field.last_band = 8;
  field.on_tolerance = 0.3;
  field.plateau.assign(net.t.size(), false);
  field.level_side.assign(net.t.size(), {false, false, false});
  for (std::size_t k = 0; k < net.t.size(); ++k) {
    const Triangle& tri = net.t[k];
    field.plateau[k] = f[tri[0]] == f[tri[1]] && f[tri[1]] == f[tri[2]];
    for (int e = 0; e < 3; ++e) {
      field.level_side[k][static_cast<std::size_t>(e)] = !field.plateau[k] && f[tri[e]] == f[tri[(e + 1) % 3]];
    }
  }
  field.value = [&](int k, const std::array<double, 3>&, double px, double py) {
    Uvec n[3];
    nodes_of(k, n);
    const Triangle& tri = net.t[static_cast<std::size_t>(k)];
    const double v[3] = {f[tri[0]], f[tri[1]], f[tri[2]]};
    return linear_on_sphere(n, v, sphere_at(px, py));
  };
  check_drawing("linear", field, set_up, [&](std::int32_t group, const Triangle& tri) {
    double low = 1e30, high = -1e30;
    DContour_3Node_Scalar_on_Sphere(u[tri[0]], u[tri[1]], u[tri[2]], f[tri[0]], f[tri[1]], f[tri[2]], low, high, 1.0,
                                    4.0, false, group);
  });

  // Velocities in mm/a with integer components: eastward motion growing
  // toward a centre, a block moving at 8 mm/a due east, none on the edge.
  std::vector<std::array<double, 2>> vel(nodes);   // south, east
  for (std::size_t n = 0; n < nodes; ++n) {
    const double x = net.p[n][0], y = net.p[n][1];
    if (net.on_edge[n]) {
      vel[n] = {0, 0};
    } else if (std::hypot(x + 150, y - 60) < 90) {
      vel[n] = {0, 8};
    } else {
      vel[n] = {std::round(5 * std::cos(x / 90) * std::sin(y / 70)),
                std::round(4 + 11 * std::exp(-((x - 90) * (x - 90) + (y + 40) * (y + 40)) / (2 * 150.0 * 150.0)))};
    }
  }
  field.ci = 4.0;
  field.mid = 8.0;
  field.first_band = 0;
  field.last_band = 4;
  field.on_tolerance = 1.0;
  for (std::size_t k = 0; k < net.t.size(); ++k) {
    const Triangle& tri = net.t[k];
    const auto on_level = [&](int a) { return std::fmod(std::hypot(vel[a][0], vel[a][1]), 4.0) == 0.0; };
    const auto same = [&](int a, int b) { return vel[a] == vel[b] && on_level(a); };
    field.plateau[k] = same(tri[0], tri[1]) && same(tri[1], tri[2]);
    for (int e = 0; e < 3; ++e) {
      field.level_side[k][static_cast<std::size_t>(e)] = !field.plateau[k] && same(tri[e], tri[(e + 1) % 3]);
    }
  }
  field.value = [&](int k, const std::array<double, 3>&, double px, double py) {
    Uvec n[3];
    nodes_of(k, n);
    const Triangle& tri = net.t[static_cast<std::size_t>(k)];
    double v[6];
    for (int e = 0; e < 3; ++e) {
      v[2 * e] = vel[tri[e]][0];
      v[2 * e + 1] = vel[tri[e]][1];
    }
    return speed_on_sphere(n, v, sphere_at(px, py));
  };
  check_drawing("velocity", field, set_up, [&](std::int32_t group, const Triangle& tri) {
    double low = 1e30, high = -1e30;
    Contour_3Node_Sphere_Velocity(u[tri[0]], u[tri[1]], u[tri[2]], vel[tri[0]][0], vel[tri[0]][1], vel[tri[1]][0],
                                  vel[tri[1]][1], vel[tri[2]][0], vel[tri[2]][1], low, high, 4.0, 8.0, false, group);
  });
}

}  // namespace
