// The rind: up to four walls bounding the part of the sphere a projection may
// show.  Side 3 lies toward the frame's F3 (the projection's north), side 1
// opposite it (also the single wall of the azimuthals), side 4 at the west end
// of the projection's longitudes and side 2 at the east end; around the rind
// the sides follow 3, 4, 1, 2, and the second end of one meets the first end
// of the next.
#pragma once

#include "projection/uvec.hpp"

// Checks the walls set up, gives every side its default corners, and works
// out the corners and adjacency where neighbouring walls meet.
void DFinish_Rind(const Uvec& P);

// 'I' inside the rind, 'B' on a wall, 'O' outside.
char DRind_InOut(const Uvec& p);

// Whether the shorter great arc from S to E lies clearly clear of the circle
// of every wall in use (great_arc_cap, arc_clear_of_circle), so that
// DCircles_Intersect finds no crossing of it with any wall.
bool DGreat_Arc_Clear_of_Walls(const Uvec& S, const Uvec& E);
// The same for a short step from S to E along the circle about `pole`
// through E (short_small_arc_cap).
bool DSmall_Arc_Clear_of_Walls(const Uvec& pole, const Uvec& S, const Uvec& E);
