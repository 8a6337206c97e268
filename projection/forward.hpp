// Forward projection: a point of the sphere to map-plane metres (drawing
// level 3) through the projection set up, and the local scale correction.
// Callers pass points inside or on the rind.
#pragma once

#include "projection/uvec.hpp"

// The map-plane point of p; for projections 1 to 5 its frame longitude is
// kept within pi of the reference's, so a line is continued across the seam.
void DUvec_to_L3_Near(const Uvec& p, const Uvec& reference, double& x, double& y);
void DUvec_to_L3(const Uvec& p, double& x, double& y);

// 1/k, the reciprocal of the point scale factor at p, for the Mercator, the
// Lambert Conformal Conic and the Stereographic; 1.0 for all others.
double DInverse_Scale_Factor(const Uvec& p);
