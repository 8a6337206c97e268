#include "projection/project_paths.hpp"

#include <array>
#include <cmath>
#include <initializer_list>

#include "illustrator/ai_clip.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/forward.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_constants.hpp"
#include "projection/mp_state.hpp"
#include "projection/uvec.hpp"

namespace {

using mp::kPiOver2;
using mp::kTwoPi;

// Longest arc of one Bezier piece (10 degrees).
constexpr double kPieceArc = 0.174533;
// Control points of a great-circle piece, as fractions of its azimuth span;
// of a small-circle piece, as a fraction of its length along the end tangents.
constexpr double kControlNear = 0.3516;
constexpr double kControlFar = 0.6484;
// A Bezier within this many points of its chord is drawn straight.
constexpr double kChordTolerance = 0.5;

Uvec uvec_at(const std::array<double, 6>& v, int first) { return {v[first], v[first + 1], v[first + 2]}; }

Uvec travel(double azimuth, const Uvec& from, double arc) {
  Uvec pole, end;
  DTravel_Uvec(azimuth, from, arc, pole, end);
  return end;
}

// A point on the axis of the projection's frame to within rounding (the
// apex of a cone, where its seam walls meet) lies on no side of the seam:
// the control points of a piece ending there are placed near its start.
bool on_frame_axis(const Uvec& p) {
  const Uvec off = cross(p, mp_state().mp_frame[2]);
  return dot(off, off) < mp::kCloseChordSquared;
}

// One step of a level-4 path, from C to E, as Bezier pieces on level 3.
void project_step(const Uvec& C, const Uvec& E, bool small, const Uvec& small_pole) {
  Uvec P;
  double r = 0.0, turn = 0.0, L = 0.0, aC = 0.0, aE = 0.0;
  std::int32_t b = 0;
  if (small) {
    P = small_pole;
    r = std::atan2(DVec_Length(cross(P, E)), dot(P, E));
    std::int32_t m = 0;
    if (!(E == C)) {
      aC = DRelative_Compass(P, C);
      aE = DRelative_Compass(P, E);
      if (aE > aC) aE -= kTwoPi;
      turn = aC - aE;
      m = std::max<std::int32_t>(1, DCeiling(std::fabs(std::cos(r)) * turn / kPiOver2));
    } else {
      aC = DRelative_Compass(P, C);
      turn = kTwoPi;
      aE = aC - kTwoPi;
      m = 4;
    }
    L = std::sin(r) * turn;
    b = std::max(m, DCeiling(L / kPieceArc));
  } else {
    const Uvec n = great_circle_normal(C, E);
    if (is_zero(n)) return;   // the same point, or its antipode
    P = unit(n);
    r = kPiOver2;
    L = turn = std::atan2(DVec_Length(n), dot(C, E));
    aC = DRelative_Compass(P, C);
    aE = aC - L;
    b = DCeiling(L / kPieceArc);
  }

  Uvec start = C;
  double a_start = aC;
  for (std::int32_t w = 1; w <= b; ++w) {
    const bool last = w == b;
    const double a_end = last ? aE : aC - w * turn / b;
    const Uvec Q = last ? E : travel(a_end, P, r);
    double x3 = 0.0, y3 = 0.0;
    DUvec_to_L3(Q, x3, y3);
    Uvec c1, c2;
    if (small) {
      const double h = kControlNear * L / b;
      c1 = travel(DRelative_Compass(start, P) + kPiOver2, start, h);
      c2 = travel(DRelative_Compass(Q, P) - kPiOver2, Q, h);
    } else {
      c1 = travel(a_start + kControlNear * (a_end - a_start), P, r);
      c2 = travel(a_start + kControlFar * (a_end - a_start), P, r);
    }
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    const Uvec& near = on_frame_axis(Q) ? start : Q;
    DUvec_to_L3_Near(c1, near, x1, y1);
    DUvec_to_L3_Near(c2, near, x2, y2);
    DCurve_To_L3(x1, y1, x2, y2, x3, y3);
    start = Q;
    a_start = a_end;
  }
}

// Whether a Bezier may be tested for straightness without overflow: a point
// projected from next to a Mercator pole can lie 1e303 points away.  Such a
// step stays a Bezier; the window clipper deals with it.
bool tame(std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isless(std::fabs(v), 1e150)) return false;
  }
  return true;
}

// Distance of (cx, cy) from the line through (x0, y0) and (x1, y1), which differ.
double off_line(double cx, double cy, double x0, double y0, double x1, double y1) {
  const double dx = x1 - x0, dy = y1 - y0;
  return std::fabs((cx - x0) * dy - (cy - y0) * dx) / std::hypot(dx, dy);
}

}  // namespace

void DProcess_L4_Paths() {
  ai_Paths& a = ai_paths();
  while (a.level_count(4) > 0) {
    const std::int32_t s = DFind_Path_at_Level(4);
    Uvec C = uvec_at(a.point(s, 0), 0);
    double x0 = 0.0, y0 = 0.0;
    DUvec_to_L3(C, x0, y0);
    DNew_L3_Path(x0, y0);
    const std::int32_t n = a.point_count(s);
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::array<double, 6> v = a.point(s, k);
      const bool small = a.curve(s, k);
      const Uvec E = small ? uvec_at(v, 3) : uvec_at(v, 0);
      project_step(C, E, small, uvec_at(v, 0));
      C = E;
    }
    DEnd_L3_Path(a.path_closed(s), a.path_stroke(s), a.path_fill(s));
    a.release_slot(s);
    DProcess_L3_Paths();
  }
}

void DProcess_L3_Paths() {
  ai_Paths& a = ai_paths();
  while (a.level_count(3) > 0) {
    const std::int32_t s = DFind_Path_at_Level(3);
    double mx = 0.0, my = 0.0;
    DL3_to_Page(a.point(s, 0)[0], a.point(s, 0)[1], mx, my);
    a.set_point(s, 0, {mx, my, 0, 0, 0, 0}, false);
    const std::int32_t n = a.point_count(s);
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::array<double, 6> v = a.point(s, k);
      if (!a.curve(s, k)) {
        double x = 0.0, y = 0.0;
        DL3_to_Page(v[0], v[1], x, y);
        a.set_point(s, k, {x, y, 0, 0, 0, 0}, false);
        mx = x;
        my = y;
        continue;
      }
      double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0, x3 = 0.0, y3 = 0.0;
      DL3_to_Page(v[0], v[1], x1, y1);
      DL3_to_Page(v[2], v[3], x2, y2);
      DL3_to_Page(v[4], v[5], x3, y3);
      if (!(x3 == mx && y3 == my) && tame({mx, my, x1, y1, x2, y2, x3, y3}) &&
          off_line(x1, y1, mx, my, x3, y3) <= kChordTolerance &&
          off_line(x2, y2, mx, my, x3, y3) <= kChordTolerance) {
        a.set_point(s, k, {x3, y3, 0, 0, 0, 0}, false);
      } else {
        a.set_point(s, k, {x1, y1, x2, y2, x3, y3}, true);
      }
      mx = x3;
      my = y3;
    }
    a.move_slot(s, 2);
    DProcess_L2_Paths();
  }
}
