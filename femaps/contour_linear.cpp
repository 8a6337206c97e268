#include "femaps/contour_linear.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "console/format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "femaps/element_levels.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/value_colors.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"

namespace {

struct Point {
  double x = 0.0;
  double y = 0.0;
};

// Here t is the fraction of the way from a to b, found by the callers from the values: level 20
// between 10 and 30 gives t = 0.5.
Point along(const Point& a, const Point& b, double t) {
  return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
}

// Paths of one element: level 3 in the plane, or level 5 on the sphere with
// every plane point sent back through the plane of the triangle.
struct Element_Drawer {
  bool on_sphere = false;
  Uvec normal, north, east;
  double d = 0.0;

  Uvec uvec_of(const Point& p) const {
    Uvec u;
    DPlane_2_Sphere(p.x, p.y, normal, d, north, east, u);
    return u;
  }
  void start(const Point& p) const {
    if (on_sphere) {
      DNew_L45_Path(5, uvec_of(p));
    } else {
      DNew_L3_Path(p.x, p.y);
    }
  }
  void to(const Point& p) const {
    if (on_sphere) {
      DGreat_To_L45(uvec_of(p));
    } else {
      DLine_To_L3(p.x, p.y);
    }
  }
  void end(bool close, bool stroke, bool fill) const {
    if (on_sphere) {
      DEnd_L45_Path(close, stroke, fill);
    } else {
      DEnd_L3_Path(close, stroke, fill);
    }
  }
  void polygon(std::initializer_list<Point> points) const {
    const Point* first = points.begin();
    start(*first);
    for (const Point* p = first + 1; p != points.end(); ++p) to(*p);
    to(*first);
    end(true, false, true);
  }
  void line(const Point& a, const Point& b) const {
    start(a);
    to(b);
    end(false, true, false);
  }
};

// The test has no tolerance: 30 is a multiple of 10, but 0.3 is not one of 0.1 in binary doubles.
bool exact_multiple(double f, double interval) { return std::fmod(f, interval) == 0.0; }

// A side whose two values are equal and on a level is a contour line of its
// own.  The element strokes it even where the element across strokes it
// too: a line drawn twice in one colour looks drawn once, and the edge of
// the mesh has no element across.
void stroke_level_sides(const Element_Drawer& draw, const Point (&p)[3], const double (&f)[3], double ci,
                        double mid_value, bool low_blue, bool skip_zero) {
  for (int a = 0; a < 3; ++a) {
    const int b = (a + 1) % 3;
    if (f[a] != f[b] || !exact_multiple(f[a], ci) || (skip_zero && f[a] == 0.0)) continue;
    DSet_Stroke_by_Value(f[a], ci, mid_value, low_blue);
    draw.line(p[a], p[b]);
  }
}

// The levels klo + 1 .. khi strictly between the lowest and highest node
// values fmin < fmax of an element: a level through a node runs along no
// line across it.  On the sphere a node value within 1e-5 interval of a
// level counts as lying on it.
void inner_levels(bool on_sphere, double fmin, double fmax, double ci, std::int32_t& klo, std::int32_t& khi) {
  if (on_sphere) {
    constexpr double margin = 1e-5;
    const double qlo = fmin / ci;
    klo = Int_Floor(qlo);
    if (qlo - klo >= 1.0 - margin) ++klo;
    const double qhi = fmax / ci;
    khi = Int_Floor(qhi);
    if (qhi - khi <= margin) --khi;
  } else {
    klo = Int_Floor(fmin / ci);
    khi = exact_multiple(fmax, ci) ? Int_Floor(fmax / ci) - 1 : Int_Floor(fmax / ci);
  }
}

// The nodes by value: L holds the minimum (first node on a tie), M the
// smaller of the others (lower-numbered on a tie), H the last.
void order_nodes(const double (&f)[3], int& L, int& M, int& H) {
  L = 0;
  if (f[1] < f[L]) L = 1;
  if (f[2] < f[L]) L = 2;
  switch (L) {
    case 0: M = f[2] < f[1] ? 2 : 1; break;
    case 1: M = f[2] < f[0] ? 2 : 0; break;
    default: M = f[1] < f[0] ? 1 : 0; break;
  }
  H = 3 - L - M;
}

// The bands and lines of the levels klo + 1 .. khi (klo < khi) across the
// element: each level's line runs from side L-H to side L-M or M-H, and the
// band below each level, and above the last, is the polygon between it and
// the line before (or the nodes below it).
void draw_levels(const Element_Drawer& draw, const Point (&p)[3], const double (&f)[3], std::int32_t klo,
                 std::int32_t khi, double ci, double mid_value, bool low_blue, bool bands, bool lines,
                 bool skip_zero) {
  int L = 0, M = 0, H = 0;
  order_nodes(f, L, M, H);
  const double fL = f[L], fM = f[M], fH = f[H];
  const Point& PL = p[L];
  const Point& PM = p[M];
  const Point& PH = p[H];

  Point A_prev, B_prev;
  bool below_prev = false;
  const std::int32_t n = khi - klo;
  for (std::int32_t i = 1; i <= n; ++i) {
    const std::int32_t k = klo + i;
    const double v = k * ci;
    const Point A = along(PL, PH, (v - fL) / (fH - fL));
    const bool below = v < fM;
    Point B;
    if (!below) {
      B = fM == fH ? PM : along(PM, PH, (v - fM) / (fH - fM));
    } else {
      B = fM == fL ? PM : along(PL, PM, (v - fL) / (fM - fL));
    }
    if (bands) {
      DSet_Fill_by_Value((k - 1 + 0.5) * ci, ci, mid_value, low_blue);
      if (i == 1) {
        if (below) {
          draw.polygon({PL, A, B});
        } else {
          draw.polygon({PL, A, B, PM});
        }
      } else if (below != below_prev) {
        draw.polygon({A_prev, A, B, PM, B_prev});
      } else {
        draw.polygon({A_prev, A, B, B_prev});
      }
    }
    if (lines && !(skip_zero && v == 0.0)) {
      DSet_Stroke_by_Value(v, ci, mid_value, low_blue);
      draw.line(A, B);
    }
    if (i == n && bands) {
      DSet_Fill_by_Value((k + 0.5) * ci, ci, mid_value, low_blue);
      if (below) {
        draw.polygon({A, PH, PM, B});
      } else {
        draw.polygon({A, PH, B});
      }
    }
    A_prev = A;
    B_prev = B;
    below_prev = below;
  }
}

// The contouring shared by the plane and the sphere, on plane points.
void contour_element(const char* routine, const Element_Drawer& draw, const Point (&p)[3], const double (&f)[3],
                     double& low, double& high, double ci, double mid_value, bool low_blue, std::int32_t group,
                     bool skip_zero) {
  const bool bands = group != 2;
  const bool lines = group != 1;
  low = std::min({low, f[0], f[1], f[2]});
  high = std::max({high, f[0], f[1], f[2]});

  if (f[0] == f[1] && f[1] == f[2]) {
    // A plateau: on a level it lies in the band above the level, like any
    // other value on a level.  Its sides are drawn by the elements around it
    // that slope away from the level; between two plateau elements there is
    // no line.
    const double v = f[0];
    if (bands) {
      DSet_Fill_by_Value(exact_multiple(v, ci) ? v + 0.5 * ci : v, ci, mid_value, low_blue);
      draw.polygon({p[0], p[1], p[2]});
    }
    return;
  }

  const double fmin = std::min({f[0], f[1], f[2]});
  const double fmax = std::max({f[0], f[1], f[2]});
  Check_Element_Levels(routine, fmin, fmax, ci);
  std::int32_t klo = 0;
  std::int32_t khi = 0;
  inner_levels(draw.on_sphere, fmin, fmax, ci, klo, khi);
  if (khi <= klo) {
    if (bands) {
      DSet_Fill_by_Value((f[0] + f[1] + f[2]) / 3.0, ci, mid_value, low_blue);
      draw.polygon({p[0], p[1], p[2]});
    }
  } else {
    draw_levels(draw, p, f, klo, khi, ci, mid_value, low_blue, bands, lines, skip_zero);
  }
  if (lines) stroke_level_sides(draw, p, f, ci, mid_value, low_blue, skip_zero);
}

void check_arguments(const char* routine, double ci, std::int32_t group) {
  // Written as a negation so that NaN is refused along with zero and negative intervals.
  if (!(ci > 0.0)) {
    Traceback_With(std::string(" ERROR: Positive contour interval required for ") + routine + ".");
  }
  if (group < 0 || group > 2) {
    Traceback_With(ff::format("(' ERROR: Illegal group = ',I5,' to ',A,'.')", {group, std::string(routine)}));
  }
}

}  // namespace

// Sets up the plane through three nodes: its unit normal, its distance d from the centre in units
// of the radius, and axes to north and east. Nodes in counterclockwise order make the normal point
// outwards, so a negative d reveals the wrong order.
void DSet_Sphere_2_Plane(const Uvec& u1, const Uvec& u2, const Uvec& u3, Uvec& normal, double& d,
                         Uvec& north, Uvec& east) {
  Uvec c;
  DCross(u3 - u2, u1 - u3, c);
  DMake_Uvec(c, normal);
  d = DDot(normal, u1);
  if (d < 0.0) {
    rt::write_record(" ERROR: 3 nodes sent to DSet_Sphere_2_Plane not in counterclockwise order.");
    const Uvec* nodes[3] = {&u1, &u2, &u3};
    for (int k = 0; k < 3; ++k) {
      double lon = 0.0, lat = 0.0;
      DUvec_to_LonLat(*nodes[k], lon, lat);
      rt::write_record(ff::format("(' ',I1,': ',F10.4,'E, ',F9.4,'N')", {k + 1, lon, lat}));
    }
    Traceback();
  }
  DLocal_North_East(normal, north, east);
}

void DSphere_2_Plane(const Uvec& u, const Uvec& normal, const double& d, const Uvec& north,
                     const Uvec& east, double& x, double& y) {
  const double a = DDot(u, normal);
  // A direction through the triangle meets the sphere at or above the plane, so a is at least d
  // there; the factor 0.99 leaves room for rounding and small overshoots.
  if (a < 0.99 * d) Traceback_With(" ERROR: Uvec sent to DSphere_2_Plane is not in triangle.");
  // Stretching u by d / a puts it on the plane, and subtracting d * normal measures it from the
  // foot of the normal. A node has a = d and is not stretched.
  const Uvec w = (d / a) * u - d * normal;
  const double R = mp_state().mp_radius_meters;
  x = R * DDot(w, east);
  y = R * DDot(w, north);
}

void DPlane_2_Sphere(const double& x, const double& y, const Uvec& normal, const double& d,
                     const Uvec& north, const Uvec& east, Uvec& u) {
  const double R = mp_state().mp_radius_meters;
  // Rebuilds the point on the plane and scales it to unit length, which undoes the projection of
  // DSphere_2_Plane along the same radius.
  DMake_Uvec((x / R) * east + (y / R) * north + d * normal, u);
}

void DContour_3Node_Scalar_in_Plane(const double& x1, const double& y1, const double& x2,
                                    const double& y2, const double& x3, const double& y3,
                                    const double& f1, const double& f2, const double& f3,
                                    double& low, double& high, const double& contour_interval,
                                    const double& mid_value, const bool& low_blue,
                                    const std::int32_t& group, std::optional<bool> skip_zero) {
  check_arguments("DContour_3Node_Scalar_in_Plane", contour_interval, group);
  // A default drawer works in the plane and needs no projection data.
  const Element_Drawer draw;
  const Point p[3] = {{x1, y1}, {x2, y2}, {x3, y3}};
  const double f[3] = {f1, f2, f3};
  contour_element("DContour_3Node_Scalar_in_Plane", draw, p, f, low, high, contour_interval, mid_value, low_blue, group,
                  skip_zero.value_or(false));
}

void DContour_3Node_Scalar_on_Sphere(const Uvec& u1, const Uvec& u2, const Uvec& u3,
                                     const double& f1, const double& f2, const double& f3,
                                     double& low, double& high, const double& contour_interval,
                                     const double& mid_value, const bool& low_blue,
                                     const std::int32_t& group, std::optional<bool> skip_zero) {
  check_arguments("DContour_3Node_Scalar_on_Sphere", contour_interval, group);
  Element_Drawer draw;
  draw.on_sphere = true;
  DSet_Sphere_2_Plane(u1, u2, u3, draw.normal, draw.d, draw.north, draw.east);
  const Uvec* nodes[3] = {&u1, &u2, &u3};
  Point p[3];
  for (int k = 0; k < 3; ++k) {
    DSphere_2_Plane(*nodes[k], draw.normal, draw.d, draw.north, draw.east, p[k].x, p[k].y);
  }
  const double f[3] = {f1, f2, f3};
  contour_element("DContour_3Node_Scalar_on_Sphere", draw, p, f, low, high, contour_interval, mid_value, low_blue, group,
                  skip_zero.value_or(false));
}
