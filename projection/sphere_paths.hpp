// Paths on the sphere, drawing levels 4 to 7: a start point followed by
// steps along great circles or along small circles about a given pole.
//
// Level 7 takes longitude and latitude in degrees, level 6 colatitude theta
// and longitude phi in radians, level 5 unit vectors to be clipped at the
// rind and level 4 unit vectors known to lie inside it.  Layout of a stored
// point (six reals; the curve flag marks a small-circle step):
//   levels 4, 5  start (x, y, z, 0, 0, 0); great step end (x, y, z, 0, 0, 0);
//                small step (pole x, y, z, end x, y, z)
//   level 6      start (theta, phi, x, y, z, 0); great step (theta, phi, x, y, z, 0);
//                small step (pole theta, phi, end theta, phi, 0, 0)
//   level 7      the same with (lon, lat) in degrees
// where (x, y, z) is the point's unit vector, worked out once as the point
// is given (it is needed then for the current point) and taken as it is on
// level 6: the same vector that (theta, phi) gives.
// A great step runs along the shorter arc; a small step runs counter-clockwise
// about its pole seen from above it, a whole turn when it ends where it began.
//
// Ending a path reduces it at once, level by level, to the page: when the
// ender returns it has been written and its slot is free.  With the region
// option true a level-5 path is clipped at the rind as a region, otherwise as
// lines.
#pragma once

#include <cstdint>
#include <optional>

#include "projection/uvec.hpp"

void DNew_L45_Path(const std::int32_t& level, const Uvec& start);
void DGreat_To_L45(const Uvec& end);
void DSmall_To_L45(const Uvec& pole, const Uvec& end);
// The small circle through the current point, `through` and `end`.
void DSmall_Through_L45(const Uvec& through, const Uvec& end);
void DEnd_L45_Path(const bool& close, const bool& stroke, const bool& fill,
                   std::optional<bool> region = std::nullopt);

void DNew_L67_Path(const std::int32_t& level, const double& a, const double& b);
void DGreat_To_L67(const double& a, const double& b);
void DSmall_To_L67(const double& pole_a, const double& pole_b, const double& a, const double& b);
// A filled path whose last point is not its start gets a closing great step.
void DEnd_L67_Path(const bool& close, const bool& stroke, const bool& fill,
                   std::optional<bool> region = std::nullopt);

// Convert every pending level-7 path to level 6, every level-6 path to
// level 5, and clip it.
void DProcess_L7_Paths(std::optional<bool> region = std::nullopt);
void DProcess_L6_Paths(std::optional<bool> region = std::nullopt);
