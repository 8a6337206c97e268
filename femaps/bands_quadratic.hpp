// Band areas and contour lines of one quadratic 6-node triangle, drawn from
// the contour curves that DContour_6Node_Scalar_in_Plane has built, and the
// small parabola routines of the family.
#pragma once

#include <cstdint>

struct ck_Contour_6Node_Work;

// Appends to the open level-3 path the cubic Bezier from (x0, y0) to (x1, y1)
// that is the parabola through (xm, ym) at its middle.
void DParabola_To_L3(const double& x0, const double& y0, const double& xm, const double& ym,
                     const double& x1, const double& y1);
// The same Bezier as start, first control, second control and end points.
void DParabola_2_Bezier(const double& x0, const double& y0, const double& xm, const double& ym,
                        const double& x1, const double& y1, double& bx0, double& by0, double& bx1,
                        double& by1, double& bx2, double& by2, double& bx3, double& by3);
// The point at t of the parabola through the three points at t = 0, 1/2, 1,
// and the angle of its direction there.
void DPoint_on_Parabola(const double& x0, const double& y0, const double& xm, const double& ym,
                        const double& x1, const double& y1, const double& t, double& x, double& y,
                        double& angle);
// Parameters in [0, 1] where the parabola through f0, fm, f1 (at t = 0, 1/2,
// 1) equals the level: count 0, 1 or 2 (a touching root counts twice).
void DParabola_Roots(const double& f0, const double& fm, const double& f1, const double& level,
                     std::int32_t& count, double& t1, double& t2);
// The distance of v from the nearest contour level, in intervals.
double DFraction_off_Contour(const double& v, const double& contour_interval);

// The two halves of the drawing of DContour_6Node_Scalar_in_Plane, on the
// work records of its call: the element of six equal values, and the bands
// and lines of an element whose contour curves are built (in map-plane
// metres; the boundary pieces are added to the curves here).
void Draw_Constant_6Node_Element(const ck_Contour_6Node_Work& w, double& low, double& high,
                                 const double& contour_interval, const double& mid_value, const bool& low_blue,
                                 const bool& nonneg, const std::int32_t& group);
void Draw_6Node_Bands_and_Lines(ck_Contour_6Node_Work& w, double& low, double& high, const double& contour_interval,
                                const double& mid_value, const bool& low_blue, const bool& nonneg,
                                const std::int32_t& group);
