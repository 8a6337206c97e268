// Filled regions on world maps checked pixel by pixel against a mask worked
// out here without the clippers: the sphere point under every pixel centre
// comes from the inverse formulas of the projection set up now (checked by
// projecting it forward again), and whether a region holds it from a
// crossing count along its meridian up to the north pole.
//
//   std::vector<mask_test::Shape> shapes = ...;
//   const rt_test::Rendered page = ...;   // the shapes drawn with mask_test::draw
//   const mask_test::Mask mask = mask_test::make_mask(page, shapes);
//   const mask_test::Verdict v = mask_test::judge(page, mask);
//   EXPECT_LT(v.fraction(), 0.001);
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "illustrator/ai_style.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"
#include "tests/projection/rendered_paths.hpp"
#include "tests/support/render_ai.hpp"

namespace mask_test {

constexpr double kDeg = 0.0174532925199433;

inline Uvec lonlat_point(double lon, double lat) {
  const double c = std::cos(lat * kDeg);
  return {c * std::cos(lon * kDeg), c * std::sin(lon * kDeg), std::sin(lat * kDeg)};
}

// The angle (radians, in (0, 2 pi]) through which a small-circle step about
// `pole` turns from a to b; a whole turn when b is a.
inline double turn_about(const Uvec& pole, const Uvec& a, const Uvec& b) {
  const Uvec pa = a - dot(a, pole) * pole, pb = b - dot(b, pole) * pole;
  const double t = std::atan2(dot(pole, cross(pa, pb)), dot(pa, pb));
  return t > 0 ? t : t + 2 * M_PI;
}

// A closed ring (its last vertex is its first).  Step k runs from vertex
// k - 1 to vertex k: along a great circle, along the parallel of its start,
// eastward ('e') or westward ('w'), or counter-clockwise about a pole of its
// own ('s', a ring given as unit vectors only).  A ring given as unit
// vectors is drawn as a level-5 path, else as a level-7 path.  One that
// closes by itself leaves its last (great-circle) step for the clipper to
// add.
struct Ring {
  std::vector<double> lon, lat;   // degrees
  std::vector<Uvec> point;        // the same vertices as unit vectors
  std::vector<char> step;         // 'g', 'e', 'w' or 's'; step[0] unused
  std::vector<Uvec> pole;         // of the 's' steps
  bool as_unit_vectors = false;
  bool closes_by_itself = false;

  std::size_t size() const { return lon.size(); }
  void add(double lo, double la, char kind = 'g') {
    lon.push_back(lo);
    lat.push_back(la);
    point.push_back(lonlat_point(lo, la));
    step.push_back(kind);
    pole.push_back({});
  }
  void add(const Uvec& p) {
    lon.push_back(std::atan2(p.y, p.x) / kDeg);
    lat.push_back(std::atan2(p.z, std::hypot(p.x, p.y)) / kDeg);
    point.push_back(p);
    step.push_back('g');
    pole.push_back({});
    as_unit_vectors = true;
  }
  // A small-circle step about `about` to p.
  void add(const Uvec& p, const Uvec& about) {
    add(p);
    step.back() = 's';
    pole.back() = about;
  }
  void close() {
    if (as_unit_vectors) {
      add(point.front());
    } else {
      add(lon.front(), lat.front());
    }
  }
  // The same ring run the other way round.
  Ring reversed() const {
    Ring r = *this;
    const std::size_t n = size();
    for (std::size_t k = 0; k < n; ++k) {
      r.lon[k] = lon[n - 1 - k];
      r.lat[k] = lat[n - 1 - k];
      r.point[k] = point[n - 1 - k];
      // Step k of the reversed ring is step n - k of this one, run backward.
      const char s = k == 0 ? 'g' : step[n - k];
      r.step[k] = s == 'e' ? 'w' : s == 'w' ? 'e' : s;
      r.pole[k] = k == 0 ? Uvec{} : -pole[n - k];
    }
    return r;
  }
  // The same ring with its small-circle steps in great-circle pieces too
  // short to stray from them by a hair, for the mask.
  Ring in_great_steps() const {
    Ring r = *this;
    r.lon.resize(1);
    r.lat.resize(1);
    r.point.resize(1);
    r.step.resize(1);
    r.pole.resize(1);
    for (std::size_t k = 1; k < size(); ++k) {
      if (step[k] != 's') {
        r.lon.push_back(lon[k]);
        r.lat.push_back(lat[k]);
        r.point.push_back(point[k]);
        r.step.push_back(step[k]);
        r.pole.push_back({});
        continue;
      }
      const double turn = turn_about(pole[k], point[k - 1], point[k]);
      const int pieces = 1 + static_cast<int>(turn / (0.02 * kDeg));
      for (int i = 1; i < pieces; ++i) r.add(rendered_test::on_circle(pole[k], point[k - 1], turn * i / pieces));
      r.add(point[k]);
    }
    return r;
  }
};

// One filled region: a ring, or an outer ring with lakes drawn as one
// compound path (filled by the even-odd rule).  It holds the north pole when
// it says so, or when that is needed for it to hold the point it names.  A
// convex ring of great-circle steps, which holds what lies on the same side
// of every step as the point it names, needs no meridian to the pole: its
// vertices may lie on the pole.
struct Shape {
  std::vector<Ring> rings;
  bool holds_north_pole = false;
  std::optional<Uvec> holds;
  bool convex = false;
};

inline void draw_ring(const Ring& r) {
  if (r.as_unit_vectors) {
    const std::size_t last = r.closes_by_itself && r.step.back() == 'g' ? r.size() - 1 : r.size();
    DNew_L45_Path(5, r.point[0]);
    for (std::size_t k = 1; k < last; ++k) {
      if (r.step[k] == 's') {
        DSmall_To_L45(r.pole[k], r.point[k]);
      } else {
        DGreat_To_L45(r.point[k]);
      }
    }
    DEnd_L45_Path(true, false, true, true);
    return;
  }
  DNew_L67_Path(7, r.lon[0], r.lat[0]);
  for (std::size_t k = 1; k < r.size(); ++k) {
    if (r.step[k] == 'g') {
      DGreat_To_L67(r.lon[k], r.lat[k]);
    } else {
      DSmall_To_L67(0, r.step[k] == 'e' ? 90 : -90, r.lon[k], r.lat[k]);
    }
  }
  DEnd_L67_Path(true, false, true, true);
}

// Fills every shape; reversed: every ring run the other way.
inline void draw(const std::vector<Shape>& shapes, bool reversed = false) {
  for (const Shape& s : shapes) {
    const bool compound = s.rings.size() > 1;
    if (compound) DBegin_Compound_Path();
    for (const Ring& r : s.rings) draw_ring(reversed ? r.reversed() : r);
    if (compound) DEnd_Compound_Path();
  }
}

// ------------------------------------------------------------------ mask --

// Longitude difference brought into (-180, 180].
inline double wrap180(double d) {
  d = std::fmod(d, 360.0);
  if (d > 180.0) d -= 360.0;
  if (d <= -180.0) d += 360.0;
  return d;
}
inline double wrap360(double d) {
  d = std::fmod(d, 360.0);
  return d < 0.0 ? d + 360.0 : d;
}

// Which shapes hold a point, by counting the steps that cross its meridian
// between it and the north pole.  The meridian is taken a hair west of the
// point's own, so that no vertex lies on it.
class Containment {
 public:
  explicit Containment(const std::vector<Shape>& shapes) : pole_(shapes.size(), 0) {
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      if (shapes[s].convex) {
        add_convex(shapes[s]);
        continue;
      }
      for (const Ring& ring : shapes[s].rings) {
        const Ring r = ring.in_great_steps();
        for (std::size_t k = 1; k < r.size(); ++k) add_step(static_cast<int>(s), r, k);
      }
    }
    for (std::size_t s = 0; s < shapes.size(); ++s) {
      if (shapes[s].convex) continue;
      pole_[s] = shapes[s].holds_north_pole;
      if (const std::optional<Uvec>& p = shapes[s].holds) {
        parities(std::atan2(p->y, p->x) / kDeg, std::atan2(p->z, std::hypot(p->x, p->y)) / kDeg);
        pole_[s] = scratch_[s] == 0;
      }
    }
  }

  // The shapes holding (lon, lat) in degrees: any of them.
  bool held(double lon, double lat) const {
    parities(lon, lat);
    if (std::any_of(scratch_.begin(), scratch_.end(), [](char c) { return c != 0; })) return true;
    const Uvec p = lonlat_point(lon, lat);
    return std::any_of(convex_.begin(), convex_.end(), [&](const std::vector<Uvec>& sides) {
      return std::all_of(sides.begin(), sides.end(), [&](const Uvec& n) { return dot(p, n) > 0; });
    });
  }

 private:
  struct Step {
    int shape = 0;
    char kind = 'g';
    double lon_a = 0, lon_b = 0, lat = 0;   // lat: of a step along a parallel
    double sweep = 0;                       // degrees east (negative west) along a parallel
    Uvec a, b;
  };
  static constexpr int kBins = 360;

  // Whether each shape holds (lon, lat), into scratch_.
  void parities(double lon, double lat) const {
    const double meridian = lon - 1e-9;
    scratch_.assign(pole_.begin(), pole_.end());
    for (const std::size_t i : bins_[bin_of(meridian)]) {
      const Step& st = steps_[i];
      if (crosses_above(st, meridian, lat)) scratch_[st.shape] ^= 1;
    }
  }
  static int bin_of(double lon) { return static_cast<int>(wrap360(lon + 180.0)) % kBins; }

  void add_step(int shape, const Ring& r, std::size_t k) {
    Step st;
    st.shape = shape;
    st.kind = r.step[k];
    st.lon_a = r.lon[k - 1];
    st.lon_b = r.lon[k];
    st.a = r.point[k - 1];
    st.b = r.point[k];
    st.lat = r.lat[k - 1];
    double from = st.lon_a, span = wrap180(st.lon_b - st.lon_a);
    if (st.kind != 'g') {
      st.sweep = st.kind == 'e' ? wrap360(st.lon_b - st.lon_a) : -wrap360(st.lon_a - st.lon_b);
      if (st.sweep == 0.0) st.sweep = st.kind == 'e' ? 360.0 : -360.0;   // a whole turn
      span = st.sweep;
    }
    if (span < 0) {
      from += span;
      span = -span;
    }
    const int first = bin_of(from);
    const int count = std::min(kBins, static_cast<int>(span) + 2);
    steps_.push_back(st);
    for (int i = 0; i < count; ++i) bins_[(first + i) % kBins].push_back(steps_.size() - 1);
  }

  static bool crosses_above(const Step& st, double meridian, double lat) {
    if (st.kind != 'g') {
      const bool crosses = st.sweep > 0 ? wrap360(meridian - st.lon_a) < st.sweep
                                        : wrap360(st.lon_a - meridian) < -st.sweep;
      return crosses && st.lat > lat;
    }
    const double sa = wrap180(st.lon_a - meridian), sb = wrap180(st.lon_b - meridian);
    if ((sa > 0) == (sb > 0) || std::fabs(sa - sb) >= 180.0) return false;
    // Where the step's great circle meets the half meridian.
    const double c = std::cos(meridian * kDeg), s = std::sin(meridian * kDeg);
    const Uvec n = cross(st.a, st.b);
    Uvec d = cross(n, Uvec{-s, c, 0.0});
    const double along = d.x * c + d.y * s;
    if (along == 0.0) return false;
    if (along < 0) d = -d;
    return std::atan2(d.z, std::fabs(along)) > lat * kDeg;
  }

  // A convex shape as the normals of its steps, toward the side it holds.
  void add_convex(const Shape& shape) {
    const Ring& r = shape.rings.front();
    std::vector<Uvec> sides;
    for (std::size_t k = 1; k < r.size(); ++k) {
      const Uvec n = cross(r.point[k - 1], r.point[k]);
      sides.push_back(dot(*shape.holds, n) > 0 ? n : -n);
    }
    convex_.push_back(sides);
  }

  std::vector<char> pole_;
  std::vector<std::vector<Uvec>> convex_;
  mutable std::vector<char> scratch_;
  std::vector<Step> steps_;
  std::array<std::vector<std::size_t>, kBins> bins_;
};

// The sphere point under a page point by the inverse of the projection set
// up now, or nothing when the page point shows no point of the sphere.
inline std::optional<Uvec> sphere_point(double page_x, double page_y) {
  const mp_State& m = mp_state();
  const mp_Affine& z = m.mp_zoom_inverse;
  double X = z[0] * page_x + z[2] * page_y + z[4];
  double Y = z[1] * page_x + z[3] * page_y + z[5];
  const double R = m.mp_radius_meters;
  const Uvec &F1 = m.mp_frame[0], &F2 = m.mp_frame[1], &F3 = m.mp_frame[2];
  auto frame_point = [&](double lat, double lon) -> std::optional<Uvec> {
    if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lon) > M_PI) return std::nullopt;
    const double c = std::cos(lat);
    return (c * std::cos(lon)) * F1 + (c * std::sin(lon)) * F2 + std::sin(lat) * F3;
  };
  using enum mp_Projection;
  const mp_Projection p = m.mp_projection_number;
  if (p >= orthographic || p == stereographic || p == lambert_azimuthal_equal_area ||
      p == azimuthal_equidistant) {
    const double rho = std::hypot(X, Y), q = rho / R;
    double d = 0;
    switch (p) {
      case stereographic: d = 2 * std::atan(q / 2); break;
      case lambert_azimuthal_equal_area: if (q > 2) return std::nullopt; d = 2 * std::asin(q / 2); break;
      case azimuthal_equidistant: if (q > M_PI) return std::nullopt; d = q; break;
      case orthographic: if (q > 1) return std::nullopt; d = std::asin(q); break;
      default: d = std::atan(q); break;
    }
    const double az = std::atan2(X, Y);
    return std::cos(d) * F1 + (std::sin(d) * std::sin(az)) * F2 + (std::sin(d) * std::cos(az)) * F3;
  }
  // The cones and the cylinder: the output rotation undone first.
  const mp_Rotation& r = m.mp_output_rotation;
  const double x1 = X, y1 = Y;
  X = r[0] * x1 + r[1] * y1;
  Y = r[2] * x1 + r[3] * y1;
  const mp_Cone_Constants& k = m.mp_cone_constants;
  // rho and the cone angle about the apex at (0, rho0).
  auto cone = [&](double rho0, double n, double& rho, double& lon) {
    rho = std::hypot(X, rho0 - Y);
    lon = std::atan2(X, rho0 - Y) / n;
  };
  double rho = 0, lon = 0;
  switch (p) {
    case mercator: return frame_point(2 * std::atan(std::exp(Y / R)) - M_PI / 2, X / R);
    case lambert_conformal_conic:
      cone(k.lcc.rho0, k.lcc.n, rho, lon);
      return frame_point(rho == 0 ? M_PI / 2 : 2 * std::atan(std::pow(R * k.lcc.F / rho, 1 / k.lcc.n)) - M_PI / 2, lon);
    case albers_equal_area_conic: {
      cone(k.albers.rho0, k.albers.n, rho, lon);
      const double s = (k.albers.C - std::pow(rho * k.albers.n / R, 2)) / (2 * k.albers.n);
      if (std::fabs(s) > 1) return std::nullopt;
      return frame_point(std::asin(s), lon);
    }
    case geometric_conic:
      cone(k.geometric.rho0, k.geometric.n, rho, lon);
      return frame_point(k.geometric.lat0 + std::atan((k.geometric.rho1 - rho) / R), lon);
    default: {
      // Polyconic, by the usual iteration for the latitude.
      const double A = k.polyconic.lat0 + Y / R, B = (X / R) * (X / R) + A * A;
      if (std::fabs(A) < 1e-12) return frame_point(0, X / R);
      double lat = A;
      for (int i = 0; i < 50; ++i) {
        const double T = std::tan(lat);
        const double next = lat - (A * (lat * T + 1) - lat - 0.5 * (lat * lat + B) * T) / ((lat - A) / T - 1);
        if (!(std::fabs(next) < M_PI)) return std::nullopt;   // no latitude: off the map
        const bool done = std::fabs(next - lat) < 1e-13;
        lat = next;
        if (done) break;
      }
      const double s = X * std::tan(lat) / R;
      if (std::fabs(s) > 1 || std::fabs(lat) >= M_PI / 2) return std::nullopt;
      return frame_point(lat, std::asin(s) / std::sin(lat));
    }
  }
}

// Inside the rind: on the inner side of every wall in use.
inline bool inside_rind(const Uvec& p) {
  for (const mp_Rind_Wall& w : mp_state().mp_rind_walls) {
    if (w.used && dot(p, w.B) > 0 && dot(p, w.A) > w.maxdot) return false;
  }
  return true;
}

// ------------------------------------------------------------ comparison --

// Classes of a pixel centre: off the map, on the map outside every shape,
// inside one, or unknown (the inverse did not give the point back).
enum : char { kOff = 0, kMap = 1, kRegion = 2, kUnknown = 3 };

// The map window of the test page.
constexpr double kWindowLeft = 25.5, kWindowRight = 769.5, kWindowBottom = 25.5, kWindowTop = 583.0;

// Calls mark(x, y) at page points along the shown parts of step k of the
// ring, close enough together to leave no pixel out.
template <class Mark>
void trace_outline(const Ring& ring, std::size_t k, double pixel, Mark& mark) {
  struct Piece {
    Uvec a, b;
    double lon_a, lon_b;   // for a step along a parallel
    int depth;
  };
  const bool along = ring.step[k] != 'g';
  const double lat = ring.lat[k - 1] * kDeg;
  double lon_b = ring.lon[k];
  if (along) {
    const double sweep = ring.step[k] == 'e' ? wrap360(ring.lon[k] - ring.lon[k - 1])
                                             : -wrap360(ring.lon[k - 1] - ring.lon[k]);
    lon_b = ring.lon[k - 1] + (sweep == 0.0 ? 360.0 : sweep);
  }
  // Points outside the rind are never projected (some have no image).
  auto page_of = [](const Uvec& u, double& x, double& y) { return inside_rind(u) && rendered_test::page_point(u, x, y); };
  std::vector<Piece> todo{{ring.point[k - 1], ring.point[k], ring.lon[k - 1], lon_b, 0}};
  while (!todo.empty()) {
    const Piece p = todo.back();
    todo.pop_back();
    double xa = 0, ya = 0, xb = 0, yb = 0;
    const bool shown_a = page_of(p.a, xa, ya), shown_b = page_of(p.b, xb, yb);
    const double length = std::acos(std::clamp(dot(p.a, p.b), -1.0, 1.0));
    if (shown_a) mark(xa, ya);
    if (shown_b) mark(xb, yb);
    // Done when the piece is short on the page, or on the sphere; pieces
    // wholly outside the rind are only followed while they are long.
    const bool short_on_page = shown_a && shown_b && std::hypot(xb - xa, yb - ya) < 0.5 * pixel;
    if (short_on_page || p.depth > 40 || length < 1e-9 || (!shown_a && !shown_b && length < 1e-3)) continue;
    Uvec m;
    double lon_m = 0.5 * (p.lon_a + p.lon_b);
    if (along) {
      m = {std::cos(lat) * std::cos(lon_m * kDeg), std::cos(lat) * std::sin(lon_m * kDeg), std::sin(lat)};
    } else {
      const Uvec s = p.a + p.b;
      const double n = std::sqrt(dot(s, s));
      if (n == 0.0) continue;
      m = (1.0 / n) * s;
    }
    todo.push_back({p.a, m, p.lon_a, lon_m, p.depth + 1});
    todo.push_back({m, p.b, lon_m, p.lon_b, p.depth + 1});
  }
}

// What every pixel of a page of the given size should show.  A pixel is
// judged only when every pixel within `band` of it has its class and no
// shown point of an outline lies that near (outlines finer than the pixels
// make no change of class).
struct Mask {
  int width = 0, height = 0;
  std::vector<char> cls;      // per pixel, rows from the top
  std::vector<char> judged;
  std::vector<Uvec> where;    // the sphere point under the pixel, when it has one

  std::size_t at(int c, int r) const { return static_cast<std::size_t>(r) * width + c; }
  std::string describe(std::size_t i, const rt_test::Rendered& page) const {
    const double step = 72.0 / page.dpi;
    const int c = static_cast<int>(i % width), r = static_cast<int>(i / width);
    const Uvec& u = where[i];
    std::ostringstream text;
    text << "page (" << page.llx + (c + 0.5) * step << ", " << page.lly + (height - r - 0.5) * step << "), lon "
         << std::atan2(u.y, u.x) / kDeg << " lat " << std::atan2(u.z, std::hypot(u.x, u.y)) / kDeg << ", should be "
         << (cls[i] == kRegion ? "filled" : "white");
    return text.str();
  }
};

inline Mask make_mask(const rt_test::Rendered& page, const std::vector<Shape>& shapes, int band = 2) {
  const Containment held(shapes);
  Mask m;
  const int W = m.width = page.width, H = m.height = page.height;
  const double step = 72.0 / page.dpi;
  m.cls.assign(static_cast<std::size_t>(W) * H, kOff);
  m.where.assign(m.cls.size(), Uvec{});
  for (int r = 0; r < H; ++r) {
    const double y = page.lly + (H - r - 0.5) * step;
    for (int c = 0; c < W; ++c) {
      const double x = page.llx + (c + 0.5) * step;
      if (x <= kWindowLeft || x >= kWindowRight || y <= kWindowBottom || y >= kWindowTop) continue;
      const std::optional<Uvec> u = sphere_point(x, y);
      if (!u) continue;
      char& k = m.cls[m.at(c, r)];
      m.where[m.at(c, r)] = *u;
      // Points outside the rind are never projected (some have no image).
      if (!inside_rind(*u)) continue;
      double bx = 0, by = 0;
      if (!rendered_test::page_point(*u, bx, by) || !(std::hypot(bx - x, by - y) < 0.05)) {
        k = kUnknown;
        continue;
      }
      const double lon = std::atan2(u->y, u->x) / kDeg, lat = std::atan2(u->z, std::hypot(u->x, u->y)) / kDeg;
      k = held.held(lon, lat) ? kRegion : kMap;
    }
  }
  // Least and greatest class within the band, row-wise and then column-wise.
  std::vector<char> lo(m.cls.size()), hi(m.cls.size());
  for (int r = 0; r < H; ++r) {
    for (int c = 0; c < W; ++c) {
      char a = m.cls[m.at(c, r)], b = a;
      for (int d = -band; d <= band; ++d) {
        const char v = m.cls[m.at(std::clamp(c + d, 0, W - 1), r)];
        a = std::min(a, v);
        b = std::max(b, v);
      }
      lo[m.at(c, r)] = a;
      hi[m.at(c, r)] = b;
    }
  }
  m.judged.assign(m.cls.size(), 0);
  for (int r = 0; r < H; ++r) {
    for (int c = 0; c < W; ++c) {
      char a = lo[m.at(c, r)], b = hi[m.at(c, r)];
      for (int d = -band; d <= band; ++d) {
        const std::size_t q = m.at(c, std::clamp(r + d, 0, H - 1));
        a = std::min(a, lo[q]);
        b = std::max(b, hi[q]);
      }
      m.judged[m.at(c, r)] = a == b && a != kUnknown;
    }
  }
  auto mark = [&](double x, double y) {
    const int c = static_cast<int>(std::floor((x - page.llx) / step));
    const int r = H - 1 - static_cast<int>(std::floor((y - page.lly) / step));
    for (int rr = std::max(0, r - band); rr <= std::min(H - 1, r + band); ++rr) {
      for (int cc = std::max(0, c - band); cc <= std::min(W - 1, c + band); ++cc) m.judged[m.at(cc, rr)] = 0;
    }
  };
  for (const Shape& shape : shapes) {
    for (const Ring& r : shape.rings) {
      const Ring ring = r.in_great_steps();
      for (std::size_t k = 1; k < ring.size(); ++k) trace_outline(ring, k, step, mark);
    }
  }
  return m;
}

struct Verdict {
  long judged = 0;         // pixels away from outlines and the map edge
  long wrong = 0;          // of those, dark where white is due or white where dark is
  long largest_block = 0;  // pixels in the largest group of wrong pixels that touch
  std::string where;       // where that group is
  std::vector<char> wrong_map;

  double fraction() const { return judged == 0 ? 1.0 : static_cast<double>(wrong) / judged; }
};

inline bool dark(const rt_test::Rendered& page, const Mask& m, std::size_t i) {
  return page.pixel(static_cast<int>(i % m.width), static_cast<int>(i / m.width)).r < 128;
}

inline Verdict judge(const rt_test::Rendered& page, const Mask& m) {
  Verdict v;
  v.wrong_map.assign(m.cls.size(), 0);
  if (page.width != m.width || page.height != m.height) {
    v.wrong = 1;
    v.where = "the page has another size";
    return v;
  }
  for (std::size_t i = 0; i < m.cls.size(); ++i) {
    if (!m.judged[i]) continue;
    ++v.judged;
    if (dark(page, m, i) != (m.cls[i] == kRegion)) {
      ++v.wrong;
      v.wrong_map[i] = 1;
    }
  }
  std::vector<char> seen(m.cls.size(), 0);
  std::vector<std::size_t> stack;
  for (std::size_t i = 0; i < m.cls.size(); ++i) {
    if (!v.wrong_map[i] || seen[i]) continue;
    long size = 0;
    stack.assign(1, i);
    seen[i] = 1;
    while (!stack.empty()) {
      const std::size_t j = stack.back();
      stack.pop_back();
      ++size;
      const int c = static_cast<int>(j % m.width), r = static_cast<int>(j / m.width);
      for (int rr = std::max(0, r - 1); rr <= std::min(m.height - 1, r + 1); ++rr) {
        for (int cc = std::max(0, c - 1); cc <= std::min(m.width - 1, c + 1); ++cc) {
          const std::size_t q = m.at(cc, rr);
          if (v.wrong_map[q] && !seen[q]) {
            seen[q] = 1;
            stack.push_back(q);
          }
        }
      }
    }
    if (size > v.largest_block) {
      v.largest_block = size;
      v.where = m.describe(i, page);
    }
  }
  return v;
}

// The judged pixels at which two pages of the mask's size differ.
inline long differing(const rt_test::Rendered& a, const rt_test::Rendered& b, const Mask& m) {
  long n = 0;
  for (std::size_t i = 0; i < m.cls.size(); ++i) n += m.judged[i] && dark(a, m, i) != dark(b, m, i);
  return n;
}

}  // namespace mask_test
