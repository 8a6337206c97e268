// A cheap and certain test that a stroked line on the sphere draws nothing
// in the map window, so that a caller may leave it out without changing the
// page.
#pragma once

#include <vector>

#include "illustrator/ai_page.hpp"
#include "projection/uvec.hpp"

// The edge lines of the map window that the page point (px, py) lies clear
// beyond by more than `reach` + 1 page points, as bits (left 1, right 2,
// bottom 4, top 8): the window clipper finds nothing of a piece whose
// points all lie beyond one of them.
// Inline: the level-4 drawing asks it for steps of stroked paths.
inline unsigned DWindow_Edges_Clear(double px, double py, double reach) {
  const ai_Page& w = ai_page();
  const double d = reach + 1.0;
  return (px < w.ai_window_left - d ? 1u : 0u) | (px > w.ai_window_right + d ? 2u : 0u) |
         (py < w.ai_window_bottom - d ? 4u : 0u) | (py > w.ai_window_top + d ? 8u : 0u);
}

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
