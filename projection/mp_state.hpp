// The projection module's state: the zoom from map-plane metres (level 3) to
// page points (level 2), the projection, the rind that bounds the part of the
// sphere it may show, and the current points of the one open map path.  One
// instance for the whole run, reached through mp_state(); DSave_mp_State and
// DRestore_mp_State keep and restore one copy of all of it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "projection/mp_constants.hpp"
#include "projection/uvec.hpp"

// One wall of the rind: a circle (pole A, cosine maxdot of its radius) of
// which the limiter B selects the part that is the wall.  p is outside the
// wall when p.B > 0 and p.A > maxdot.
struct mp_Rind_Wall {
  bool used = false;
  Uvec A;
  Uvec B;
  double maxdot = 0.0;
  bool operator==(const mp_Rind_Wall&) const = default;
};

// Constants of the cone projections; each keeps its own set.
struct mp_Lcc_Constants {
  double n = 0.0, F = 0.0, rho0 = 0.0, lon0 = 0.0;
  bool operator==(const mp_Lcc_Constants&) const = default;
};
struct mp_Albers_Constants {
  double n = 0.0, C = 0.0, rho0 = 0.0, lon0 = 0.0;
  bool operator==(const mp_Albers_Constants&) const = default;
};
struct mp_Polyconic_Constants {
  double lat0 = 0.0, lon0 = 0.0;
  bool operator==(const mp_Polyconic_Constants&) const = default;
};
struct mp_Geometric_Constants {
  double lon0 = 0.0, lat0 = 0.0, n = 0.0, rho1 = 0.0, rho0 = 0.0;
  bool operator==(const mp_Geometric_Constants&) const = default;
};
struct mp_Cone_Constants {
  mp_Lcc_Constants lcc;
  mp_Albers_Constants albers;
  mp_Polyconic_Constants polyconic;
  mp_Geometric_Constants geometric;
  bool operator==(const mp_Cone_Constants&) const = default;
};

// Affines of six reals in column order: (a11, a21, a12, a22, e1, e2) maps
// (x, y) to (a11 x + a12 y + e1, a21 x + a22 y + e2).  Rotations of four
// reals in the same order: (r11, r21, r12, r22).
using mp_Affine = std::array<double, 6>;
using mp_Rotation = std::array<double, 4>;

// The projections, numbered as in Chart_Kit.ini; none draws (x, y) data
// without projection.
enum class mp_Projection : std::int32_t {
  none = 0,
  mercator = 1,
  lambert_conformal_conic = 2,
  albers_equal_area_conic = 3,
  polyconic = 4,
  geometric_conic = 5,
  stereographic = 6,
  lambert_azimuthal_equal_area = 7,
  azimuthal_equidistant = 8,
  orthographic = 9,
  gnomonic = 10,
};

// Every projection, in the order of its number.
inline constexpr mp_Projection mp_projections[] = {
    mp_Projection::none,
    mp_Projection::mercator,
    mp_Projection::lambert_conformal_conic,
    mp_Projection::albers_equal_area_conic,
    mp_Projection::polyconic,
    mp_Projection::geometric_conic,
    mp_Projection::stereographic,
    mp_Projection::lambert_azimuthal_equal_area,
    mp_Projection::azimuthal_equidistant,
    mp_Projection::orthographic,
    mp_Projection::gnomonic,
};

// The number of a projection in Chart_Kit.ini and in the set-up dialogue.
constexpr std::int32_t mp_number_of(mp_Projection p) { return static_cast<std::int32_t>(p); }

// The projection of such a number; false, p left alone, for a number that
// names none (outside 0 to 10).
constexpr bool mp_projection_of(std::int32_t number, mp_Projection& p) {
  if (number < mp_number_of(mp_Projection::none) || number > mp_number_of(mp_Projection::gnomonic)) return false;
  p = static_cast<mp_Projection>(number);
  return true;
}

// The projections onto a cone, set up with the cone's axis.
constexpr bool mp_is_conic(mp_Projection p) {
  return p == mp_Projection::lambert_conformal_conic || p == mp_Projection::albers_equal_area_conic ||
         p == mp_Projection::polyconic || p == mp_Projection::geometric_conic;
}

// The cone projections set up with the gap between two standard parallels.
constexpr bool mp_has_standard_parallels(mp_Projection p) {
  return p == mp_Projection::lambert_conformal_conic || p == mp_Projection::albers_equal_area_conic;
}

struct mp_State {
  // ------------------------------------------------------------ zoom --
  bool mp_zoom_set = false;  // never cleared
  double mp_scale_denominator = 0.0;
  double mp_meters_per_point = 0.0;
  double mp_x_center_meters = 0.0;
  double mp_y_center_meters = 0.0;
  double mp_rotation_radians = 0.0;
  mp_Affine mp_zoom_affine{};
  mp_Affine mp_zoom_inverse{};

  // ------------------------------------------------------ projection --
  bool mp_projection_set = false;  // cleared when a map is set up without projection
  mp_Projection mp_projection_number = mp_Projection::none;
  std::string mp_projection_name = "undefined                     ";  // 30 characters
  double mp_radius_meters = mp::kPlanetRadiusDefault;
  Uvec mp_projection_point;
  std::array<Uvec, 3> mp_frame{};  // F1, F2, F3, right-handed
  mp_Rotation mp_output_rotation{};
  mp_Rotation mp_output_rotation_inverse{};
  mp_Cone_Constants mp_cone_constants;
  double mp_x_projpoint_meters = 0.0;
  double mp_y_projpoint_meters = 0.0;
  double mp_y_azimuth_radians = 0.0;
  bool mp_xy_frame_used = false;
  mp_Affine mp_xy_affine{};
  mp_Affine mp_xy_affine_inverse{};

  // ------------------------------------------------------------ rind --
  // Index side - 1 for sides 1 to 4, end - 1 for ends 1 and 2.
  std::array<mp_Rind_Wall, 4> mp_rind_walls{};
  std::array<std::array<Uvec, 2>, 4> mp_rind_corner{};
  std::array<std::array<std::int32_t, 2>, 4> mp_rind_adjacency{};
  std::int32_t mp_rind_side_count = 0;
  bool mp_seam_defined = false;
  Uvec mp_seam_axis;
  double mp_seam_azimuth = 0.0;

  // ------------------------------------------ current points of the open path --
  std::array<double, 2> mp_current_l3{-9e25, -9e25};  // x, y metres; -9e25 when ended
  std::array<double, 2> mp_current_l7{};               // lon, lat degrees
  std::array<double, 2> mp_current_l6{};               // theta, phi radians
  Uvec mp_current_uvec;

  // A saved copy exists (DSave_mp_State); never cleared.
  bool mp_state_saved = false;

  bool operator==(const mp_State&) const = default;

  // Wall, corner and adjacency of a side numbered 1 to 4 (end 1 or 2).
  mp_Rind_Wall& wall(int side) { return mp_rind_walls[side - 1]; }
  const mp_Rind_Wall& wall(int side) const { return mp_rind_walls[side - 1]; }
  Uvec& corner(int side, int end) { return mp_rind_corner[side - 1][end - 1]; }
  std::int32_t& adjacency(int side, int end) { return mp_rind_adjacency[side - 1][end - 1]; }
};

mp_State& mp_state();

// Back to the state before any call: the projection state, its saved copy
// and the unit of flat-Earth (x, y) data.
void Reset_Projection_State();

// The zoom: page = window centre + (2834.645688 / s) Rot(r) (p - (x0, y0)),
// with the map window centre of ai_Page read now, so it is called after
// DBegin_Page.  scale_denominator: the map scale 1 : s at the map-plane
// origin, positive (not checked); x_center, y_center: the map-plane point
// (metres) put at the window centre; rotation: radians counter-clockwise.
// Absent arguments are 0.  Never stops.
void DSet_Zoom(const double& scale_denominator, const double& x_center = 0.0,
               const double& y_center = 0.0, const double& rotation = 0.0);
// Forward and inverse zoom affines: map-plane metres to page points and back;
// before DSet_Zoom both map to (0, 0).  Never stop.
void DL3_to_Page(const double& x, const double& y, double& page_x, double& page_y);
void DPage_to_L3(const double& page_x, const double& page_y, double& x, double& y);

// Keeps one copy of the whole state (walls, wall count and seam included);
// restoring brings all of it back and may be repeated.  Saving before
// DSet_Zoom, and restoring before any save, stop with a message and
// Traceback.
void DSave_mp_State();
void DRestore_mp_State();
