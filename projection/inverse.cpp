/*
 * Takes a map-plane or page point back to the sphere and says whether it lies in the projection's
 * domain. DL3_to_Uvec undoes the forward steps in reverse order: the xy affine, then for Mercator
 * and the cones the output rotation, then the projection formula. Three of the cones finish in
 * cap_test, while the polyconic has no closed form and iterates for its latitude. The azimuthals
 * travel from the first frame axis by an angular distance. The page version chains the zoom
 * inverse, this routine and the conversion to degrees.
 */
#include "projection/inverse.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/text_file.hpp"
#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"

namespace {

using mp::kPi;
using mp::kPiOver2;

// Latitude and longitude are in radians and relative to the projection frame, not geographic. The
// result has unit length as long as the three frame axes are orthonormal.
Uvec frame_point(const mp_State& s, double lat, double lon) {
  const double c = std::cos(lat);
  return (c * std::cos(lon)) * s.mp_frame[0] + (c * std::sin(lon)) * s.mp_frame[1] +
         std::sin(lat) * s.mp_frame[2];
}

// Projections 2, 3 and 5: the point built from (lat, lon), inside unless in
// the north cap (side 3) or the south cap (side 1).  A frame longitude beyond
// +-pi lies in the empty wedge behind the apex: outside, p untouched.
void cap_test(const mp_State& s, double lat, double lon, double lon0, bool& inside, Uvec& p) {
  if (std::abs(lon - lon0) > kPi) {
    inside = false;
    return;
  }
  p = frame_point(s, lat, lon);
  inside = true;
  const mp_Rind_Wall& north = s.wall(3);
  // A wall shuts out points whose dot product with A exceeds maxdot, so a point exactly on it
  // still counts as inside. A maxdot of 0.9397 would cut off everything within 20 degrees of A.
  if (north.used) inside = dot(p, north.A) <= north.maxdot;
  const mp_Rind_Wall& south = s.wall(1);
  if (south.used && dot(p, south.A) > south.maxdot) inside = false;
}

// 2 atan(q^(1/n)) - pi/2 with q = R F / rho; the power is not formed when it
// would overflow (the point is then the apex to within rounding).
double lcc_latitude(double q, double n) {
  // exp(e) is the power itself, and a double overflows a little above exp(709). For q = 3 and n =
  // 0.5, e is 2.2, the power 9 and the latitude 2 x 83.66 - 90 = 77.3 degrees.
  const double e = std::log(std::abs(q)) / n;
  if (e > 700.0) return n >= 0.0 ? kPiOver2 : -kPiOver2;
  return 2.0 * std::atan(std::pow(q, 1.0 / n)) - kPiOver2;
}

void polyconic(const mp_State& s, double X, double Y, bool& inside, Uvec& p) {
  const double R = s.mp_radius_meters;
  const double lat0 = s.mp_cone_constants.polyconic.lat0;
  const double lon0 = s.mp_cone_constants.polyconic.lon0;
  inside = false;
  // On the central meridian the equator lies at Y = -R lat0 and the pole at R (pi/2 - lat0), so
  // this formula serves only frame latitudes from 0 to 90 degrees.
  if (Y < -R * lat0 || Y > R * (kPiOver2 - lat0)) return;
  // The equator is a straight line on this map. It is taken apart because the iteration below
  // divides by tan(latitude), which is 0 there.
  if (Y == -R * lat0) {
    p = frame_point(s, 0.0, X / R + lon0);
    inside = true;
    return;
  }
  if (Y == R * (kPiOver2 - lat0)) {
    p = frame_point(s, kPiOver2, lon0);
    inside = true;
    return;
  }

  // Newton-Raphson for the latitude; the result is the newest iterate.
  const double A = lat0 + Y / R;
  const double B = (X / R) * (X / R) + A * A;
  // A is the exact latitude when X is 0: then B = A * A, the numerator is 0 and the first step is
  // 0, so the loop ends at once. Elsewhere it is the starting guess.
  double f = A;
  double previous = 1.0;
  double step = 0.0;
  bool shrinking = false;
  for (int i = 0; i < mp::kPolyconicIterations; ++i) {
    const double T = std::tan(f);
    const double denominator = T == 0.0 ? 0.0 : (f - A) / T - 1.0;
    if (denominator == 0.0) return;  // no Newton step: no solution
    const double next = f - (A * (f * T + 1.0) - f - (f * f + B) * T / 2.0) / denominator;
    step = std::abs(next - f);
    // A step above one radian means the iteration is running away, and the point is given up with
    // inside still false.
    if (step > mp::kPolyconicMaxStep) return;
    shrinking = step < previous;
    f = next;
    if (shrinking && step < mp::kPolyconicConverged) break;
    previous = step;
  }
  // Running out of iterations is tolerated if the last step was still shrinking and below 1e-4. A
  // growing or oscillating sequence is refused.
  if (!(shrinking && step < mp::kPolyconicAccepted)) return;
  const double lat = f;
  if (lat < 0.0 || lat > kPiOver2) return;
  double lon = lon0;
  if (lat == 0.0) {
    lon = X / R + lon0;
  } else if (lat != kPiOver2) {
    // This inverts X = R sin(E) / tan(lat). Beyond 1 in size w is no sine, so no longitude on this
    // parallel reaches X.
    const double w = X * std::tan(lat) / R;
    if (std::abs(w) > 1.0) return;
    lon = std::asin(w) / std::sin(lat) + lon0;
  }
  p = frame_point(s, lat, lon);
  inside = true;
  // Side 3 is not consulted, as the limits on Y and on the latitude already end the map at the
  // pole.
  for (int side : {4, 2, 1}) {
    const mp_Rind_Wall& w = s.wall(side);
    if (w.used && dot(p, w.A) > w.maxdot) inside = false;
  }
}

}  // namespace

void DL3_to_Uvec(const double& x, const double& y, bool& inside, Uvec& p) {
  const mp_State& s = mp_state();
  double x1 = x, y1 = y;
  if (s.mp_xy_frame_used) {
    const mp_Affine& a = s.mp_xy_affine_inverse;
    x1 = a[0] * x + a[2] * y + a[4];
    y1 = a[1] * x + a[3] * y + a[5];
  }
  using enum mp_Projection;
  const mp_Projection number = s.mp_projection_number;
  if (number < mercator || number > gnomonic)
    Traceback_With(" ERROR: Map projection [" + std::string(rt::trim_right(s.mp_projection_name)) +
                  "] is not supported.");
  const double R = s.mp_radius_meters;
  const mp_Cone_Constants& k = s.mp_cone_constants;

  if (number <= geometric_conic) {
    const mp_Rotation& q = s.mp_output_rotation_inverse;
    const double X = q[0] * x1 + q[2] * y1;
    const double Y = q[1] * x1 + q[3] * y1;
    switch (number) {
      case mercator: {
        const double lon = X / R;
        // exp(-Y / R) overflows only for points far below the south cap.
        const double e = -Y / R;
        const double lat = e > 700.0 ? -kPiOver2 : kPiOver2 - 2.0 * std::atan(std::exp(e));
        inside = false;
        // The latitude limit is 69.98 degrees. Longitudes past pi would only repeat the globe, and
        // p is left untouched for either case.
        if (std::abs(lon) > kPi || std::abs(lat) > mp::kMercatorLatLimit) return;
        p = frame_point(s, lat, lon);
        inside = true;
        return;
      }
      case lambert_conformal_conic: {
        const mp_Lcc_Constants& c = k.lcc;
        const double rho = (c.n < 0.0 ? -1.0 : 1.0) * std::sqrt(X * X + (c.rho0 - Y) * (c.rho0 - Y));
        // For negative n both arguments are negated, which keeps theta near 0 around the central
        // meridian. With X = 0, rho0 = -5 and Y = 0 the angle is 0, where the first form would
        // give pi.
        const double theta = c.n > 0.0 ? std::atan2(X, c.rho0 - Y) : std::atan2(-X, Y - c.rho0);
        const double lon = theta / c.n + c.lon0;
        const double lat = rho == 0.0 ? (c.n >= 0.0 ? kPiOver2 : -kPiOver2)
                                      : lcc_latitude(R * c.F / rho, c.n);
        return cap_test(s, lat, lon, c.lon0, inside, p);
      }
      case albers_equal_area_conic: {
        const mp_Albers_Constants& c = k.albers;
        const double rho = std::sqrt(X * X + (c.rho0 - Y) * (c.rho0 - Y));
        const double theta = c.n > 0.0 ? std::atan2(X, c.rho0 - Y) : std::atan2(-X, Y - c.rho0);
        const double lon = theta / c.n + c.lon0;
        // Solves the forward radius formula for sin(lat). A value outside -1 to 1 means rho
        // belongs to no parallel.
        const double sine = (c.C - (rho * c.n / R) * (rho * c.n / R)) / (2.0 * c.n);
        if (std::abs(sine) > 1.0) {
          inside = false;
          return;
        }
        return cap_test(s, std::asin(sine), lon, c.lon0, inside, p);
      }
      case polyconic:
        // The leading :: is needed because using enum brings in an enumerator of the same name,
        // which hides the function.
        return ::polyconic(s, X, Y, inside, p);
      default: {
        const mp_Geometric_Constants& c = k.geometric;
        const double rho = std::sqrt(X * X + (c.rho0 - Y) * (c.rho0 - Y));
        const double theta = std::atan2(X, c.rho0 - Y);
        const double lon = theta / c.n + c.lon0;
        const double lat = rho == 0.0 ? (c.n >= 0.0 ? kPiOver2 : -kPiOver2)
                                      : std::atan2(c.rho1 - rho, R) + c.lat0;
        return cap_test(s, lat, lon, c.lon0, inside, p);
      }
    }
  }

  const double rho = std::sqrt(x1 * x1 + y1 * y1);
  if (number == orthographic) {
    inside = false;
    if (rho > R) return;
    const double u2 = x1 / R, u3 = y1 / R;
    // On the rim the radicand may round below 0.
    const double u1 = std::sqrt(std::max(0.0, 1.0 - u2 * u2 - u3 * u3));
    p = u1 * s.mp_frame[0] + u2 * s.mp_frame[1] + u3 * s.mp_frame[2];
    inside = true;
    return;
  }
  double c = 0.0;
  if (rho > 0.0) {
    // The clamp keeps asin within its domain. At 0.99 it yields c = 163.8 degrees, so a point
    // beyond the disc still fails the test on c at the end.
    const double half_chord = std::min(rho / (2.0 * R), mp::kLaeaSineClamp);
    c = number == stereographic                  ? 2.0 * std::atan(rho / (2.0 * R))
        : number == lambert_azimuthal_equal_area ? 2.0 * std::asin(half_chord)
        : number == azimuthal_equidistant        ? rho / R
                                                 : std::atan(rho / R);
    Uvec pole;
    // The map direction clockwise from +y equals the azimuth at the projection centre, so
    // travelling c along it reaches p. At rho 0 there is no direction, hence the separate branch.
    DTravel_Uvec(std::atan2(x1, y1), s.mp_frame[0], c, pole, p);
  } else {
    p = s.mp_frame[0];
  }
  // The map ends 90 degrees from the centre. The gnomonic needs no test because its arc tangent
  // stays below that. p is set here even when inside is false.
  inside = number == gnomonic || c <= kPiOver2;
}

void DPage_to_LonLat(const double& page_x, const double& page_y, bool& inside, double& lon,
                     double& lat) {
  double x, y;
  DPage_to_L3(page_x, page_y, x, y);
  // Zeroed first, because DL3_to_Uvec may leave it untouched when the point is outside.
  Uvec point{};
  DL3_to_Uvec(x, y, inside, point);
  if (!inside) return;
  DUvec_to_LonLat(point, lon, lat);
}
