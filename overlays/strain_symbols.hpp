// Symbols of horizontal strain rate and stress at a point of a tensor field,
// in the plane (drawing levels 1 to 3) and on the sphere (level 5).
//
// Strain-rate symbols choose fault-style marks from the principal rates and
// the vertical rate of incompressibility, e3 = -(xx + yy): crossed conjugate
// lines for strike-slip, a bar with filled teeth for thrusting, an open
// lozenge for normal faulting.  mode012 sizes them: 0 the largest dimension
// is size; 1 size per ref_e3_minus_e1_SI; 2 by the square root of the rate
// against the reference.  Stress symbols draw the isotropic part (a circle for
// negative values, a triangle for positive) and arrows along the principal
// axes, inward for compression, outward for tension, with lengths
// proportional to value / |reference|.
//
// Plane tensors are (xx, xy, yy) in the frame of the level; sphere tensors
// (south-south, south-east, east-east).  Sizes are page points.  The caller
// sets stroke colour, fill and line width; each symbol is one group.
#pragma once

#include <cstdint>

#include "projection/uvec.hpp"

void DStrain_in_Plane(const std::int32_t& level, const double& x, const double& y,
                      const double& exx, const double& exy, const double& eyy,
                      const double& ref_e3_minus_e1_SI, const double& size,
                      const std::int32_t& mode012);
void DStrain_on_Sphere(const Uvec& point, const double& e_ss, const double& e_se,
                       const double& e_ee, const double& ref_e3_minus_e1_SI, const double& size,
                       const std::int32_t& mode012);

// reference must not be 0.
void DStress_in_Plane(const std::int32_t& level, const double& x, const double& y,
                      const double& sxx, const double& sxy, const double& syy,
                      const double& isotropic, const double& reference, const double& size);
// azimuth: of the s1 axis, radians clockwise from north; s2 lies 90 degrees
// clockwise from it.  A symbol larger than one radian stops the run.
void DStress_on_Sphere(const Uvec& point, const double& azimuth, const double& s1,
                       const double& s2, const double& isotropic, const double& reference,
                       const double& size);

// Principal values e1 <= e2 of the symmetric tensor (a, b, c) = (xx, xy, yy)
// and the angle G of the e1 axis, counter-clockwise from the first axis, in
// (-pi, pi].
void DPrincipal_Axes(const double& a, const double& b, const double& c, double& e1, double& e2,
                     double& G);
