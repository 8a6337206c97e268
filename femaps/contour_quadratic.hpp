// Contour curves of a scalar on one planar 6-node (quadratic) triangle.
//
// The element's sides are parabolas through the midside nodes; shape and
// field are quadratic in the internal coordinates s1, s2 (s3 = 1 - s1 - s2;
// node 1 at (1, 0), node 2 at (0, 1), node 3 at (0, 0)).  The field is
// written as a quadratic form, classified by the eigenvalues of its
// second-derivative matrix as linear, parabolic, circular or hyperbolic, and
// every contour level inside the element is built as cubic Bezier pieces in
// a principal-axis frame of that form, with a record of where each piece meets
// the boundary.  The pieces are then mapped to map-plane metres and drawn
// (bands_quadratic.hpp) as band areas and contour lines on level 3.
//
// Nodal values within 0.001 interval of a level are put on it first, so that
// every curve type and both elements sharing a side see the same values on
// levels; likewise two crossings of a side between which the side stays
// within 0.001 interval of the level are a touching of it, not crossings.
// A side whose three values lie on a level is a line of that level, stroked
// by the element unless the element is constant (a plateau strokes none of
// its sides: the elements around it that slope away draw its outline).  An
// element whose curves still do not fit together is drawn as its four linear
// sub-triangles, with a console warning naming its corners.
//
// The perimeter parameter p runs from 0 to 3 counter-clockwise: side 1 (node 1
// to node 2) at (s1, s2) = (1 - p, p), side 2 (node 2 to node 3) at (0, 2 - p),
// side 3 (node 3 to node 1) at (p - 2, 0).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// ------------------------------------------------------- work storage --

inline constexpr std::int32_t ck_max_contour_points = 210;
inline constexpr std::int32_t ck_max_contours = 312;

// The frame of the quadratic form: u = (c11 (s1 - s1c) + c12 (s2 - s2c)) su,
// v = (c21 (s1 - s1c) + c22 (s2 - s2c)) sv; i11..i22 is the inverse rotation.
// The two counters are the numbers of contour points and curves in use.
struct ck_Principal_Axes {
  double c11 = 1.0, c12 = 0.0, c21 = 0.0, c22 = 1.0;
  double i11 = 1.0, i12 = 0.0, i21 = 0.0, i22 = 1.0;
  double s1c = 0.0, s2c = 0.0;
  double su = 1.0, sv = 1.0;
  std::int32_t point_count = 0;
  std::int32_t curve_count = 0;
};

// One contour piece or boundary piece: a cubic Bezier (start, two control
// points, end).  half_steps: 2k for a contour at level k ci, 2k + 1 for a
// boundary piece in the band from k ci to (k + 1) ci.  higher_left: values are
// higher to the left of the direction from start to end.  forward_free and
// backward_free: the piece may still be used in that direction by an area.
struct ck_Contour_Curve {
  std::array<double, 4> x{};
  std::array<double, 4> y{};
  bool is_contour = false;
  std::int32_t half_steps = 0;
  bool higher_left = false;
  bool forward_free = false;
  bool backward_free = false;
  bool candidate = false;
};

// The element being contoured and its contour points and curves: the work
// records of one call of DContour_6Node_Scalar_in_Plane.
struct ck_Contour_6Node_Work {
  std::array<double, 6> x{}, y{}, f{};
  // Corner k lies on a side whose three nodal values are exactly equal.
  std::array<bool, 3> corner_flag{};
  ck_Principal_Axes axes;
  // The corners in the principal frame.
  std::array<double, 3> U{}, V{};
  // Contour points: perimeter, level index k (the level is k ci), dir (+1 when
  // the value increases along the perimeter there, -1 when it decreases, 0 for
  // an added corner).
  std::array<double, ck_max_contour_points> point_perimeter{};
  std::array<double, ck_max_contour_points> point_level{};
  std::array<double, ck_max_contour_points> point_dir{};
  // Scratch per point while one level is built: curve parameter or angle.
  std::array<double, ck_max_contour_points> point_scratch{};
  std::array<ck_Contour_Curve, ck_max_contours> curves{};
  // Quadratic coefficients (constant, s1, s2, s1^2, s1 s2, s2^2) of the
  // field and of the map to x and y.
  std::array<double, 6> f_form{}, x_form{}, y_form{};
  double tolxy2 = 0.0;
  double fmin = 0.0, fmax = 0.0;
};

// Raised inside DContour_6Node_Scalar_in_Plane, always before anything of the
// element is drawn, when its contour curves and boundary pieces do not fit
// together (an odd number of crossings of one level, conflicting bands on a
// boundary piece, an area that does not close).  The routine then contours
// the element as its four linear sub-triangles.  reason: the finding, as a
// sentence.
struct ck_Unresolved_6Node_Element {
  std::string_view reason;
};

// The element's own additions to the point and curve lists: a full list
// leaves the element unresolved (the contour levels of one element being
// limited, the linear triangles can still draw it).
inline void ck_Room_For_Contour_Point(const ck_Principal_Axes& axes) {
  if (axes.point_count >= ck_max_contour_points) {
    throw ck_Unresolved_6Node_Element{"Too many contour points for the working storage of 210."};
  }
}
inline constexpr std::string_view ck_too_many_contours = "Too many contours for the working storage of 312.";
inline void ck_Room_For_Contour(const ck_Principal_Axes& axes) {
  if (axes.curve_count >= ck_max_contours) throw ck_Unresolved_6Node_Element{ck_too_many_contours};
}

// ----------------------------------------------------------- routines --

// Colours the element by bands (group not 2) and/or draws its contour lines
// (group not 1) on level 3.  xy[k] = (x, y) of node k + 1: corners 1, 2, 3
// counter-clockwise, then the midside nodes of sides 1-2, 2-3 and 3-1.
// nonneg: the field is known not to be negative.  low and high are widened.
void DContour_6Node_Scalar_in_Plane(const std::array<std::array<double, 2>, 6>& xy,
                                    const std::array<double, 6>& f, double& low, double& high,
                                    const double& contour_interval, const double& mid_value,
                                    const bool& low_blue, const bool& nonneg,
                                    const std::int32_t& group);
// The same with the caller's work records, which keep what the call left in them.
void DContour_6Node_Scalar_in_Plane(const std::array<std::array<double, 2>, 6>& xy,
                                    const std::array<double, 6>& f, double& low, double& high,
                                    const double& contour_interval, const double& mid_value,
                                    const bool& low_blue, const bool& nonneg,
                                    const std::int32_t& group, ck_Contour_6Node_Work& work);

void DTo_Principal_Axes(const ck_Principal_Axes& axes, const double& x, const double& y, double& u,
                        double& v);

// The lowest and highest value along the three parabolic sides.
void DRange_on_6Node_Sides(const std::array<double, 6>& f, double& low, double& high);

// The remainder of a + 4 pi on division by 2 pi.
double DMod_2pi(const double& a);

// The counters plus 1, counted in; a full list stops the run.
std::int32_t Next_Contour_Point_Index(ck_Principal_Axes& axes);
std::int32_t Next_Contour_Index(ck_Principal_Axes& axes);
