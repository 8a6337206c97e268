#include "projection/forward.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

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
      // Below 1.5 (latitudes up to 82 degrees) the cosine is surely above the limit.
      const double T = (std::abs(t) < 1.5 || std::abs(std::cos(t)) > mp::kMercatorCosLimit) ? std::tan(t)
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

namespace {

constexpr double kNoBound = std::numeric_limits<double>::infinity();
// Points nearer than this (a distance from an axis, a cosine) to where the
// formulas leave their smooth branch get no bound.
constexpr double kFormulaEdge = 0.001;

// The largest stretch of a 2 x 2 matrix (a11, a21, a12, a22), slightly raised.
double largest_stretch(double a11, double a21, double a12, double a22) {
  const double sum = a11 * a11 + a21 * a21 + a12 * a12 + a22 * a22;
  const double det = a11 * a22 - a12 * a21;
  const double root = std::sqrt(std::max(0.0, sum * sum - 4.0 * det * det));
  return std::sqrt((sum + root) / 2.0) * (1.0 + 1e-9);
}

// (b11, b21, b12, b22) times (a11, a21, a12, a22).
std::array<double, 4> product(const std::array<double, 4>& b, const std::array<double, 4>& a) {
  return {b[0] * a[0] + b[2] * a[1], b[1] * a[0] + b[3] * a[1], b[0] * a[2] + b[2] * a[3],
          b[1] * a[2] + b[3] * a[3]};
}

}  // namespace

Page_Reach::Page_Reach() {
  const mp_State& s = mp_state();
  using enum mp_Projection;
  number_ = s.mp_projection_number;
  frame_ = s.mp_frame;
  lcc_ = s.mp_cone_constants.lcc;
  const mp_Affine& z = s.mp_zoom_affine;
  std::array<double, 4> linear = {z[0], z[1], z[2], z[3]};
  zoom_ = largest_stretch(z[0], z[1], z[2], z[3]);
  if (s.mp_xy_frame_used) {
    const mp_Affine& a = s.mp_xy_affine;
    linear = product(linear, {a[0], a[1], a[2], a[3]});
  }
  if (number_ >= mercator && number_ <= geometric_conic) linear = product(linear, s.mp_output_rotation);
  per_radian_ = s.mp_radius_meters * largest_stretch(linear[0], linear[1], linear[2], linear[3]);
}

// The largest scale factor of the projection over the points within `arc`
// of p, whatever the direction; kNoBound where none is known.  Frame
// components, distances from an axis and cosines change by no more than
// the arc between two points.
double Page_Reach::operator()(const Uvec& p, double arc, double x, double y, double px, double py) const {
  using enum mp_Projection;
  const double u1 = dot(p, frame_[0]), u2 = dot(p, frame_[1]), u3 = dot(p, frame_[2]);
  double scale = kNoBound;
  switch (number_) {
    case mercator: {   // 1 / cos(latitude), from the distance off the axis
      const double h = std::sqrt(u1 * u1 + u2 * u2) - arc;
      if (h > kFormulaEdge) scale = 1.0 / h;
      break;
    }
    case lambert_conformal_conic: {   // n F h^(n-1) (1 + sin(latitude))^-n
      const double h = std::sqrt(u1 * u1 + u2 * u2) - arc, rise = 1.0 + u3 - arc;
      if (h > 2.0 * mp::kLccApexSnap + kFormulaEdge && rise > kFormulaEdge && lcc_.n > 0.0 && lcc_.n <= 1.0) {
        scale = lcc_.n * lcc_.F * std::pow(h, lcc_.n - 1.0) * std::pow(rise, -lcc_.n);
      }
      break;
    }
    case stereographic:
    case lambert_azimuthal_equal_area: {   // 2 / (1 + cos d), and its square root
      const double rise = 1.0 + u1 - arc;
      if (rise > kFormulaEdge) scale = number_ == stereographic ? 2.0 / rise : std::sqrt(2.0 / rise);
      break;
    }
    case azimuthal_equidistant: {   // d / sin d, at least 1
      const double off = std::sqrt(u2 * u2 + u3 * u3) - arc;
      if (u1 - arc >= 0.0) {
        scale = mp::kPiOver2;
      } else if (off > kFormulaEdge) {
        scale = mp::kPi / off;
      }
      break;
    }
    case orthographic:
      scale = 1.0;
      break;
    case gnomonic: {   // 1 / cos^2 d
      const double c = u1 - arc;
      if (c > kFormulaEdge) scale = 1.0 / (c * c);
      break;
    }
    default:
      break;
  }
  if (!(arc >= 0.0 && arc < 1.0) || scale == kNoBound) return kNoBound;
  scale *= 1.0 + 1e-6;
  const double rounding =
      1e-9 * (1.0 + std::fabs(px) + std::fabs(py) + zoom_ * (std::fabs(x) + std::fabs(y))) + 1e-12 * per_radian_ * scale;
  return per_radian_ * scale * arc + rounding;
}
