// A rule shared by the one-element contouring routines (linear and quadratic
// triangles, velocity magnitude): the limit on the contour levels one element
// may need.
#pragma once

#include <cstdint>
#include <string_view>

// More levels than this in one element means the contour interval is far too
// small for the data: the run stops instead of writing them.
inline constexpr std::int32_t ck_max_element_levels = 500;

// The number of levels k ci with lo <= k ci <= hi, counted without integer
// overflow.
double Element_Level_Count(double lo, double hi, double contour_interval);

// Stops the run, naming the routine, the interval and the count, when the
// values lo..hi of one element span more than ck_max_element_levels levels.
void Check_Element_Levels(std::string_view routine, double lo, double hi, double contour_interval);
