// Unit vectors on the sphere and the spherical geometry the drawing library
// shares: vector algebra, local directions, azimuths and arcs, travel along
// great circles, coordinate conversions and circle intersections.
//
// A Uvec is (x, y, z) of a unit vector from the planet's centre: z toward the
// north pole, x toward longitude 0 on the equator, y toward longitude 90 E.
// The same three reals without the length condition serve as a 3-vector.
// Azimuths are radians clockwise from local north.  Refusals write their
// " ERROR: " record and stop through Traceback.
#pragma once

#include <cmath>
#include <cstdint>

#include "projection/mp_constants.hpp"

struct Uvec {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  bool operator==(const Uvec&) const = default;
};

// Plain 3-vector arithmetic for the module's own formulas.
inline Uvec operator+(const Uvec& a, const Uvec& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Uvec operator-(const Uvec& a, const Uvec& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Uvec operator-(const Uvec& a) { return {-a.x, -a.y, -a.z}; }
inline Uvec operator*(double s, const Uvec& a) { return {s * a.x, s * a.y, s * a.z}; }
inline double dot(const Uvec& a, const Uvec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Uvec cross(const Uvec& a, const Uvec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline bool is_zero(const Uvec& a) { return a.x == 0.0 && a.y == 0.0 && a.z == 0.0; }

// ------------------------------------------------------ vector algebra --
// (The few lines of the routines taken at every step of a path are here, so
// that they are compiled into their callers.)
inline double DVec_Length(const Uvec& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
// The refusal of DMake_Uvec.
[[noreturn]] void refuse_zero_uvec();
// u = v times the reciprocal of its length; a zero vector is refused.
inline void DMake_Uvec(const Uvec& v, Uvec& u) {
  const double length = DVec_Length(v);
  if (!(length > 0.0)) refuse_zero_uvec();
  const double r = 1.0 / length;
  u = r * v;
}
void DCross(const Uvec& a, const Uvec& b, Uvec& c);
double DDot(const Uvec& a, const Uvec& b);
// The unit vector of v (DMake_Uvec as a value).
inline Uvec unit(const Uvec& v) {
  Uvec u;
  DMake_Uvec(v, u);
  return u;
}
// a x b, the normal of the great circle from a to b.  For points closer
// than a micro-radian it is worked out as a x (b - a), whose direction the
// rounding of the two vectors does not swamp.
inline Uvec great_circle_normal(const Uvec& a, const Uvec& b) {
  const Uvec d = b - a;
  return dot(d, d) < mp::kCloseChordSquared ? cross(a, d) : cross(a, b);
}

// ---------------------------------------------------- local directions --
// Local east and north at p.  Within the pole tolerance east comes from the
// fixed vector (0, 1, 0), made perpendicular to p; north = p x east.
void DLocal_North_East(const Uvec& p, Uvec& north, Uvec& east);
// unit(-y, x, 0), the direction of increasing longitude; exact pole refused.
void DLocal_Phi(const Uvec& p, Uvec& east);
// The direction of increasing colatitude; exact pole refused.
void DLocal_Theta(const Uvec& p, Uvec& south);

// ---------------------------------------------- azimuths and distances --
// Azimuth at `from` of the great circle toward `to`, in [-pi, pi]; 0 for the
// same point, the antipode, or vectors that are parallel in floating point.
double DRelative_Compass(const Uvec& from, const Uvec& to);
// The same azimuth against the south and east of DLocal_Theta and DLocal_Phi;
// refuses an exact pole, the same point and the antipode.
double DCompass(const Uvec& from, const Uvec& to);
// Azimuth at p of the tangent vector v; 0 when v has no horizontal part.
double DAzimuth_of_Vector(const Uvec& p, const Uvec& v);
// Angle between a and b, in [0, pi].
double DArc_Distance(const Uvec& a, const Uvec& b);
// Leaves `start` at `azimuth` and travels `arc` radians along the great
// circle; pole is that circle's pole (start turns counter-clockwise about it).
// The end is not renormalised.
void DTravel_Uvec(const double& azimuth, const Uvec& start, const double& arc, Uvec& pole,
                  Uvec& end);
// C = the point at fraction t of the arc from A to B; azimuth = the direction
// of travel at C.
void DPoint_Along_Great(const Uvec& A, const Uvec& B, const double& t, Uvec& C,
                        double& azimuth);

// ------------------------------------------------ coordinate conversions --
// lon, lat in degrees; theta (colatitude) and phi (longitude) in radians.
void DLonLat_to_Uvec(const double& lon, const double& lat, Uvec& u);
// Longitude in (-180, 180], latitude at least -90.
void DUvec_to_LonLat(const Uvec& u, double& lon, double& lat);
void DLonLat_to_ThetaPhi(const double& lon, const double& lat, double& theta, double& phi);
void DThetaPhi_to_LonLat(const double& theta, const double& phi, double& lon, double& lat);
void DThetaPhi_to_Uvec(const double& theta, const double& phi, Uvec& u);
void DUvec_to_ThetaPhi(const Uvec& u, double& theta, double& phi);

// Whether v has unit length to within rounding (|v.v - 1| below 1e-12).
inline bool unit_length(const Uvec& v) { return std::fabs(dot(v, v) - 1.0) < 1e-12; }
// An upper bound on the difference of two angles in [0, pi] from their
// cosines (computed ones: their rounding is included); +infinity when
// either lies within 1e-6 of 1 in size, where the angles are ill-defined.
double angle_difference_bound(double cos1, double cos2);

// ------------------------------------------------------ small numerics --
// Truncating remainder of (x + 720) / 360: negative for x below -720.
double DMod_360(const double& x);
// Ceiling for x > 0, truncation for x <= 0 (so -2.7 gives -2).
std::int32_t DCeiling(const double& x);

// -------------------------------------------------- circle intersection --
// A circle is the set of p with p.pole = cos; it may be limited to the arc
// from start to end, counter-clockwise about its pole seen from above it
// (start exactly equal to end: the whole circle).  overlap: the two arcs lie
// on one circle and share a stretch, whose ends are then point1 and point2.
// Otherwise count (0, 1 or 2) crossings are returned in point1, point2.
void DCircles_Intersect(const Uvec& pole1, const double& cos1, const Uvec& start1,
                        const Uvec& end1, const Uvec& pole2, const double& cos2,
                        const Uvec& start2, const Uvec& end2, bool& overlap,
                        std::int32_t& count, Uvec& point1, Uvec& point2);

// Cheap, conservative tests before DCircles_Intersect.  ArcCap is a
// spherical cap that holds the arc of the circle (pole, cos_radius) from
// start to end, counter-clockwise about the pole as DCircles_Intersect takes
// it (a whole turn when start equals end), widened by a slack far beyond the
// rounding of the intersection.  Each test is true only when the arc cannot
// meet the other, so that DCircles_Intersect would find nothing:
// arc_clear_of_circle when every point of the cap lies clearly farther from
// the circle's pole, or clearly nearer, than the circle itself; arcs_apart
// when the caps of two arcs lie clearly apart.  Cosines, sines and square
// roots only.
struct ArcCap {
  Uvec centre;
  double cos_reach = -1.0;   // of the widened angular radius; not above 0: no test
  double sin_reach = 0.0;
};
ArcCap arc_cap(const Uvec& pole, double cos_radius, const Uvec& start, const Uvec& end);
// The cap about `start` that reaches `end`, widened by the same slack: it
// holds the shorter great arc between them as DCircles_Intersect takes it
// when their chord is far above the rounding of its angles (1e-8 or more)
// and below 45 degrees' worth; otherwise the default cap.  Cheaper than
// arc_cap for a great step.
ArcCap great_arc_cap(const Uvec& start, const Uvec& end);
// The same for the arc from start to end of the circle about `pole`
// through end, counter-clockwise, when that turn is surely between a
// nanoradian and a quarter turn (start may lie off the circle): the cap
// about end that reaches start's place on the circle; otherwise the
// default cap.  Cheaper than arc_cap for a short small-circle step.
ArcCap short_small_arc_cap(const Uvec& pole, const Uvec& start, const Uvec& end);
bool arc_clear_of_circle(const ArcCap& cap, const Uvec& pole, double cos_radius);
bool arcs_apart(const ArcCap& a, const ArcCap& b);
