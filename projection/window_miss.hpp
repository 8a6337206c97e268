// A cheap and certain test that a stroked line on the sphere draws nothing
// in the map window, so that a caller may leave it out without changing the
// page.
#pragma once

#include <vector>

#include "projection/uvec.hpp"

// A point of a line and the radius (radians) of the ball about it that
// holds the part of the line it stands for and every point the drawing
// works out for that part (piece ends, control points, wall crossings).
struct Line_Sample {
  Uvec p;
  double arc = 0.0;
};

// Whether a stroked, unfilled path surely leaves nothing in the map window,
// given samples in order along it such that the balls of two neighbours
// hold every point the drawing works out for the line between them (closed:
// the last and the first are neighbours too), and three of a sample's arcs
// about it hold every point that the drawing's points there are projected
// near (their piece: an arc holds at least half of a step).  Sure when the page points of
// every ball not wholly beyond a rind wall lie, by the projection's page
// reach and on either side of the Mercator's seam, clear beyond an edge
// line of the window that its neighbours' lie beyond as well: then every
// drawn piece lies beyond one edge line.  False whenever that is not sure:
// no page open, zoom or projection not set, a path open, projections other
// than the Mercator and the azimuthals, or no bound.
bool DLine_Surely_Off_Window(const std::vector<Line_Sample>& samples, bool closed);
