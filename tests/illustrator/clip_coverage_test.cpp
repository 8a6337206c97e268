// Filled level-2 paths against an independent count of what they cover.
//
// The area that PostScript's nonzero winding fill paints of a path inside the
// map window is measured here on its own: the path is flattened to a polygon
// and the plane cut into horizontal slabs at every vertex, every crossing of
// two sides and every crossing of a side with the window's left and right
// lines, so that within a slab the covered length is linear in y and its
// value at the slab's middle gives the slab's area exactly.  The same count
// of the polygons that the clipper wrote (read back from the .ai file, union
// of their nonzero fills) must agree within the rounding of the file's
// coordinates to 0.1 point.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "illustrator/ai_clip.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "tests/illustrator/geom_page_support.hpp"
#include "tests/support/ai_lines.hpp"
#include "tests/support/console_capture.hpp"

namespace {

using geom_test::Page;
using Lines = std::vector<std::string>;

constexpr double kLeft = 25.5, kRight = 769.5, kBottom = 25.5, kTop = 583.0;
constexpr double kFlatness = 0.01;   // flattening of curves, points

struct Pt {
  double x, y;
};

// A path as drawn: its start and its steps (a line end, or two control
// points and an end).
struct Step {
  bool curve;
  std::array<double, 6> p;
};
struct Shape {
  Pt start;
  std::vector<Step> steps;
};

Shape polygon(const std::vector<Pt>& pts) {
  Shape s{pts[0], {}};
  for (std::size_t i = 1; i < pts.size(); ++i) s.steps.push_back({false, {pts[i].x, pts[i].y, 0, 0, 0, 0}});
  return s;
}

void draw_filled(const Shape& s) {
  DNew_L12_Path(2, s.start.x, s.start.y);
  for (const Step& st : s.steps) {
    if (st.curve) {
      DCurve_To_L12(st.p[0], st.p[1], st.p[2], st.p[3], st.p[4], st.p[5]);
    } else {
      DLine_To_L12(st.p[0], st.p[1]);
    }
  }
  DEnd_L12_Path(true, false, true);
}

// ------------------------------------------------------- the area count --

struct Side {
  Pt a, b;
};
using Polygon = std::vector<Side>;

void flatten(Pt p0, Pt p1, Pt p2, Pt p3, std::vector<Pt>& out, int depth = 0) {
  auto off = [&](Pt q) {
    const double dx = p3.x - p0.x, dy = p3.y - p0.y, len = std::hypot(dx, dy);
    if (len == 0.0) return std::hypot(q.x - p0.x, q.y - p0.y);
    return std::fabs((q.x - p0.x) * dy - (q.y - p0.y) * dx) / len;
  };
  if (depth >= 18 || (off(p1) <= kFlatness && off(p2) <= kFlatness)) {
    out.push_back(p3);
    return;
  }
  auto mid = [](Pt a, Pt b) { return Pt{0.5 * (a.x + b.x), 0.5 * (a.y + b.y)}; };
  const Pt a = mid(p0, p1), b = mid(p1, p2), c = mid(p2, p3), d = mid(a, b), e = mid(b, c), m = mid(d, e);
  flatten(p0, a, d, m, out, depth + 1);
  flatten(m, e, c, p3, out, depth + 1);
}

// The path's sides, closed back to its start.  A curve whose control points
// lie within half a point of its chord is a line, as the path store keeps it.
Polygon sides_of(const Shape& s) {
  std::vector<Pt> pts{s.start};
  for (const Step& st : s.steps) {
    const Pt p0 = pts.back(), p3{st.curve ? st.p[4] : st.p[0], st.curve ? st.p[5] : st.p[1]};
    if (!st.curve) {
      pts.push_back(p3);
      continue;
    }
    const double dx = p3.x - p0.x, dy = p3.y - p0.y, len = std::hypot(dx, dy);
    auto off = [&](double x, double y) {
      return std::fabs((x - p0.x) * dy - (y - p0.y) * dx) / len;
    };
    if (len > 0.0 && off(st.p[0], st.p[1]) <= 0.5 && off(st.p[2], st.p[3]) <= 0.5) {
      pts.push_back(p3);
    } else {
      flatten(p0, {st.p[0], st.p[1]}, {st.p[2], st.p[3]}, p3, pts);
    }
  }
  Polygon poly;
  for (std::size_t i = 0; i < pts.size(); ++i) {
    const Pt a = pts[i], b = pts[(i + 1) % pts.size()];
    if (a.x != b.x || a.y != b.y) poly.push_back({a, b});
  }
  return poly;
}

double perimeter(const std::vector<Polygon>& polys) {
  double sum = 0.0;
  for (const Polygon& p : polys) {
    for (const Side& s : p) sum += std::hypot(s.b.x - s.a.x, s.b.y - s.a.y);
  }
  return sum;
}

// The area of the union of the polygons' nonzero fills, within the window
// when clip is set.
double covered_area(const std::vector<Polygon>& polys, bool clip) {
  struct Edge {
    Side s;
    std::size_t poly;
    double y0, y1;
  };
  std::vector<Edge> edges;
  std::vector<double> ys;
  for (std::size_t i = 0; i < polys.size(); ++i) {
    for (const Side& s : polys[i]) {
      if (s.a.y == s.b.y) continue;   // horizontal sides cover nothing by themselves
      edges.push_back({s, i, std::min(s.a.y, s.b.y), std::max(s.a.y, s.b.y)});
    }
  }
  auto x_at = [](const Side& s, double y) { return s.a.x + (y - s.a.y) / (s.b.y - s.a.y) * (s.b.x - s.a.x); };
  for (const Edge& e : edges) {
    ys.push_back(e.y0);
    ys.push_back(e.y1);
    if (clip) {
      for (double xl : {kLeft, kRight}) {
        if ((e.s.a.x - xl) * (e.s.b.x - xl) < 0.0) {
          ys.push_back(e.s.a.y + (xl - e.s.a.x) / (e.s.b.x - e.s.a.x) * (e.s.b.y - e.s.a.y));
        }
      }
    }
  }
  for (std::size_t i = 0; i < edges.size(); ++i) {
    const Side& p = edges[i].s;
    for (std::size_t j = i + 1; j < edges.size(); ++j) {
      if (edges[j].y0 > edges[i].y1 || edges[j].y1 < edges[i].y0) continue;
      const Side& q = edges[j].s;
      const double rx = p.b.x - p.a.x, ry = p.b.y - p.a.y, sx = q.b.x - q.a.x, sy = q.b.y - q.a.y;
      const double den = rx * sy - ry * sx;
      if (den == 0.0) continue;
      const double t = ((q.a.x - p.a.x) * sy - (q.a.y - p.a.y) * sx) / den;
      const double u = ((q.a.x - p.a.x) * ry - (q.a.y - p.a.y) * rx) / den;
      if (t > 0.0 && t < 1.0 && u > 0.0 && u < 1.0) ys.push_back(p.a.y + t * ry);
    }
  }
  if (clip) {
    ys.push_back(kBottom);
    ys.push_back(kTop);
  }
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });

  double area = 0.0;
  std::size_t next = 0;
  std::vector<const Edge*> active;
  std::vector<std::pair<double, int>> cuts;
  std::vector<std::pair<double, double>> spans;
  for (std::size_t k = 0; k + 1 < ys.size(); ++k) {
    const double y0 = ys[k], y1 = ys[k + 1];
    if (clip && (y1 <= kBottom || y0 >= kTop)) continue;
    const double ym = 0.5 * (y0 + y1);
    while (next < edges.size() && edges[next].y0 < ym) active.push_back(&edges[next++]);
    std::erase_if(active, [&](const Edge* e) { return e->y1 <= ym; });
    spans.clear();
    for (std::size_t p = 0; p < polys.size(); ++p) {
      cuts.clear();
      for (const Edge* e : active) {
        if (e->poly == p) cuts.push_back({x_at(e->s, ym), e->s.b.y > e->s.a.y ? 1 : -1});
      }
      std::sort(cuts.begin(), cuts.end());
      int wind = 0;
      for (std::size_t c = 0; c < cuts.size(); ++c) {
        const int before = wind;
        wind += cuts[c].second;
        if (before == 0 && wind != 0) spans.push_back({cuts[c].first, cuts[c].first});
        if (before != 0 && wind == 0) spans.back().second = cuts[c].first;
      }
    }
    if (clip) {
      for (auto& s : spans) {
        s.first = std::clamp(s.first, kLeft, kRight);
        s.second = std::clamp(s.second, kLeft, kRight);
      }
    }
    std::sort(spans.begin(), spans.end());
    double length = 0.0, lo = 0.0, hi = 0.0;
    bool have = false;
    for (const auto& s : spans) {
      if (have && s.first <= hi) {
        hi = std::max(hi, s.second);
        continue;
      }
      if (have) length += hi - lo;
      lo = s.first;
      hi = s.second;
      have = true;
    }
    if (have) length += hi - lo;
    area += length * (y1 - y0);
  }
  return area;
}

// ------------------------------------------------ the clipper's output --

// The filled polygons of one drawing, read from the file's lines.
std::vector<Polygon> written_polygons(const Lines& lines) {
  std::vector<Polygon> polys;
  std::vector<Pt> pts;
  for (const std::string& line : lines) {
    if (const auto step = rt_test::path_step(line)) {
      const std::vector<double>& v = step->v;
      if (step->op == 'm') {
        pts = {{v[0], v[1]}};
      } else if (step->op == 'l') {
        pts.push_back({v[0], v[1]});
      } else {
        flatten(pts.back(), {v[0], v[1]}, {v[2], v[3]}, {v[4], v[5]}, pts);
      }
    } else if (line == "f" || line == "b" || line == "F" || line == "B") {
      Shape s{pts[0], {}};
      for (std::size_t i = 1; i < pts.size(); ++i) s.steps.push_back({false, {pts[i].x, pts[i].y, 0, 0, 0, 0}});
      polys.push_back(sides_of(s));
    }
  }
  return polys;
}

struct Outcome {
  double want, got, tolerance;
  std::size_t polygons;
  std::string console;
};

// Draws every shape on one page, each followed by a marker path, and
// compares what each wrote with its independent count.
std::vector<Outcome> clip_all(const std::vector<Shape>& shapes) {
  ConsoleCapture con;
  Page page;
  EXPECT_TRUE(page.ok());
  std::vector<std::string> consoles;
  for (const Shape& s : shapes) {
    const std::size_t before = con.text().size();
    draw_filled(s);
    consoles.push_back(con.text().substr(before));
    DNew_L12_Path(1, 9000, 9000);
    DEnd_L12_Path(false, true, false);
  }
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
  const Lines body = Page::body(page.finish());
  std::vector<Outcome> out;
  Lines one;
  for (std::size_t i = 0; i < body.size(); ++i) {
    if (body[i] != "9000.0 9000.0 m") {
      one.push_back(body[i]);
      continue;
    }
    const std::size_t k = out.size();
    const std::vector<Polygon> written = written_polygons(one);
    const std::vector<Polygon> input{sides_of(shapes[k])};
    Outcome o;
    o.want = covered_area(input, true);
    o.got = covered_area(written, false);
    // Each written coordinate is within 0.05 of the exact one; curves are
    // flattened to within kFlatness on both sides.
    o.tolerance = 0.075 * perimeter(written) + kFlatness * (perimeter(written) + perimeter(input)) + 1e-6;
    o.polygons = written.size();
    o.console = consoles[k];
    out.push_back(o);
    one.clear();
    ++i;   // the marker's "S"
  }
  EXPECT_EQ(out.size(), shapes.size());
  return out;
}

void expect_all_right(const std::vector<Shape>& shapes, const char* family) {
  const std::vector<Outcome> out = clip_all(shapes);
  int wrong = 0;
  for (std::size_t k = 0; k < out.size() && wrong < 5; ++k) {
    const Outcome& o = out[k];
    const bool right = std::fabs(o.got - o.want) <= o.tolerance && o.console.empty();
    if (right) continue;
    ++wrong;
    std::ostringstream path;
    path.precision(17);
    path << shapes[k].start.x << " " << shapes[k].start.y;
    for (const Step& s : shapes[k].steps) {
      path << (s.curve ? " | c " : " | ");
      for (int i = 0; i < (s.curve ? 6 : 2); ++i) path << s.p[i] << " ";
    }
    ADD_FAILURE() << family << " case " << k << ": area " << o.got << ", independent count "
                  << o.want << " (tolerance " << o.tolerance << ")" << o.console << "\n  " << path.str();
  }
}

// ------------------------------------------------------------ fixtures --

TEST(ClipCoverage, ShapesThatFloodedOrLostTheWindow) {
  struct Case {
    const char* name;
    std::vector<Pt> pts;
    double area;      // what the fill paints inside the window
    std::size_t polygons;
  } cases[] = {
      // Only the triangle (415.8, 583), (380.3, 450), (359.0, 583) lies inside.
      {"vertex on the top edge, reached from outside",
       {{440.3092732337204, 583.0}, {420.3092732337204, 600}, {380.3092732337204, 450},
        {340.3092732337204, 700}, {1054.2301210811697, 752.7549237953228}, {440.3092732337204, 583.0}},
       0.5 * 133.0 * (40.0 - 40.0 * 17.0 / 150.0 + 40.0 * 133.0 / 250.0), 1},
      {"bow-tie across the right edge",
       {{600, 100}, {900, 300}, {900, 100}, {600, 300}, {600, 100}}, 15000.0 + 0.5 * 26.0 * 19.5, 1},
      {"region round the window with a 0.5-point inlet",
       {{-100, -100}, {400, -100}, {400, 300}, {400.5, 300}, {400.5, -100}, {1000, -100}, {1000, 1000},
        {-100, 1000}, {-100, -100}},
       744.0 * 557.5 - 0.5 * 274.5, 1},
      {"hole reached by a 0.0001-point bridge",
       {{400.0001, -100}, {1000, -100}, {1000, 1000}, {-100, 1000}, {-100, -100}, {400, -100}, {400, 200},
        {300, 200}, {300, 400}, {500, 400}, {500, 200}, {400.0001, 200}, {400.0001, -100}},
       744.0 * 557.5 - 40000.0 - 0.0001 * 174.5, 1},
      {"triangle touching the upper-right corner from outside",
       {{769.5, 583}, {800, 600}, {780, 650}, {769.5, 583}}, 0.0, 0},
      {"triangle with sides on the edge lines beyond a corner",
       {{769.5, 583}, {800, 583}, {769.5, 620}, {769.5, 583}}, 0.0, 0},
      // Turns back on the top edge towards a vertex one unit of the last
      // place inside it, whose side to it rounds onto the edge.
      {"hairpin on the top edge",
       {{600.12854837293753, 583}, {602.01075973186676, 784.38167364227024},
        {226.30127640463223, 582.99999999989996}, {189.71701587442169, 583},
        {189.73565879246371, 582.99999999999989}, {205.31916825798652, 25.5},
        {270.32991717386722, 227.0913328963984}, {347.10354489602412, 389.05133178600101},
        {511.46159678196813, 25.500000000000099}, {409.88913579099176, 309.67561533223568},
        {407.54870272893675, 416.29548390811487}, {600.12854837293753, 583}},
       -1.0, 1},
  };
  std::vector<Shape> shapes;
  for (const Case& c : cases) shapes.push_back(polygon(c.pts));
  const std::vector<Outcome> out = clip_all(shapes);
  ASSERT_EQ(out.size(), std::size(cases));
  for (std::size_t k = 0; k < out.size(); ++k) {
    SCOPED_TRACE(cases[k].name);
    // A negative area: the independent count's.
    const double area = cases[k].area < 0.0 ? out[k].want : cases[k].area;
    EXPECT_NEAR(out[k].want, area, 1e-6 * (1.0 + area));
    EXPECT_NEAR(out[k].got, area, out[k].tolerance);
    EXPECT_EQ(out[k].polygons, cases[k].polygons);
    EXPECT_EQ(out[k].console, "");
  }
}

// ------------------------------------------------------- random shapes --

struct Random {
  std::mt19937_64 gen;
  explicit Random(std::uint64_t seed) : gen(seed) {}
  double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(gen); }
  int integer(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(gen); }
  bool chance(double p) { return uniform(0.0, 1.0) < p; }
};

// A simple polygon: vertices at increasing angles about a centre.
std::vector<Pt> star(Random& r, Pt c, double rmin, double rmax, int n) {
  std::vector<double> angles;
  for (int i = 0; i < n; ++i) angles.push_back(r.uniform(0.0, 6.283185307179586));
  std::sort(angles.begin(), angles.end());
  std::vector<Pt> pts;
  for (double a : angles) {
    const double rad = r.uniform(rmin, rmax);
    pts.push_back({c.x + rad * std::cos(a), c.y + rad * std::sin(a)});
  }
  if (r.chance(0.5)) std::reverse(pts.begin(), pts.end());
  return pts;
}

Pt any_centre(Random& r) { return {r.uniform(-150.0, 950.0), r.uniform(-150.0, 750.0)}; }
Pt corner(Random& r) {
  return {r.chance(0.5) ? kLeft : kRight, r.chance(0.5) ? kBottom : kTop};
}

// Moves coordinates near a window line onto it, or within a hair of it, and
// some vertices onto corners.
void snap(Random& r, std::vector<Pt>& pts, double p_line, double p_corner) {
  auto hair = [&] {
    const double sizes[] = {0.0, 0.0, 1e-13, 1e-10, 1e-7};
    return (r.chance(0.5) ? 1.0 : -1.0) * sizes[r.integer(0, 4)];
  };
  for (Pt& q : pts) {
    if (r.chance(p_corner)) {
      q = corner(r);
      continue;
    }
    if (!r.chance(p_line)) continue;
    for (double x : {kLeft, kRight}) {
      if (std::fabs(q.x - x) < 60.0) q.x = x + hair();
    }
    for (double y : {kBottom, kTop}) {
      if (std::fabs(q.y - y) < 60.0) q.y = y + hair();
    }
  }
}

Shape closed(std::vector<Pt> pts) {
  pts.push_back(pts.front());
  return polygon(pts);
}

constexpr int kCases = 3000;

// kCases shapes made from one seeded generator, each clipped and counted.
template <class Make>
void expect_family(std::uint64_t seed, const char* family, Make make) {
  Random r(seed);
  std::vector<Shape> shapes;
  for (int k = 0; k < kCases; ++k) shapes.push_back(make(r, k));
  expect_all_right(shapes, family);
}

TEST(ClipCoverage, SimplePolygonsSnappedToEdgesAndCorners) {
  expect_family(1901, "simple", [](Random& r, int) {
    std::vector<Pt> pts = star(r, any_centre(r), 10.0, 500.0, r.integer(3, 12));
    snap(r, pts, 0.5, 0.08);
    return closed(pts);
  });
}

TEST(ClipCoverage, PolygonsTouchingEdgesFromOutside) {
  expect_family(1902, "touching", [](Random& r, int) {
    // A polygon about a point near an edge, its vertices on the inner side
    // mostly pushed onto the edge line: it touches the window from outside,
    // and where a vertex stays inside it dips in.
    const int edge = r.integer(0, 3);
    const bool vertical = edge % 2 == 1;
    const double line = (edge == 0) ? kBottom : (edge == 1) ? kRight : (edge == 2) ? kTop : kLeft;
    const double outward = (edge == 0 || edge == 3) ? -1.0 : 1.0;
    const double along = vertical ? r.uniform(-50.0, 650.0) : r.uniform(-50.0, 850.0);
    const double off = line + outward * r.uniform(0.0, 120.0);
    const Pt c = vertical ? Pt{off, along} : Pt{along, off};
    std::vector<Pt> pts = star(r, r.chance(0.2) ? corner(r) : c, 10.0, 200.0, r.integer(3, 10));
    for (Pt& q : pts) {
      double& u = vertical ? q.x : q.y;
      if ((u - line) * outward < 0.0 && r.chance(0.8)) u = line;
    }
    snap(r, pts, 0.0, 0.05);
    return closed(pts);
  });
}

TEST(ClipCoverage, NarrowInletsAndBridgedHoles) {
  expect_family(1903, "inlets and holes", [](Random& r, int k) {
    const double widths[] = {0.5, 1e-3, 1e-4};
    const double w = r.chance(0.75) ? widths[r.integer(0, 2)] : r.uniform(1e-4, 3.0);
    const double x0 = r.uniform(-200.0, 500.0), x1 = r.uniform(x0 + 100.0, 1000.0);
    const double y0 = r.uniform(-200.0, 400.0), y1 = r.uniform(y0 + 100.0, 800.0);
    std::vector<Pt> pts;
    if (k % 2 == 0) {
      // A rectangle with an inlet cut up from its bottom side.
      const double ax = r.uniform(x0 + 10.0, x1 - 10.0 - w);
      const double depth = r.uniform(1.0, (y1 - y0) * 0.95);
      pts = {{x0, y0}, {ax, y0}, {ax, y0 + depth}, {ax + w, y0 + depth}, {ax + w, y0}, {x1, y0},
             {x1, y1}, {x0, y1}};
    } else {
      // A rectangle with a rectangular hole, joined by a bridge from its bottom side.
      const double hx0 = r.uniform(x0 + 5.0, x1 - 40.0), hx1 = r.uniform(hx0 + 20.0, x1 - 5.0);
      const double hy0 = r.uniform(y0 + 5.0, y1 - 40.0), hy1 = r.uniform(hy0 + 20.0, y1 - 5.0);
      const double ax = r.uniform(hx0 + 2.0, hx1 - 2.0 - w);
      pts = {{ax + w, y0}, {x1, y0}, {x1, y1}, {x0, y1}, {x0, y0}, {ax, y0}, {ax, hy0},
             {hx0, hy0}, {hx0, hy1}, {hx1, hy1}, {hx1, hy0}, {ax + w, hy0}};
    }
    if (r.chance(0.5)) std::reverse(pts.begin(), pts.end());
    return closed(pts);
  });
}

TEST(ClipCoverage, BezierPolygonsAndCircles) {
  expect_family(1904, "Bezier", [](Random& r, int k) {
    if (k % 4 == 0) {
      // The four arcs of a circle, as DCircle_on_L12 draws them.
      const Pt c = any_centre(r);
      const double rad = r.uniform(5.0, 400.0), q = 0.5523 * rad;
      Shape s{{c.x + rad, c.y}, {}};
      s.steps = {{true, {c.x + rad, c.y + q, c.x + q, c.y + rad, c.x, c.y + rad}},
                 {true, {c.x - q, c.y + rad, c.x - rad, c.y + q, c.x - rad, c.y}},
                 {true, {c.x - rad, c.y - q, c.x - q, c.y - rad, c.x, c.y - rad}},
                 {true, {c.x + q, c.y - rad, c.x + rad, c.y - q, c.x + rad, c.y}}};
      return s;
    }
    std::vector<Pt> pts = star(r, any_centre(r), 20.0, 400.0, r.integer(3, 7));
    snap(r, pts, 0.3, 0.05);
    Shape s{pts[0], {}};
    for (std::size_t i = 1; i <= pts.size(); ++i) {
      const Pt a = pts[i - 1], b = pts[i % pts.size()];
      const double dx = b.x - a.x, dy = b.y - a.y;
      const double o1 = r.uniform(-0.4, 0.4), o2 = r.uniform(-0.4, 0.4);
      s.steps.push_back({true, {a.x + dx / 3 - o1 * dy, a.y + dy / 3 + o1 * dx, a.x + 2 * dx / 3 - o2 * dy,
                                a.y + 2 * dy / 3 + o2 * dx, b.x, b.y}});
    }
    return s;
  });
}

TEST(ClipCoverage, SelfIntersectingPaths) {
  expect_family(1905, "self-intersecting", [](Random& r, int k) {
    std::vector<Pt> pts;
    if (k % 5 == 0) {
      // A simple polygon gone round twice: winding number 2.
      pts = star(r, any_centre(r), 20.0, 500.0, r.integer(3, 8));
      const std::vector<Pt> once = pts;
      pts.insert(pts.end(), once.begin(), once.end());
    } else {
      const int n = r.integer(4, 9);
      for (int i = 0; i < n; ++i) pts.push_back({r.uniform(-150.0, 950.0), r.uniform(-150.0, 750.0)});
      snap(r, pts, 0.2, 0.05);
    }
    return closed(pts);
  });
}

}  // namespace
