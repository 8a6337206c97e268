// The bands of the page outside the map window: the bottom and right legend
// boxes, the top titles, and colour-bar legends of a scalar coloured in bands
// (one box per contour band, coloured like the map's bands).
//
// Everything is drawn on level 1 (page points, unclipped).  Labels are drawn
// at font size nint(ai_legend_gap) and reckoned 0.5 x ai_legend_gap points
// wide per character when room is checked.
#pragma once

#include <string>
#include <string_view>

// The reserved legend rectangles in page points.  No reservation is tested:
// call them only for a legend reserved in DBegin_Page.
void DBottomLegend_Box(double& x_left, double& x_right, double& y_bottom, double& y_top);
void DRightLegend_Box(double& x_left, double& x_right, double& y_bottom, double& y_top);

// The two title lines above the map window; a blank line is left out.
void DTop_Titles(std::string_view line1, std::string_view line2);

// A colour bar of low_value..high_value in bands of contour_interval, coloured
// as DSet_Fill_by_Value colours the map (mid_value, low_blue), with contour
// lines at the multiples of the interval, numeric labels and the units.
void DBar_in_BottomLegend(const double& low_value, const double& high_value, const double& contour_interval,
                          const double& mid_value, const bool& low_blue, std::string_view units);
void DBar_in_RightLegend(const double& low_value, const double& high_value, const double& contour_interval,
                         const double& mid_value, const bool& low_blue, std::string_view units);
