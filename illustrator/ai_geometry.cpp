/*
 * Finds where lines, cubic curves and circles meet, and uses those crossings to tell whether a
 * point is inside a stored path. Curves are turned into power coefficients by Power, and a
 * curve-line or circle-line crossing becomes a polynomial for DSolve_Cubic, whose roots outside
 * [0, 1] are dropped. Results come back through reference arguments, with a count n that says how
 * many array entries were set. The window test reads the page state, and the path tests read the
 * path store; neither changes what it reads.
 */
#include "illustrator/ai_geometry.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"

namespace {

constexpr double kTwo_Pi = angle::kTwoPi;
// Two directions closer than this (radians, as the sine of their angle) are
// parallel: the angle is then below the rounding of the coordinates.
constexpr double kParallel = 1e-14;


// Both ends count and there is no tolerance: a crossing at t = 1 is kept, one at 1 + 1e-15 is
// dropped.
bool in_unit(double t) { return t >= 0.0 && t <= 1.0; }   // false for NaN

// Power-form coefficients of one coordinate of a Bezier segment.
struct Power {
  double p0, a1, a2, a3;
  Power(double p0_, double p1, double p2, double p3)
      : p0(p0_), a1(3.0 * (p1 - p0_)), a2(3.0 * (p0_ + p2) - 6.0 * p1),
        a3(3.0 * (p1 - p2) - p0_ + p3) {}
  double at(double t) const { return p0 + a1 * t + a2 * t * t + a3 * t * t * t; }
};

}  // namespace

void DSegments_Intersect(double x1, double y1, double x2, double y2,
                         double x3, double y3, double x4, double y4,
                         std::int32_t& n, double& xa, double& ya, double& xb, double& yb,
                         double& t1a, double& t2a, double& t1b, double& t2b) {
  n = 0;
  if ((x1 == x2 && y1 == y2) || (x3 == x4 && y3 == y4)) return;

  // (x2-x1) t1 + (x3-x4) t2 = x3-x1,  (y2-y1) t1 + (y3-y4) t2 = y3-y1.
  const double a11 = x2 - x1, a12 = x3 - x4, a21 = y2 - y1, a22 = y3 - y4;
  const double r1 = x3 - x1, r2 = y3 - y1;
  const double det = a11 * a22 - a12 * a21;
  // Parallel only within rounding of the directions: segments that cross at
  // any angle the numbers can tell have their crossing.
  const double len1 = std::hypot(a11, a21), len2 = std::hypot(a12, a22);
  // det is len1 * len2 times the sine of the angle between the segments, so the test does not
  // depend on their lengths. Cramer's rule then gives both parameters: (0,0)-(2,2) against
  // (0,2)-(2,0) has det = 8 and t1 = t2 = 4 / 8 = 0.5, the point (1,1).
  if (std::fabs(det) > kParallel * len1 * len2) {
    const double t1 = (r1 * a22 - a12 * r2) / det;
    const double t2 = (a11 * r2 - a21 * r1) / det;
    t1a = t1;
    t2a = t2;
    t1b = 0.0;
    t2b = 0.0;
    if (in_unit(t1) && in_unit(t2)) {
      n = 1;
      xa = x1 + t1 * (x2 - x1);
      ya = y1 + t1 * (y2 - y1);
    }
    return;
  }

  auto all_zero = [&] {
    xa = ya = xb = yb = 0.0;
    t1a = t2a = t1b = t2b = 0.0;
  };
  // Parallel: on one line when the second segment's start lies on the
  // first's line, within the same rounding.
  const double offset = a11 * r2 - a21 * r1;
  // offset is the cross product of the first direction and the vector between the two starts. With
  // a shared start both sides are 0, and the strict comparison lets the pair through as collinear.
  if (std::fabs(offset) > kParallel * len1 * std::hypot(r1, r2)) {
    all_zero();
    return;
  }
  // The ends as parameters along the first segment; the shared stretch runs
  // between two of the four ends, whose own coordinates are given.
  const double L2 = a11 * a11 + a21 * a21;
  // hypot can still be positive where the square underflows: a length of 1e-170 squares to 0, and
  // along1 would divide by it.
  if (!(L2 > 0.0)) {   // a first segment too short for its squared length
    all_zero();
    return;
  }
  // Projects a point onto the first segment: 0 at (x1,y1), 1 at (x2,y2), below 0 or above 1 beyond
  // its ends.
  const auto along1 = [&](double x, double y) { return ((x - x1) * a11 + (y - y1) * a21) / L2; };
  struct End {
    double u, x, y;
  };
  // The second segment may run against the first, hence the ordering by u. For (0,0)-(4,0) and
  // (6,0)-(2,0), e3.u = 1.5 and e4.u = 0.5, so the overlap runs from (2,0) to (4,0) with t1a =
  // 0.5, t1b = 1, t2a = 1 and t2b = 0.5.
  const End e3{along1(x3, y3), x3, y3}, e4{along1(x4, y4), x4, y4};
  const End& first2 = e3.u <= e4.u ? e3 : e4;
  const End& last2 = e3.u <= e4.u ? e4 : e3;
  const End lo = first2.u > 0.0 ? first2 : End{0.0, x1, y1};
  const End hi = last2.u < 1.0 ? last2 : End{1.0, x2, y2};
  const auto along2 = [&](double u) { return (u - e3.u) / (e4.u - e3.u); };
  // The difference is negative when the stretches miss each other: a second segment from u = 2 to
  // u = 3 gives lo.u = 2 and hi.u = 1, and falls to the last branch.
  if (hi.u - lo.u > 0.0) {
    n = 2;
    xa = lo.x;
    ya = lo.y;
    xb = hi.x;
    yb = hi.y;
    t1a = lo.u;
    t1b = hi.u;
    t2a = along2(lo.u);
    t2b = along2(hi.u);
  } else if (hi.u == lo.u) {
    n = 1;
    xa = lo.x;
    ya = lo.y;
    xb = yb = 0.0;
    t1b = t2b = 0.0;
    const double d23 = (x2 - x3) * (x2 - x3) + (y2 - y3) * (y2 - y3);
    const double d14 = (x1 - x4) * (x1 - x4) + (y1 - y4) * (y1 - y4);
    if (d23 <= d14) {
      t1a = 1.0;
      t2a = 0.0;
    } else {
      t1a = 0.0;
      t2a = 1.0;
    }
  } else {
    all_zero();
  }
}

// Picks the cubic, quadratic or linear formula by the size of the leading coefficients. Entries of
// roots from n on keep their old values, so callers must read only the first n.
void DSolve_Cubic(double a3, double a2, double a1, double a0,
                  std::int32_t& n, std::array<double, 3>& roots) {
  n = 0;
  const double m = std::max({std::fabs(a2), std::fabs(a1), std::fabs(a0)});
  // The test against 0 is needed on its own: with all coefficients 0, m is 0 too and the
  // comparison alone would let a division by zero through.
  if (a3 != 0.0 && std::fabs(a3) >= 1.0E-6 * m) {
    const double b = a2 / a3, c = a1 / a3, d = a0 / a3;
    const double q = (b * b - 3.0 * c) / 9.0;
    const double r = (2.0 * b * b * b - 9.0 * b * c + 27.0 * d) / 54.0;
    const double q3 = q * q * q;
    if (r * r > q3) {
      // One real root. Giving both terms of the sum the sign opposite to r keeps the square root
      // from cancelling against r.
      const double big_a = std::cbrt(std::fabs(r) + std::sqrt(r * r - q3));
      const double sign = (r >= 0.0) ? 1.0 : -1.0;
      roots[0] = (big_a == 0.0) ? -b / 3.0 : -sign * (big_a + q / big_a) - b / 3.0;
      n = 1;
    } else if (q3 <= 0.0) {
      // r = q = 0: the triple root.
      roots[0] = -b / 3.0;
      n = 1;
    } else {
      // Rounding can push the ratio just past 1, where acos would return NaN. A double root also
      // comes here and is listed twice: t^3 - 3t + 2 has q = r = 1, theta = 0 and the roots -2, 1,
      // 1.
      const double theta = std::acos(std::clamp(r / std::sqrt(q3), -1.0, 1.0));
      const double k = -2.0 * std::sqrt(q);
      // The order follows the angles, not the values: t^3 - 6t^2 + 11t - 6 has theta = pi/2 and
      // yields 1, 3, 2.
      roots[0] = k * std::cos(theta / 3.0) - b / 3.0;
      roots[1] = k * std::cos((theta + kTwo_Pi) / 3.0) - b / 3.0;
      roots[2] = k * std::cos((theta + 2.0 * kTwo_Pi) / 3.0) - b / 3.0;
      n = 3;
    }
    return;
  }
  // The quadratic a2 t^2 + a1 t + a0 (a3 ignored).
  if (a2 == 0.0) {
    if (a1 != 0.0) {
      roots[0] = -a0 / a1;
      n = 1;
    }
    return;   // a1 = 0: no root, whether a0 is 0 or not
  }
  const double disc = a1 * a1 - 4.0 * a2 * a0;
  if (disc < 0.0) return;
  // Adding the square root with the sign of a1 avoids subtracting nearly equal numbers; the second
  // root then follows from the product of the roots, a0 / a2. For t^2 - 3t + 2, q = -3 - 1 = -4
  // and the roots are 2 and 1.
  double q = a1;
  if (disc > 0.0) q += (a1 >= 0.0) ? std::sqrt(disc) : -std::sqrt(disc);
  n = 2;
  // q is 0 when a1 and the discriminant both are; a0 / (-0.5 * q) would then divide by zero.
  if (q == 0.0) {
    roots[0] = roots[1] = -a1 / (2.0 * a2);
  } else {
    roots[0] = (-0.5 * q) / a2;
    roots[1] = a0 / (-0.5 * q);
  }
}

void DBezier_Segment_Intersect(double p0x, double p0y, double p1x, double p1y,
                               double p2x, double p2y, double p3x, double p3y,
                               double ax, double ay, double bx, double by,
                               std::int32_t& n, std::array<double, 3>& t,
                               std::array<double, 3>& s, std::array<double, 3>& x,
                               std::array<double, 3>& y) {
  n = 0;
  if (ax == bx && ay == by) Traceback_With(" ERROR: Line segment has zero length.");
  // Turning the axes along the segment leaves one unknown: the curve's distance from the segment's
  // line is a cubic in t, whose coefficients are c3 to c0. Its roots are crossings with the
  // endless line, so each point is then checked against the segment's own length.
  const double angle = std::atan2(by - ay, bx - ax);
  const double cs = std::cos(angle), sn = std::sin(angle);
  const Power px(p0x, p1x, p2x, p3x), py(p0y, p1y, p2y, p3y);
  const double c3 = -sn * px.a3 + cs * py.a3;
  const double c2 = -sn * px.a2 + cs * py.a2;
  const double c1 = -sn * px.a1 + cs * py.a1;
  const double c0 = (-sn * p0x + cs * p0y) - (-sn * ax + cs * ay);
  // A curve lying on the segment's line crosses it nowhere.
  if (c3 == 0.0 && c2 == 0.0 && c1 == 0.0 && c0 == 0.0) return;

  std::int32_t nroots = 0;
  std::array<double, 3> roots{};
  DSolve_Cubic(c3, c2, c1, c0, nroots, roots);
  const double ua = cs * ax + sn * ay, ub = cs * bx + sn * by;
  for (std::int32_t i = 0; i < nroots; ++i) {
    const double tr = roots[i];
    if (!in_unit(tr)) continue;
    const double xt = px.at(tr), yt = py.at(tr);
    // Position along the segment, 0 at a and 1 at b. The divisor is the segment's length, which
    // the stop on zero length above keeps from being 0.
    const double st = (cs * xt + sn * yt - ua) / (ub - ua);
    if (!in_unit(st)) continue;
    t[n] = tr;
    s[n] = st;
    x[n] = xt;
    y[n] = yt;
    ++n;
  }
}

void DMid_Bezier(double p0x, double p0y, double p1x, double p1y,
                 double p2x, double p2y, double p3x, double p3y,
                 double t, double& x, double& y) {
  if (!in_unit(t)) Traceback_With(" ERROR: Invalid t = " + ff::ES(t, 10, 3) + " sent to DMid_Bezier.");
  x = Power(p0x, p1x, p2x, p3x).at(t);
  y = Power(p0y, p1y, p2y, p3y).at(t);
}

void DSub_Bezier(double p0x, double p0y, double p1x, double p1y,
                 double p2x, double p2y, double p3x, double p3y,
                 double t1, double t2,
                 double& q0x, double& q0y, double& q1x, double& q1y,
                 double& q2x, double& q2y, double& q3x, double& q3y) {
  if (t1 == t2 || !in_unit(t1) || !in_unit(t2)) {
    Traceback_With(" ERROR: Internal coordinates out of range: " + ff::F(t1, 10, 5) + ff::F(t2, 10, 5));
  }
  // h is negative when t1 > t2, which turns the tangents round and gives the reversed piece
  // without a separate case.
  const double h = t2 - t1;
  auto piece = [&](double p0, double p1, double p2, double p3,
                   double& q0, double& q1, double& q2, double& q3) {
    const Power p(p0, p1, p2, p3);
    // An end at t1 = 0 or t2 = 1 takes the given point itself, so it matches the original end
    // without rounding.
    q0 = (t1 == 0.0) ? p0 : p.at(t1);
    q3 = (t2 == 1.0) ? p3 : p.at(t2);
    // l is the linear coefficient of the piece, the slope at t1 scaled by h; inverting the power
    // form then gives the inner controls. For values 0, 1, 2, 3 cut from 0.5 to 1, l = 3 * 0.5 =
    // 1.5 and the piece is 1.5, 2, 2.5, 3.
    const double l = (3.0 * p.a3 * t1 * t1 + 2.0 * p.a2 * t1 + p.a1) * h;
    q1 = q0 + l / 3.0;
    q2 = q1 + ((3.0 * p.a3 * t1 + p.a2) * h * h + l) / 3.0;
  };
  piece(p0x, p1x, p2x, p3x, q0x, q1x, q2x, q3x);
  piece(p0y, p1y, p2y, p3y, q0y, q1y, q2y, q3y);
}

void DCircle_Segment_Intersect(double cx, double cy, double r,
                               double x1, double y1, double x2, double y2,
                               std::int32_t& n, std::array<double, 2>& angles,
                               std::array<double, 2>& t, std::array<double, 2>& x,
                               std::array<double, 2>& y) {
  n = 0;
  const double dx = x2 - x1, dy = y2 - y1;
  const double qa = dx * dx + dy * dy;
  const double qb = 2.0 * (dx * (x1 - cx) + dy * (y1 - cy));
  const double qc = x1 * x1 + cx * cx + y1 * y1 + cy * cy - 2.0 * (x1 * cx + y1 * cy) - r * r;
  if (qa == 0.0 && qb == 0.0 && qc == 0.0) return;
  std::int32_t nroots = 0;
  std::array<double, 3> roots{};
  // A leading 0 sends the solver to its quadratic branch, so at most two roots return, in no fixed
  // order. A circle of radius 5 about (0,0) and the segment (-10,3)-(10,3) give t = 0.7 first,
  // then 0.3: the points (4,3) and (-4,3).
  DSolve_Cubic(0.0, qa, qb, qc, nroots, roots);
  for (std::int32_t i = 0; i < nroots && i < 2; ++i) {
    const double tr = roots[i];
    if (!in_unit(tr)) continue;
    t[n] = tr;
    x[n] = x1 + tr * dx;
    y[n] = y1 + tr * dy;
    angles[n] = DAtan2_or_Zero(y[n] - cy, x[n] - cx);
    ++n;
  }
}

void DSort_Ascending(std::int32_t n, std::span<double> a, std::span<double> b,
                     std::span<double> c, std::span<double> d, std::span<double> e) {
  // Also catches a negative n before the cast would turn it into a huge count.
  if (n <= 1) return;
  const std::size_t count = static_cast<std::size_t>(n);
  std::span<double>* companions[] = {&b, &c, &d, &e};
  if (a.size() < count) rt::runtime_error("DSort_Ascending: array shorter than its count.");
  // Lengths are checked before the first exchange, so a companion that is too short stops the run
  // with nothing half sorted.
  for (std::span<double>* comp : companions) {
    if (!comp->empty() && comp->size() < count) {
      rt::runtime_error("DSort_Ascending: companion array shorter than its count.");
    }
  }
  for (std::size_t i = 0; i + 1 < count; ++i) {
    for (std::size_t j = i + 1; j < count; ++j) {
      // The order of equal values is not kept: 2, 2, 1 with companions p, q, r becomes 1, 2, 2
      // with r, q, p.
      if (a[i] > a[j]) {
        std::swap(a[i], a[j]);
        for (std::span<double>* comp : companions) {
          if (!comp->empty()) std::swap((*comp)[i], (*comp)[j]);
        }
      }
    }
  }
}

char DWindow_InOut(double x, double y) {
  const ai_Page& p = ai_page();
  // Must come before the edge test: a point level with the top edge but right of the window lies
  // on that edge's line, yet is outside.
  if (y > p.ai_window_top || x < p.ai_window_left || x > p.ai_window_right ||
      y < p.ai_window_bottom) {
    return 'O';
  }
  if (y == p.ai_window_top || x == p.ai_window_left || x == p.ai_window_right ||
      y == p.ai_window_bottom) {
    return 'B';
  }
  return 'I';
}

char DPath_InOut(double x, double y, std::int32_t slot) {
  const ai_Paths& a = ai_paths();
  const std::array<double, 6>& p0 = a.point(slot, 0);
  const std::int32_t count = a.point_count(slot);
  // The ray heads away from the path's start point, to the side on which (x, y) lies from it.
  const double fx = (x > p0[0]) ? 90730.09269 : -90730.09269;
  const double fy = (y > p0[1]) ? 105362.646363 : -105362.646363;
  std::int32_t crossings = 0;
  // px, py hold the end of the previous element, so both branches must move them on before the
  // next pass.
  double px = p0[0], py = p0[1];
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::array<double, 6>& q = a.point(slot, k);
    std::int32_t n = 0;
    if (a.curve(slot, k)) {
      std::array<double, 3> t{}, s{}, xs{}, ys{};
      DBezier_Segment_Intersect(px, py, q[0], q[1], q[2], q[3], q[4], q[5], x, y, fx, fy, n, t, s,
                                xs, ys);
      // Only exact equality counts as on the path; a point a rounding step away is judged by the
      // parity of the crossings.
      for (std::int32_t i = 0; i < n; ++i) {
        if (xs[i] == x && ys[i] == y) return 'B';
      }
      // A curve entry holds its two control points in 0 to 3 and its end in 4 and 5; a straight
      // entry holds its end in 0 and 1.
      px = q[4];
      py = q[5];
    } else {
      double xa = 0, ya = 0, xb = 0, yb = 0, t1a = 0, t2a = 0, t1b = 0, t2b = 0;
      DSegments_Intersect(x, y, fx, fy, px, py, q[0], q[1], n, xa, ya, xb, yb, t1a, t2a, t1b, t2b);
      if (n >= 1 && xa == x && ya == y) return 'B';
      if (n == 2 && xb == x && yb == y) return 'B';
      px = q[0];
      py = q[1];
    }
    crossings += n;
  }
  return (crossings % 2 == 1) ? 'I' : 'O';
}

void DPath_Area(std::int32_t slot, double& area, bool& negative) {
  const ai_Paths& a = ai_paths();
  const std::array<double, 6>& p0 = a.point(slot, 0);
  const std::int32_t count = a.point_count(slot);
  double sum = 0.0;
  double xp = p0[0], yp = p0[1];
  for (std::int32_t k = 1; k <= count; ++k) {
    const std::array<double, 6>& q = a.point(slot, k);
    if (a.curve(slot, k)) {
      // Multiplies x(t) by y'(t), collects equal powers of t and integrates each from 0 to 1,
      // hence the divisors up to 6. a2y2 already carries the factor 2 from the derivative.
      const Power px(xp, q[0], q[2], q[4]), py(yp, q[1], q[3], q[5]);
      const double x0 = xp;
      const double a1x = px.a1, a2x = px.a2, a3x = px.a3;
      const double a1y = py.a1, a2y2 = 2.0 * py.a2, a3y = py.a3;
      sum += x0 * a1y + (x0 * a2y2 + a1x * a1y) / 2.0 +
             (3.0 * x0 * a3y + a1x * a2y2 + a2x * a1y) / 3.0 +
             (3.0 * a1x * a3y + a2x * a2y2 + a3x * a1y) / 4.0 +
             (3.0 * a2x * a3y + a3x * a2y2) / 5.0 + 3.0 * a3x * a3y / 6.0;
      xp = q[4];
      yp = q[5];
    } else {
      // Mean x times the rise in y. The unit square walked counter-clockwise from (0,0) adds 0, 1,
      // 0 and 0, so sum = 1; walked clockwise it gives -1.
      sum += (xp + q[0]) / 2.0 * (q[1] - yp);
      xp = q[0];
      yp = q[1];
    }
  }
  // The sign must be read before fabs removes it. A sum of 0, as for a path without elements,
  // counts as not negative.
  negative = sum < 0.0;
  area = std::fabs(sum);
}
