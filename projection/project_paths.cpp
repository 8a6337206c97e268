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
#include "projection/window_miss.hpp"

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

// What every step of one level-4 path shares for controls_unneeded.
struct Step_Shortcut {
  Page_Reach reach;
  bool outline_only = false;   // the path is stroked and not filled
};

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

// The pieces a step is drawn in: the circle they lie on (pole P, radius r),
// the azimuths about P of the step's ends, the turn between them, the
// step's length L and the number b of pieces.
struct Step_Plan {
  Uvec P;
  double r = 0.0, turn = 0.0, L = 0.0, aC = 0.0, aE = 0.0;
  std::int32_t b = 0;
};

Step_Plan small_step_plan(const Uvec& C, const Uvec& E, const Uvec& pole) {
  Step_Plan s;
  s.P = pole;
  s.r = std::atan2(DVec_Length(cross(s.P, E)), dot(s.P, E));
  std::int32_t m = 0;
  s.aC = DRelative_Compass(s.P, C);
  if (!(E == C)) {
    s.aE = DRelative_Compass(s.P, E);
    if (s.aE > s.aC) s.aE -= kTwoPi;
    s.turn = s.aC - s.aE;
    m = std::max<std::int32_t>(1, DCeiling(std::fabs(std::cos(s.r)) * s.turn / kPiOver2));
  } else {
    s.turn = kTwoPi;
    s.aE = s.aC - kTwoPi;
    m = 4;
  }
  s.L = std::sin(s.r) * s.turn;
  s.b = std::max(m, DCeiling(s.L / kPieceArc));
  return s;
}

// A great step's plan without its azimuths (great_step_azimuths adds them);
// b = 0 for the same point or its antipode, which draw nothing.
Step_Plan great_step_plan(const Uvec& C, const Uvec& E) {
  Step_Plan s;
  const Uvec n = great_circle_normal(C, E);
  if (is_zero(n)) return s;
  s.P = unit(n);
  s.r = kPiOver2;
  s.L = s.turn = std::atan2(DVec_Length(n), dot(C, E));
  s.b = DCeiling(s.L / kPieceArc);
  return s;
}

void great_step_azimuths(Step_Plan& s, const Uvec& C) {
  s.aC = DRelative_Compass(s.P, C);
  s.aE = s.aC - s.L;
}

// How far from E the control points of a one-piece step from C may lie,
// in radians, for a step length of at most L: those of a great step lie on
// its arc, 0.3516 and 0.6484 of the way from E; those of a small step
// 0.3516 L from its ends along their tangents, where C may lie off E's
// circle (its radius agrees to 0.04 radian) but within 1.05 chords of E.
// The slack covers the rounding.
double control_reach(const Uvec& C, const Uvec& E, bool small, double L) {
  if (!small) return 0.65 * L * (1.0 + 1e-9) + 1e-12;
  const Uvec chord = E - C;
  return 0.36 * L + 1.05 * DVec_Length(chord) + 1e-12;
}

// Whether a one-piece step to E (map-plane point x3, y3) may be drawn as a
// straight step without its control points, leaving the page as it would
// be with them: they lie within `reach` page points of E's page point, so
// that the page path would find the Bezier within half a point of its chord
// and straighten it, or (for a path that is only stroked) the Bezier lies
// clearly beyond one edge line of the window with its start, so that the
// window clipper draws nothing of it either way.
bool controls_unneeded(const Step_Shortcut& cut, const Uvec& E, double x3, double y3, double arc) {
  const std::array<double, 2>& from = mp_state().mp_current_l3;
  if (x3 == from[0] && y3 == from[1]) return false;   // a straight step there would be dropped
  double px = 0.0, py = 0.0, mx = 0.0, my = 0.0;
  DL3_to_Page(x3, y3, px, py);
  DL3_to_Page(from[0], from[1], mx, my);
  if (px == mx && py == my) return false;   // such a Bezier stays one
  // Within half a point of tame ends a Bezier is tame.
  if (!tame({2.0 * mx, 2.0 * my, 2.0 * px, 2.0 * py})) return false;
  const double reach = cut.reach(E, arc, x3, y3, px, py);
  if (reach <= 0.49) return true;
  return cut.outline_only && (DWindow_Edges_Clear(px, py, reach) & DWindow_Edges_Clear(mx, my, 0.0)) != 0;
}

// The level-3 point of a step's end, once worked out.
struct End_Point {
  bool known = false;
  double x = 0.0, y = 0.0;
};

void project_end(const Uvec& E, End_Point& end) {
  if (!end.known) DUvec_to_L3(E, end.x, end.y);
  end.known = true;
}

// Draws a one-piece step to E straight when its control points, within
// `arc` radians of E, are not needed (controls_unneeded); else nothing.
bool drawn_straight(const Step_Shortcut& cut, const Uvec& E, double arc, End_Point& end) {
  project_end(E, end);
  if (!controls_unneeded(cut, E, end.x, end.y, arc)) return false;
  DLine_To_L3(end.x, end.y);
  return true;
}

// A bound on the length of a step from C to E (about `pole` when small)
// that is surely one piece, as its plan would find (a turn of more than a
// nanoradian and at most 8.5 degrees, so that the rounded azimuths cannot
// take it for a whole turn); 0 when that is not sure.  The sine and cosine
// of the turn, each times the distances of C and E off the axis of the
// step's circle, bound it through its tangent.
double short_step_length(const Uvec& C, const Uvec& E, bool small, const Uvec& pole) {
  double sine = 0.0, cosine = 0.0, radius = 1.0;
  if (small) {
    if (!unit_length(C) || !unit_length(E) || !unit_length(pole)) return 0.0;
    const double pc = dot(C, pole), pe = dot(E, pole);
    const double c2 = 1.0 - pc * pc, e2 = 1.0 - pe * pe;
    if (!(c2 > 1e-6 && e2 > 1e-6)) return 0.0;
    sine = dot(pole, cross(C, E));
    cosine = dot(C, E) - pc * pe;
    radius = std::sqrt(e2);
  } else {
    sine = DVec_Length(great_circle_normal(C, E));
    cosine = dot(C, E);
  }
  if (!(sine > 1e-9 * cosine && cosine > 0.0 && sine <= 0.15 * cosine)) return 0.0;
  return radius * (sine / cosine) * (1.0 + 1e-9);
}

// The pieces of a step as planned, on level 3; `end` serves for the last.
void draw_pieces(const Step_Plan& plan, const Uvec& C, const Uvec& E, bool small, End_Point& end) {
  const Uvec& P = plan.P;
  const double r = plan.r, turn = plan.turn, L = plan.L, aC = plan.aC, aE = plan.aE;
  const std::int32_t b = plan.b;
  Uvec start = C;
  double a_start = aC;
  for (std::int32_t w = 1; w <= b; ++w) {
    const bool last = w == b;
    const double a_end = last ? aE : aC - w * turn / b;
    const Uvec Q = last ? E : travel(a_end, P, r);
    double x3 = 0.0, y3 = 0.0;
    if (last) {
      project_end(E, end);
      x3 = end.x;
      y3 = end.y;
    } else {
      DUvec_to_L3(Q, x3, y3);
    }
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

// One step of a level-4 path, from C to E, as Bezier pieces on level 3.
void project_step(const Step_Shortcut& cut, const Uvec& C, const Uvec& E, bool small, const Uvec& small_pole) {
  End_Point end;
  const double L = short_step_length(C, E, small, small_pole);
  if (L > 0.0 && drawn_straight(cut, E, control_reach(C, E, small, L), end)) return;
  Step_Plan plan = small ? small_step_plan(C, E, small_pole) : great_step_plan(C, E);
  if (plan.b == 0) return;
  if (L == 0.0 && plan.b == 1 && drawn_straight(cut, E, control_reach(C, E, small, plan.L), end)) return;
  if (!small) great_step_azimuths(plan, C);
  draw_pieces(plan, C, E, small, end);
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
    const Step_Shortcut cut{Page_Reach(), a.path_stroke(s) && !a.path_fill(s)};
    const std::int32_t n = a.point_count(s);
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::array<double, 6> v = a.point(s, k);
      const bool small = a.curve(s, k);
      const Uvec E = small ? uvec_at(v, 3) : uvec_at(v, 0);
      project_step(cut, C, E, small, uvec_at(v, 0));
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
