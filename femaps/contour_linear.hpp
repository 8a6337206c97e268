// Colour bands and contour lines of a scalar that varies linearly inside a
// 3-node triangle, one element per call: on the map plane (level-3 paths) or
// on the sphere (level-5 paths of great-circle steps).  A caller colours a
// whole grid by calling once per element; neighbouring elements share their
// side values, so the bands and lines join up.
//
// Contour levels are the integer multiples of contour_interval.  Bands are
// filled with DSet_Fill_by_Value at the middle of the band, lines stroked with
// DSet_Stroke_by_Value at their level.  group: 0 bands and lines, 1 bands
// only, 2 lines only.  low and high are widened by the three node values.
// A value on a level lies in the band above it, a constant element on a
// level included; a side whose two values lie on a level is a line of that
// level, stroked by every element that is not constant (the element across
// may stroke it too; a constant element strokes none of its sides).
// An element that would need more than ck_max_element_levels levels stops
// the run.
//
// A spherical triangle is contoured in the plane through its three nodes,
// reached by central projection from the centre of the sphere; plane
// coordinates are metres (unit-sphere distances times mp_radius_meters) along
// the local east and north of the plane's normal.
#pragma once

#include <cstdint>
#include <optional>

#include "projection/uvec.hpp"

// The plane through three unit vectors given counter-clockwise seen from
// outside: its unit normal, distance d from the centre, and its y and x axes.
// Clockwise nodes stop the run.
void DSet_Sphere_2_Plane(const Uvec& u1, const Uvec& u2, const Uvec& u3, Uvec& normal, double& d,
                         Uvec& north, Uvec& east);
// Plane coordinates (metres) of a unit vector near the triangle.
void DSphere_2_Plane(const Uvec& u, const Uvec& normal, const double& d, const Uvec& north,
                     const Uvec& east, double& x, double& y);
// The unit vector of a plane point.
void DPlane_2_Sphere(const double& x, const double& y, const Uvec& normal, const double& d,
                     const Uvec& north, const Uvec& east, Uvec& u);

// skip_zero: no contour line at the value 0.
void DContour_3Node_Scalar_in_Plane(const double& x1, const double& y1, const double& x2,
                                    const double& y2, const double& x3, const double& y3,
                                    const double& f1, const double& f2, const double& f3,
                                    double& low, double& high, const double& contour_interval,
                                    const double& mid_value, const bool& low_blue,
                                    const std::int32_t& group,
                                    std::optional<bool> skip_zero = std::nullopt);
void DContour_3Node_Scalar_on_Sphere(const Uvec& u1, const Uvec& u2, const Uvec& u3,
                                     const double& f1, const double& f2, const double& f3,
                                     double& low, double& high, const double& contour_interval,
                                     const double& mid_value, const bool& low_blue,
                                     const std::int32_t& group,
                                     std::optional<bool> skip_zero = std::nullopt);
