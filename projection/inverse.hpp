// Inverse projection: a map-plane point (drawing level 3, metres) back to the
// sphere, with whether it belongs to the projection's domain.
#pragma once

#include "projection/uvec.hpp"

// p is the point of the sphere at (x, y); inside is false when (x, y) lies
// outside the projection's domain, and p is then either untouched or the
// point computed before the domain test.  Use p only when inside is true.
void DL3_to_Uvec(const double& x, const double& y, bool& inside, Uvec& p);

// Longitude in (-180, 180] and latitude (degrees) of a page point; both are
// left untouched when the point is outside the domain.
void DPage_to_LonLat(const double& page_x, const double& page_y, bool& inside, double& lon,
                     double& lat);
