// Many filled regions on world maps of every projection, rendered and
// compared pixel by pixel with a mask worked out without the clippers
// (tests/projection/sphere_mask.hpp): islands all over the sphere, the far
// side included; many-lobed continents and combs across the walls and the
// seam; lakes as compound paths; a south polar ring closed along the pole
// and a north cap closed along a parallel; vertices exactly on the date line
// and exactly on the walls; simple polygons of great-circle steps up to nearly
// a hemisphere wide, and outlines that bound nothing or a region only at a
// stretch (two vertices, a lune, a side of nearly a half turn, a spike).
// Every ring run the other way round must give the same page.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "tests/projection/paths_support.hpp"
#include "tests/projection/rendered_paths.hpp"
#include "tests/projection/sphere_mask.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using mask_test::kDeg;
using mask_test::Ring;
using mask_test::Shape;
using paths_test::ll;

constexpr double kR = 6371000.0;
// One pixel a point: the band passed over along outlines and the map edge
// is two points wide.
constexpr double kDpi = 72.0;
// The shipped model, whose compound paths fill by the even-odd rule.
const std::string kModel = std::string(RT_TEMPLATES_DIR) + "/AI7Frame.ai";

struct Rng {
  std::mt19937_64 g;
  explicit Rng(std::uint64_t seed) : g(seed) {}
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
  int pick(int a, int b) { return static_cast<int>(std::floor(uni(a, b + 1 - 1e-9))); }
  bool coin(double p = 0.5) { return uni(0, 1) < p; }
  Uvec point() { return ll(uni(-180, 180), std::asin(uni(-1, 1)) / kDeg); }
};

// The point at a distance (radians) and azimuth (radians, from north
// through east) from c, by the test's own formulas.
Uvec destination(const Uvec& c, double azimuth, double distance) {
  Uvec east = cross(Uvec{0, 0, 1}, c);
  if (dot(east, east) < 1e-20) east = {0, 1, 0};
  east = unit(east);
  const Uvec north = cross(c, east);
  return std::cos(distance) * c + std::sin(distance) * (std::cos(azimuth) * north + std::sin(azimuth) * east);
}

double lon_of(const Uvec& u) { return std::atan2(u.y, u.x) / kDeg; }
double lat_of(const Uvec& u) { return std::atan2(u.z, std::hypot(u.x, u.y)) / kDeg; }

// A closed ring through the points, the one way round or the other.
Ring ring_through(std::vector<Uvec> points, bool reverse) {
  if (reverse) std::reverse(points.begin(), points.end());
  Ring r;
  for (const Uvec& p : points) r.add(lon_of(p), lat_of(p));
  r.close();
  return r;
}

// A star-shaped ring about c: the distance at azimuth a is radius(a).
Ring star(const Uvec& c, int vertices, const std::function<double(double)>& radius, double turn, bool reverse) {
  std::vector<Uvec> points;
  for (int i = 0; i < vertices; ++i) {
    const double a = turn + 2 * M_PI * i / vertices;
    points.push_back(destination(c, a, radius(a)));
  }
  return ring_through(points, reverse);
}

// A shape of one ring, holding the point p.
Shape one(const Ring& r, const Uvec& p) { return Shape{{r}, false, p}; }

// A small island somewhere on the sphere.
Shape island(Rng& g) {
  const Uvec c = g.point();
  const double size = g.uni(0.6, 3.0) * kDeg;
  std::vector<double> r(g.pick(5, 10));
  for (double& v : r) v = size * g.uni(0.6, 1.0);
  const int n = static_cast<int>(r.size());
  return one(star(c, n, [&](double a) { return r[static_cast<std::size_t>(std::lround(a * n / (2 * M_PI))) % r.size()]; },
                  0.0, g.coin()),
             c);
}

// A continent of several lobes about c, with a lake near its middle when asked
// (drawn as one compound path with it).
Shape continent(Rng& g, const Uvec& c, bool with_lake) {
  const double size = g.uni(15, 28) * kDeg, phase = g.uni(0, 2 * M_PI);
  const int lobes = g.pick(5, 7);
  // It holds the middle of a lobe, clear of the lake.
  const double peak = (M_PI / 2 - phase) / lobes;
  Shape s = one(star(c, lobes * 8, [&](double a) { return size * (1 + 0.45 * std::sin(lobes * a + phase)); },
                     g.uni(0, 1), g.coin()),
                destination(c, peak, 0.7 * size));
  if (with_lake) {
    const Uvec middle = destination(c, g.uni(0, 2 * M_PI), 0.1 * size);
    s.rings.push_back(star(middle, 12, [&](double a) { return 0.25 * size * (1 + 0.2 * std::sin(3 * a)); }, 0.0,
                           g.coin()));
  }
  return s;
}

// Land round the south pole whose ring runs along the coast from -180 to 180,
// down the date line to the pole, along it and back up.
Shape south_polar(Rng& g) {
  Ring r;
  double first = 0;
  const double phase = g.uni(0, 2 * M_PI);
  for (int lon = -180; lon <= 180; lon += 5) {
    const double lat = lon == 180 ? first : -71 + 5 * std::sin(3 * lon * kDeg + phase) + g.uni(-1, 1);
    if (lon == -180) first = lat;
    r.add(lon, lat);
  }
  r.add(180, -90);
  r.add(-180, -90);
  r.add(-180, first);
  return one(g.coin() ? r.reversed() : r, ll(0, -85));
}

// The cap north of a parallel, closed along it by four small-circle steps.
Shape north_cap(Rng& g) {
  const double lat = g.uni(55, 65);
  Ring r;
  r.add(0, lat);
  for (double lon : {90.0, 180.0, -90.0, 0.0}) r.add(lon, lat, 'e');
  return one(g.coin() ? r.reversed() : r, ll(0, 89));
}

// Islands cut at the date line, with vertices and sides on it.
std::vector<Shape> date_line_islands(Rng& g) {
  const double y = g.uni(-40, 40), z = g.uni(-40, 40);
  auto ring = [](std::vector<std::pair<double, double>> pts, bool reverse) {
    if (reverse) std::reverse(pts.begin(), pts.end());
    Ring r;
    for (const auto& [lo, la] : pts) r.add(lo, la);
    r.close();
    return r;
  };
  return {one(ring({{177, y - 2}, {180, y - 2}, {180, y + 2}, {177, y + 2}}, g.coin()), ll(178.5, y)),
          one(ring({{-180, y + 2}, {-180, y - 2}, {-177, y - 2}, {-177, y + 2}}, g.coin()), ll(-178.5, y)),
          one(ring({{178, z}, {180, z - 2}, {-178, z}, {180, z + 2}}, g.coin()), ll(179, z)),
          one(ring({{170, 60}, {180, 62}, {180, 69}, {175, 72}, {165, 67}}, g.coin()), ll(173, 66))};
}

// A place on a wall of the rind: the wall's pole and radius, and an azimuth
// about the pole at which the circle bounds the shown part.
struct WallPlace {
  const mp_Rind_Wall* wall = nullptr;
  double radius = 0;
  double azimuth = 0;
  Uvec at(double da, double dr) const { return destination(wall->A, azimuth + da, radius + dr); }
};

// Places found by probing `probe` radians to either side of the wall.
std::vector<WallPlace> wall_places(Rng& g, double probe = 0.5 * kDeg) {
  std::vector<WallPlace> places;
  for (const mp_Rind_Wall& w : mp_state().mp_rind_walls) {
    if (!w.used) continue;
    WallPlace p{&w, std::acos(w.maxdot), 0};
    for (int tries = 0; tries < 200; ++tries) {
      p.azimuth = g.uni(0, 2 * M_PI);
      if (mask_test::inside_rind(p.at(0, probe)) && !mask_test::inside_rind(p.at(0, -probe))) {
        places.push_back(p);
        break;
      }
    }
  }
  return places;
}

// A comb: a band outside a wall with six teeth reaching in across it.
Shape comb(const WallPlace& p, bool reverse) {
  const double tooth = 4 * kDeg / std::sin(p.radius), span = 12 * tooth;
  std::vector<Uvec> points;
  for (int i = 0; i <= 12; ++i) points.push_back(p.at(span / 2 - i * span / 12, -6 * kDeg));
  for (int i = 0; i < 6; ++i) {
    const double a = -span / 2 + 2 * i * tooth;
    points.push_back(p.at(a, -3 * kDeg));
    points.push_back(p.at(a + tooth, 4 * kDeg));
    points.push_back(p.at(a + 2 * tooth, -3 * kDeg));
  }
  return one(ring_through(points, reverse), p.at(0, -4.5 * kDeg));
}

// The point of the wall at the place, moved by whole units in the last place
// until it lies exactly on the wall's circle when it can.
Uvec exactly_on(const WallPlace& p, double da) {
  const Uvec q = p.at(da, 0);
  for (int i = -4; i <= 4; ++i) {
    for (int j = -4; j <= 4; ++j) {
      for (int k = -4; k <= 4; ++k) {
        auto moved = [](double v, int n) {
          for (; n > 0; --n) v = std::nextafter(v, 2.0);
          for (; n < 0; ++n) v = std::nextafter(v, -2.0);
          return v;
        };
        const Uvec u{moved(q.x, i), moved(q.y, j), moved(q.z, k)};
        if (dot(u, p.wall->A) == p.wall->maxdot) return u;
      }
    }
  }
  return q;
}

// Regions with vertices exactly on a wall, given as unit vectors: touching it
// from outside and from inside, crossing it at two vertices, and with a side
// from one wall vertex to another.
std::vector<Shape> on_the_wall(const WallPlace& p, Rng& g) {
  const double d = 1.5 * kDeg / std::sin(p.radius);
  auto ring = [&](std::vector<Uvec> points, const Uvec& inside) {
    if (g.coin()) std::reverse(points.begin(), points.end());
    Ring r;
    for (const Uvec& u : points) r.add(u);
    r.close();
    return one(r, inside);
  };
  const Uvec w0 = exactly_on(p, -d), w1 = exactly_on(p, d), w2 = exactly_on(p, 3 * d), w3 = exactly_on(p, 5 * d);
  return {ring({exactly_on(p, -5 * d), p.at(-4 * d, -2 * kDeg), p.at(-6 * d, -2 * kDeg)}, p.at(-5 * d, -1.3 * kDeg)),
          ring({exactly_on(p, -3 * d), p.at(-3.5 * d, 2 * kDeg), p.at(-2.5 * d, 2 * kDeg)}, p.at(-3 * d, 1.3 * kDeg)),
          ring({w0, p.at(0, 2 * kDeg), w1, p.at(0, -2 * kDeg)}, p.at(0, 0)),
          ring({w2, w3, p.at(4 * d, -2 * kDeg)}, p.at(4 * d, -1 * kDeg))};
}

// A ring through the points, which a step to a point of `along` (an index,
// with the pole to turn about) reaches along a small circle; left for the
// clipper to close when asked.
struct Vertex {
  Uvec point;
  std::optional<Uvec> about;   // a small-circle step about this pole to the point
};

Ring ring_of(const std::vector<Vertex>& vertices, bool closes_by_itself) {
  Ring r;
  for (const Vertex& v : vertices) {
    if (v.about) {
      r.add(v.point, *v.about);
    } else {
      r.add(v.point);
    }
  }
  r.close();
  r.closes_by_itself = closes_by_itself;
  return r;
}

// The pole about which the shorter way from a to b along the wall of pole A
// runs counter-clockwise.
Uvec along_wall(const Uvec& A, const Uvec& a, const Uvec& b) {
  return mask_test::turn_about(A, a, b) <= M_PI ? A : -A;
}

// The point moved off the wall of the place by `off` radians (outward from
// the wall's pole when positive): within rounding of the wall when tiny.
Uvec nudged(const WallPlace& p, const Uvec& u, double off) {
  return unit(u + off * unit(u - dot(u, p.wall->A) * p.wall->A));
}

// Regions at places on the walls, each as its own ring of unit vectors run
// either way round, closed by its last step or left for the clipper to
// close: touching a wall at one vertex exactly on it, from inside and from
// outside, or at one only within rounding of it; crossing it at two vertices
// on it (exactly or within rounding); with a side running along it
// (small-circle steps about its pole), from inside and from outside; and
// along it and across it in one ring.
std::vector<Shape> at_the_walls(Rng& g) {
  std::vector<Shape> shapes;
  // Probes that fit between the two walls of a seam.
  for (const WallPlace& p : wall_places(g, 0.05 * kDeg)) {
    const double d = 3 * kDeg / std::sin(p.radius), h = 5 * kDeg;
    const Uvec& A = p.wall->A;
    auto on = [&](double da) { return Vertex{exactly_on(p, da), {}}; };
    auto at = [&](double da, double dr) { return Vertex{p.at(da, dr), {}}; };
    auto along = [&](const Vertex& from, double da) {
      const Uvec to = exactly_on(p, da);
      return Vertex{to, along_wall(A, from.point, to)};
    };
    auto hair = [&](double da) {
      const double off = (g.coin() ? 1e-13 : 1e-16) * (g.coin() ? 1 : -1);
      return Vertex{nudged(p, exactly_on(p, da), off), {}};
    };
    auto add = [&](std::vector<Vertex> v, const Uvec& inside) {
      Ring r = ring_of(v, g.coin());
      shapes.push_back(one(g.coin() ? r.reversed() : r, inside));
    };
    // Each region at a place of its own along this stretch of the wall.
    auto c = [&] { return g.uni(-2, 2) * d; };
    double x = c();
    add({on(x), at(x + d, h), at(x - d, h)}, p.at(x, 0.6 * h));
    x = c();
    add({on(x), at(x - d, -h), at(x + d, -h)}, p.at(x, -0.6 * h));
    x = c();
    add({hair(x), at(x + d, h), at(x - d, h)}, p.at(x, 0.6 * h));
    x = c();
    add({on(x - d), at(x, h), on(x + d), at(x, -h)}, p.at(x, 0.5 * h));
    x = c();
    add({hair(x - d), at(x, h), hair(x + d), at(x, -h)}, p.at(x, 0.5 * h));
    x = c();
    add({on(x - d), along(on(x - d), x + d), at(x, h)}, p.at(x, 0.4 * h));
    x = c();
    add({on(x + d), along(on(x + d), x - d), at(x, -h)}, p.at(x, -0.4 * h));
    x = c();
    add({on(x - 2 * d), along(on(x - 2 * d), x - d), at(x, h), on(x + d), along(on(x + d), x + 2 * d), at(x, -h)},
        p.at(x, 0.4 * h));
  }
  return shapes;
}

// Small regions with a vertex at a corner of the rind (where two walls
// meet, or where the one wall of a round rind begins): touching it from
// inside and from outside, and going in or out there.
std::vector<Shape> at_the_corners(Rng& g) {
  mp_State& m = mp_state();
  std::vector<Shape> shapes;
  const double h = 5 * kDeg;
  for (std::int32_t side = 1; side <= 4; ++side) {
    if (!m.wall(side).used) continue;
    const Uvec C = m.corner(side, 1);
    // The azimuths about the corner at which the rind lies inside, and one
    // half way round the run of them (the rind's angle there).
    constexpr int kRays = 72;
    std::vector<char> in(kRays);
    for (int i = 0; i < kRays; ++i) in[i] = mask_test::inside_rind(destination(C, 2 * M_PI * i / kRays, h));
    int first = 0;
    while (first < kRays && !(in[first] && !in[(first + kRays - 1) % kRays])) ++first;
    if (first == kRays) continue;
    int run = 0;
    while (run < kRays && in[(first + run) % kRays]) ++run;
    const double step = 2 * M_PI / kRays, middle = (first + 0.5 * (run - 1)) * step, spread = 0.25 * (run - 1) * step;
    const double out = middle + M_PI;   // the far side of the corner
    auto tri = [&](double a1, double a2) {
      std::vector<Uvec> v = {C, destination(C, a1, h), destination(C, a2, h)};
      Ring r;
      for (const Uvec& u : v) r.add(u);
      r.close();
      r.closes_by_itself = g.coin();
      Shape s = one(g.coin() ? r.reversed() : r, unit(v[0] + v[1] + v[2]));
      s.convex = true;   // the corner may be a pole
      return s;
    };
    shapes.push_back(tri(middle - spread, middle + spread));
    shapes.push_back(tri(out - 0.2, out + 0.2));
    shapes.push_back(tri(middle, middle + 0.5 * (run + 1) * step + 0.2));
  }
  return shapes;
}

// Whether the great-circle arcs from a to b and from c to d (each shorter
// than a half turn) meet, ends included.
bool arcs_meet(const Uvec& a, const Uvec& b, const Uvec& c, const Uvec& d) {
  const Uvec n1 = cross(a, b), n2 = cross(c, d), line = cross(n1, n2);
  if (dot(line, line) < 1e-24) return true;   // on one great circle: taken as meeting
  const Uvec p = unit(line);
  auto on = [](const Uvec& q, const Uvec& from, const Uvec& to, const Uvec& n) {
    return dot(cross(from, q), n) >= 0 && dot(cross(q, to), n) >= 0;
  };
  return (on(p, a, b, n1) && on(p, c, d, n2)) || (on(-p, a, b, n1) && on(-p, c, d, n2));
}

// A closed ring of great-circle steps through the points is simple: no two
// of its sides meet but neighbours at their shared vertex, and no side turns
// straight back along the one before.
bool simple_ring(const std::vector<Uvec>& v) {
  const std::size_t n = v.size();
  for (std::size_t i = 0; i < n; ++i) {
    const Uvec &a = v[i], &b = v[(i + 1) % n], &c = v[(i + 2) % n];
    if (dot(unit(cross(cross(b, a), b)), unit(cross(cross(b, c), b))) > 1 - 1e-9) return false;
    for (std::size_t j = i + 2; j < n; ++j) {
      if (i == 0 && j == n - 1) continue;
      if (arcs_meet(a, b, v[j], v[(j + 1) % n])) return false;
    }
  }
  return true;
}

// A ring of the points given as unit vectors or as lon/lat (then closed by
// a last step to the first), the one way round or the other.
Ring ring_of_points(std::vector<Uvec> points, bool as_unit_vectors, bool reverse) {
  if (!as_unit_vectors) return ring_through(points, reverse);
  if (reverse) std::reverse(points.begin(), points.end());
  Ring r;
  for (const Uvec& p : points) r.add(p);
  r.close();
  return r;
}

// A simple polygon of great-circle steps, star-shaped about a centre
// (convex when all its vertices lie at one distance from it), anywhere on
// the sphere and up to nearly a hemisphere wide; its simplicity is checked
// here.
Shape simple_polygon(Rng& g) {
  for (;;) {
    const Uvec c = g.point();
    const int n = g.pick(3, 12);
    const double size = (g.coin(0.3) ? g.uni(30, 89) : g.uni(2, 30)) * kDeg;
    const bool convex = g.coin(0.4);
    std::vector<double> az(n);
    for (double& a : az) a = g.uni(0, 2 * M_PI);
    std::sort(az.begin(), az.end());
    // The centre lies inside when no two neighbours are half a turn apart.
    bool round = az.front() + 2 * M_PI - az.back() < 0.95 * M_PI;
    for (int i = 1; i < n; ++i) round = round && az[i] - az[i - 1] < 0.95 * M_PI;
    if (!round) continue;
    std::vector<Uvec> points;
    for (const double a : az) points.push_back(destination(c, a, convex ? size : size * g.uni(0.25, 1.0)));
    if (!simple_ring(points)) continue;
    Shape s = one(ring_of_points(points, g.coin(), g.coin()), c);
    s.convex = convex;
    return s;
  }
}

// Outlines a geodesist may give that bound nothing, or bound a region only
// with help: a ring of two vertices (out and back: nothing), a lune between
// two antipodal vertices, a triangle with a side of nearly a half turn, and
// a simple polygon with a spike out and back along one great circle.
std::vector<Shape> degenerate_outlines(Rng& g) {
  std::vector<Shape> shapes;
  const Uvec c = g.point();
  const Uvec b = destination(c, g.uni(0, 2 * M_PI), g.uni(1, 179) * kDeg);
  shapes.push_back(Shape{{ring_of_points({c, b}, g.coin(), g.coin())}, false, std::nullopt});

  const Uvec l = g.point();
  const double a = g.uni(0, 2 * M_PI), width = g.uni(2, 50) * kDeg;
  Shape lune = one(ring_of_points({l, destination(l, a, M_PI / 2), -l, destination(l, a + width, M_PI / 2)},
                                  g.coin(), g.coin()),
                   destination(l, a + width / 2, M_PI / 2));
  lune.convex = true;
  shapes.push_back(lune);

  const Uvec t = g.point();
  const double along = g.uni(0, 2 * M_PI), length = g.uni(175, 179.9) * kDeg;
  const Uvec far = destination(t, along, length);
  const Uvec mid = destination(t, along, length / 2);
  const Uvec apex = destination(mid, along + (g.coin() ? 1 : -1) * M_PI / 2, g.uni(10, 80) * kDeg);
  Shape tri = one(ring_of_points({t, far, apex}, g.coin(), g.coin()), unit(mid + apex));
  tri.convex = true;
  shapes.push_back(tri);

  const Uvec s = g.point();
  const double size = g.uni(5, 40) * kDeg;
  std::vector<Uvec> points;
  for (int i = 0; i < 8; ++i) points.push_back(destination(s, 2 * M_PI * i / 8, size * g.uni(0.7, 1.0)));
  const Uvec tip = destination(points[3], g.uni(0, 2 * M_PI), g.uni(0.3, 1.0) * size);
  points.insert(points.begin() + 4, {tip, points[3]});
  shapes.push_back(one(ring_of_points(points, g.coin(), g.coin()), s));
  return shapes;
}

struct WorldMap {
  const char* name;
  std::function<void()> set_up;
};

const WorldMap kMaps[] = {
    {"Mercator, seam on the date line", [] { DSet_Mercator(kR, ll(0, 0), M_PI / 2); DSet_Zoom(1.6e8); }},
    {"Mercator, seam at 80 E", [] { DSet_Mercator(kR, ll(-100, 0), M_PI / 2); DSet_Zoom(1.6e8); }},
    {"Mercator, oblique belt", [] { DSet_Mercator(kR, ll(20, 30), 60 * kDeg); DSet_Zoom(1.6e8); }},
    {"Lambert conformal conic over Europe",
     [] { DSet_Lambert_Conformal_Conic(kR, ll(10, 50), ll(0, 90), 20 * kDeg); DSet_Zoom(1.5e8); }},
    {"Albers over South America",
     [] { DSet_Albers_Equal_Area_Conic(kR, ll(-60, -20), ll(0, -90), 20 * kDeg); DSet_Zoom(1.5e8); }},
    {"polyconic over Asia", [] { DSet_Polyconic(kR, ll(100, 40), ll(0, 90)); DSet_Zoom(1.5e8); }},
    {"geometric conic over North America", [] { DSet_Geometric_Conic(kR, ll(-100, 45), ll(0, 90)); DSet_Zoom(1.5e8); }},
    {"stereographic on the north pole", [] { DSet_Stereographic(kR, ll(0, 90)); DSet_Zoom(1.2e8); }},
    {"stereographic off the pole", [] { DSet_Stereographic(kR, ll(-60, -20)); DSet_Zoom(1.2e8); }},
    {"Lambert azimuthal equal-area", [] { DSet_Lambert_Azimuthal_Equal_Area(kR, ll(20, 0)); DSet_Zoom(1.0e8); }},
    {"azimuthal equidistant", [] { DSet_Azimuthal_Equidistant(kR, ll(10, 50)); DSet_Zoom(1.2e8); }},
    {"orthographic on the south pole", [] { DSet_Orthographic(kR, ll(0, -90)); DSet_Zoom(7e7); }},
    {"orthographic off the pole", [] { DSet_Orthographic(kR, ll(30, 40)); DSet_Zoom(7e7); }},
    {"gnomonic", [] { DSet_Gnomonic(kR, ll(35, -43)); DSet_Zoom(1.5e8); }},
};

// The regions of one map: the shared ones, and continents, combs and wall
// vertices where this map's rind runs.
std::vector<Shape> regions_for(const std::vector<Shape>& shared, Rng& g) {
  std::vector<Shape> shapes = shared;
  const std::vector<WallPlace> places = wall_places(g);
  for (const WallPlace& p : places) {
    shapes.push_back(comb(p, g.coin()));
    for (const Shape& s : on_the_wall(p, g)) shapes.push_back(s);
  }
  for (int i = 0; i < 3 && !places.empty(); ++i) {
    const WallPlace& p = places[static_cast<std::size_t>(g.pick(0, static_cast<int>(places.size()) - 1))];
    shapes.push_back(continent(g, p.at(g.uni(0, 2 * M_PI), g.uni(-20, 20) * kDeg), i < 2));
  }
  shapes.push_back(continent(g, g.point(), true));
  return shapes;
}

// The page of the regions and the page of the same regions with every ring
// reversed, each judged against the regions' mask, and the two compared.
void judge_against_mask(const rendered_test::Drawing& ahead, const rendered_test::Drawing& back,
                        const std::vector<Shape>& shapes) {
  const mask_test::Mask mask = mask_test::make_mask(ahead.page, shapes);
  for (const auto* d : {&ahead, &back}) {
    const mask_test::Verdict v = mask_test::judge(d->page, mask);
    EXPECT_GT(v.judged, 100000);
    EXPECT_LT(v.fraction(), 0.001) << v.wrong << " of " << v.judged << " pixels wrong"
                                   << (d == &back ? " with every ring reversed" : "") << "; the most at " << v.where;
    EXPECT_LT(v.largest_block, 6) << (d == &back ? "rings reversed: " : "") << v.where;
  }
  EXPECT_EQ(mask_test::differing(ahead.page, back.page, mask), 0) << "reversing the rings changed the page";
}

// The generator of a test's regions: seeded from the environment's
// `variable` when it is set (to draw another set), else from `fallback`.
Rng seeded(const char* variable, std::uint64_t fallback) {
  const char* seed = std::getenv(variable);
  return Rng(seed != nullptr ? std::strtoull(seed, nullptr, 10) : fallback);
}

// On every world map, the regions `make` gives once the map is set up (they
// may depend on its walls), filled ahead and with every ring reversed;
// `check` sees them, then both pages are judged against their mask.
void fill_every_world_map(const std::function<std::vector<Shape>()>& make,
                          const std::function<void(const std::vector<Shape>&)>& check = nullptr) {
  for (const WorldMap& map : kMaps) {
    SCOPED_TRACE(map.name);
    std::vector<Shape> shapes;
    const rendered_test::Drawing ahead = rendered_test::render(map.set_up, [&] {
      shapes = make();
      mask_test::draw(shapes);
    }, kDpi, kModel);
    const rendered_test::Drawing back =
        rendered_test::render(map.set_up, [&] { mask_test::draw(shapes, true); }, kDpi, kModel);
    if (check) check(shapes);
    judge_against_mask(ahead, back, shapes);
  }
}

TEST(WorldFill, RegionsOnWorldMapsMatchTheirMask) {
  RT_REQUIRE_GHOSTSCRIPT();
  // RIND_WORLD_SEED draws another set of regions.
  Rng g = seeded("RIND_WORLD_SEED", 20280128);
  std::vector<Shape> shared;
  for (int i = 0; i < 40; ++i) shared.push_back(island(g));
  shared.push_back(south_polar(g));
  shared.push_back(north_cap(g));
  for (const Shape& s : date_line_islands(g)) shared.push_back(s);

  // The regions that go with a map's walls are made once it is set up.
  fill_every_world_map([&] { return regions_for(shared, g); });
}

TEST(WorldFill, RegionsAtTheWallsMatchTheirMask) {
  RT_REQUIRE_GHOSTSCRIPT();
  // RIND_WALL_SEED draws another set of regions.
  Rng g = seeded("RIND_WALL_SEED", 20280228);
  fill_every_world_map(
      [&] {
        std::vector<Shape> shapes;
        for (int i = 0; i < 3; ++i) {
          for (const Shape& s : at_the_walls(g)) shapes.push_back(s);
        }
        for (const Shape& s : at_the_corners(g)) shapes.push_back(s);
        return shapes;
      },
      [](const std::vector<Shape>& shapes) {
        // The generators make regions smaller than half the sphere: none
        // holds the far side of the point it is drawn about.
        for (std::size_t i = 0; i < shapes.size(); ++i) {
          const Uvec far = -*shapes[i].holds;
          EXPECT_FALSE(mask_test::Containment({shapes[i]}).held(lon_of(far), lat_of(far))) << "region " << i;
        }
      });
}

TEST(WorldFill, SimplePolygonsAndDegenerateOutlinesMatchTheirMask) {
  RT_REQUIRE_GHOSTSCRIPT();
  // RIND_SIMPLE_SEED draws another set of regions.
  Rng g = seeded("RIND_SIMPLE_SEED", 20280328);
  fill_every_world_map([&] {
    std::vector<Shape> shapes;
    for (int i = 0; i < 6; ++i) shapes.push_back(simple_polygon(g));
    for (const Shape& s : degenerate_outlines(g)) shapes.push_back(s);
    return shapes;
  });
}

}  // namespace
