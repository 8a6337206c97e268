#include "femaps/bands_quadratic.hpp"

#include <algorithm>
#include <cmath>
#include <span>
#include <string>
#include <string_view>

#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "femaps/contour_quadratic.hpp"
#include "illustrator/ai_geometry.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/value_colors.hpp"
#include "projection/l3_paths.hpp"

namespace {

std::int32_t nint(double x) { return static_cast<std::int32_t>(std::lround(x)); }

// The shape-function value at internal coordinates (s1, s2) of six nodal values.
double shape_value(const std::array<double, 6>& g, double s1, double s2) {
  // Corners 0, 1 and 2 lie at s1, s2 and s3 = 1; midsides 3, 4 and 5 lie between corners 0-1, 1-2
  // and 2-0. At s1 = s2 = 0.5 the corner terms vanish and 4 * 0.25 * g[3] leaves g[3].
  const double s3 = 1.0 - s1 - s2;
  return (2.0 * s1 * s1 - s1) * g[0] + (2.0 * s2 * s2 - s2) * g[1] + (2.0 * s3 * s3 - s3) * g[2] +
         4.0 * (s1 * s2 * g[3] + s2 * s3 * g[4] + s3 * s1 * g[5]);
}

// The perimeter coordinate runs from 0 to 3, one unit a side, through corners 0, 1, 2 and back to
// 0: p = 0.25 gives (0.75, 0.25), p = 2.25 gives (0.25, 0).
void internal_at_perimeter(double p, double& s1, double& s2) {
  if (p <= 1.0) {
    s1 = 1.0 - p;
    s2 = p;
  } else if (p <= 2.0) {
    s1 = 0.0;
    s2 = 2.0 - p;
  } else {
    s1 = p - 2.0;
    s2 = 0.0;
  }
}

// Corner i, midside m, corner j of side i (0-based).
constexpr int kSides[3][3] = {{0, 3, 1}, {1, 4, 2}, {2, 5, 0}};

// The path must already stand at the end the piece starts from, since only the other three control
// points are passed. Taking them in reverse order traces the same curve backward.
void draw_along(const ck_Contour_Curve& c, bool forward) {
  if (forward) {
    DCurve_To_L3(c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
  } else {
    DCurve_To_L3(c.x[2], c.y[2], c.x[1], c.y[1], c.x[0], c.y[0]);
  }
}

// The band a contour piece bounds when traversed forward or backward.
std::int32_t forward_band(const ck_Contour_Curve& c) {
  // An area keeps its band on the left of its path. A contour of level 2 has half_steps 4; with
  // higher values on its left it bounds band 5 forward and band 3 backward.
  return c.higher_left ? c.half_steps + 1 : c.half_steps - 1;
}
std::int32_t backward_band(const ck_Contour_Curve& c) {
  return c.higher_left ? c.half_steps - 1 : c.half_steps + 1;
}

double band_fill_value(std::int32_t band, double ci, bool nonneg) {
  // With ci = 10, band 3 gives 15, the middle of 10 to 20; under nonneg, band -1 would give -5 and
  // is raised to 5.
  double value = 0.5 * ci * band;
  if (nonneg && !(value > 0.5 * ci)) value = 0.5 * ci;
  return value;
}

// The band of a boundary piece from (a1, a2) to (b1, b2) with no crossing at
// either end and none on the whole boundary: the value near its middle
// decides.  Where the middle lies on a level (the side touches it there,
// its values lying in the band on one side of it), a point of the piece off
// the levels decides instead, the first of its quarter points and of the
// points halfway to its ends.
std::int32_t band_from_middle(const ck_Contour_6Node_Work& w, double a1, double a2, double b1, double b2, double ci) {
  double s1 = 0.5 * (a1 + b1), s2 = 0.5 * (a2 + b2);
  double f_m = shape_value(w.f, s1, s2);
  for (const double t : {0.25, 0.75, 0.125, 0.875}) {
    if (!(DFraction_off_Contour(f_m, ci) < 0.001)) break;
    const double v = shape_value(w.f, a1 + t * (b1 - a1), a2 + t * (b2 - a2));
    if (!(DFraction_off_Contour(v, ci) < 0.001)) f_m = v;
  }
  // The moves shrink toward the centroid; in an element that stays within
  // 0.001 interval of a level all the way the band is that of the value
  // reached when the middle has come to the centroid.
  constexpr int max_moves = 100000;
  for (int move = 0; move < max_moves && DFraction_off_Contour(f_m, ci) < 0.001; ++move) {
    const double s3 = 1.0 - s1 - s2;
    if (!(s1 > -0.01 && s2 > -0.01 && s3 > -0.01)) break;
    s1 += (1.0 / 3.0 - s1) * 0.0001;
    s2 += (1.0 / 3.0 - s2) * 0.0001;
    f_m = shape_value(w.f, s1, s2);
  }
  return 2 * Int_Floor(f_m / ci) + 1;
}

// Two crossings of one level within 0.0001 of each other on the boundary
// (a contour touching it, or a saddle on it) may come in either order from
// the sort; they are put in the order in which the first agrees with the
// band just before them (their positions stay).
void order_touching_pairs(ck_Contour_6Node_Work& w, std::int32_t count, double ci) {
  for (std::int32_t i = 0; i + 1 < count; ++i) {
    const std::int32_t j = i + 1;
    if (!(w.point_perimeter[j] - w.point_perimeter[i] < 0.0001)) continue;
    if (w.point_dir[i] == 0.0 || w.point_dir[j] == 0.0) continue;
    if (i > 0 && w.point_perimeter[i] - w.point_perimeter[i - 1] < 0.0001) continue;
    if (j + 1 < count && w.point_perimeter[j + 1] - w.point_perimeter[j] < 0.0001) continue;
    double p = w.point_perimeter[i] - 0.001;
    if (p < 0.0) p += 3.0;
    double s1 = 0, s2 = 0;
    internal_at_perimeter(p, s1, s2);
    const std::int32_t band_before = 2 * Int_Floor(shape_value(w.f, s1, s2) / ci) + 1;
    const auto before = [&](std::int32_t k) { return 2 * nint(w.point_level[k]) - nint(w.point_dir[k]); };
    if (before(i) != band_before && before(j) == band_before) {
      std::swap(w.point_level[i], w.point_level[j]);
      std::swap(w.point_dir[i], w.point_dir[j]);
      ++i;
    }
  }
}

void add_boundary_pieces(ck_Contour_6Node_Work& w, double ci) {
  ck_Principal_Axes& axes = w.axes;
  for (int corner = 0; corner <= 3; ++corner) {
    bool taken = false;
    for (std::int32_t n = 0; n < axes.point_count; ++n) {
      if (std::fabs(w.point_perimeter[n] - corner) < 0.0001) taken = true;
    }
    if (taken) continue;
    ck_Room_For_Contour_Point(axes);
    const std::int32_t n = Next_Contour_Point_Index(axes) - 1;
    w.point_perimeter[n] = corner;
    w.point_level[n] = 0.0;
    w.point_dir[n] = 0.0;
    w.point_scratch[n] = 0.0;
  }
  const std::int32_t count = axes.point_count;
  const std::size_t m = static_cast<std::size_t>(count);
  DSort_Ascending(count, std::span<double>(w.point_perimeter.data(), m), std::span<double>(w.point_level.data(), m),
                  std::span<double>(w.point_dir.data(), m));

  order_touching_pairs(w, count, ci);

  for (std::int32_t i = 1; i < count; ++i) {
    if (w.point_perimeter[i] == w.point_perimeter[i - 1]) continue;
    double a1 = 0, a2 = 0, b1 = 0, b2 = 0;
    internal_at_perimeter(w.point_perimeter[i - 1], a1, a2);
    internal_at_perimeter(w.point_perimeter[i], b1, b2);
    const double m1 = 0.5 * (a1 + b1), m2 = 0.5 * (a2 + b2);

    const double d_prev = w.point_dir[i - 1], d_cur = w.point_dir[i];
    std::int32_t half_steps = 0;
    if (d_prev != 0.0 && d_cur != 0.0) {
      half_steps = nint(d_prev) + 2 * nint(w.point_level[i - 1]);
      if (half_steps != 2 * nint(w.point_level[i]) - nint(d_cur)) {
        throw ck_Unresolved_6Node_Element{"Conflicting %half_steps information."};
      }
    } else if (d_prev != 0.0) {
      half_steps = nint(d_prev) + 2 * nint(w.point_level[i - 1]);
    } else if (d_cur != 0.0) {
      half_steps = 2 * nint(w.point_level[i]) - nint(d_cur);
    } else {
      bool found = false;
      for (std::int32_t k = i - 2; k >= 0 && !found; --k) {
        if (w.point_dir[k] != 0.0) {
          half_steps = nint(w.point_dir[k]) + 2 * nint(w.point_level[k]);
          found = true;
        }
      }
      for (std::int32_t k = i + 1; k < count && !found; ++k) {
        if (w.point_dir[k] != 0.0) {
          half_steps = 2 * nint(w.point_level[k]) - nint(w.point_dir[k]);
          found = true;
        }
      }
      if (!found) half_steps = band_from_middle(w, a1, a2, b1, b2, ci);
    }

    ck_Room_For_Contour(axes);
    const std::int32_t index = Next_Contour_Index(axes) - 1;
    ck_Contour_Curve& c = w.curves[index];
    double bx[4], by[4];
    DParabola_2_Bezier(shape_value(w.x, a1, a2), shape_value(w.y, a1, a2), shape_value(w.x, m1, m2),
                       shape_value(w.y, m1, m2), shape_value(w.x, b1, b2), shape_value(w.y, b1, b2), bx[0], by[0],
                       bx[1], by[1], bx[2], by[2], bx[3], by[3]);
    for (int k = 0; k < 4; ++k) {
      c.x[k] = bx[k];
      c.y[k] = by[k];
    }
    c.is_contour = false;
    c.half_steps = half_steps;
    c.higher_left = false;
    c.forward_free = true;
    c.backward_free = false;
    c.candidate = false;
  }
}

double distance2(double x1, double y1, double x2, double y2) {
  return (x2 - x1) * (x2 - x1) + (y2 - y1) * (y2 - y1);
}

// One band area as planned: its band and its run of steps in the plan.
struct Area_Plan {
  std::int32_t band = 0;
  std::int32_t first = 0;
  std::int32_t count = 0;
};

// One step of a planned area: a record and the direction it is run in.
struct Area_Step {
  std::int32_t record = 0;
  bool forward = true;
};

// The band areas of an element as planned; each record is used at most once
// in each direction.
struct Area_Plans {
  std::array<Area_Step, 2 * ck_max_contours> steps{};
  std::array<Area_Plan, 2 * ck_max_contours> areas{};
  std::int32_t step_count = 0, area_count = 0;

  void add_step(std::int32_t record, bool forward) {
    steps[static_cast<std::size_t>(step_count++)] = Area_Step{record, forward};
    ++areas[static_cast<std::size_t>(area_count - 1)].count;
  }
};

// The record a new area starts with, the last that is still free in a
// direction (a boundary piece only forward, a contour piece forward first),
// its direction and the band on its left; false when every record is used.
bool area_start(const ck_Contour_6Node_Work& w, std::int32_t& start, bool& forward, std::int32_t& band) {
  start = -1;
  forward = true;
  band = 0;
  for (std::int32_t n = w.axes.curve_count - 1; n >= 0 && start < 0; --n) {
    const ck_Contour_Curve& c = w.curves[n];
    if (!c.is_contour) {
      if (c.forward_free) {
        start = n;
        band = c.half_steps;
      }
    } else if (c.forward_free) {
      start = n;
      band = forward_band(c);
    } else if (c.backward_free) {
      start = n;
      forward = false;
      band = backward_band(c);
    }
  }
  return start >= 0;
}

// Among the candidate records free in a direction that bounds the band, the
// one whose start in that direction lies nearest the end (xe, ye) reached:
// chosen (-1 for none), its direction and the squared distance best.
void nearest_continuation(const ck_Contour_6Node_Work& w, std::int32_t band, double xe, double ye, double& best,
                          std::int32_t& chosen, bool& chosen_forward) {
  best = 3e38;
  chosen = -1;
  chosen_forward = true;
  const auto consider = [&](std::int32_t n, bool forward, double x, double y) {
    const double d = distance2(xe, ye, x, y);
    if (d < best) {
      best = d;
      chosen = n;
      chosen_forward = forward;
    }
  };
  for (std::int32_t n = 0; n < w.axes.curve_count; ++n) {
    const ck_Contour_Curve& c = w.curves[n];
    if (!c.candidate) continue;
    if (!c.is_contour) {
      if (c.forward_free && c.half_steps == band) consider(n, true, c.x[0], c.y[0]);
      continue;
    }
    if (c.forward_free && forward_band(c) == band) consider(n, true, c.x[0], c.y[0]);
    if (c.backward_free && backward_band(c) == band) consider(n, false, c.x[3], c.y[3]);
  }
}

// Plans the area of the band that starts with record `start` run in the
// given direction: the nearest continuation of the band follows, each
// record once, until the area is back at its first point.  An area that
// finds no continuation within the closing tolerance may run back along its
// last contour piece, if that is still free; else the element is unresolved.
void plan_area(ck_Contour_6Node_Work& w, Area_Plans& plans, std::int32_t start, bool forward, std::int32_t band) {
  ck_Contour_Curve& first = w.curves[start];
  (forward ? first.forward_free : first.backward_free) = false;
  plans.areas[static_cast<std::size_t>(plans.area_count++)] = Area_Plan{band, plans.step_count, 0};
  plans.add_step(start, forward);
  const double x0 = forward ? first.x[0] : first.x[3];
  const double y0 = forward ? first.y[0] : first.y[3];
  double xe = forward ? first.x[3] : first.x[0];
  double ye = forward ? first.y[3] : first.y[0];
  for (std::int32_t n = 0; n < w.axes.curve_count; ++n) w.curves[n].candidate = n != start;

  std::int32_t last = start;
  for (;;) {
    double best = 0.0;
    std::int32_t chosen = -1;
    bool chosen_forward = true;
    nearest_continuation(w, band, xe, ye, best, chosen, chosen_forward);
    // Back at the first point the area is closed, unless a piece of the
    // band continues nearer still: a piece shorter than the closing
    // tolerance must not leave the rest of a small area behind.
    const double to_first = distance2(xe, ye, x0, y0);
    if (to_first <= w.tolxy2 && !(chosen >= 0 && best < to_first)) break;
    if (chosen < 0 || best > w.tolxy2) {
      const ck_Contour_Curve& c = w.curves[last];
      if (c.is_contour && (c.forward_free || c.backward_free)) {
        chosen = last;
        chosen_forward = c.forward_free;
      } else {
        throw ck_Unresolved_6Node_Element{"Could not find curve(s) needed to close an area."};
      }
    }
    ck_Contour_Curve& c = w.curves[chosen];
    plans.add_step(chosen, chosen_forward);
    (chosen_forward ? c.forward_free : c.backward_free) = false;
    c.candidate = false;
    xe = chosen_forward ? c.x[3] : c.x[0];
    ye = chosen_forward ? c.y[3] : c.y[0];
    last = chosen;
  }
}

// Fills every planned area with the colour of its band.
void draw_areas(const ck_Contour_6Node_Work& w, const Area_Plans& plans, double ci, double mid_value, bool low_blue,
                bool nonneg) {
  for (std::int32_t a = 0; a < plans.area_count; ++a) {
    const Area_Plan& area = plans.areas[static_cast<std::size_t>(a)];
    DSet_Fill_by_Value(band_fill_value(area.band, ci, nonneg), ci, mid_value, low_blue);
    for (std::int32_t k = area.first; k < area.first + area.count; ++k) {
      const Area_Step& step = plans.steps[static_cast<std::size_t>(k)];
      const ck_Contour_Curve& c = w.curves[step.record];
      const bool forward = step.forward;
      if (k == area.first) DNew_L3_Path(forward ? c.x[0] : c.x[3], forward ? c.y[0] : c.y[3]);
      draw_along(c, forward);
    }
    DEnd_L3_Path(true, false, true);
  }
}

// Closes every band area over the records, then draws them all: nothing is
// drawn for an element whose areas do not all close.
void fill_areas(ck_Contour_6Node_Work& w, double ci, double mid_value, bool low_blue, bool nonneg) {
  Area_Plans plans;
  std::int32_t start = -1, band = 0;
  bool forward = true;
  while (area_start(w, start, forward, band)) plan_area(w, plans, start, forward, band);
  draw_areas(w, plans, ci, mid_value, low_blue, nonneg);
}

// The sides lying on a level (three values on it; values near a level have
// been put on it), stroked even where the element across strokes them too:
// a line drawn twice in one colour looks drawn once, and the edge of the
// mesh has no element across.
void stroke_level_sides(const ck_Contour_6Node_Work& w, double ci, double mid_value, bool low_blue, bool nonneg) {
  for (const auto& side : kSides) {
    const double fi = w.f[side[0]], fm = w.f[side[1]], fj = w.f[side[2]];
    const std::int32_t k = nint(fm / ci);
    if (!(fi == fm && fj == fm && fm == k * ci && (k > 0 || !nonneg))) continue;
    DSet_Stroke_by_Value(fm, ci, mid_value, low_blue);
    DNew_L3_Path(w.x[side[0]], w.y[side[0]]);
    DParabola_To_L3(w.x[side[0]], w.y[side[0]], w.x[side[1]], w.y[side[1]], w.x[side[2]], w.y[side[2]]);
    DEnd_L3_Path(false, true, false);
  }
}

void stroke_lines(ck_Contour_6Node_Work& w, double ci, double mid_value, bool low_blue, bool nonneg) {
  for (std::int32_t n = 0; n < w.axes.curve_count; ++n) {
    const ck_Contour_Curve& c = w.curves[n];
    if (!c.is_contour) continue;
    const double value = 0.5 * ci * c.half_steps;
    if (!(value > 0.0 || !nonneg)) continue;
    DSet_Stroke_by_Value(value, ci, mid_value, low_blue);
    DNew_L3_Path(c.x[0], c.y[0]);
    DCurve_To_L3(c.x[1], c.y[1], c.x[2], c.y[2], c.x[3], c.y[3]);
    DEnd_L3_Path(false, true, false);
  }
  stroke_level_sides(w, ci, mid_value, low_blue, nonneg);
}

}  // namespace

// Turns the parabola that passes the middle point at t = 0.5 into the cubic tracing the same
// curve. For x = 0, 4, 4 the control values are 0, 4, 16/3, 4, and the cubic's middle is (0 + 12 +
// 16 + 4) / 8 = 4 again. Outputs must not share storage with inputs, which are still read after
// the first outputs are written.
void DParabola_2_Bezier(const double& x0, const double& y0, const double& xm, const double& ym,
                        const double& x1, const double& y1, double& bx0, double& by0, double& bx1,
                        double& by1, double& bx2, double& by2, double& bx3, double& by3) {
  bx0 = x0;
  by0 = y0;
  bx1 = (4.0 * xm - x1) / 3.0;
  by1 = (4.0 * ym - y1) / 3.0;
  bx2 = (4.0 * xm - x0) / 3.0;
  by2 = (4.0 * ym - y0) / 3.0;
  bx3 = x1;
  by3 = y1;
}

// Appends the same cubic to the open path, whose current point must already be (x0, y0).
void DParabola_To_L3(const double& x0, const double& y0, const double& xm, const double& ym,
                     const double& x1, const double& y1) {
  DCurve_To_L3((4.0 * xm - x1) / 3.0, (4.0 * ym - y1) / 3.0, (4.0 * xm - x0) / 3.0, (4.0 * ym - y0) / 3.0, x1, y1);
}

void DPoint_on_Parabola(const double& x0, const double& y0, const double& xm, const double& ym,
                        const double& x1, const double& y1, const double& t, double& x, double& y,
                        double& angle) {
  // Coefficients of x0 + b t + c t^2 with the middle point at t = 0.5; the angle is that of the
  // derivative b + 2 c t.
  const double bx = 4.0 * xm - 3.0 * x0 - x1, cx = 2.0 * x0 + 2.0 * x1 - 4.0 * xm;
  const double by = 4.0 * ym - 3.0 * y0 - y1, cy = 2.0 * y0 + 2.0 * y1 - 4.0 * ym;
  x = x0 + t * bx + t * t * cx;
  y = y0 + t * by + t * t * cy;
  angle = DAtan2_or_Zero(by + 2.0 * t * cy, bx + 2.0 * t * cx);
}

// Solves q t^2 + b t + f0 - level = 0 for t from 0 to 1. count tells how many roots are valid; a
// single one is in t1, and with count 0 the values left in t1 and t2 are not to be used.
void DParabola_Roots(const double& f0, const double& fm, const double& f1, const double& level,
                     std::int32_t& count, double& t1, double& t2) {
  const double q = 2.0 * (f0 + f1) - 4.0 * fm;
  const double b = -3.0 * f0 + 4.0 * fm - f1;
  const auto in_unit = [](double t) { return t >= 0.0 && t <= 1.0; };
  count = 0;
  t1 = t2 = 0.0;
  // With less curvature than this, the quadratic formula would divide by nearly nothing, so the
  // values are taken as linear between the ends.
  if (std::fabs(q) > 0.0001 * std::max({std::fabs(f0), std::fabs(fm), std::fabs(f1)})) {
    const double disc = b * b - 4.0 * q * (f0 - level);
    if (disc < 0.0) return;
    if (disc == 0.0) {
      const double t = -b / (2.0 * q);
      t1 = t2 = t;
      count = in_unit(t) ? 2 : 0;
      return;
    }
    const double root = std::sqrt(disc);
    // For q < 0 t1 is the larger root, so two valid roots need not ascend. Values 0, 3, 4 at level
    // 3 give q = -4, b = 8 and root = 4, hence t1 = 1.5 and t2 = 0.5; the swap below then puts 0.5
    // in t1 with count 1.
    t1 = (-b - root) / (2.0 * q);
    t2 = (root - b) / (2.0 * q);
    if (in_unit(t1)) {
      count = in_unit(t2) ? 2 : 1;
    } else if (in_unit(t2)) {
      std::swap(t1, t2);
      count = 1;
    }
    return;
  }
  // Equal ends give no root, even when the whole side lies on the level.
  if (f1 != f0) {
    t1 = (level - f0) / (f1 - f0);
    count = in_unit(t1) ? 1 : 0;
  }
}

double DFraction_off_Contour(const double& v, const double& contour_interval) {
  // Runs from 0 on a level to 0.5 midway: 23 with an interval of 10 gives 0.3. The interval must
  // not be 0.
  return std::fabs(v - std::round(v / contour_interval) * contour_interval) / contour_interval;
}

void Draw_Constant_6Node_Element(const ck_Contour_6Node_Work& w, double& low, double& high,
                                 const double& contour_interval, const double& mid_value, const bool& low_blue,
                                 const bool& nonneg, const std::int32_t& group) {
  const double ci = contour_interval;
  const double f = w.f[0];
  const double v = nonneg ? std::max(f, 0.01 * ci) : f;
  // A plateau on a level lies in the band above the level, like any other
  // value on a level.  Its sides are drawn by the elements around it that
  // slope away from the level; between two plateau elements there is no line.
  // With lines only nothing is drawn, yet the range takes in a plateau on a
  // level.
  const bool on_level = std::fmod(v, ci) == 0.0;
  if (group == 2 && !on_level) return;
  if (group != 2) {
    const double fill = on_level ? band_fill_value(2 * nint(v / ci) + 1, ci, nonneg) : v;
    DSet_Fill_by_Value(fill, ci, mid_value, low_blue);
    DNew_L3_Path(w.x[0], w.y[0]);
    for (const auto& side : kSides) {
      DParabola_To_L3(w.x[side[0]], w.y[side[0]], w.x[side[1]], w.y[side[1]], w.x[side[2]], w.y[side[2]]);
    }
    DEnd_L3_Path(true, false, true);
  }
  high = std::max(high, f);
  low = std::min(low, f);
}

void Draw_6Node_Bands_and_Lines(ck_Contour_6Node_Work& w, double& low, double& high, const double& contour_interval,
                                const double& mid_value, const bool& low_blue, const bool& nonneg,
                                const std::int32_t& group) {
  const double ci = contour_interval;
  if (group != 2) {
    add_boundary_pieces(w, ci);
    fill_areas(w, ci, mid_value, low_blue, nonneg);
  }
  if (group != 1) stroke_lines(w, ci, mid_value, low_blue, nonneg);
  high = std::max(high, w.fmax);
  low = std::min(low, w.fmin);
  if (nonneg) low = std::max(low, 0.0);
}
