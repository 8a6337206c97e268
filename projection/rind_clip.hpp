// Clipping of level-5 paths (unit vectors) at the rind of the projection:
// as lines, cut where they cross a wall (the seam lies between two walls),
// or as regions, where a filled path is rebuilt along the rind walls.  What
// survives goes on as level-4 paths.
#pragma once

#include <cstdint>

#include "projection/uvec.hpp"

// p lies inside or on the rind and its page point inside or on the map window.
bool DVisible(const Uvec& p);

// Clips every pending level-5 path as lines.
void DProcess_L5_Paths();
// Clips every pending level-5 path as a region.
void DProcess_L5_Regions();

// The closed level-4 or level-5 path in the slot turns clockwise.
bool DClockways(const std::int32_t& slot);
// Adds small-circle steps along the rind walls to the open level-4/5 path,
// from the rind point at position `from` to the point `to` at position
// `to_position`; clockwise walks toward falling positions.  A rind position
// is a side number plus the fraction of the way along that side's wall.
void DTrace_Rind(const double& from, const bool& clockwise, const Uvec& to,
                 const double& to_position);
