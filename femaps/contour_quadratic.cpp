#include "femaps/contour_quadratic.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "femaps/bands_quadratic.hpp"
#include "femaps/contour_linear.hpp"
#include "femaps/element_levels.hpp"
#include "illustrator/ai_geometry.hpp"

namespace {

constexpr double kPi = angle::kPi;
constexpr double kHalfPi = angle::kHalfPi;
constexpr double kTwoPi = angle::kTwoPi;
// Perimeters from here up are taken as 0 (node 1), so that a crossing at the
// end of side 3 meets one at the start of side 1 whatever the rounding.
constexpr double kWrap = 2.9999;

std::int32_t nint(double x) { return static_cast<std::int32_t>(std::lround(x)); }

// Coefficients (constant, s1, s2, s1^2, s1 s2, s2^2) of the quadratic through
// the six nodal values g.
std::array<double, 6> form_of(const std::array<double, 6>& g) {
  return {g[2],
          4.0 * g[5] - g[0] - 3.0 * g[2],
          4.0 * g[4] - g[1] - 3.0 * g[2],
          2.0 * g[0] + 2.0 * g[2] - 4.0 * g[5],
          4.0 * (g[2] + g[3] - g[4] - g[5]),
          2.0 * g[1] + 2.0 * g[2] - 4.0 * g[4]};
}

double form_value(const std::array<double, 6>& a, double s1, double s2) {
  return a[0] + a[1] * s1 + a[2] * s2 + a[3] * s1 * s1 + a[4] * s1 * s2 + a[5] * s2 * s2;
}

// --------------------------------------------------------- the frame --

void set_axes(ck_Contour_6Node_Work& w, double theta, double s1c, double s2c, double su, double sv) {
  ck_Principal_Axes& a = w.axes;
  const double c = std::cos(theta), s = std::sin(theta);
  a.c11 = c;
  a.c12 = s;
  a.c21 = -s;
  a.c22 = c;
  const double det = a.c11 * a.c22 - a.c12 * a.c21;
  a.i11 = a.c22 / det;
  a.i12 = -a.c12 / det;
  a.i21 = -a.c21 / det;
  a.i22 = a.c11 / det;
  a.s1c = s1c;
  a.s2c = s2c;
  a.su = su;
  a.sv = sv;
  static constexpr double corner_s[3][2] = {{1.0, 0.0}, {0.0, 1.0}, {0.0, 0.0}};
  for (int k = 0; k < 3; ++k) DTo_Principal_Axes(a, corner_s[k][0], corner_s[k][1], w.U[k], w.V[k]);
}

void from_frame(const ck_Contour_6Node_Work& w, double u, double v, double& s1, double& s2) {
  const ck_Principal_Axes& a = w.axes;
  const double p = u / a.su, q = v / a.sv;
  s1 = a.i11 * p + a.i12 * q + a.s1c;
  s2 = a.i21 * p + a.i22 * q + a.s2c;
}

// The frame point of a perimeter position (the boundary is straight there).
void frame_at_perimeter(const ck_Contour_6Node_Work& w, double p, double& u, double& v) {
  const int side = std::clamp(static_cast<int>(p), 0, 2);
  const double t = p - side;
  const int j = (side + 1) % 3;
  u = w.U[side] + t * (w.U[j] - w.U[side]);
  v = w.V[side] + t * (w.V[j] - w.V[side]);
}

// Inside or on the frame triangle.
bool frame_inside(const ck_Contour_6Node_Work& w, double u, double v) {
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if ((w.U[j] - w.U[i]) * (v - w.V[i]) - (w.V[j] - w.V[i]) * (u - w.U[i]) < 0.0) return false;
  }
  return true;
}

// -------------------------------------------------- points and curves --

void add_point(ck_Contour_6Node_Work& w, double perimeter, double level, double dir, double scratch = 0.0) {
  ck_Room_For_Contour_Point(w.axes);
  const std::int32_t n = Next_Contour_Point_Index(w.axes) - 1;
  w.point_perimeter[n] = perimeter;
  w.point_level[n] = level;
  w.point_dir[n] = dir;
  w.point_scratch[n] = scratch;
}

void remove_point(ck_Contour_6Node_Work& w, std::int32_t n) {
  for (std::int32_t k = n; k + 1 < w.axes.point_count; ++k) {
    w.point_perimeter[k] = w.point_perimeter[k + 1];
    w.point_level[k] = w.point_level[k + 1];
    w.point_dir[k] = w.point_dir[k + 1];
    w.point_scratch[k] = w.point_scratch[k + 1];
  }
  --w.axes.point_count;
}

// A contour piece in the frame.
void add_curve(ck_Contour_6Node_Work& w, const std::array<double, 4>& u, const std::array<double, 4>& v, std::int32_t k,
               bool higher_left, bool backward_free = true) {
  ck_Room_For_Contour(w.axes);
  const std::int32_t n = Next_Contour_Index(w.axes) - 1;
  ck_Contour_Curve& c = w.curves[n];
  c.x = u;
  c.y = v;
  c.is_contour = true;
  c.half_steps = 2 * k;
  c.higher_left = higher_left;
  c.forward_free = true;
  c.backward_free = backward_free;
  c.candidate = false;
}

void add_straight(ck_Contour_6Node_Work& w, double u0, double v0, double u3, double v3, std::int32_t k,
                  bool higher_left) {
  add_curve(w, {u0, u0 + (u3 - u0) / 3.0, u3 - (u3 - u0) / 3.0, u3},
            {v0, v0 + (v3 - v0) / 3.0, v3 - (v3 - v0) / 3.0, v3}, k, higher_left);
}

// A Bezier arc of radius r about the frame origin from angle a to angle b
// (counter-clockwise), its control arms (4/3) tan((b - a) / 4) r long: the
// cubic through the arc's ends and middle, for an arc of any angle (a
// quarter circle has arms of 0.3516 times its length).
void add_arc(ck_Contour_6Node_Work& w, double r, double a, double b, std::int32_t k, bool higher_left,
             bool backward_free) {
  const double arm = 4.0 / 3.0 * std::tan(0.25 * (b - a)) * r;
  const double ca = std::cos(a), sa = std::sin(a), cb = std::cos(b), sb = std::sin(b);
  add_curve(w, {r * ca, r * ca - arm * sa, r * cb + arm * sb, r * cb},
            {r * sa, r * sa + arm * ca, r * sb - arm * cb, r * sb}, k, higher_left, backward_free);
}

// Sorts the points from `first` on by perimeter, or by their scratch value.
void sort_tail(ck_Contour_6Node_Work& w, std::int32_t first, bool by_scratch) {
  const std::int32_t n = w.axes.point_count - first;
  const std::size_t f = static_cast<std::size_t>(first), m = static_cast<std::size_t>(std::max(n, 0));
  std::span<double> per(w.point_perimeter.data() + f, m), lev(w.point_level.data() + f, m),
      dir(w.point_dir.data() + f, m), scr(w.point_scratch.data() + f, m);
  if (by_scratch) {
    DSort_Ascending(n, scr, per, lev, dir);
  } else {
    DSort_Ascending(n, per, lev, dir, scr);
  }
}

// The contour's direction of travel at a point (an angle in the frame).
enum class Travel { Bezier, Circle, HyperbolaUp, HyperbolaDown };

struct Level_Curve {
  Travel travel = Travel::Circle;
  std::array<double, 4> u{}, v{};   // the level's Bezier (Travel::Bezier)
};

double travel_angle(const ck_Contour_6Node_Work& w, const Level_Curve& c, double perimeter, double scratch) {
  switch (c.travel) {
    case Travel::Bezier: {
      const double t = scratch, s = 1.0 - t;
      const double du = 3.0 * (s * s * (c.u[1] - c.u[0]) + 2.0 * s * t * (c.u[2] - c.u[1]) + t * t * (c.u[3] - c.u[2]));
      const double dv = 3.0 * (s * s * (c.v[1] - c.v[0]) + 2.0 * s * t * (c.v[2] - c.v[1]) + t * t * (c.v[3] - c.v[2]));
      return DAtan2_or_Zero(dv, du);
    }
    case Travel::Circle:
      return scratch + kHalfPi;
    case Travel::HyperbolaUp:
    case Travel::HyperbolaDown: {
      double u = 0, v = 0;
      frame_at_perimeter(w, perimeter, u, v);
      return c.travel == Travel::HyperbolaUp ? DAtan2_or_Zero(u, v) : DAtan2_or_Zero(-u, -v);
    }
  }
  return 0.0;
}

// Within this fraction of an interval a value counts as on its level: nodal
// values so near are put on it, and a side that stays so near the level
// between two of its crossings only touches it there.
constexpr double kOnLevel = 0.001;

// The side's values less the level as a parabola in the side parameter t
// (from corner `side` to the next): g(t) = g0 + b t + q t^2.
struct Side_Parabola {
  double g0 = 0.0, b = 0.0, q = 0.0;
  Side_Parabola(const ck_Contour_6Node_Work& w, int side, double level) {
    const double fi = w.f[side] - level, fm = w.f[3 + side] - level, fj = w.f[(side + 1) % 3] - level;
    g0 = fi;
    q = 2.0 * (fi + fj) - 4.0 * fm;
    b = -3.0 * fi + 4.0 * fm - fj;
  }
  double at(double t) const { return g0 + (b + q * t) * t; }
  // The largest distance from the level between ta and tb.
  double reach(double ta, double tb) const {
    double r = std::max(std::fabs(at(ta)), std::fabs(at(tb)));
    if (q != 0.0) {
      const double t = -b / (2.0 * q);
      if (t > std::min(ta, tb) && t < std::max(ta, tb)) r = std::max(r, std::fabs(at(t)));
    }
    return r;
  }
};

// The side of the level on which the field lies along side `side` away from
// its corner `at_start` (the side's first corner) or its last, where the
// value is the level: +1 above, -1 below, 0 when the side lies on the level
// to second order.  A side that leaves the corner on one side of the level
// and comes back to it within kOnLevel interval only touches the level
// there: it lies on the side it turns to.  The side's parabola is shared with
// the element across it.
int side_sign_at_corner(const ck_Contour_6Node_Work& w, int side, bool at_start, double ci) {
  const double level = w.f[at_start ? side : (side + 1) % 3];
  const Side_Parabola g(w, side, level);
  const double q = g.q;
  const double slope = at_start ? g.b : -(g.b + 2.0 * q);   // away from the corner
  // A slope at the rounding level of the side's values is a tangent: the
  // curvature decides.
  const double fi = w.f[side], fm = w.f[3 + side], fj = w.f[(side + 1) % 3];
  const double noise = 1e-9 * (std::fabs(fi - fj) + std::fabs(fm - fi) + std::fabs(fm - fj));
  // The other root, as a distance from the corner along the side.
  const bool turns_back = q != 0.0 && slope * q < 0.0 && -slope / q <= 1.0 &&
                          slope * slope / (4.0 * std::fabs(q)) < kOnLevel * ci;
  const double d = std::fabs(slope) > noise && !turns_back ? slope : std::fabs(q) > noise ? q : 0.0;
  return d > 0.0 ? 1 : d < 0.0 ? -1 : 0;
}

// One crossing of a level with a side as a curve type finds it: its side
// parameter and the type's own value there (curve parameter or angle).
struct Side_Crossing {
  double t = 0.0;
  double scratch = 0.0;
};

// The crossings of the level with side `side` (from its first corner to the
// next), less the touchings: two crossings between which the side stays
// within kOnLevel interval of the level, or closer than 0.0001 along it, are
// one touching of the level, not two crossings, and give none.  A corner on
// the level counts here as a crossing at its end of the side, found or not;
// a touching that takes it in leaves the corner alone, which the corner test
// then decides.  The side's parabola is shared with the element across it,
// which so decides alike.  Returns the number kept, at the front.
int without_touchings(const ck_Contour_6Node_Work& w, int side, double level, double ci, Side_Crossing* c, int n) {
  const Side_Parabola g(w, side, level);
  struct Site {
    Side_Crossing crossing;
    bool found = true;    // a crossing the type found, not an added corner
    bool corner = false;  // at a corner on the level
    bool kept = true;
  };
  std::array<Site, 4> sites{};
  int m = 0;
  const bool start_on = w.f[side] == level, end_on = w.f[(side + 1) % 3] == level;
  bool have_start = false, have_end = false;
  for (int k = 0; k < n; ++k) {
    const bool at_start = start_on && c[k].t < 0.0001, at_end = end_on && c[k].t > 0.9999;
    have_start = have_start || at_start;
    have_end = have_end || at_end;
    sites[static_cast<std::size_t>(m++)] = Site{c[k], true, at_start || at_end, true};
  }
  if (start_on && !have_start) sites[static_cast<std::size_t>(m++)] = Site{{0.0, 0.0}, false, true, true};
  if (end_on && !have_end) sites[static_cast<std::size_t>(m++)] = Site{{1.0, 0.0}, false, true, true};
  for (int k = 1; k < m; ++k) {   // in order along the side
    for (std::size_t l = static_cast<std::size_t>(k); l > 0 && sites[l].crossing.t < sites[l - 1].crossing.t; --l) {
      std::swap(sites[l], sites[l - 1]);
    }
  }
  for (int k = 0; k + 1 < m; ++k) {
    Site& a = sites[static_cast<std::size_t>(k)];
    Site& b = sites[static_cast<std::size_t>(k + 1)];
    const double ta = a.crossing.t, tb = b.crossing.t;
    if (!(tb - ta < 0.0001 || g.reach(ta, tb) < kOnLevel * ci)) continue;
    a.kept = a.corner && !b.corner;
    b.kept = b.corner && !a.corner;
    if (a.corner && b.corner) a.kept = true;   // two corners: the side is on the level
    ++k;
  }
  int kept = 0;
  for (int k = 0; k < m; ++k) {
    const Site& site = sites[static_cast<std::size_t>(k)];
    if (site.kept && site.found) c[kept++] = site.crossing;
  }
  return kept;
}

// Records the crossings of level k with side `side` found by a curve type,
// less the touchings, as points (with their scratch values).
void add_crossings(ck_Contour_6Node_Work& w, int side, std::int32_t k, double ci, std::array<Side_Crossing, 2>& found,
                   int count) {
  const int kept = without_touchings(w, side, k * ci, ci, found.data(), count);
  for (std::size_t m = 0; m < static_cast<std::size_t>(kept); ++m) {
    add_point(w, side + found[m].t, k, 0.0, found[m].scratch);
  }
}

// The corner (0 to 2) that a perimeter lies within 0.0001 of, or -1.
int corner_near(double perimeter) {
  const double whole = std::round(perimeter);
  if (std::fabs(perimeter - whole) >= 0.0001) return -1;
  return nint(whole) % 3;
}

// Keeps a point at a corner whose value is the level only when the contour
// passes into the element there rather than touching the corner from
// outside.  This is read from the values along the corner's two sides (the
// contour enters when they leave the corner on opposite sides of the level);
// where a side lies on the level, from the contour's direction.
bool stays_at_corner(const ck_Contour_6Node_Work& w, const Level_Curve& c, double perimeter, double scratch,
                     double level, double ci) {
  const int corner = corner_near(perimeter);
  if (corner < 0) return true;
  if (w.f[corner] == level) {
    const int leaving = side_sign_at_corner(w, corner, true, ci);
    const int arriving = side_sign_at_corner(w, (corner + 2) % 3, false, ci);
    if (leaving != 0 && arriving != 0) return leaving != arriving;
  }
  const int next = (corner + 1) % 3, prev = (corner + 2) % 3;
  const double a1 = DAtan2_or_Zero(w.V[next] - w.V[corner], w.U[next] - w.U[corner]);
  const double a2 = DAtan2_or_Zero(w.V[prev] - w.V[corner], w.U[prev] - w.U[corner]);
  const double t = travel_angle(w, c, perimeter, scratch);
  const double span = DMod_2pi(a2 - a1);
  double d1 = DMod_2pi(t - a1);
  // A contour leaving along the side toward the next corner (tangent to it
  // there) lies at d1 = 0; rounding must not turn that into a full turn.
  if (d1 > kTwoPi - 0.0001) d1 -= kTwoPi;
  const double d2 = DMod_2pi(t + kPi - a1);
  return d1 < span - 0.0001 || (0.0001 < d2 && d2 <= span);
}

// Side `side` (from corner side to the next) lies on the level: its three
// values are on it, so the level runs along the side, however the rounding
// of the frame leans the two.
bool side_on_level(const ck_Contour_6Node_Work& w, int side, double level) {
  return w.f[side] == level && w.f[3 + side] == level && w.f[(side + 1) % 3] == level;
}

// The common clean-up of one level's crossings (from `first` on): wrap the
// perimeter, sort by it, drop near repeats and corner touches; an odd count
// left is refused with the type's message.  Only a corner whose value is the
// level can be reported twice (once from each side) or be touched: the
// nodal values near a level having been put on it, a crossing near any
// other corner is a crossing of its own.
void clean_level(ck_Contour_6Node_Work& w, std::int32_t first, double wrap_at, const Level_Curve& c, double ci,
                 std::string_view odd_message) {
  if (first >= w.axes.point_count) return;
  const double level = w.point_level[first] * ci;
  const auto on_level_corner = [&](double perimeter) {
    const int corner = corner_near(perimeter);
    return corner >= 0 && w.f[corner] == level;
  };
  for (std::int32_t n = first; n < w.axes.point_count; ++n) {
    if (w.point_perimeter[n] >= wrap_at && w.f[0] == level) w.point_perimeter[n] = 0.0;
  }
  sort_tail(w, first, false);
  for (std::int32_t n = first + 1; n < w.axes.point_count;) {
    const bool near = std::fabs(w.point_perimeter[n] - w.point_perimeter[n - 1]) < 0.0001;
    const bool off_level_corner = corner_near(w.point_perimeter[n]) >= 0 && !on_level_corner(w.point_perimeter[n]);
    if (near && !off_level_corner) {
      remove_point(w, n);
    } else {
      ++n;
    }
  }
  // A point at a corner is tested only when it stands for the contour's own
  // passage through the corner: when another crossing of the level lies just
  // beyond the corner the contour cuts off the corner's tip and both stay.
  std::array<bool, ck_max_contour_points> cuts_tip{};
  for (std::int32_t n = first; n < w.axes.point_count; ++n) {
    const double corner = std::round(w.point_perimeter[n]);
    if (std::fabs(w.point_perimeter[n] - corner) >= 0.0001) continue;
    for (std::int32_t m = first; m < w.axes.point_count; ++m) {
      if (m == n) continue;
      const double d = std::fabs(w.point_perimeter[m] - corner);
      if (std::min(d, std::fabs(d - 3.0)) < 0.01) cuts_tip[static_cast<std::size_t>(n)] = true;
    }
  }
  for (std::int32_t n = first, k = first; n < w.axes.point_count; ++k) {
    const double p = w.point_perimeter[n];
    if (!on_level_corner(p) || cuts_tip[static_cast<std::size_t>(k)] ||
        stays_at_corner(w, c, p, w.point_scratch[n], level, ci)) {
      ++n;
    } else {
      remove_point(w, n);
    }
  }
  if ((w.axes.point_count - first) % 2 != 0) throw ck_Unresolved_6Node_Element{odd_message};
}

bool near_perimeter(double a, double b) {
  const double d = std::fabs(a - b);
  return d < 0.0001 || std::fabs(d - 3.0) < 0.0001;
}

// Whether a crossing found from `first` on already marks the corner.
bool corner_marked(const ck_Contour_6Node_Work& w, std::int32_t first, int corner) {
  for (std::int32_t n = first; n < w.axes.point_count; ++n) {
    if (near_perimeter(w.point_perimeter[n], corner)) return true;
  }
  return false;
}

// Adds the corners whose value lies on the level and that no crossing of the
// level found from `first` on already marks: a crossing at a corner may be
// lost to rounding at the end of a side.  The nodal values near a level have
// been put on it, so every curve type sees the same corners on a level.
template <class Keep>
void add_level_corners(ck_Contour_6Node_Work& w, std::int32_t first, std::int32_t k, double ci, Keep keep) {
  for (int corner = 0; corner < 3; ++corner) {
    if (w.f[corner] != k * ci) continue;
    double scratch = 0.0;
    if (!corner_marked(w, first, corner) && keep(w.U[corner], w.V[corner], scratch))
      add_point(w, corner, k, 0.0, scratch);
  }
}

// Levels of a value range: Int_Ceiling(lo / ci) .. Int_Floor(hi / ci), less an
// end that lies exactly on its level.
void level_range(double lo, double hi, double ci, std::int32_t& k1, std::int32_t& k2) {
  k1 = Int_Ceiling(lo / ci);
  if (k1 * ci == lo) ++k1;
  k2 = Int_Floor(hi / ci);
  if (k2 * ci == hi) --k2;
}

// ------------------------------------------------------ straight lines --

// The crossings of the frame line v = vline with the three sides, joined in
// pairs into straight pieces.  paired: the level has a second line,
// v = -vline (a parabola without slope); a crossing within 0.0001 of a
// flagged corner is then skipped.  dir_of gives a crossing's dir from the
// side's rise in v; higher_left_of the piece's from its direction in u.
template <class DirOf, class HigherLeftOf>
void line_pieces(ck_Contour_6Node_Work& w, double vline, std::int32_t k, double ci, bool paired, DirOf dir_of,
                 HigherLeftOf higher_left_of) {
  // A side on the level runs along its line (the nearer of the two when
  // paired).
  const auto along = [&](int i) {
    if (!side_on_level(w, i, k * ci)) return false;
    const int j = (i + 1) % 3;
    return !paired || std::fabs(w.V[i] - vline) + std::fabs(w.V[j] - vline) <=
                          std::fabs(w.V[i] + vline) + std::fabs(w.V[j] + vline);
  };
  const double umin = std::min({w.U[0], w.U[1], w.U[2]}) - 1.0;
  const double umax = std::max({w.U[0], w.U[1], w.U[2]}) + 1.0;
  const std::int32_t first = w.axes.point_count;
  bool have_first = false;
  double u_first = 0, v_first = 0, p_first = 0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    std::int32_t n = 0;
    double xa = 0, ya = 0, xb = 0, yb = 0, t1a = 0, t2a = 0, t1b = 0, t2b = 0;
    DSegments_Intersect(w.U[i], w.V[i], w.U[j], w.V[j], umin, vline, umax, vline, n, xa, ya, xb, yb, t1a,
                        t2a, t1b, t2b);
    if (n == 2 || along(i)) {
      // The level runs along this side: it gives no piece.
      w.axes.point_count = first;
      return;
    }
    if (n != 1) continue;
    if (paired && ((t1a < 0.0001 && w.corner_flag[i]) || (t1a > 0.9999 && w.corner_flag[j]))) continue;
    const double perimeter = i + t1a;
    if (have_first && near_perimeter(perimeter, p_first)) continue;   // the same corner twice
    add_point(w, perimeter, k, dir_of(w.V[j] - w.V[i]));
    if (!have_first) {
      have_first = true;
      u_first = xa;
      v_first = ya;
      p_first = perimeter;
    } else {
      add_straight(w, u_first, v_first, xa, ya, k, higher_left_of(xa > u_first));
      return;
    }
  }
  w.axes.point_count = first;   // a lone crossing
}

// --------------------------------------------------------------- types --

void linear_type(ck_Contour_6Node_Work& w, double ci, double G) {
  const double lo = std::min({w.f[0], w.f[1], w.f[2]});
  const double hi = std::max({w.f[0], w.f[1], w.f[2]});
  std::int32_t k1 = 0, k2 = 0;
  level_range(lo, hi, ci, k1, k2);
  for (std::int32_t k = k1; k <= k2; ++k) {
    const double vline = (k * ci - w.f_form[0]) / G;
    line_pieces(w, vline, k, ci, false, [](double rise) { return rise > 0.0 ? 1.0 : -1.0; },
                [](bool toward_u) { return toward_u; });
  }
}

// f = f_v + c2 v^2: pairs of parallel lines, each half of the frame apart.
void parabolic_flat(ck_Contour_6Node_Work& w, double ci, double f_v, double c2) {
  const double vmin = std::min({w.V[0], w.V[1], w.V[2]});
  const double vmax = std::max({w.V[0], w.V[1], w.V[2]});
  for (int half = -1; half <= 1; half += 2) {
    if (half < 0 && !(vmin < 0.0)) continue;
    if (half > 0 && !(vmax > 0.0)) continue;
    const double v_in = half < 0 ? std::min(vmax, 0.0) : std::max(vmin, 0.0);
    const double v_out = half < 0 ? vmin : vmax;
    const double f_in = f_v + c2 * v_in * v_in;
    const double f_out = f_v + c2 * v_out * v_out;
    std::int32_t k1 = 0, k2 = 0;
    level_range(std::min(f_in, f_out), std::max(f_in, f_out), ci, k1, k2);
    for (std::int32_t k = k1; k <= k2; ++k) {
      const double vline = half * std::sqrt(std::fabs(k * ci - f_v) / std::fabs(c2));
      const double product_sign = c2 * vline;
      line_pieces(
          w, vline, k, ci, true,
          [&](double rise) {
            const double p = product_sign * rise;
            if (p == 0.0) return half < 0 ? 1.0 : -1.0;
            return p > 0.0 ? 1.0 : -1.0;
          },
          // Going toward +u the left is +v; the higher side is +v where c2 v > 0.
          [&](bool toward_u) { return toward_u == (product_sign > 0.0); });
    }
  }
}

// f = f_v + c1 u + c2 v^2 with c1 c2 < 0: one parabola per level.
void parabolic_sloped(ck_Contour_6Node_Work& w, double ci, double f_v, double c1, double c2, std::int32_t k1,
                      std::int32_t k2) {
  const double u_end = std::max({w.U[0], w.U[1], w.U[2]}) + 1.0;
  for (std::int32_t k = k1; k <= k2; ++k) {
    const double u_vertex = (k * ci - f_v) / c1;
    const double w2 = (k * ci - c1 * u_end - f_v) / c2;
    if (!(w2 > 0.0)) continue;   // the parabola lies beyond the element
    const double half_width = std::sqrt(w2);
    const double uc = u_end - 4.0 * (u_end - u_vertex) / 3.0;
    Level_Curve c;
    c.travel = Travel::Bezier;
    c.u = {u_end, uc, uc, u_end};
    c.v = {half_width, half_width / 3.0, -half_width / 3.0, -half_width};
    const std::int32_t first = w.axes.point_count;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      std::int32_t n = 0;
      std::array<double, 3> t{}, s{}, x{}, y{};
      DBezier_Segment_Intersect(c.u[0], c.v[0], c.u[1], c.v[1], c.u[2], c.v[2], c.u[3], c.v[3], w.U[i], w.V[i],
                                w.U[j], w.V[j], n, t, s, x, y);
      std::array<Side_Crossing, 2> found{};
      const int count = std::min<std::int32_t>(n, 2);
      for (std::size_t m = 0; m < static_cast<std::size_t>(count); ++m) found[m] = {s[m], t[m]};
      add_crossings(w, i, k, ci, found, count);
    }
    add_level_corners(w, first, k, ci, [&](double, double v, double& t) {
      t = std::clamp((v - half_width) / (-2.0 * half_width), 0.0, 1.0);
      return true;
    });
    clean_level(w, first, kWrap, c, ci, "Odd number of intersections of parabolic contour with triangle.");
    sort_tail(w, first, true);
    for (std::int32_t n = first; n + 1 < w.axes.point_count; n += 2) {
      std::array<double, 4> pu{}, pv{};
      DSub_Bezier(c.u[0], c.v[0], c.u[1], c.v[1], c.u[2], c.v[2], c.u[3], c.v[3], w.point_scratch[n],
                  w.point_scratch[n + 1], pu[0], pv[0], pu[1], pv[1], pu[2], pv[2], pu[3], pv[3]);
      add_curve(w, pu, pv, k, c1 > 0.0);
      w.point_dir[n] = c1 > 0.0 ? -1.0 : 1.0;
      w.point_dir[n + 1] = -w.point_dir[n];
    }
  }
}

void circular_type(ck_Contour_6Node_Work& w, double ci, double f_c, double c, bool maximum, double side_lo,
                   double side_hi) {
  std::int32_t k1 = 0, k2 = 0;
  level_range(side_lo, side_hi, ci, k1, k2);
  bool centre_inside = true;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    if (!(w.U[i] * w.V[j] - w.V[i] * w.U[j] > 0.0)) centre_inside = false;
  }
  if (centre_inside) {
    w.fmax = std::max(w.fmax, f_c);
    w.fmin = std::min(w.fmin, f_c);
    // Whole circles between the centre value and the side levels, innermost first.
    const auto circle = [&](std::int32_t k) {
      // A level that rounding puts on the centre's value has no circle.
      const double r2 = (k * ci - f_c) / c;
      if (!(r2 > 0.0)) return;
      const double r = std::sqrt(r2);
      for (int q = 0; q < 4; ++q) add_arc(w, r, q * kHalfPi, (q + 1) * kHalfPi, k, maximum, false);
    };
    if (!maximum) {
      std::int32_t first = Int_Ceiling(f_c / ci);
      if (first * ci == f_c) ++first;
      for (std::int32_t k = first; k <= k1 - 1; ++k) circle(k);
    } else {
      std::int32_t last = Int_Floor(f_c / ci);
      if (last * ci == f_c) --last;
      for (std::int32_t k = last; k >= k2 + 1; --k) circle(k);
    }
  }
  Level_Curve travel;
  travel.travel = Travel::Circle;
  for (std::int32_t k = k1; k <= k2; ++k) {
    const double r2 = (k * ci - f_c) / c;
    if (!(r2 > 0.0)) continue;
    const double r = std::sqrt(r2);
    const std::int32_t first = w.axes.point_count;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      std::int32_t n = 0;
      std::array<double, 2> angles{}, t{}, x{}, y{};
      DCircle_Segment_Intersect(0.0, 0.0, r, w.U[i], w.V[i], w.U[j], w.V[j], n, angles, t, x, y);
      std::array<Side_Crossing, 2> found{};
      for (std::size_t m = 0; m < static_cast<std::size_t>(n); ++m) found[m] = {t[m], angles[m]};
      add_crossings(w, i, k, ci, found, n);
    }
    add_level_corners(w, first, k, ci, [](double u, double v, double& angle) {
      angle = DAtan2_or_Zero(v, u);
      return true;
    });
    clean_level(w, first, kWrap, travel, ci, "Odd number of intersections of circular contour with triangle.");
    sort_tail(w, first, true);
    const std::int32_t count = w.axes.point_count - first;
    if (count >= 2) {
      // The arc between the first two points runs inside the triangle or
      // outside it; its middle alone may lie on the boundary (the circle
      // touching a side there, or passing through a corner outside), so
      // its quarter points have a say too.
      const double a0 = w.point_scratch[first], a1 = w.point_scratch[first + 1];
      int inside = 0;
      for (double q : {0.25, 0.5, 0.75}) {
        const double a = a0 + q * (a1 - a0);
        if (frame_inside(w, r * std::cos(a), r * std::sin(a))) ++inside;
      }
      if (inside < 2) {
        // The first arc runs through the angle 0: start with the second point.
        const double p0 = w.point_perimeter[first], l0 = w.point_level[first];
        for (std::int32_t n = first; n + 1 < w.axes.point_count; ++n) {
          w.point_perimeter[n] = w.point_perimeter[n + 1];
          w.point_level[n] = w.point_level[n + 1];
          w.point_scratch[n] = w.point_scratch[n + 1];
        }
        const std::int32_t last = w.axes.point_count - 1;
        w.point_perimeter[last] = p0;
        w.point_level[last] = l0;
        w.point_scratch[last] = a0 + kTwoPi;
      }
    }
    for (std::int32_t n = first; n + 1 < w.axes.point_count; n += 2) {
      const double a1 = w.point_scratch[n], a2 = w.point_scratch[n + 1];
      const std::int32_t pieces = static_cast<std::int32_t>((a2 - a1) / kHalfPi + 1.0);
      for (std::int32_t q = 0; q < pieces; ++q) {
        add_arc(w, r, a1 + (a2 - a1) * q / pieces, a1 + (a2 - a1) * (q + 1) / pieces, k, maximum, true);
      }
      w.point_dir[n] = maximum ? -1.0 : 1.0;
      w.point_dir[n + 1] = -w.point_dir[n];
    }
  }
}

// The saddle's own level: the two asymptotes v = +-u as four rays.
void saddle_rays(ck_Contour_6Node_Work& w, std::int32_t ks, double ci) {
  const double s[3] = {w.axes.s1c, w.axes.s2c, 1.0 - w.axes.s1c - w.axes.s2c};
  if (s[0] <= 0.0001 || s[1] <= 0.0001 || s[2] <= 0.0001) {
    for (int k = 0; k < 3; ++k) {
      if (s[k] > 0.9999 && s[k] < 1.0001) w.corner_flag[k] = false;
    }
  }
  const bool inside = s[0] > 0.0001 && s[1] > 0.0001 && s[2] > 0.0001;
  const double maxU = std::max({w.U[0], w.U[1], w.U[2]}), minU = std::min({w.U[0], w.U[1], w.U[2]});
  const double maxV = std::max({w.V[0], w.V[1], w.V[2]}), minV = std::min({w.V[0], w.V[1], w.V[2]});
  const double reach[4] = {std::max(maxU, maxV) + 0.1, std::max(-minU, maxV) + 0.1,
                           std::max(-minU, -minV) + 0.1, std::max(maxU, -minV) + 0.1};
  const double su[4] = {1, -1, -1, 1}, sv[4] = {1, 1, -1, -1};
  bool ray_found[4] = {false, false, false, false};
  const std::int32_t first_point = w.axes.point_count;
  for (int ray = 0; ray < 4; ++ray) {
    const double L = reach[ray];
    if (!(L > 0.0)) continue;
    const double eu = su[ray] * L, ev = sv[ray] * L;
    const double bu = inside ? 0.0 : -0.0001 * eu, bv = inside ? 0.0 : -0.0001 * ev;
    const bool diagonal = ray == 0 || ray == 2;   // v = u
    bool have_start = false;
    std::int32_t start_index = 0;
    double start_u = 0, start_v = 0, start_p = 0;
    for (int i = 0; i < 3; ++i) {
      const int j = (i + 1) % 3;
      std::int32_t n = 0;
      double xa = 0, ya = 0, xb = 0, yb = 0, t1a = 0, t2a = 0, t1b = 0, t2b = 0;
      // A side on the saddle's level lies along one of the asymptotes: the
      // rays of that one meet it at its corners, through the sides beside it.
      if (side_on_level(w, i, ks * ci)) {
        const double dU = w.U[j] - w.U[i], dV = w.V[j] - w.V[i];
        if ((std::fabs(dU - dV) < std::fabs(dU + dV)) == diagonal) continue;
      }
      DSegments_Intersect(w.U[i], w.V[i], w.U[j], w.V[j], bu, bv, eu, ev, n, xa, ya, xb, yb, t1a, t2a, t1b,
                          t2b);
      if (n == 2) break;
      if (n != 1) continue;
      const bool clear_of_ends = t1a >= 0.0001 && t1a <= 0.9999;
      if (!clear_of_ends && w.corner_flag[(i + nint(t1a)) % 3]) continue;
      const double perimeter = i + t1a;
      const std::int32_t index = w.axes.point_count;
      add_point(w, perimeter, ks, 0.0);
      if (inside) {
        const double dU = w.U[j] - w.U[i], dV = w.V[j] - w.V[i];
        const double rise = diagonal ? (dV - dU) * ya : (dV + dU) * ya;
        w.point_dir[index] = rise > 0.0 ? 1.0 : -1.0;
        // From the saddle: away from it, higher to the left on v = u.
        add_straight(w, 0.0, 0.0, xa, ya, ks, diagonal);
        ray_found[ray] = true;
        have_start = false;
        break;
      }
      if (!have_start) {
        have_start = true;
        start_index = index;
        start_u = xa;
        start_v = ya;
        start_p = perimeter;
        continue;
      }
      if (near_perimeter(perimeter, start_p)) {
        remove_point(w, index);
        continue;
      }
      const bool away = start_u * start_u + start_v * start_v < xa * xa + ya * ya;
      const bool higher_left = diagonal ? away : !away;
      w.point_dir[start_index] = higher_left ? -1.0 : 1.0;
      w.point_dir[index] = -w.point_dir[start_index];
      add_straight(w, start_u, start_v, xa, ya, ks, higher_left);
      have_start = false;
      break;
    }
    if (have_start) remove_point(w, start_index);
  }
  if (!inside) return;
  // A corner on the saddle's level lies on an asymptote; a ray that runs
  // exactly through it may have missed both sides there by rounding.
  for (int corner = 0; corner < 3; ++corner) {
    if (w.f[corner] != ks * ci) continue;
    const double u = w.U[corner], v = w.V[corner];
    const int ray = u >= 0.0 ? (v >= 0.0 ? 0 : 3) : (v >= 0.0 ? 1 : 2);
    if (ray_found[ray] || corner_marked(w, first_point, corner)) continue;
    const int leaving = side_sign_at_corner(w, corner, true, ci);
    const int arriving = side_sign_at_corner(w, (corner + 2) % 3, false, ci);
    if (leaving == 0 || leaving == arriving) continue;
    add_point(w, corner, ks, leaving > 0 ? 1.0 : -1.0);
    add_straight(w, 0.0, 0.0, u, v, ks, ray == 0 || ray == 2);
    ray_found[ray] = true;
  }
}

// The branch b of the hyperbola v^2 - u^2 = a^2 (above: a level above the
// saddle) or u^2 - v^2 = a^2 (below) from its point (u0, v0) to (u3, v3),
// as cubic pieces that each span at most half a unit of the branch's
// parameter t (u = a sinh t, v = b a cosh t above; u = b a cosh t, v =
// a sinh t below) with the branch's own points and tangents at their ends:
// within 0.02 % of the distance from the saddle, however long and bent the
// stretch (at most `most` pieces).
void branch_pieces(ck_Contour_6Node_Work& w, bool above, int b, double a, double u0, double v0, double u3, double v3,
                   std::int32_t k, bool higher_left, int most) {
  const double t0 = std::asinh((above ? u0 : v0) / a), t3 = std::asinh((above ? u3 : v3) / a);
  const int pieces = std::clamp(static_cast<int>(std::ceil(std::fabs(t3 - t0) / 0.5)), 1, most);
  const auto at = [&](double t, double& u, double& v, double& du, double& dv) {
    const double sh = a * std::sinh(t), ch = a * std::cosh(t);
    u = above ? sh : b * ch;
    v = above ? b * ch : sh;
    du = above ? ch : b * sh;
    dv = above ? b * sh : ch;
  };
  double ua = u0, va = v0, dua = 0, dva = 0, ub = 0, vb = 0, dub = 0, dvb = 0, ignored_u = 0, ignored_v = 0;
  at(t0, ignored_u, ignored_v, dua, dva);
  for (int q = 1; q <= pieces; ++q) {
    const double h = (t3 - t0) / pieces;
    at(t0 + q * h, ub, vb, dub, dvb);
    if (q == pieces) {
      ub = u3;
      vb = v3;
    }
    add_curve(w, {ua, ua + h * dua / 3.0, ub - h * dub / 3.0, ub}, {va, va + h * dva / 3.0, vb - h * dvb / 3.0, vb}, k,
              higher_left);
    ua = ub;
    va = vb;
    dua = dub;
    dva = dvb;
  }
}

// Levels other than the saddle's: the two branches of each hyperbola.
void hyperbolic_levels(ck_Contour_6Node_Work& w, double ci, double f_c, double c, std::int32_t k1, std::int32_t k2,
                       bool has_saddle_level, std::int32_t ks, int most_pieces) {
  static constexpr int mid_of_side[3] = {3, 4, 5};
  for (std::int32_t k = k1; k <= k2; ++k) {
    if (has_saddle_level && k == ks) continue;
    const double level = k * ci;
    const bool above = level >= f_c;
    const double a = std::sqrt(std::fabs(level - f_c) / c);
    Level_Curve travel;
    travel.travel = above ? Travel::HyperbolaUp : Travel::HyperbolaDown;
    for (int b = -1; b <= 1; b += 2) {
      const std::int32_t first = w.axes.point_count;
      for (int i = 0; i < 3; ++i) {
        const int j = (i + 1) % 3;
        std::int32_t n = 0;
        double t1 = 0, t2 = 0;
        // Taken about the level, so that a constant added to the field
        // changes nothing.
        DParabola_Roots(w.f[i] - level, w.f[mid_of_side[i]] - level, w.f[j] - level, 0.0, n, t1, t2);
        if (n == 2 && std::fabs(t1 - t2) < 0.0001) continue;   // a double root
        const double roots[2] = {t1, t2};
        std::array<Side_Crossing, 2> found{};
        int on_this_branch = 0;
        for (std::int32_t m = 0; m < n; ++m) {
          const double t = roots[m];
          const double u = w.U[i] + t * (w.U[j] - w.U[i]);
          const double v = w.V[i] + t * (w.V[j] - w.V[i]);
          const bool on_branch = above ? (std::fabs(u) < std::fabs(v) && b * v > 0.0)
                                       : (std::fabs(v) < std::fabs(u) && b * u > 0.0);
          if (on_branch) found[static_cast<std::size_t>(on_this_branch++)] = {t, 0.0};
        }
        add_crossings(w, i, k, ci, found, on_this_branch);
      }
      clean_level(w, first, kWrap, travel, ci, "Odd number of intersections of hyperbolic contour with triangle.");
      // Order along the branch by the angle about a point inside its bend.
      const double ru = above ? 0.0 : 2.0 * b * a, rv = above ? 2.0 * b * a : 0.0;
      for (std::int32_t n = first; n < w.axes.point_count; ++n) {
        double u = 0, v = 0;
        frame_at_perimeter(w, w.point_perimeter[n], u, v);
        double angle = DAtan2_or_Zero(v - rv, u - ru);
        if (above) {
          if (b < 0 && angle < -kHalfPi) angle += kTwoPi;
          if (b > 0 && angle > kHalfPi) angle -= kTwoPi;
        } else if (b > 0 && angle < 0.0) {
          angle += kTwoPi;
        }
        w.point_scratch[n] = angle;
      }
      sort_tail(w, first, true);
      for (std::int32_t n = first; n + 1 < w.axes.point_count; n += 2) {
        double u0 = 0, v0 = 0, u3 = 0, v3 = 0;
        frame_at_perimeter(w, w.point_perimeter[n], u0, v0);
        frame_at_perimeter(w, w.point_perimeter[n + 1], u3, v3);
        branch_pieces(w, above, b, a, u0, v0, u3, v3, k, level > f_c, most_pieces);
        w.point_dir[n] = level <= f_c ? 1.0 : -1.0;
        w.point_dir[n + 1] = -w.point_dir[n];
      }
    }
  }
}

// Moves every curve from the frame to internal coordinates, then to the map
// plane: ends exactly, control arms by the Jacobian at their ends.
void map_curves_to_plane(ck_Contour_6Node_Work& w) {
  const std::array<double, 6>& ax = w.x_form;
  const std::array<double, 6>& ay = w.y_form;
  for (std::int32_t n = 0; n < w.axes.curve_count; ++n) {
    ck_Contour_Curve& c = w.curves[n];
    std::array<double, 4> s1{}, s2{};
    for (int m = 0; m < 4; ++m) from_frame(w, c.x[m], c.y[m], s1[m], s2[m]);
    const auto map_end = [&](int end, int control, double& x, double& y, double& cx, double& cy) {
      const double p = s1[end], q = s2[end];
      x = form_value(ax, p, q);
      y = form_value(ay, p, q);
      const double dp = s1[control] - p, dq = s2[control] - q;
      const double jx1 = ax[1] + 2.0 * ax[3] * p + ax[4] * q, jx2 = ax[2] + ax[4] * p + 2.0 * ax[5] * q;
      const double jy1 = ay[1] + 2.0 * ay[3] * p + ay[4] * q, jy2 = ay[2] + ay[4] * p + 2.0 * ay[5] * q;
      cx = x + jx1 * dp + jx2 * dq;
      cy = y + jy1 * dp + jy2 * dq;
    };
    map_end(0, 1, c.x[0], c.y[0], c.x[1], c.y[1]);
    map_end(3, 2, c.x[3], c.y[3], c.x[2], c.y[2]);
  }
}

// A nodal value within 0.001 interval of a level is put on the level, once,
// before anything is classified: every curve type, and every element sharing
// the node, then sees it on the level.
double on_level_if_near(double f, double ci) {
  const double k = std::round(f / ci);
  return std::fabs(f - k * ci) < kOnLevel * ci ? k * ci : f;
}

// Builds the contour curves of the element in w (values on or near a level
// put on it, not constant) and maps them to the map plane, a hyperbola's
// branch between two crossings in at most most_pieces pieces.  The range of
// the field is measured by fmax - fmin and by the interval, so that a
// constant added to the field changes neither the type nor the curves.
void contour_element(ck_Contour_6Node_Work& w, double ci, double side_lo, double side_hi, int most_pieces) {
  const double tol_f = 0.0001 * std::min(w.fmax - w.fmin, ci);
  w.corner_flag = {false, false, false};
  static constexpr int sides[3][3] = {{0, 1, 3}, {1, 2, 4}, {2, 0, 5}};
  for (const auto& side : sides) {
    if (w.f[side[0]] == w.f[side[2]] && w.f[side[2]] == w.f[side[1]]) {
      w.corner_flag[side[0]] = true;
      w.corner_flag[side[1]] = true;
    }
  }

  // The quadratic form and the map.
  w.f_form = form_of(w.f);
  for (int m = 3; m < 6; ++m) {
    if (std::fabs(w.f_form[m]) < tol_f) w.f_form[m] = 0.0;
  }
  w.x_form = form_of(w.x);
  w.y_form = form_of(w.y);
  const double a1 = w.f_form[1], a2 = w.f_form[2], a11 = w.f_form[3], a12 = w.f_form[4], a22 = w.f_form[5];

  double l1 = 0, l2 = 0, e1x = 0, e1y = 0, e2x = 0, e2y = 0;
  DEigen_2x2_Symmetric(2.0 * a11, a12, 2.0 * a22, l1, l2, e1x, e1y, e2x, e2y);
  const double axis_angle = DAtan2_or_Zero(e1y, e1x);
  const bool small1 = std::fabs(l1) <= tol_f, small2 = std::fabs(l2) <= tol_f;

  if (small1 && small2) {
    set_axes(w, DAtan2_or_Zero(a2, a1) - kHalfPi, 0.0, 0.0, 1.0, 1.0);
    const double G = std::sqrt(a1 * a1 + a2 * a2);
    if (G > 0.0) linear_type(w, ci, G);
  } else if (small1 != small2) {
    const bool take_first = std::fabs(l1) > std::fabs(l2);
    const double lambda = take_first ? l1 : l2;
    const double ex = take_first ? e1x : e2x, ey = take_first ? e1y : e2y;
    const double c2 = 0.5 * lambda;
    double theta = DAtan2_or_Zero(ey, ex) - kHalfPi;
    double c1 = a1 * std::cos(theta) + a2 * std::sin(theta);
    if (std::fabs(c1) > tol_f && c1 * c2 > 0.0) {
      theta += kPi;
      c1 = -c1;
    }
    const double h1 = 2.0 * a11 * ex + a12 * ey, h2 = a12 * ex + 2.0 * a22 * ey;
    const double r = -(a1 * ex + a2 * ey);
    const double sv1 = r * h1 / (h1 * h1 + h2 * h2), sv2 = r * h2 / (h1 * h1 + h2 * h2);
    const double f_v = form_value(w.f_form, sv1, sv2);
    w.fmax = std::max(w.fmax, f_v);
    w.fmin = std::min(w.fmin, f_v);
    set_axes(w, theta, sv1, sv2, 1.0, 1.0);
    if (std::fabs(c1) <= tol_f) {
      parabolic_flat(w, ci, f_v, c2);
    } else {
      w.fmax = side_hi;
      w.fmin = side_lo;
      std::int32_t k1 = 0, k2 = 0;
      level_range(side_lo, side_hi, ci, k1, k2);
      parabolic_sloped(w, ci, f_v, c1, c2, k1, k2);
    }
  } else {
    const bool circular = l1 > 0.0 || l2 < 0.0;
    if (!circular && !(l1 * l2 < 0.0)) {
      Traceback_With(" Logic error in DContour_6Node_Scalar_in_Plane: unknown quadratic type");
    }
    double s1c = 0, s2c = 0;
    if (std::fabs(a12) <= std::fabs(a11)) {
      s2c = (a1 * a12 - 2.0 * a2 * a11) / (4.0 * a11 * a22 - a12 * a12);
      s1c = -(a1 + a12 * s2c) / (2.0 * a11);
    } else {
      s1c = (2.0 * a22 * a1 - a2 * a12) / (a12 * a12 - 4.0 * a11 * a22);
      s2c = -(a1 + 2.0 * a11 * s1c) / a12;
    }
    const double f_c = form_value(w.f_form, s1c, s2c);
    if (circular) {
      const bool maximum = !(l1 > 0.0);
      double c = (maximum ? -1.0 : 1.0) * std::sqrt(l1 * l2);
      set_axes(w, axis_angle, s1c, s2c, std::sqrt(l1 / c), std::sqrt(l2 / c));
      c *= 0.5;
      circular_type(w, ci, f_c, c, maximum, side_lo, side_hi);
    } else {
      const double g = std::sqrt(-l1 * l2);
      set_axes(w, axis_angle, s1c, s2c, std::sqrt(-l1 / g), std::sqrt(l2 / g));
      const double c = 0.5 * g;
      std::int32_t k1 = 0, k2 = 0;
      level_range(side_lo, side_hi, ci, k1, k2);
      const std::int32_t ks = nint(f_c / ci);
      const bool saddle_level = std::fabs(ks * ci - f_c) / ci < 0.001;
      if (saddle_level) saddle_rays(w, ks, ci);
      hyperbolic_levels(w, ci, f_c, c, k1, k2, saddle_level, ks, most_pieces);
    }
  }

  map_curves_to_plane(w);
}

// The fallback for an element whose curves do not fit together: a warning
// naming the element by its corners, then its four linear sub-triangles
// (corner triangles first, the middle one last) through the linear
// contouring, on the nodal values as put on the levels.
void contour_as_linear_triangles(const ck_Contour_6Node_Work& w, std::string_view reason, double& low, double& high,
                                 double ci, double mid_value, bool low_blue, bool nonneg, std::int32_t group) {
  rt::write_record(" WARNING: " + std::string(reason));
  rt::write_record("          DContour_6Node_Scalar_in_Plane draws the element with corners");
  rt::write_record(ff::format("('          (',1PE14.6,',',1PE14.6,'), (',1PE14.6,',',1PE14.6,'), (',1PE14.6,',',1PE14.6,')')",
                              {w.x[0], w.y[0], w.x[1], w.y[1], w.x[2], w.y[2]}));
  rt::write_record("          as four linear triangles.");
  const std::int32_t linear_group = group == 1 || group == 2 ? group : 0;
  std::array<double, 6> f = w.f;
  if (nonneg) {
    for (double& v : f) v = std::max(v, 0.0);
  }
  static constexpr int triangles[4][3] = {{0, 3, 5}, {3, 1, 4}, {5, 4, 2}, {3, 4, 5}};
  for (const auto& t : triangles) {
    DContour_3Node_Scalar_in_Plane(w.x[t[0]], w.y[t[0]], w.x[t[1]], w.y[t[1]], w.x[t[2]], w.y[t[2]], f[t[0]],
                                   f[t[1]], f[t[2]], low, high, ci, mid_value, low_blue, linear_group, nonneg);
  }
  if (nonneg) low = std::max(low, 0.0);
}

}  // namespace

void DTo_Principal_Axes(const ck_Principal_Axes& axes, const double& x, const double& y, double& u,
                        double& v) {
  u = (axes.c11 * (x - axes.s1c) + axes.c12 * (y - axes.s2c)) * axes.su;
  v = (axes.c21 * (x - axes.s1c) + axes.c22 * (y - axes.s2c)) * axes.sv;
}

void DRange_on_6Node_Sides(const std::array<double, 6>& f, double& low, double& high) {
  low = high = f[0];
  static constexpr int sides[3][3] = {{0, 1, 3}, {1, 2, 4}, {2, 0, 5}};
  for (const auto& side : sides) {
    const double fi = f[side[0]], fj = f[side[1]], fm = f[side[2]];
    const double q = 2.0 * (fi + fj) - 4.0 * fm;
    const double l = -3.0 * fi + 4.0 * fm - fj;
    low = std::min({low, fi, fj});
    high = std::max({high, fi, fj});
    if (q != 0.0) {
      const double t = -l / (2.0 * q);
      if (t > 0.0 && t < 1.0) {
        const double e = (q * t + l) * t + fi;
        low = std::min(low, e);
        high = std::max(high, e);
      }
    }
  }
}

double DMod_2pi(const double& a) { return std::fmod(a + 2.0 * kTwoPi, kTwoPi); }

std::int32_t Next_Contour_Point_Index(ck_Principal_Axes& axes) {
  if (axes.point_count >= ck_max_contour_points) {
    rt::write_record(" ERROR: Contour interval is too small, causing too many contour points,");
    Traceback_With(" exhausting the working storage in DContour_6Node_Scalar_in_Plane.");
  }
  return ++axes.point_count;
}

std::int32_t Next_Contour_Index(ck_Principal_Axes& axes) {
  if (axes.curve_count >= ck_max_contours) {
    rt::write_record(" ERROR: Contour interval is too small, causing too many contours,");
    Traceback_With(" exhausting the working storage in DContour_6Node_Scalar_in_Plane.");
  }
  return ++axes.curve_count;
}

void DContour_6Node_Scalar_in_Plane(const std::array<std::array<double, 2>, 6>& xy,
                                    const std::array<double, 6>& f, double& low, double& high,
                                    const double& contour_interval, const double& mid_value,
                                    const bool& low_blue, const bool& nonneg,
                                    const std::int32_t& group) {
  ck_Contour_6Node_Work work;
  DContour_6Node_Scalar_in_Plane(xy, f, low, high, contour_interval, mid_value, low_blue, nonneg, group,
                                 work);
}

void DContour_6Node_Scalar_in_Plane(const std::array<std::array<double, 2>, 6>& xy,
                                    const std::array<double, 6>& f, double& low, double& high,
                                    const double& contour_interval, const double& mid_value,
                                    const bool& low_blue, const bool& nonneg,
                                    const std::int32_t& group, ck_Contour_6Node_Work& work) {
  const double ci = contour_interval;
  if (!(ci > 0.0)) {
    rt::write_record(" ERROR: Input parameter contour_interval must be positive");
    Traceback_With("        in DContour_6Node_Scalar_in_Plane");
  }
  ck_Contour_6Node_Work& w = work;
  w.axes = ck_Principal_Axes{};
  for (int k = 0; k < 6; ++k) {
    w.x[k] = xy[k][0];
    w.y[k] = xy[k][1];
    w.f[k] = on_level_if_near(f[k], ci);
  }
  double longest = 0.0;
  for (int i = 0; i < 3; ++i) {
    const int j = (i + 1) % 3;
    longest = std::max(longest, std::hypot(w.x[j] - w.x[i], w.y[j] - w.y[i]));
  }
  w.tolxy2 = (0.0001 * longest) * (0.0001 * longest);
  const double fmax = *std::max_element(w.f.begin(), w.f.end());
  const double fmin = *std::min_element(w.f.begin(), w.f.end());
  w.fmax = fmax;
  w.fmin = fmin;
  if (fmax == fmin) {
    Draw_Constant_6Node_Element(w, low, high, ci, mid_value, low_blue, nonneg, group);
    return;
  }
  double side_lo = 0, side_hi = 0;
  DRange_on_6Node_Sides(w.f, side_lo, side_hi);
  Check_Element_Levels("DContour_6Node_Scalar_in_Plane", std::min(fmin, side_lo), std::max(fmax, side_hi), ci);
  // An element whose curves, hyperbola branches in fine pieces, do not fit
  // the curve list is built again with one piece per branch.
  for (const int most_pieces : {16, 1}) {
    w.axes = ck_Principal_Axes{};
    w.fmax = fmax;
    w.fmin = fmin;
    try {
      contour_element(w, ci, side_lo, side_hi, most_pieces);
      Draw_6Node_Bands_and_Lines(w, low, high, ci, mid_value, low_blue, nonneg, group);
      return;
    } catch (const ck_Unresolved_6Node_Element& unresolved) {
      if (most_pieces > 1 && unresolved.reason == ck_too_many_contours) continue;
      contour_as_linear_triangles(w, unresolved.reason, low, high, ci, mid_value, low_blue, nonneg, group);
      return;
    }
  }
}
