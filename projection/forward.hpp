// Forward projection: a point of the sphere to map-plane metres (drawing
// level 3) through the projection set up last (setup.hpp), and the local
// scale correction.  Callers pass points inside or on the rind: the formulas
// are not guarded beyond it (the Mercator's poles give +-1.7976931348623157e308).
#pragma once

#include "projection/mp_state.hpp"
#include "projection/uvec.hpp"

// p: a unit vector.  x, y (out): the map-plane point of p in metres, with
// the false origin and the +y azimuth given at set-up applied; the
// projection point itself lands on the false origin.  For projections 1 to
// 5 the frame longitude of p is kept within pi of that of reference (a
// neighbouring point of the same line), so that a line is continued across
// the seam instead of jumping to the far edge; the azimuthal projections
// ignore reference.
// Before any projection set-up: " ERROR: Map projection [" + the 30-character
// name + "] is not supported." and Traceback.
void DUvec_to_L3_Near(const Uvec& p, const Uvec& reference, double& x, double& y);
// The same without a reference.
void DUvec_to_L3(const Uvec& p, double& x, double& y);

// 1/k, the reciprocal of the point scale factor at p (a unit vector), for
// the Mercator, the Lambert Conformal Conic and the Stereographic; 1.0 for
// every other projection and before any set-up.  Symbol sizes on the sphere
// are scaled by it.  Never stops.
double DInverse_Scale_Factor(const Uvec& p);

// How far the page points of the points near a given one can lie from its
// own, for the projection and zoom set up when it is built: the page point
// of p is DUvec_to_L3 of p through DL3_to_Page, that of a point q near it
// DUvec_to_L3_Near of q with p as reference through DL3_to_Page.  It serves
// decisions that need no point nearer than that bound, so that such a point
// need not be worked out.
class Page_Reach {
 public:
  Page_Reach();
  // An upper bound, in page points, on the distance of the page point of
  // any q within `arc` radians of p from that of p, the rounding of both
  // included, given p's map-plane point (x, y) and page point (px, py);
  // +infinity where no bound is known: the Albers, the Polyconic and the
  // Geometric Conic, an arc of a radian or more, and points within arc +
  // 0.001 of a pole or edge of the formulas.
  double operator()(const Uvec& p, double arc, double x, double y, double px, double py) const;

 private:
  mp_Projection number_;
  std::array<Uvec, 3> frame_;
  mp_Lcc_Constants lcc_;
  double per_radian_;   // page points per radian at scale factor 1
  double zoom_;         // page points per map-plane metre, at most
};
