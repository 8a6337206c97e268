#include "projection/rind.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"

namespace {

struct Meeting {
  std::int32_t count = 0;
  Uvec X1, X2;
};

// Where the whole circles of two used walls meet; walls on one circle that
// share a stretch are refused.
Meeting meet(const mp_Rind_Wall& a, const mp_Rind_Wall& b) {
  Meeting m;
  bool overlap = false;
  DCircles_Intersect(a.A, a.maxdot, a.A, a.A, b.A, b.maxdot, b.A, b.A, overlap, m.count, m.X1,
                     m.X2);
  if (overlap) Traceback_With(" ERROR: Walls of rind may not overlap.");
  return m;
}

void join(mp_State& s, int side_a, int end_a, int side_b, int end_b, const Uvec& X) {
  s.corner(side_a, end_a) = X;
  s.adjacency(side_a, end_a) = side_b;
  s.corner(side_b, end_b) = X;
  s.adjacency(side_b, end_b) = side_a;
}

// Neighbouring sides a and b: of the meeting points, the one that lies on the
// right side of both limiters (within 1e-5) becomes the corner of end_a of
// side a and end_b of side b.
void neighbours(mp_State& s, const Uvec& P, int side_a, int end_a, int side_b, int end_b) {
  const mp_Rind_Wall& a = s.wall(side_a);
  const mp_Rind_Wall& b = s.wall(side_b);
  if (!a.used || !b.used) return;
  Meeting m = meet(a, b);
  if (m.count == 0) return;
  auto wrong_side = [&](const Uvec& X) { return -std::min(dot(X, a.B), dot(X, b.B)); };
  Uvec candidate = m.X1;
  double mc = wrong_side(m.X1);
  if (m.count == 2) {
    double m1 = mc, m2 = wrong_side(m.X2);
    bool second = std::abs(m2 - m1) <= mp::kCornerTolerance ? dot(m.X2, P) > dot(m.X1, P) : m2 < m1;
    if (second) {
      candidate = m.X2;
      mc = m2;
    }
  }
  if (mc <= mp::kCornerTolerance) join(s, side_a, end_a, side_b, end_b, candidate);
}

// Opposite sides a and b meeting in two points X1, X2 (in that order) fill
// only the ends the neighbouring pairs left open: end 2 of side a with end 1
// of side b at X1, end 1 of side a with end 2 of side b at X2.
void opposites(mp_State& s, int side_a, int side_b, Meeting m) {
  if (s.adjacency(side_a, 2) == 0) join(s, side_a, 2, side_b, 1, m.X1);
  if (s.adjacency(side_a, 1) == 0) join(s, side_a, 1, side_b, 2, m.X2);
}

}  // namespace

void DFinish_Rind(const Uvec& P_in) {
  const Uvec P = P_in;
  mp_State& s = mp_state();
  Uvec north, e;
  DLocal_North_East(P, north, e);
  s.mp_rind_adjacency = {};

  for (int side = 1; side <= 4; ++side) {
    const mp_Rind_Wall& w = s.wall(side);
    Uvec C;
    if (w.used) {
      const std::string digit = std::to_string(side);
      if (w.maxdot < 0.0 || w.maxdot >= 1.0)
        Traceback_With(" ERROR: Violation of limits 0.0D0 <= maxdot < 1.0D0 on rind side " + digit);
      if (dot(P, w.B) > 0.0 && dot(P, w.A) > w.maxdot)
        Traceback_With(" ERROR: Projection point excluded by rind wall " + digit);
      // The point of the wall's circle farthest from P (a fixed point of the
      // circle when P is its pole or antipode).
      Uvec v = cross(P, w.A);
      if (is_zero(v)) v = cross(Uvec{1.0, 0.0, 0.0}, w.A);
      if (is_zero(v)) v = cross(e, w.A);
      Uvec t = cross(unit(v), w.A);
      C = w.maxdot * w.A + std::sqrt(1.0 - w.maxdot * w.maxdot) * t;
    }
    s.corner(side, 1) = C;
    s.corner(side, 2) = C;
  }

  neighbours(s, P, 3, 2, 4, 1);
  neighbours(s, P, 3, 1, 2, 2);
  if (s.wall(3).used && s.wall(1).used) {
    Meeting m = meet(s.wall(3), s.wall(1));
    if (m.count == 2) {
      // The western point first.
      if (dot(m.X2, e) < dot(m.X1, e)) std::swap(m.X1, m.X2);
      opposites(s, 3, 1, m);
    }
  }
  neighbours(s, P, 1, 1, 4, 2);
  neighbours(s, P, 1, 2, 2, 1);
  if (s.wall(4).used && s.wall(2).used) {
    Meeting m = meet(s.wall(4), s.wall(2));
    if (m.count == 2) {
      // X2 closes the visible region: where the walls meet toward the frame's
      // F3 (the cone pole, for the seam walls of a cone without side 3 and
      // for the Polyconic's sides); the other point lies outside the rind.
      const Uvec& F3 = s.mp_frame[2];
      if (dot(m.X1, F3) > dot(m.X2, F3)) std::swap(m.X1, m.X2);
      opposites(s, 4, 2, m);
    }
  }
}

char DRind_InOut(const Uvec& p) {
  const mp_State& s = mp_state();
  char code = 'I';
  for (const mp_Rind_Wall& w : s.mp_rind_walls) {
    if (!w.used || !(dot(p, w.B) > 0.0)) continue;
    double d = dot(p, w.A);
    if (d > w.maxdot) return 'O';
    if (d == w.maxdot) code = 'B';
  }
  return code;
}

namespace {

// Whether the cap lies clear of the circle of every wall in use.
bool clear_of_walls(const ArcCap& cap) {
  if (!(cap.cos_reach > 0.0)) return false;
  for (const mp_Rind_Wall& w : mp_state().mp_rind_walls) {
    if (w.used && !arc_clear_of_circle(cap, w.A, w.maxdot)) return false;
  }
  return true;
}

}  // namespace

bool DGreat_Arc_Clear_of_Walls(const Uvec& S, const Uvec& E) { return clear_of_walls(great_arc_cap(S, E)); }

bool DSmall_Arc_Clear_of_Walls(const Uvec& pole, const Uvec& S, const Uvec& E) {
  return clear_of_walls(short_small_arc_cap(pole, S, E));
}
