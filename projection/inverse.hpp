// Inverse projection: a map-plane point (drawing level 3, metres) back to the
// sphere through the projection set up last (setup.hpp), with whether it
// belongs to the projection's domain.  A point outside the domain is
// reported through `inside`, never by a message.
#pragma once

#include "projection/uvec.hpp"

// x, y: metres in the map plane.  p (out): the unit vector at (x, y).
// inside (out): false when (x, y) lies outside the projection's domain; p is
// then either untouched or the point computed before the domain test, so use
// p only when inside is true.  The Stereographic, Lambert Azimuthal
// Equal-Area and Azimuthal Equidistant report only the hemisphere about the
// projection point; the Gnomonic reports every point inside.
// Before any projection set-up: " ERROR: Map projection [" + the name without
// trailing blanks + "] is not supported." and Traceback.
void DL3_to_Uvec(const double& x, const double& y, bool& inside, Uvec& p);

// page_x, page_y: a page point (points) taken back through the zoom and the
// projection.  lon (out) in (-180, 180] and lat (out) in [-90, 90], degrees;
// both are left untouched when inside (out) is false.  Stops as DL3_to_Uvec.
void DPage_to_LonLat(const double& page_x, const double& page_y, bool& inside, double& lon,
                     double& lat);
