#include "projection/forward.hpp"

#include <algorithm>
#include <cmath>

#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"

namespace {

using mp::kPi;
using mp::kPiOver2;
using mp::kPiOver4Forward;

// (X, Y) of the cones from rho and theta, with the apex at (0, rho0).
void cone_xy(double rho, double theta, double rho0, double& X, double& Y) {
  X = rho * std::sin(theta);
  Y = rho0 - rho * std::cos(theta);
}

// The longitude and latitude (radians) of the frame components u1, u2, u3
// of a point for the cylinder and the cones.  On a cone's axis the
// longitude is that of the cone's centre line; with a reference point the
// longitude is kept within pi of the reference's (the Mercator's even on its
// axis).
void frame_lon_lat(const mp_State& s, mp_Projection number, double u1, double u2, double u3, const Uvec* reference,
                   double& lon, double& lat) {
  using enum mp_Projection;
  const mp_Cone_Constants& k = s.mp_cone_constants;
  const double h = std::sqrt(u1 * u1 + u2 * u2);
  lat = std::atan2(u3, h);
  lon = std::atan2(u2, u1);
  if (number >= lambert_conformal_conic && !(h > 0.0)) {
    // On the cone axis.
    lon = number == lambert_conformal_conic ? k.lcc.lon0
          : number == albers_equal_area_conic ? k.albers.lon0
          : number == polyconic               ? k.polyconic.lon0
                                              : 0.0;
  }
  if (reference != nullptr) {
    const double r1 = dot(*reference, s.mp_frame[0]), r2 = dot(*reference, s.mp_frame[1]);
    if (number == mercator || r1 * r1 + r2 * r2 > 0.0) {
      const double lr = (r1 == 0.0 && r2 == 0.0) ? 0.0 : std::atan2(r2, r1);
      if (lr - kPi > lon) lon += mp::kTwoPi;
      if (lon > lr + kPi) lon -= mp::kTwoPi;
    }
  }
}

// (X, Y) of the cylinder and the cones (Mercator to Geometric Conic) from
// the frame longitude and latitude, turned so that north at P points up.
void cylinder_or_cone_xy(const mp_State& s, mp_Projection number, double lon, double lat, double& X, double& Y) {
  using enum mp_Projection;
  const double R = s.mp_radius_meters;
  const mp_Cone_Constants& k = s.mp_cone_constants;
  switch (number) {
    case mercator: {
      X = R * lon;
      const double t = lat / 2.0 + kPiOver4Forward;
      const double T = std::abs(std::cos(t)) > mp::kMercatorCosLimit ? std::tan(t)
                       : t > 0.0                                      ? mp::kHuge
                                                                      : -mp::kHuge;
      Y = T > 0.0 ? R * std::log(T) : -mp::kHuge;
      break;
    }
    case lambert_conformal_conic: {
      const mp_Lcc_Constants& c = k.lcc;
      const double theta = c.n * (lon - c.lon0);
      const double rho = std::abs(lat - kPiOver2) <= mp::kLccApexSnap
                             ? 0.0
                             : R * c.F / std::pow(std::tan(kPiOver4Forward + lat / 2.0), c.n);
      cone_xy(rho, theta, c.rho0, X, Y);
      break;
    }
    case albers_equal_area_conic: {
      const mp_Albers_Constants& c = k.albers;
      const double theta = c.n * (lon - c.lon0);
      const double rho = R * std::sqrt(std::max(0.0, c.C - 2.0 * c.n * std::sin(lat))) / c.n;
      cone_xy(rho, theta, c.rho0, X, Y);
      break;
    }
    case polyconic: {
      const mp_Polyconic_Constants& c = k.polyconic;
      const double E = std::sin(lat) * (lon - c.lon0);
      const double t = std::tan(lat);
      X = std::abs(lat - kPiOver2) <= mp::kPolyconicPoleSnap ? 0.0 : R * std::sin(E) / t;
      Y = R * (lat - c.lat0 + (1.0 - std::cos(E)) / t);
      break;
    }
    default: {
      const mp_Geometric_Constants& c = k.geometric;
      const double theta = c.n * (lon - c.lon0);
      const double rho = c.rho1 - R * std::tan(lat - c.lat0);
      cone_xy(rho, theta, c.rho0, X, Y);
      break;
    }
  }
  const mp_Rotation& r = s.mp_output_rotation;
  const double x1 = r[0] * X + r[2] * Y;
  const double y1 = r[1] * X + r[3] * Y;
  X = x1;
  Y = y1;
}

// (X, Y) of the azimuthals: the Orthographic from the frame components, the
// others from the distance d from P and the azimuth at P; p at P or its
// antipode lands at X = Y = 0.
void azimuthal_xy(const mp_State& s, mp_Projection number, const Uvec& p, double u2, double u3, double& X,
                  double& Y) {
  using enum mp_Projection;
  const double R = s.mp_radius_meters;
  if (number == orthographic) {
    X = R * u2;
    Y = R * u3;
  } else if (u2 * u2 + u3 * u3 > 0.0) {
    const Uvec& F1 = s.mp_frame[0];
    const double d = std::atan2(DVec_Length(cross(F1, p)), dot(F1, p));
    const double az = std::atan2(u2, u3);
    const double rho = number == stereographic                  ? 2.0 * R * std::tan(d / 2.0)
                       : number == lambert_azimuthal_equal_area ? 2.0 * R * std::sin(d / 2.0)
                       : number == azimuthal_equidistant        ? R * d
                                                                : R * std::tan(d);
    X = rho * std::sin(az);
    Y = rho * std::cos(az);
  }
}

void project(const Uvec& p, const Uvec* reference, double& x, double& y) {
  const mp_State& s = mp_state();
  using enum mp_Projection;
  const mp_Projection number = s.mp_projection_number;
  if (number < mercator || number > gnomonic)
    Traceback_With(" ERROR: Map projection [" + s.mp_projection_name + "] is not supported.");
  const double u1 = dot(p, s.mp_frame[0]), u2 = dot(p, s.mp_frame[1]), u3 = dot(p, s.mp_frame[2]);
  double X = 0.0, Y = 0.0;
  if (number <= geometric_conic) {
    double lon = 0.0, lat = 0.0;
    frame_lon_lat(s, number, u1, u2, u3, reference, lon, lat);
    cylinder_or_cone_xy(s, number, lon, lat, X, Y);
  } else {
    azimuthal_xy(s, number, p, u2, u3, X, Y);
  }
  if (s.mp_xy_frame_used) {
    const mp_Affine& a = s.mp_xy_affine;
    x = a[0] * X + a[2] * Y + a[4];
    y = a[1] * X + a[3] * Y + a[5];
  } else {
    x = X;
    y = Y;
  }
}

}  // namespace

void DUvec_to_L3_Near(const Uvec& p, const Uvec& reference, double& x, double& y) {
  const Uvec r = reference;
  project(p, &r, x, y);
}

void DUvec_to_L3(const Uvec& p, double& x, double& y) { project(p, nullptr, x, y); }

double DInverse_Scale_Factor(const Uvec& p) {
  const mp_State& s = mp_state();
  using enum mp_Projection;
  switch (s.mp_projection_number) {
    case mercator:
    case lambert_conformal_conic: {
      const Uvec& F3 = s.mp_frame[2];
      const double c = std::atan2(DVec_Length(cross(p, F3)), dot(p, F3));
      if (s.mp_projection_number == mercator) return std::sin(c);
      const mp_Lcc_Constants& k = s.mp_cone_constants.lcc;
      // Within the forward projection's snap every point lies at the apex,
      // where the formula has no finite value (the tangent of pi/2): symbols
      // there keep the size they have at the snap's edge.
      const double lat = kPiOver2 - std::max(c, mp::kLccApexSnap);
      return std::cos(lat) * std::pow(std::tan(kPiOver4Forward + lat / 2.0), k.n) / (k.F * k.n);
    }
    case stereographic: {
      const Uvec& P = s.mp_projection_point;
      const double c = std::atan2(DVec_Length(cross(p, P)), dot(p, P));
      return (1.0 + std::cos(c)) / 2.0;
    }
    default:
      return 1.0;
  }
}
