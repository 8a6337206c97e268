// Triangulations like those of real GPS station networks, made by the tests:
// seeded scattered points (clusters round a few centres, a few traverses of
// stations along lines, pairs of sites close together, a thin scatter over
// the whole region), their Delaunay triangulation (Bowyer-Watson), which
// gives slivers along the traverses and long thin triangles along the hull,
// and the means to find the triangle a point lies in.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

namespace mesh_test {

using Point = std::array<double, 2>;
using Triangle = std::array<int, 3>;

// Points in the box [0, width] x [0, height]; no two closer than 1e-6 of the
// box's size.
inline std::vector<Point> station_points(std::uint64_t seed, int count, double width, double height) {
  std::mt19937_64 gen(seed);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  std::normal_distribution<double> normal(0.0, 1.0);
  std::vector<Point> p;
  const auto add = [&](double x, double y) {
    if (x < 0 || x > 1 || y < 0 || y > 1) return;
    for (const Point& q : p) {
      if (std::hypot(q[0] - x, q[1] - y) < 1e-6) return;
    }
    p.push_back({x, y});
  };
  // Clusters of various spreads.
  const int clusters = 6;
  std::vector<std::array<double, 3>> centre(clusters);
  for (auto& c : centre) c = {0.15 + 0.7 * uni(gen), 0.15 + 0.7 * uni(gen), 0.03 + 0.1 * uni(gen)};
  const int clustered = count * 6 / 10, traverses = count / 10, pairs = count / 20;
  for (int k = 0; k < clustered; ++k) {
    const auto& c = centre[static_cast<std::size_t>(k % clusters)];
    add(c[0] + c[2] * normal(gen), c[1] + c[2] * normal(gen));
  }
  // Traverses: stations along straight lines, a little off them.
  for (int line = 0; line < 3; ++line) {
    const double x0 = uni(gen), y0 = uni(gen), a = 6.28318530717959 * uni(gen);
    for (int k = 0; k < traverses / 3; ++k) {
      const double s = 0.05 * k;
      add(x0 + s * std::cos(a) + 0.002 * normal(gen), y0 + s * std::sin(a) + 0.002 * normal(gen));
    }
  }
  // Sites in pairs a few metres apart.
  for (int k = 0; k < pairs; ++k) {
    const double x = uni(gen), y = uni(gen);
    add(x, y);
    add(x + 0.002 * normal(gen), y + 0.002 * normal(gen));
  }
  while (static_cast<int>(p.size()) < count) add(uni(gen), uni(gen));
  for (Point& q : p) q = {q[0] * width, q[1] * height};
  return p;
}

inline double orient(const Point& a, const Point& b, const Point& c) {
  return (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
}

// Whether d lies inside the circle through the counter-clockwise a, b, c.
inline bool in_circle(const Point& a, const Point& b, const Point& c, const Point& d) {
  const long double ax = a[0] - d[0], ay = a[1] - d[1], bx = b[0] - d[0], by = b[1] - d[1];
  const long double cx = c[0] - d[0], cy = c[1] - d[1];
  const long double det = (ax * ax + ay * ay) * (bx * cy - cx * by) - (bx * bx + by * by) * (ax * cy - cx * ay) +
                          (cx * cx + cy * cy) * (ax * by - bx * ay);
  return det > 0;
}

// The Delaunay triangulation of the points, counter-clockwise triangles.
inline std::vector<Triangle> delaunay(const std::vector<Point>& points) {
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const Point& q : points) {
    x0 = std::min(x0, q[0]);
    y0 = std::min(y0, q[1]);
    x1 = std::max(x1, q[0]);
    y1 = std::max(y1, q[1]);
  }
  const double span = std::max(x1 - x0, y1 - y0), mx = 0.5 * (x0 + x1), my = 0.5 * (y0 + y1);
  std::vector<Point> p = points;
  const int n = static_cast<int>(points.size());
  p.push_back({mx - 30 * span, my - 20 * span});
  p.push_back({mx + 30 * span, my - 20 * span});
  p.push_back({mx, my + 30 * span});
  std::vector<Triangle> t = {{n, n + 1, n + 2}};
  for (int k = 0; k < n; ++k) {
    std::map<std::pair<int, int>, int> edges;   // cavity edges and how often they are seen
    std::vector<Triangle> kept;
    for (const Triangle& tri : t) {
      if (in_circle(p[tri[0]], p[tri[1]], p[tri[2]], p[k])) {
        for (int e = 0; e < 3; ++e) {
          const int a = tri[e], b = tri[(e + 1) % 3];
          ++edges[{std::min(a, b), std::max(a, b)}];
        }
      } else {
        kept.push_back(tri);
      }
    }
    // The cavity's outline: the edges of one bad triangle only, in their
    // counter-clockwise direction.
    for (const Triangle& tri : t) {
      if (!in_circle(p[tri[0]], p[tri[1]], p[tri[2]], p[k])) continue;
      for (int e = 0; e < 3; ++e) {
        const int a = tri[e], b = tri[(e + 1) % 3];
        if (edges[{std::min(a, b), std::max(a, b)}] == 1) kept.push_back({a, b, k});
      }
    }
    t = std::move(kept);
  }
  std::vector<Triangle> out;
  for (const Triangle& tri : t) {
    if (tri[0] < n && tri[1] < n && tri[2] < n) out.push_back(tri);
  }
  return out;
}

// The nodes on the mesh edge: those of sides that belong to one triangle.
inline std::vector<bool> edge_nodes(int count, const std::vector<Triangle>& t) {
  std::map<std::pair<int, int>, int> sides;
  for (const Triangle& tri : t) {
    for (int e = 0; e < 3; ++e) {
      const int a = tri[e], b = tri[(e + 1) % 3];
      ++sides[{std::min(a, b), std::max(a, b)}];
    }
  }
  std::vector<bool> edge(static_cast<std::size_t>(count), false);
  for (const auto& [side, n] : sides) {
    if (n == 1) edge[static_cast<std::size_t>(side.first)] = edge[static_cast<std::size_t>(side.second)] = true;
  }
  return edge;
}

// Finds the triangle (straight sides, counter-clockwise) a point lies in.
class Locator {
 public:
  Locator(const std::vector<Point>& p, const std::vector<Triangle>& t, double cell) : p_(p), t_(t), cell_(cell) {
    x0_ = y0_ = 1e300;
    double x1 = -1e300, y1 = -1e300;
    for (const Point& q : p) {
      x0_ = std::min(x0_, q[0]);
      y0_ = std::min(y0_, q[1]);
      x1 = std::max(x1, q[0]);
      y1 = std::max(y1, q[1]);
    }
    nx_ = static_cast<int>((x1 - x0_) / cell) + 1;
    ny_ = static_cast<int>((y1 - y0_) / cell) + 1;
    cells_.resize(static_cast<std::size_t>(nx_ * ny_));
    for (int k = 0; k < static_cast<int>(t.size()); ++k) {
      double a0 = 1e300, b0 = 1e300, a1 = -1e300, b1 = -1e300;
      for (int v : t[static_cast<std::size_t>(k)]) {
        a0 = std::min(a0, p[static_cast<std::size_t>(v)][0]);
        a1 = std::max(a1, p[static_cast<std::size_t>(v)][0]);
        b0 = std::min(b0, p[static_cast<std::size_t>(v)][1]);
        b1 = std::max(b1, p[static_cast<std::size_t>(v)][1]);
      }
      for (int i = column(a0); i <= column(a1); ++i) {
        for (int j = row(b0); j <= row(b1); ++j) cells_[static_cast<std::size_t>(j * nx_ + i)].push_back(k);
      }
    }
  }
  // The triangles that may lie within r of (x, y).
  std::vector<int> near(double x, double y, double r) const {
    std::vector<int> out;
    for (int i = column(x - r); i <= column(x + r); ++i) {
      for (int j = row(y - r); j <= row(y + r); ++j) {
        for (int k : cells_[static_cast<std::size_t>(j * nx_ + i)]) {
          if (std::find(out.begin(), out.end(), k) == out.end()) out.push_back(k);
        }
      }
    }
    return out;
  }
  // The barycentric coordinates of (x, y) in triangle k.
  std::array<double, 3> weights(int k, double x, double y) const {
    const Triangle& tri = t_[static_cast<std::size_t>(k)];
    const Point& a = p_[static_cast<std::size_t>(tri[0])];
    const Point& b = p_[static_cast<std::size_t>(tri[1])];
    const Point& c = p_[static_cast<std::size_t>(tri[2])];
    const double area = orient(a, b, c);
    const double wa = orient({x, y}, b, c) / area, wb = orient(a, {x, y}, c) / area;
    return {wa, wb, 1.0 - wa - wb};
  }
  // The triangle holding (x, y), with its barycentric coordinates; -1 outside.
  int find(double x, double y, std::array<double, 3>* w = nullptr) const {
    if (x < x0_ || y < y0_) return -1;
    const int i = static_cast<int>((x - x0_) / cell_), j = static_cast<int>((y - y0_) / cell_);
    if (i >= nx_ || j >= ny_) return -1;
    for (int k : cells_[static_cast<std::size_t>(j * nx_ + i)]) {
      const std::array<double, 3> b = weights(k, x, y);
      if (b[0] >= 0 && b[1] >= 0 && b[2] >= 0) {
        if (w != nullptr) *w = b;
        return k;
      }
    }
    return -1;
  }

 private:
  int column(double x) const { return std::clamp(static_cast<int>((x - x0_) / cell_), 0, nx_ - 1); }
  int row(double y) const { return std::clamp(static_cast<int>((y - y0_) / cell_), 0, ny_ - 1); }
  const std::vector<Point>& p_;
  const std::vector<Triangle>& t_;
  double cell_, x0_, y0_;
  int nx_, ny_;
  std::vector<std::vector<int>> cells_;
};

}  // namespace mesh_test
