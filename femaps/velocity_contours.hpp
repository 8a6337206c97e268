// Bands and contour lines of the speed (velocity magnitude) of a horizontal
// velocity field on one spherical 3-node element, drawn as level-5 paths.
//
// The velocity is interpolated from its south and east components at the
// nodes by the vector nodal functions of the element, so its speed is not
// linear: the routine samples the sides for the crossings of each contour
// level, traces every contour across the element by predictor-corrector
// steps as a chain of small-circle arcs, walks downhill and uphill for an
// interior minimum and maximum and traces their closed contours, and joins
// contour arcs and side pieces into band areas.  A side whose speed stays on
// a level is a line of it, stroked unless all three sides are (a plateau on
// the level, filled in one band), and bounds the band of the speeds just
// inside it.  A caller colours a grid by calling once per element.  Nothing
// is drawn outside the element.  An element whose contours cannot be traced
// across it, or do not fit the work lists, is coloured from its three node
// speeds instead, with a console warning; closed contours about an interior
// extremum that do not fit are left out, with a warning.
#pragma once

#include <array>
#include <cstdint>

#include "projection/uvec.hpp"

inline constexpr std::int32_t ck_velocity_workspace = 1000;

// The element number given to the element functions; every call raises it.
std::int32_t& ck_velocity_element();

// The work lists of one call.
struct ck_Velocity_Work {
  // Contour entry points: level, azimuth of the contour leaving the point
  // into the element, usable (for interior walks: true at a minimum).
  std::int32_t entry_count = 0;
  std::array<Uvec, ck_velocity_workspace> entry_point{};
  std::array<double, ck_velocity_workspace> entry_level{};
  std::array<double, ck_velocity_workspace> entry_direction{};
  std::array<bool, ck_velocity_workspace> entry_usable{};

  // Pieces of bands and lines: a contour level or a band middle, whether the
  // piece lies on a level, how many bands may still use it, links (1-based,
  // 0 none) along one traced contour, the circle carrying it from start to
  // end counter-clockwise about its pole, and higher speed on its left.
  std::int32_t piece_count = 0;
  std::array<double, ck_velocity_workspace> piece_value{};
  std::array<bool, ck_velocity_workspace> piece_on_level{};
  std::array<std::int32_t, ck_velocity_workspace> piece_uses{};
  std::array<std::int32_t, ck_velocity_workspace> piece_previous{};
  std::array<std::int32_t, ck_velocity_workspace> piece_next{};
  std::array<Uvec, ck_velocity_workspace> piece_start{};
  std::array<Uvec, ck_velocity_workspace> piece_end{};
  std::array<Uvec, ck_velocity_workspace> piece_pole{};
  std::array<bool, ck_velocity_workspace> piece_higher_left{};
  std::array<bool, ck_velocity_workspace> piece_selected{};

  // Level crossings of one sampling step.
  std::int32_t root_count = 0;
  std::array<double, ck_velocity_workspace> root_parameter{};
  std::array<double, ck_velocity_workspace> root_level{};
};

// group: 0 bands and lines, 1 bands only, 2 lines only, other values draw
// nothing.  low and high are widened by the speeds found.
void Contour_3Node_Sphere_Velocity(const Uvec& u1, const Uvec& u2, const Uvec& u3,
                                   const double& south1, const double& east1, const double& south2,
                                   const double& east2, const double& south3, const double& east3,
                                   double& low, double& high, const double& contour_interval,
                                   const double& mid_value, const bool& low_blue,
                                   const std::int32_t& group);
// The same with the caller's work lists, which keep what the call left in them.
void Contour_3Node_Sphere_Velocity(const Uvec& u1, const Uvec& u2, const Uvec& u3,
                                   const double& south1, const double& east1, const double& south2,
                                   const double& east2, const double& south3, const double& east3,
                                   double& low, double& high, const double& contour_interval,
                                   const double& mid_value, const bool& low_blue,
                                   const std::int32_t& group, ck_Velocity_Work& work);

// count + 1; a full list (1000) stops the run.
std::int32_t Next_WorkSpace_Index(std::int32_t& count);

// The pole of the circle through A and B that is tangent at A to the
// direction (south, east) there; travel from A to B runs counter-clockwise
// about it.
void DPole_of_Tangent_Circle(const Uvec& A, const double& tangent_south, const double& tangent_east,
                             const Uvec& B, Uvec& pole);
