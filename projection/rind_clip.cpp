// Clipping of level-5 paths at the rind as lines or regions, the turning
// sense of a closed sphere path, and the walk along the rind walls.
#include "projection/rind_clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <vector>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "illustrator/ai_geometry.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"
#include "projection/project_paths.hpp"
#include "projection/rind.hpp"
#include "projection/sphere_paths.hpp"

namespace {

using mp::kPi;
using mp::kPiOver2;
using mp::kTwoPi;

// The most changes between inside and outside that one region may have:
// far more than a detailed coastline makes on a world map (a few dozen), so
// that only an outline that runs to and fro across a wall thousands of
// times is refused.
constexpr std::int32_t inout_list_limit = 10000;
// A rind fraction is kept below 1 so that it stays on its own side.
constexpr double kLastFraction = 0.99999;
// The longest walk along the rind, in sides.
constexpr int kWalkLimit = 5;
// Angles (radians) about a step's pole this close are one.
constexpr double kAngleRounding = 1e-12;
// A point beyond a wall by no more than this (in the cosine of its distance
// from the wall's pole) lies on it to within rounding.
constexpr double kWallRounding = 1e-12;
// Rind positions this close are one place on the rind.
constexpr double kSamePlace = 1e-12;
// A stretch of outline inside the rind whose vertices all lie within a
// chord of 1e-9 (about 6 mm on the Earth) of its start holds nothing.
constexpr double kSpeckChordSquared = 1e-18;

bool shown(char code) { return code == 'I' || code == 'B'; }

Uvec first_of(const std::array<double, 6>& v) { return {v[0], v[1], v[2]}; }
Uvec second_of(const std::array<double, 6>& v) { return {v[3], v[4], v[5]}; }

// The vertex that step k of a level-4/5 (or working) slot ends at.
Uvec vertex(const ai_Paths& a, std::int32_t s, std::int32_t k) {
  const std::array<double, 6>& v = a.point(s, k);
  return (k > 0 && a.curve(s, k)) ? second_of(v) : first_of(v);
}

// Position of X along the wall of `side`: the side number plus the fraction
// of the way from its end-1 corner to its end-2 corner, by azimuth about the
// wall pole.
double rind_position(std::int32_t side, const Uvec& X) {
  mp_State& m = mp_state();
  const Uvec& A = m.wall(side).A;
  const double a0 = DRelative_Compass(A, m.corner(side, 1));
  double a1 = DRelative_Compass(A, m.corner(side, 2));
  while (a1 <= a0) a1 += kTwoPi;   // equal corners: the whole circle
  double ax = DRelative_Compass(A, X);
  if (ax < a0) ax += kTwoPi;
  // A point at the end-1 corner to within rounding (either side of it, or
  // across the turn of azimuths at +-pi) is at its start.
  if (ax - a0 >= kTwoPi - kAngleRounding) ax = a0;
  double fraction = (ax - a0) / (a1 - a0);
  if (fraction >= kLastFraction) fraction = kLastFraction;
  if (fraction < 0.0) fraction = 0.0;
  return side + fraction;
}

// The side of the wall that a point lies on to within rounding, inside or
// outside it; 0 when it lies on none, or clearly beyond another wall.
std::int32_t wall_within_rounding(const Uvec& X) {
  const mp_State& m = mp_state();
  std::int32_t side = 0;
  double least = kWallRounding;
  for (std::int32_t k = 1; k <= 4; ++k) {
    const mp_Rind_Wall& w = m.wall(k);
    if (!w.used || !(dot(X, w.B) > -kWallRounding)) continue;
    const double beyond = dot(X, w.A) - w.maxdot;
    if (beyond > kWallRounding && dot(X, w.B) > 0.0) return 0;
    if (std::fabs(beyond) <= least) {
      side = k;
      least = std::fabs(beyond);
    }
  }
  return side;
}

// The rind position of a vertex that lies on a wall to within rounding; 0
// when it lies on none.
double place_on_wall(const Uvec& X) {
  const std::int32_t side = wall_within_rounding(X);
  return side == 0 ? 0.0 : rind_position(side, X);
}

// The circle that a step from S to E lies on, and the angles of points on it.
struct StepCircle {
  Uvec pole;
  double r = 0.0;
  bool full_turn = false;
  double gs = 0.0;
  double ge = 0.0;

  double angle(const Uvec& X) const { return -DRelative_Compass(pole, X); }
  // Fraction of the step at which the circle point X lies.
  double fraction(const Uvec& X) const {
    double g = angle(X);
    if (g < gs) g += kTwoPi;
    // A point at the start to within rounding is at the start, not a turn on.
    if (g - gs >= kTwoPi - kAngleRounding) g = gs;
    // A step whose end lies at its start's angle without being a full turn
    // (a rounding of a very short step) has all its points at fraction 0.
    return ge == gs ? 0.0 : (g - gs) / (ge - gs);
  }
  double angle_at(double t) const { return gs + (ge - gs) * t; }
  // The point of the circle at angle g.
  Uvec at_angle(double g) const {
    Uvec p, end;
    DTravel_Uvec(-g, pole, r, p, end);
    return end;
  }
};

// The pole of the circle that a step from S to E lies on.
Uvec step_pole(const Uvec& S, const Uvec& E, bool small, const Uvec& small_pole) {
  if (small) return small_pole;
  const Uvec n = great_circle_normal(S, E);
  if (!is_zero(n)) return unit(n);
  const Uvec X = std::fabs(E.z) > 0.999 ? Uvec{1.0, 0.0, 0.0} : Uvec{0.0, 0.0, 1.0};
  return unit(cross(X, E));
}

StepCircle step_circle(const Uvec& S, const Uvec& E, bool small, const Uvec& pole) {
  StepCircle c;
  c.pole = pole;
  if (small) {
    c.r = DArc_Distance(pole, E);
    c.full_turn = E == S;
  } else {
    c.r = kPiOver2;
  }
  c.gs = c.angle(S);
  c.ge = c.angle(E);
  if (c.ge < c.gs || (c.ge == c.gs && c.full_turn)) c.ge += kTwoPi;
  return c;
}

// A step of the working path.
struct WorkStep {
  char vc = 'I';     // code of the vertex it ends at
  char mc = 'I';     // code of its midpoint
  double rp = 0.0;   // rind position of its end, when that is a crossing
};

void stop_segment(const Uvec& S, char s_code, const Uvec& E, char e_code) {
  double lon_s = 0.0, lat_s = 0.0, lon_e = 0.0, lat_e = 0.0;
  DUvec_to_LonLat(S, lon_s, lat_s);
  DUvec_to_LonLat(E, lon_e, lat_e);
  const std::string cs(1, s_code), ce(1, e_code);
  rt::write_record(ff::format("(' ERROR!  Segment start point (',F10.5,', ',F9.5,') is ',A1)",
                              {lon_s, lat_s, cs}));
  rt::write_record(ff::format("(' and end point (',F10.5,', ',F9.5,') is ',A1)", {lon_e, lat_e, ce}));
  Traceback_With(" but no intersections with any rind walls were detected.");
}

// The working step for an input step from S to E that meets no wall: its
// code is outside when either end is outside, inside when either is inside,
// and when both lie on a wall, the code of its middle.  A step of a region
// that goes in or out this way does so at a vertex that lies on a wall to
// within rounding, which becomes its crossing (`before`, the working step
// that ends at S, may be that vertex); any other stops the run.
WorkStep uncut_step(bool as_region, const Uvec& S, char s_code, const Uvec& E, char e_code, bool small,
                    const Uvec& pole, WorkStep& before) {
  const bool in_out = (s_code == 'I' && e_code == 'O') || (s_code == 'O' && e_code == 'I');
  if (as_region && in_out) {
    if (const std::int32_t side = wall_within_rounding(S)) {
      before.vc = 'B';
      before.rp = rind_position(side, S);
      return {e_code, e_code, 0.0};
    }
    if (const std::int32_t side = wall_within_rounding(E)) return {'B', s_code, rind_position(side, E)};
    stop_segment(S, s_code, E, e_code);
  }
  char mc = 'I';
  if (s_code == 'O' || e_code == 'O') {
    mc = 'O';
  } else if (s_code != 'I' && e_code != 'I') {
    const StepCircle c = step_circle(S, E, small, pole);
    mc = DRind_InOut(c.at_angle((c.gs + c.ge) / 2.0));
  }
  return {e_code, mc, 0.0};
}

// Adds a stored step (small: pole and end; great: end) to the open path.
void add_step(const ai_Paths& a, std::int32_t s, std::int32_t k) {
  const std::array<double, 6> v = a.point(s, k);
  if (a.curve(s, k)) {
    DSmall_To_L45(first_of(v), second_of(v));
  } else {
    DGreat_To_L45(first_of(v));
  }
}

struct Crossing {
  double t = 0.0;
  double position = 0.0;
  Uvec point;
};

// Signed area of the spherical triangle a, b, c (sides the shorter arcs):
// positive when it is walked counter-clockwise seen from outside the sphere.
double triangle_area(const Uvec& a, const Uvec& b, const Uvec& c) {
  return 2.0 * std::atan2(dot(a, cross(b, c)), 1.0 + dot(a, b) + dot(b, c) + dot(c, a));
}

// Signed area between the piece from a to b of the circle about K with
// angular radius r (swept by delta, counter-clockwise about K) and the great
// arc from a to b: positive when the circle runs on the right of that arc.
// Wide circles are taken about -K, where the triangle is well formed.
double segment_area(const Uvec& K, double r, double delta, const Uvec& a, const Uvec& b) {
  const double c = std::cos(r);
  return c >= 0.0 ? delta * (1.0 - c) - triangle_area(K, a, b) : triangle_area(-K, b, a) - delta * (1.0 + c);
}

// The area of the fan of triangles from the apex Q along the outline of
// slot s, joined back to its start by a great-circle step when it ends
// elsewhere.  The fan leaves -Q uncovered and covers each other point as
// often as the outline winds round it: the sum is the area on the outline's
// left when -Q lies on its right, and minus the area on its right when -Q
// lies on its left.  Steps that go out and back, a lap at a pole or a tiny
// loop add (next to) nothing, whichever way the outline runs.
double fan_area(const ai_Paths& a, std::int32_t s, const Uvec& Q) {
  const std::int32_t n = a.point_count(s);
  const Uvec start = first_of(a.point(s, 0));
  double sum = 0.0;
  Uvec C = start;
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::array<double, 6>& v = a.point(s, k);
    if (!a.curve(s, k)) {
      const Uvec E = first_of(v);
      sum += triangle_area(Q, C, E);
      C = E;
      continue;
    }
    // A small-circle step in pieces of at most a quarter turn.
    const Uvec E = second_of(v);
    const StepCircle circle = step_circle(C, E, true, first_of(v));
    const double sweep = circle.ge - circle.gs;
    const int pieces = std::max(1, static_cast<int>(std::ceil(sweep / kPiOver2)));
    Uvec from = C;
    for (int i = 1; i <= pieces; ++i) {
      const Uvec to = i == pieces ? E : circle.at_angle(circle.gs + sweep * i / pieces);
      sum += triangle_area(Q, from, to) + segment_area(circle.pole, circle.r, sweep / pieces, from, to);
      from = to;
    }
    C = E;
  }
  if (!(C == start)) sum += triangle_area(Q, C, start);
  return sum;
}

// Where a filled outline puts its region, and whether that holds P.  The
// region is the smaller part of the sphere the outline bounds.  Both come
// from the fan area about -P: its value modulo 4 pi is the area on the
// outline's left, and while the outline stays clear of P its sign says
// which side P is on.
struct RegionSides {
  bool on_right = false;   // the region lies on the right of the outline
  bool holds_P = false;    // ... and holds P (only when the outline is clear of P)
};

RegionSides region_sides(const ai_Paths& a, std::int32_t s, const Uvec& P) {
  constexpr double kSphere = 2.0 * kTwoPi;
  const double fan = fan_area(a, s, -P);
  const double left = fan - kSphere * std::floor(fan / kSphere);
  RegionSides sides;
  sides.on_right = left > kTwoPi;
  sides.holds_P = (fan < 0.0) != sides.on_right;
  return sides;
}

// Points this close (chord squared) are one to within rounding.
bool within_rounding(const Uvec& p, const Uvec& q) {
  const Uvec d = p - q;
  return dot(d, d) <= kSpeckChordSquared;
}

// A step along a wall to `to`.  One that would end where the path already
// is to within rounding (a crossing at a corner it has just reached) is a
// hop, not a whole turn of the wall's circle.
void along_wall(const Uvec& pole, const Uvec& to) {
  const Uvec here = mp_state().mp_current_uvec;
  if (!within_rounding(to, here)) {
    DSmall_To_L45(pole, to);
  } else if (!(to == here)) {
    DGreat_To_L45(to);
  }
}

// The whole rind as one closed filled polygon, walked toward rising positions.
void fill_whole_rind(bool stroke) {
  mp_State& m = mp_state();
  std::int32_t first = 1;
  while (first < 4 && !m.wall(first).used) ++first;
  const Uvec start = m.corner(first, 1);
  DNew_L45_Path(4, start);
  std::int32_t d = first;
  for (int walked = 0; walked < kWalkLimit; ++walked) {
    DSmall_To_L45(-m.wall(d).A, m.corner(d, 2));
    d = m.adjacency(d, 2);
    if (d < 1 || d > 4 || d == first) break;
  }
  DEnd_L45_Path(true, stroke, true);
}

}  // namespace

bool DClockways(const std::int32_t& slot) {
  const ai_Paths& a = ai_paths();
  const std::int32_t level = a.path_level(slot);
  if (level != 4 && level != 5) {
    Traceback_With(ff::format("(' ERROR: Wrong path level for argument of DClockways: ',I2)", {level}));
  }
  const std::int32_t n = a.point_count(slot);
  if (n == 0) Traceback_With(" ERROR: Single-point paths cannot have the DClockways property.");
  double sum = 0.0;
  double previous_out = 0.0;
  bool have_previous = false;
  Uvec C = first_of(a.point(slot, 0));
  // Steps 1 to n, then the first step once more for the turn at the start.
  // A great step from a point to itself (a lon/lat path along a pole) has
  // no direction and is passed over.
  std::int32_t extra = 1;
  for (std::int32_t pass = 1; pass <= n + 1; ++pass) {
    const std::int32_t k = pass <= n ? pass : extra;
    const std::array<double, 6>& v = a.point(slot, k);
    double heading_in = 0.0, heading_out = 0.0, own = 0.0;
    Uvec E;
    if (a.curve(slot, k)) {
      const Uvec P = first_of(v);
      E = second_of(v);
      double a1 = 0.0, a2 = 0.0;
      if (!(E == C)) {
        a1 = DRelative_Compass(P, C);
        a2 = DRelative_Compass(P, E);
        if (a2 >= a1) a2 -= kTwoPi;
        heading_in = DRelative_Compass(C, P) + kPiOver2;
        heading_out = DRelative_Compass(E, P) + kPiOver2;
      } else {
        a1 = kTwoPi;
        a2 = 0.0;
        heading_in = heading_out = DRelative_Compass(C, P) + kPiOver2;
      }
      const double r = std::atan2(DVec_Length(cross(P, E)), dot(P, E));
      own = (a2 - a1) * std::cos(r);
    } else {
      E = first_of(v);
      const Uvec axis = great_circle_normal(C, E);
      if (is_zero(axis)) {
        if (pass > n && extra < n) {
          ++extra;
          --pass;   // try the next step for the turn at the start
        }
        continue;
      }
      const Uvec P = unit(axis);
      heading_in = DRelative_Compass(C, P) + kPiOver2;
      heading_out = DRelative_Compass(E, P) + kPiOver2;
    }
    if (pass <= n) sum += own;
    if (have_previous) {
      double turn = heading_in - previous_out;
      if (turn > kPi) turn -= kTwoPi;
      if (turn < -kPi) turn += kTwoPi;
      sum += turn;
    }
    previous_out = heading_out;
    have_previous = true;
    C = E;
  }
  return sum > 0.0;
}

void DTrace_Rind(const double& from, const bool& clockwise, const Uvec& to, const double& to_position) {
  if (from == to_position) return;
  mp_State& m = mp_state();
  auto side_of = [](double position) {
    const int side = static_cast<int>(position);
    return side < 1 ? 1 : (side > 4 ? 4 : side);
  };
  const int sf = side_of(from), sp = side_of(to_position);
  const int end = clockwise ? 1 : 2;
  auto pole = [&](int side) { return clockwise ? m.wall(side).A : -m.wall(side).A; };
  const double ff_ = from - static_cast<int>(from);
  const double fp = to_position - static_cast<int>(to_position);
  const bool ahead = clockwise ? fp < ff_ : ff_ < fp;
  if (sf == sp && (m.adjacency(sf, 1) * m.adjacency(sf, 2) == 0 || ahead)) {
    along_wall(pole(sf), to);
    return;
  }
  int d = sf;
  for (int walked = 0; walked < kWalkLimit; ++walked) {
    if (walked > 0 && d == sp) {
      along_wall(pole(sp), to);
      return;
    }
    along_wall(pole(d), m.corner(d, end));
    d = m.adjacency(d, end);
    if (d < 1 || d > 4) return;   // the rind ends here: no way on
  }
}

namespace {

// Phase 3a: the working path w of slot s cut into open level-4 pieces along
// its stretches inside the rind, each with the stroke and fill flags given;
// the last is closed when the whole input was inside and closed.
void cut_into_pieces(const ai_Paths& a, std::int32_t s, std::int32_t w, const std::vector<WorkStep>& work,
                     bool all_in, bool stroke, bool piece_fill) {
  const std::int32_t d = a.point_count(w);
  bool open = false;
  if (shown(work[0].vc)) {
    DNew_L45_Path(4, vertex(a, w, 0));
    open = true;
  }
  for (std::int32_t j = 1; j <= d; ++j) {
    const char v0 = work[j - 1].vc, v1 = work[j].vc;
    bool kept = false;
    if (v0 == 'I' || v1 == 'I') {
      kept = true;
    } else if (v0 == 'O' || v1 == 'O') {
      kept = false;
    } else {
      kept = shown(work[j].mc);
    }
    if (kept) {
      if (!open) {
        DNew_L45_Path(4, vertex(a, w, j - 1));
        open = true;
      }
      add_step(a, w, j);
    } else if (open) {
      DEnd_L45_Path(false, stroke, piece_fill);
      open = false;
    }
  }
  if (open) DEnd_L45_Path(all_in && a.path_closed(s), stroke, piece_fill);
}

// The vertices of a working path where it goes out of the rind or comes
// back in, with their rind positions, in the order the walks along the rind
// meet them: falling positions when `clockwise`, else rising.
struct RindCrossings {
  std::vector<double> pos, x, y, z;
  std::vector<double> entering;   // 1 where the outline comes back in, 0 where it goes out

  std::int32_t size() const { return static_cast<std::int32_t>(pos.size()); }
  Uvec point(std::int32_t e) const { return {x[e], y[e], z[e]}; }
  // Entries i and k are at one place: the same position, or the same point
  // (a corner is the end of one side and the start of the next).
  bool same_place(std::int32_t i, std::int32_t k) const {
    return std::fabs(pos[i] - pos[k]) <= kSamePlace || within_rounding(point(i), point(k));
  }
  void swap_entries(std::int32_t i, std::int32_t k) {
    for (std::vector<double>* v : {&pos, &x, &y, &z, &entering}) std::swap((*v)[i], (*v)[k]);
  }
  // The entry at exactly the point p, or -1.
  std::int32_t find(const Uvec& p) const {
    for (std::int32_t e = 0; e < size(); ++e) {
      if (x[e] == p.x && y[e] == p.y && z[e] == p.z) return e;
    }
    return -1;
  }
};

// Along the rind the outline's exits and entries take turns.  Where it
// crosses the rind twice at one place (out and back along a cut to a pole
// or to a lake, or in and out where it touches a wall), the sort by position
// alone may put the two either way round: within each such place they are
// put in the order that keeps them taking turns.  When every place is
// crossed twice, the outline only touches the shown part, which the region
// then holds either wholly or not at all (`holds_P`): the walks run on from
// place to place, or each place closes on itself.
void keep_taking_turns(RindCrossings& list, bool holds_P) {
  const std::int32_t n = list.size();
  auto same_place = [&](std::int32_t i, std::int32_t k) { return list.same_place(i, k); };
  // Start from the first crossing of a place of its own.
  std::int32_t start = 0;
  while (start < n && (same_place(start, (start + n - 1) % n) || same_place(start, (start + 1) % n))) ++start;
  const bool paired = start == n;
  if (paired) start = 0;
  for (std::int32_t c = paired ? 0 : 1; c < n; ++c) {
    const std::int32_t i = (start + c) % n;
    const double before = c == 0 ? (holds_P ? 0.0 : 1.0) : list.entering[(i + n - 1) % n];
    if (list.entering[i] != before) continue;
    for (std::int32_t k = (i + 1) % n; k != start && same_place(k, i); k = (k + 1) % n) {
      if (list.entering[k] != before) {
        list.swap_entries(i, k);
        break;
      }
    }
  }
}

RindCrossings rind_crossings(const ai_Paths& a, std::int32_t w, const std::vector<WorkStep>& work, bool clockwise,
                             bool holds_P) {
  const std::int32_t d = a.point_count(w);
  RindCrossings list;
  for (std::int32_t j = 1; j <= d; ++j) {
    const std::int32_t next = j % d + 1;
    if ((work[j].mc == 'O') != (work[next].mc == 'O')) {
      if (list.size() >= inout_list_limit) Traceback_With(" ERROR: Increase parameter inout_list_limit.");
      // A vertex that is no found crossing lies on a wall to within rounding.
      const Uvec p = vertex(a, w, j);
      list.pos.push_back(work[j].rp != 0.0 ? work[j].rp : place_on_wall(p));
      list.x.push_back(p.x);
      list.y.push_back(p.y);
      list.z.push_back(p.z);
      list.entering.push_back(work[j].mc == 'O' ? 1.0 : 0.0);
    }
  }
  if (list.size() >= 3) {
    if (clockwise) {
      for (double& p : list.pos) p = -p;
    }
    DSort_Ascending(list.size(), list.pos, list.x, list.y, list.z, list.entering);
    if (clockwise) {
      for (double& p : list.pos) p = -p;
    }
    keep_taking_turns(list, holds_P);
  }
  return list;
}

// The inside stretches of working path w joined along the rind into closed
// filled level-4 polygons.  Each pass starts at the first stretch not yet
// used and follows the outline round once; a polygon still open goes on in
// the next pass, one that closes ends the pass.  Tracing ends when every
// stretch is used, or stops when a pass can add nothing to the open polygon.
void trace_polygons(const ai_Paths& a, std::int32_t w, const std::vector<WorkStep>& work,
                    const RindCrossings& list, bool clockwise, bool stroke, std::vector<char>& done) {
  const std::int32_t d = a.point_count(w);
  done.assign(d + 1, 0);
  for (std::int32_t j = 1; j <= d; ++j) done[j] = work[j].mc == 'O';
  bool open = false;
  Uvec polygon_start;
  for (bool added = true; added;) {
    added = false;
    std::int32_t first = 0;
    for (std::int32_t j = 1; j <= d && first == 0; ++j) {
      const std::int32_t before = j == 1 ? d : j - 1;
      if (!done[j] && work[j].mc != 'O' && work[before].mc == 'O') first = j;
    }
    if (first == 0) break;
    bool linked = false;
    for (std::int32_t i = 0; i < d; ++i) {
      const std::int32_t j = (first - 1 + i) % d + 1;
      const Uvec step_start = vertex(a, w, j - 1);
      if (work[j].mc != 'O') {
        if (!open) {
          DNew_L45_Path(4, step_start);
          open = true;
          polygon_start = step_start;
          linked = true;
        } else if (step_start == mp_state().mp_current_uvec) {
          linked = true;
        }
        if (linked && !done[j]) {
          add_step(a, w, j);
          done[j] = 1;
          added = true;
        }
        continue;
      }
      if (linked) {
        const std::int32_t e = list.find(step_start);
        if (e < 0) Traceback_With(" ERROR: Boundary point not found in ordered list.");
        const std::int32_t next = (e + 1) % list.size();
        const double f = list.pos[e], p = list.pos[next];
        const Uvec T = list.point(next);
        if (f == 0.0 || p == 0.0) Traceback_With(" ERROR!  Undefined start/end point in CALL DTrace_Rind.");
        if (!list.same_place(e, next)) {
          DTrace_Rind(f, clockwise, T, p);
        } else if (!(T == mp_state().mp_current_uvec)) {
          // Out and back in at one place: a hop, never a turn round the rind.
          DGreat_To_L45(T);
        }
        if (T == polygon_start) {
          DEnd_L45_Path(true, stroke, true);
          open = false;
          break;
        }
      }
      linked = false;
    }
  }
  if (open) Traceback_With(" ERROR: Filled path did not close as expected.");
}

// Stretches of a filled outline that reach into the rind no farther than
// rounding (where a vertex lies on a wall to within it) hold nothing there:
// they count as outside, so that they neither make polygons of their own
// nor crossings to walk between.
void drop_specks(const ai_Paths& a, std::int32_t w, std::vector<WorkStep>& work) {
  const std::int32_t d = a.point_count(w);
  std::int32_t out = 1;
  while (out <= d && work[out].mc != 'O') ++out;
  if (out > d) return;
  // The stretches in turn, starting after an outside step.
  for (std::int32_t i = 1; i <= d;) {
    const std::int32_t first = (out - 1 + i) % d + 1;
    if (work[first].mc == 'O') {
      ++i;
      continue;
    }
    const Uvec from = vertex(a, w, first - 1);
    bool speck = true;
    std::int32_t last = first;
    for (; i <= d && work[(out - 1 + i) % d + 1].mc != 'O'; ++i) {
      last = (out - 1 + i) % d + 1;
      const Uvec to = vertex(a, w, last);
      if (!within_rounding(to, from)) speck = false;
      if (a.curve(w, last)) {
        // A small-circle step may come back round to its start.
        const StepCircle c = step_circle(vertex(a, w, last - 1), to, true, first_of(a.point(w, last)));
        if (c.full_turn || c.ge - c.gs >= kPi) speck = false;
      }
    }
    if (!speck) continue;
    for (std::int32_t j = first;; j = j % d + 1) {
      work[j].mc = 'O';
      if (j == last) break;
    }
  }
}

// Phase 3b: the filled input path of slot s, with working path w, as closed
// filled level-4 polygons: unchanged when wholly inside, else its inside
// stretches joined along the rind walls, or the whole rind when nothing of
// it is inside but its region holds the whole shown part of the sphere.
void fill_polygons(ai_Paths& a, std::int32_t s, std::int32_t w, std::vector<WorkStep>& work,
                   std::vector<char>& done) {
  const std::int32_t d = a.point_count(w);
  drop_specks(a, w, work);
  bool any_out = false, any_in = false;
  for (std::int32_t j = 1; j <= d; ++j) {
    if (work[j].mc == 'O') {
      any_out = true;
    } else {
      any_in = true;
    }
  }
  if (!any_out) {
    a.move_slot(s, 4);
    DProcess_L4_Paths();
    return;
  }
  const RegionSides sides = region_sides(a, s, mp_state().mp_projection_point);
  if (any_in) {
    // Along the rind the walks keep the region on the same side as the
    // outline does: toward falling positions (clockwise about the shown
    // part) when it lies on the outline's right.
    const RindCrossings list = rind_crossings(a, w, work, sides.on_right, sides.holds_P);
    trace_polygons(a, w, work, list, sides.on_right, a.path_stroke(s), done);
  } else if (sides.holds_P) {
    fill_whole_rind(a.path_stroke(s));
  }
}

// The walls between their corners, where the crossings of a step are
// looked for (an unused wall's is the default cap, which rules out nothing).
using WallArcs = std::array<ArcCap, 4>;

WallArcs wall_arcs() {
  mp_State& m = mp_state();
  WallArcs wall_arc;
  for (std::int32_t side = 1; side <= 4; ++side) {
    const mp_Rind_Wall& wall = m.wall(side);
    if (!wall.used) continue;
    wall_arc[side - 1] = arc_cap(wall.A, wall.maxdot, m.corner(side, 2), m.corner(side, 1));
  }
  return wall_arc;
}

// The crossing of the wall of `side` at the point p of the step from S to E
// on `circle`.  A crossing found within rounding of an end of the step (a
// vertex on the wall, or one that the step only touches the wall at) is that
// end, at fraction 0 or 1, so that the working path gets no stretch of next
// to no length there, whose code would be rounding: the start, or the end
// when nearer, and the end of a whole turn, which comes back to its start.
Crossing crossing_at(std::int32_t side, const Uvec& p, const Uvec& S, const Uvec& E, const StepCircle& circle) {
  const Uvec d_s = p - S, d_e = p - E;
  const bool at_end = within_rounding(p, E) && (circle.full_turn || dot(d_e, d_e) < dot(d_s, d_s));
  if (at_end) return {1.0, rind_position(side, E), E};
  if (within_rounding(p, S)) return {0.0, rind_position(side, S), S};
  return {circle.fraction(p), rind_position(side, p), p};
}

// Puts crossings in order along their step: rising fraction of the step.
void sort_along_step(std::vector<Crossing>& found) {
  const std::int32_t c = static_cast<std::int32_t>(found.size());
  if (c < 2) return;
  std::vector<double> t(c), pos(c), x(c), y(c), z(c);
  for (std::int32_t i = 0; i < c; ++i) {
    t[i] = found[i].t;
    pos[i] = found[i].position;
    x[i] = found[i].point.x;
    y[i] = found[i].point.y;
    z[i] = found[i].point.z;
  }
  DSort_Ascending(c, t, pos, x, y, z);
  for (std::int32_t i = 0; i < c; ++i) found[i] = {t[i], pos[i], {x[i], y[i], z[i]}};
}

// The crossings of the step from S to E, on its circle about `pole` (a
// small circle through E when `small`, else a great circle), with the walls
// between their corners: in `found`, in order along the step, each with its
// fraction of the step, its rind position and its point.  Returns the
// step's circle, which is worked out only when the step comes near a wall
// (else it is left unset: it serves only the crossings).
StepCircle wall_crossings(const Uvec& S, const Uvec& E, bool small, const Uvec& pole, const WallArcs& wall_arc,
                          std::vector<Crossing>& found) {
  mp_State& m = mp_state();
  // A short step far from every wall's circle, the most common, costs a few
  // products.
  if (small ? DSmall_Arc_Clear_of_Walls(pole, S, E) : DGreat_Arc_Clear_of_Walls(S, E)) {
    found.clear();
    return StepCircle{};
  }
  // Most steps lie clear of every wall: they are passed over cheaply, and
  // the angles along a step are only worked out when it comes near one.
  const ArcCap cap = arc_cap(pole, small ? dot(pole, E) : 0.0, S, E);
  std::array<bool, 4> near{};
  for (std::int32_t side = 1; side <= 4; ++side) {
    const mp_Rind_Wall& wall = m.wall(side);
    near[side - 1] = wall.used && !arc_clear_of_circle(cap, wall.A, wall.maxdot) &&
                     !arcs_apart(cap, wall_arc[side - 1]);
  }
  found.clear();
  StepCircle circle;
  if (near[0] || near[1] || near[2] || near[3]) {
    circle = step_circle(S, E, small, pole);
    const double cos_r = std::cos(circle.r);
    for (std::int32_t side = 1; side <= 4; ++side) {
      if (!near[side - 1]) continue;
      const mp_Rind_Wall& wall = m.wall(side);
      bool overlap = false;
      std::int32_t count = 0;
      Uvec p1, p2;
      DCircles_Intersect(pole, cos_r, S, E, wall.A, wall.maxdot, m.corner(side, 2), m.corner(side, 1), overlap,
                         count, p1, p2);
      for (std::int32_t i = 0; i < count; ++i) found.push_back(crossing_at(side, i == 0 ? p1 : p2, S, E, circle));
    }
  }
  sort_along_step(found);
  return circle;
}

// A working path being built: working slot w of the store, and in `work`
// the working step that ends at each of its points (work[0] holds the code
// of its start).
struct WorkBuilder {
  ai_Paths& a;
  std::int32_t w;
  std::vector<WorkStep>& work;

  // Appends a step to `end` (small: about `pole`; else a great step) with
  // its working step; stops as ai_Paths::append_working_point.
  void append(bool small, const Uvec& pole, const Uvec& end, const WorkStep& step) {
    if (small) {
      a.append_working_point(w, {pole.x, pole.y, pole.z, end.x, end.y, end.z}, true);
    } else {
      a.append_working_point(w, {end.x, end.y, end.z, 0, 0, 0}, false);
    }
    work.push_back(step);
  }
  // The vertex the working path has reached.
  Uvec last() const { return vertex(a, w, a.point_count(w)); }
};

// An input step to E (with the code e_code) that crosses walls at `found`
// (not empty, in order along its circle), added to the working path as its
// stretches, each with the code of its middle: one to each crossing, marked
// 'B' with its rind position, then one on to E with e_code unless the last
// crossing is at E.  A crossing exactly at the vertex the path has reached
// (a vertex on a wall) marks that vertex instead of adding a step of no
// length, which a small circle would take for a whole turn.
void append_cut_step(WorkBuilder& b, const Uvec& E, char e_code, bool small, const StepCircle& circle,
                     const std::vector<Crossing>& found) {
  double g1 = circle.gs;
  for (const Crossing& x : found) {
    const double g2 = circle.angle_at(x.t);
    if (x.point == b.last()) {
      b.work.back().vc = 'B';
      b.work.back().rp = x.position;
    } else {
      b.append(small, circle.pole, x.point, {'B', DRind_InOut(circle.at_angle((g1 + g2) / 2.0)), x.position});
    }
    g1 = g2;
  }
  if (!(E == b.last())) {
    b.append(small, circle.pole, E, {e_code, DRind_InOut(circle.at_angle((g1 + circle.ge) / 2.0)), 0.0});
  }
}

// The working path of the level-5 path in slot s (at least one step).
struct WorkingPath {
  std::int32_t w = 0;    // its working slot, with the input's flags; the caller releases it
  bool all_in = false;   // every vertex of the input is shown and no step crosses a wall
};

// Builds the working path of slot s: the input with every wall crossing a
// vertex of its own, and in `work` the code of each vertex and of each
// step's middle and the rind position of each crossing.  A step of a region
// that goes in or out where no crossing is found stops the run
// (uncut_step).  A filled region is worked as a closed ring.  `found` is
// scratch space.
WorkingPath working_path(std::int32_t s, bool as_region, std::vector<WorkStep>& work,
                         std::vector<Crossing>& found) {
  ai_Paths& a = ai_paths();
  const std::int32_t n = a.point_count(s);
  const Uvec start = first_of(a.point(s, 0));
  WorkingPath path;
  path.w = a.take_working_slot(s, {start.x, start.y, start.z, 0, 0, 0});
  work.assign(1, WorkStep{});
  work[0].vc = DRind_InOut(start);
  path.all_in = shown(work[0].vc);
  WorkBuilder b{a, path.w, work};
  const WallArcs wall_arc = wall_arcs();

  // The input step from S to E, on the circle about `pole`.
  auto add = [&](const Uvec& S, const Uvec& E, bool small, const Uvec& pole) {
    const char s_code = work.back().vc;
    const char e_code = DRind_InOut(E);
    if (s_code == 'O' || e_code == 'O') path.all_in = false;
    const StepCircle circle = wall_crossings(S, E, small, pole, wall_arc, found);
    if (found.empty()) {
      // A line may go in or out at a vertex that lies on a wall to within
      // rounding, where no crossing is found: it is kept up to that vertex.
      const WorkStep step = uncut_step(as_region, S, s_code, E, e_code, small, pole, work.back());
      b.append(small, pole, E, step);
    } else {
      path.all_in = false;
      append_cut_step(b, E, e_code, small, circle, found);
    }
  };
  Uvec S = start;
  for (std::int32_t k = 1; k <= n; ++k) {
    const std::array<double, 6> v = a.point(s, k);
    const bool small = a.curve(s, k);
    const Uvec E = small ? second_of(v) : first_of(v);
    add(S, E, small, step_pole(S, E, small, first_of(v)));
    S = E;
  }
  // A filled region that ends elsewhere is closed by a great-circle step
  // back to its start, which is clipped like the others.
  if (as_region && a.path_fill(s) && !(S == start)) add(S, start, false, step_pole(S, start, false, start));
  return path;
}

// Whether a step or a vertex after the start of working path w is outside.
bool leaves_rind(const ai_Paths& a, std::int32_t w, const std::vector<WorkStep>& work) {
  const std::int32_t d = a.point_count(w);
  for (std::int32_t j = 1; j <= d; ++j) {
    if (work[j].mc == 'O' || work[j].vc == 'O') return true;
  }
  return false;
}

// One level-5 path of at least one step, clipped at the rind: as lines (the
// pieces inside, each an open path with the input's flags, or the path
// unchanged when nothing of it leaves the rind) or as a region (a stroked
// path as open pieces, a filled one rebuilt along the walls).  Its slot and
// its working slot are free afterwards.  `work`, `found` and `done` are
// scratch space.
void clip_at_rind(std::int32_t s, bool as_region, std::vector<WorkStep>& work,
                  std::vector<Crossing>& found, std::vector<char>& done) {
  ai_Paths& a = ai_paths();
  const WorkingPath path = working_path(s, as_region, work, found);
  const std::int32_t w = path.w;
  const bool stroke = a.path_stroke(s), fill = a.path_fill(s);
  if (!as_region && !leaves_rind(a, w, work) && shown(work[0].vc)) {
    // Nothing of the line leaves the rind: it goes on as it is.
    a.move_slot(s, 4);
    DProcess_L4_Paths();
  } else if (!as_region || !fill) {
    cut_into_pieces(a, s, w, work, path.all_in, stroke, !as_region && fill);
  } else {
    fill_polygons(a, s, w, work, done);
  }

  // Whatever went on at level 4 has been drawn already.
  if (a.path_level(s) == 5) a.release_slot(s);
  a.release_slot(w);
}

// Every pending level-5 path, as regions or lines.
void clip_level5_paths(bool as_region) {
  ai_Paths& a = ai_paths();
  std::vector<WorkStep> work;
  std::vector<Crossing> found;
  std::vector<char> done;
  while (a.level_count(5) > 0) {
    const std::int32_t s = DFind_Path_at_Level(5);
    if (a.point_count(s) > 0) {
      clip_at_rind(s, as_region, work, found, done);
    } else if (shown(DRind_InOut(first_of(a.point(s, 0))))) {
      // A single point goes on when shown.
      a.move_slot(s, 4);
      DProcess_L4_Paths();
    } else {
      a.release_slot(s);
    }
  }
}

}  // namespace

// Each line is cut where it crosses a wall; a line that nowhere leaves the
// rind goes on unchanged, with its own flags.
void DProcess_L5_Paths() { clip_level5_paths(false); }

void DProcess_L5_Regions() { clip_level5_paths(true); }
