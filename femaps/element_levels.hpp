// Rules shared by the one-element contouring routines (linear and quadratic
// triangles, velocity magnitude): the limit on the contour levels one element
// may need, and which of two elements sharing a side that lies on a contour
// level strokes it.
#pragma once

#include <cstdint>
#include <string_view>

#include "projection/uvec.hpp"

// More levels than this in one element means the contour interval is far too
// small for the data: the run stops instead of writing them.
inline constexpr std::int32_t ck_max_element_levels = 500;

// The number of levels k ci with lo <= k ci <= hi, counted without integer
// overflow.
double Element_Level_Count(double lo, double hi, double contour_interval);

// Stops the run, naming the routine, the interval and the count, when the
// values lo..hi of one element span more than ck_max_element_levels levels.
void Check_Element_Levels(std::string_view routine, double lo, double hi, double contour_interval);

// A side lying on a contour level is shared by two elements that run along it
// in opposite directions (both counter-clockwise); the one running from its
// lesser end (x, then y, then z) strokes it, so every such side is drawn
// exactly once.
inline bool Strokes_Level_Side(double xa, double ya, double xb, double yb) {
  return xa < xb || (xa == xb && ya < yb);
}
inline bool Strokes_Level_Side(const Uvec& a, const Uvec& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}
