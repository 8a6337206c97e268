// Drawing of .dig polyline files: digitised segments, each of up to three
// title lines, point lines and an end line.
//
// A line is, in this order:
//  1. an end line: its first three characters are "***";
//  2. a point line: its first character is a blank, no T, t, F or f occurs
//     in its first 24 characters, and it reads as two free-format numbers
//     (x and y in flat-Earth units, or longitude and latitude in degrees);
//     further items are ignored;
//  3. a title line: every other line; its first 26 characters, left-adjusted,
//     are the title.
// Titles come before the points of their segment; a title line after a point
// and before the end line is a format error that stops the run.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// Draws the .dig file on level 3 (points in flat-Earth units times
// ck_xy_meters_per_unit) or level 7 (great-circle steps between longitude,
// latitude points).  Each segment is stroked, and closed and filled when
// close_and_fill is true.  title_mode 0 draws the segments only; 1 only their
// titles, centred on the mean of the segment's points; 2 only their titles,
// along the segment's first leg.  region (level 7) is passed on to the end of
// each segment's path.  done is false, with nothing drawn, when the file
// cannot be opened.  unit is the file number the caller set aside; the file
// is opened and closed here.
void DPlot_Dig(const std::int32_t& level, std::string_view file_name, const bool& close_and_fill,
               const std::int32_t& unit, bool& done, std::optional<std::int32_t> title_mode = {},
               std::optional<bool> region = {});
