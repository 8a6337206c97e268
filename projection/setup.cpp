#include "projection/setup.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"

namespace {

using mp::kPiOver2;
using mp::kPiOver4Setup;

// Gaps between standard parallels up to this (radians) make a tangent cone.
constexpr double kTangentGap = 1.0e-6;

// Number, name (blank-padded to 30), radius and the unit projection point.
void begin(mp_Projection number, const char* name, double radius, const Uvec& P) {
  mp_State& s = mp_state();
  s.mp_projection_set = true;
  s.mp_projection_number = number;
  std::string padded(name);
  padded.resize(30, ' ');
  s.mp_projection_name = padded;
  s.mp_radius_meters = radius;
  s.mp_projection_point = unit(P);
}

void set_wall(int side, const Uvec& A, const Uvec& B, double maxdot) {
  mp_Rind_Wall& w = mp_state().wall(side);
  w.used = true;
  w.A = A;
  w.B = B;
  w.maxdot = maxdot;
}
void set_cap(int side, const Uvec& A, double maxdot) { set_wall(side, A, A, maxdot); }
// A side not in use keeps its other fields.
void drop_wall(int side) { mp_state().wall(side).used = false; }

// Sides 4 and 2: half great circles at frame longitudes -179.9 and +179.9
// degrees, limited to the strip behind P.
void seam_walls() {
  const mp_State& s = mp_state();
  const Uvec& F1 = s.mp_frame[0];
  const Uvec& F2 = s.mp_frame[1];
  set_wall(4, unit(F2 - mp::kSeamWall * F1), unit(-F2 - mp::kSeamLimiter * F1), 0.0);
  set_wall(2, unit(-F2 - mp::kSeamWall * F1), unit(F2 - mp::kSeamLimiter * F1), 0.0);
}

void set_seam(const Uvec& axis) {
  mp_State& s = mp_state();
  s.mp_seam_defined = true;
  s.mp_seam_axis = axis;
  s.mp_seam_azimuth = mp::kPi + DRelative_Compass(axis, s.mp_projection_point);
}

void set_rotation(double r11, double r21, double r12, double r22) {
  mp_State& s = mp_state();
  s.mp_output_rotation = {r11, r21, r12, r22};
  s.mp_output_rotation_inverse = {r11, r12, r21, r22};
}

// Finishes the rind, then places the projection's plane in the map plane.
void finish(mp_Opt x, mp_Opt y, mp_Opt y_azimuth) {
  mp_State& s = mp_state();
  DFinish_Rind(s.mp_projection_point);
  const double x0 = x.value_or(0.0), y0 = y.value_or(0.0), a = y_azimuth.value_or(0.0);
  s.mp_x_projpoint_meters = x0;
  s.mp_y_projpoint_meters = y0;
  s.mp_y_azimuth_radians = a;
  s.mp_xy_frame_used = x.has_value() || y.has_value() || y_azimuth.has_value();
  if (!s.mp_xy_frame_used) return;
  const double c = std::cos(a), sn = std::sin(a);
  s.mp_xy_affine = {c, sn, -sn, c, x0, y0};
  s.mp_xy_affine_inverse = {c, -sn, sn, c, -(c * x0 + sn * y0), sn * x0 - c * y0};
}

// Cone frame: F3 the axis, F2 the cone's east at P, F1 the cone's equator on
// P's meridian; the map turned so that the axis direction keeps its azimuth.
// Returns delta, the angle from P to the axis.
double cone_frame(const Uvec& axis) {
  mp_State& s = mp_state();
  const Uvec P = s.mp_projection_point;
  const double delta = std::atan2(DVec_Length(cross(P, axis)), dot(P, axis));
  if (delta > mp::kMaxConeDistance)
    Traceback_With(" ERROR: Distance from projection point to pole of cone exceeds 80 degrees.");
  const Uvec F3 = unit(axis);
  const Uvec F2 = unit(cross(F3, P));
  s.mp_frame = {cross(F2, F3), F2, F3};
  const double b = DRelative_Compass(P, F3);
  set_rotation(std::cos(b), -std::sin(b), std::sin(b), std::cos(b));
  return delta;
}

// Sides 1 and 3 of the conformal and geometric cones: the frame equator or
// the parallel 45 degrees south of P, and a cap 45 degrees north of P only
// when P lies below 45 degrees.
void cone_caps(double lat0) {
  const Uvec F3 = mp_state().mp_frame[2];
  const double south = -std::sin(lat0 - kPiOver4Setup);
  set_cap(1, -F3, south >= 0.0 ? south : 0.0);
  if (lat0 < kPiOver4Setup) {
    set_cap(3, F3, std::sin(lat0 + kPiOver4Setup));
  } else {
    drop_wall(3);
  }
}

// The azimuthals' frame: F1 = P, F2 = east at P, F3 = north at P, with the
// fixed east of the unit-vector routines near a pole.
void azimuthal(mp_Projection number, const char* name, double radius, const Uvec& P, double cap,
               mp_Opt x, mp_Opt y, mp_Opt y_azimuth) {
  begin(number, name, radius, P);
  mp_State& s = mp_state();
  const Uvec F1 = s.mp_projection_point;
  Uvec north, east;
  DLocal_North_East(F1, north, east);
  s.mp_frame = {F1, east, cross(F1, east)};
  if (number == mp_Projection::gnomonic) {
    const Uvec F2 = s.mp_frame[1], F3 = s.mp_frame[2];
    const double sn = mp::kGnomonicSin, c = mp::kGnomonicCos;
    set_cap(1, unit(-c * F1 - sn * F3), 0.0);
    set_cap(2, unit(sn * F2 - c * F1), 0.0);
    set_cap(3, unit(sn * F3 - c * F1), 0.0);
    set_cap(4, unit(-c * F1 - sn * F2), 0.0);
    s.mp_rind_side_count = 4;
  } else {
    set_cap(1, -F1, cap);
    drop_wall(2);
    drop_wall(3);
    drop_wall(4);
    s.mp_rind_side_count = 1;
  }
  s.mp_seam_defined = false;
  finish(x, y, y_azimuth);
}

}  // namespace

void DSet_Mercator(const double& radius, const Uvec& P, const double& belt_azimuth, mp_Opt x,
                   mp_Opt y, mp_Opt y_azimuth) {
  begin(mp_Projection::mercator, "Mercator", radius, P);
  mp_State& s = mp_state();
  // The belt is followed eastward; an azimuth whose sine is exactly 0 runs north.
  const double sine = std::sin(belt_azimuth);
  const double a = sine > 0.0 ? belt_azimuth : sine < 0.0 ? belt_azimuth + mp::kPi : 0.0;
  const Uvec F1 = s.mp_projection_point;
  Uvec pole, end;
  DTravel_Uvec(a, F1, kPiOver2, pole, end);
  const Uvec F2 = unit(end);
  s.mp_frame = {F1, F2, unit(cross(F1, F2))};
  set_rotation(std::sin(a), std::cos(a), -std::cos(a), std::sin(a));

  const Uvec F3 = s.mp_frame[2];
  set_cap(1, -F3, mp::kMercatorCapMaxdot);
  set_cap(3, F3, mp::kMercatorCapMaxdot);
  seam_walls();
  s.mp_rind_side_count = 4;
  set_seam(F3);
  finish(x, y, y_azimuth);
}

void DSet_Lambert_Conformal_Conic(const double& radius, const Uvec& P, const Uvec& cone_axis,
                                  const double& gap, mp_Opt x, mp_Opt y, mp_Opt y_azimuth) {
  begin(mp_Projection::lambert_conformal_conic, "Lambert Conformal Conic", radius, P);
  mp_State& s = mp_state();
  const double lat0 = kPiOver2 - cone_frame(cone_axis);
  mp_Lcc_Constants& k = s.mp_cone_constants.lcc;
  auto tan_half = [](double lat) { return std::tan(kPiOver4Setup + lat / 2.0); };
  // Below a micro-radian the two parallels are one to the precision of the
  // secant formula (whose logarithms both round to 0): the tangent cone, whose
  // constants differ from the secant ones by the square of the gap.
  if (gap > kTangentGap) {
    const double lat1 = lat0 - gap / 2.0, lat2 = lat0 + gap / 2.0;
    if (lat2 >= kPiOver2) Traceback_With(" ERROR: Excessive gap between standard parallels.");
    k.n = std::log(std::cos(lat1) / std::cos(lat2)) / std::log(tan_half(lat2) / tan_half(lat1));
    k.F = std::cos(lat1) * std::pow(tan_half(lat1), k.n) / k.n;
  } else {
    k.n = std::sin(lat0);
    k.F = std::cos(lat0) * std::pow(tan_half(lat0), k.n) / k.n;
  }
  k.rho0 = radius * k.F / std::pow(tan_half(lat0), k.n);
  k.lon0 = 0.0;

  cone_caps(lat0);
  seam_walls();
  s.mp_rind_side_count = s.wall(3).used ? 4 : 3;
  set_seam(s.mp_frame[2]);
  finish(x, y, y_azimuth);
}

void DSet_Albers_Equal_Area_Conic(const double& radius, const Uvec& P, const Uvec& cone_axis,
                                  const double& gap, mp_Opt x, mp_Opt y, mp_Opt y_azimuth) {
  begin(mp_Projection::albers_equal_area_conic, "Albers Equal-Area Conic", radius, P);
  mp_State& s = mp_state();
  const double lat0 = kPiOver2 - cone_frame(cone_axis);
  mp_Albers_Constants& k = s.mp_cone_constants.albers;
  double lat2 = 0.0;  // the poleward parallel; 0 for a tangent cone
  if (gap > 0.0) {
    lat2 = lat0 + gap / 2.0;
    if (lat2 > kPiOver2) {
      if (lat2 - kPiOver2 > mp::kAlbersPoleSlack)
        Traceback_With(" ERROR: More poleward standard parallel has latitude over 90.");
      lat2 = kPiOver2;
    }
    const double lat1 = lat0 - gap / 2.0;
    if (std::abs(lat1) < mp::kAlbersEquatorGap)
      Traceback_With(" ERROR: Neither standard parallel may be on equator.");
    k.n = (std::sin(lat1) + std::sin(lat2)) / 2.0;
    k.C = std::cos(lat1) * std::cos(lat1) + 2.0 * k.n * std::sin(lat1);
  } else {
    k.n = std::sin(lat0);
    k.C = std::cos(lat0) * std::cos(lat0) + 2.0 * k.n * std::sin(lat0);
  }
  // C - 2 n sin lat0 is rho0^2 n^2 / R^2; near the axis it can round below 0.
  k.rho0 = radius * std::sqrt(std::max(0.0, k.C - 2.0 * k.n * std::sin(lat0))) / k.n;
  k.lon0 = 0.0;

  const Uvec F3 = s.mp_frame[2];
  const double south = -std::sin(lat0 - kPiOver4Setup);
  set_cap(1, -F3, south >= 0.0 ? south : 0.0);
  // The north cap is dropped only when the poleward parallel is the pole
  // itself (the apex is then a point) and P lies at 45 degrees or above.
  if (lat0 < kPiOver4Setup || (lat2 != kPiOver2 && lat0 != kPiOver2)) {
    set_cap(3, F3, std::sin(std::min(mp::kAlbersCapLimit, lat0 + kPiOver4Setup)));
  } else {
    drop_wall(3);
  }
  seam_walls();
  s.mp_rind_side_count = s.wall(3).used ? 4 : 3;
  set_seam(F3);
  finish(x, y, y_azimuth);
}

void DSet_Polyconic(const double& radius, const Uvec& P, const Uvec& cone_axis, mp_Opt x,
                    mp_Opt y, mp_Opt y_azimuth) {
  begin(mp_Projection::polyconic, "Polyconic", radius, P);
  mp_State& s = mp_state();
  const double lat0 = kPiOver2 - cone_frame(cone_axis);
  s.mp_cone_constants.polyconic = {lat0, 0.0};

  const Uvec F1 = s.mp_frame[0], F2 = s.mp_frame[1], F3 = s.mp_frame[2];
  const double c = mp::kPolyconicSideCos, sn = mp::kPolyconicSideSin;
  set_cap(1, unit(mp::kPolyconicSouthTilt * F1 - F3), 0.0);
  set_cap(2, unit(-c * F1 + sn * F2), 0.0);
  drop_wall(3);
  set_cap(4, unit(-c * F1 - sn * F2), 0.0);
  s.mp_rind_side_count = 3;
  set_seam(F3);
  finish(x, y, y_azimuth);
}

void DSet_Geometric_Conic(const double& radius, const Uvec& P, const Uvec& cone_axis,
                          mp_Opt x, mp_Opt y, mp_Opt y_azimuth) {
  begin(mp_Projection::geometric_conic, "Geometric Conic", radius, P);
  mp_State& s = mp_state();
  const double delta = cone_frame(cone_axis);
  const double lat0 = kPiOver2 - delta;
  const double rho1 = radius * std::tan(delta);
  s.mp_cone_constants.geometric = {0.0, lat0, std::sin(lat0), rho1, rho1};

  cone_caps(lat0);
  seam_walls();
  s.mp_rind_side_count = s.wall(3).used ? 4 : 3;
  set_seam(s.mp_frame[2]);
  finish(x, y, y_azimuth);
}

void DSet_Stereographic(const double& radius, const Uvec& P, mp_Opt x, mp_Opt y,
                        mp_Opt y_azimuth) {
  azimuthal(mp_Projection::stereographic, "Stereographic", radius, P, mp::kAzimuthalCapMaxdot, x, y,
            y_azimuth);
}

void DSet_Lambert_Azimuthal_Equal_Area(const double& radius, const Uvec& P, mp_Opt x, mp_Opt y,
                                       mp_Opt y_azimuth) {
  azimuthal(mp_Projection::lambert_azimuthal_equal_area, "Lambert Azimuthal Equal-Area", radius, P,
            mp::kAzimuthalCapMaxdot, x, y, y_azimuth);
}

void DSet_Azimuthal_Equidistant(const double& radius, const Uvec& P, mp_Opt x, mp_Opt y,
                                mp_Opt y_azimuth) {
  azimuthal(mp_Projection::azimuthal_equidistant, "Azimuthal Equidistant", radius, P,
            mp::kAzimuthalCapMaxdot, x, y, y_azimuth);
}

void DSet_Orthographic(const double& radius, const Uvec& P, mp_Opt x, mp_Opt y,
                       mp_Opt y_azimuth) {
  azimuthal(mp_Projection::orthographic, "Orthographic", radius, P, mp::kOrthographicCapMaxdot, x, y,
            y_azimuth);
}

void DSet_Gnomonic(const double& radius, const Uvec& P, mp_Opt x, mp_Opt y, mp_Opt y_azimuth) {
  azimuthal(mp_Projection::gnomonic, "Gnomonic", radius, P, 0.0, x, y, y_azimuth);
}
