// The page and projection settings of the map set-up dialogue, and the
// settings file Chart_Kit.ini that keeps them between runs.
//
// The file has 31 lines in fixed order: a 12-character value, " = " and the
// key, except lines 13 and 14, which hold the model and the new .ai file
// names alone.  Each line is read on its own; only its first value counts,
// so the keys are never checked.  Lengths are points, map-plane values
// metres, angles radians, longitudes and latitudes degrees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/angles.hpp"
#include "projection/mp_state.hpp"

struct ck_Settings {
  std::int32_t unit_choice = 2;  // page questions in 1 millimetres, 2 inches, 3 points
  double paper_width_points = 792.0;
  double paper_height_points = 612.0;
  bool black = false;  // white marks on a black background
  double top_margin_points = 88.0;
  double left_margin_points = 15.0;
  double right_margin_points = 18.0;
  double bottom_margin_points = 18.0;
  bool plan_toptitles = true;
  bool plan_rightlegend = false;
  bool plan_bottomlegend = true;
  bool using_color = true;
  std::string model_ai_file = "AI7Frame.ai";  // may include a folder; at most 80 characters
  std::string new_ai_file = "map.ai";         // without the caller's folder; at most 80 characters
  double scale_denominator = 1.534E8;
  bool default_xy = true;        // all input files are round-Earth (lon,lat)
  std::int32_t xy_choice = 1;    // unit of (x,y) data, 1 to 6
  double x_center_meters = 0.0;  // map-plane point at the centre of the map window
  double y_center_meters = 0.0;
  double xy_wrt_page_radians = 0.0;  // counter-clockwise rotation of the map on the page
  mp_Projection projection_choice = mp_Projection::mercator;  // none only for (x,y) data, drawn without projection
  double radius_meters = 6371000.0;
  double lon = 180.0;  // map centre (round-Earth) or projection point (flat-Earth)
  double lat = 0.0;
  double belt_azimuth_radians = angle::kHalfPi;
  double cone_lon = 0.0;
  double cone_lat = 90.0;
  double standard_parallel_gap_radians = 0.5235987755982989;
  double x_projpoint_meters = 0.0;  // flat-Earth: the projection point in the data's (x,y)
  double y_projpoint_meters = 0.0;
  double y_azimuth_radians = 0.0;  // flat-Earth: azimuth of the data's +y axis there

  bool operator==(const ck_Settings&) const = default;
};

inline constexpr const char* ck_settings_file = "Chart_Kit.ini";

enum class ck_Ini_Status { Missing, Ok, Unreadable, NotAFile };

// The longest line of the file that is read; a longer one is bad data.
inline constexpr std::size_t ck_ini_longest_line = 1024;

// Reads the settings file into s.  Missing: there is no file of that name,
// s is left alone.  NotAFile: the name leads to a folder, a device or a
// pipe, which is never read.  Unreadable: the file cannot be read, a line is
// missing, longer than ck_ini_longest_line or holds a NUL byte, a value does
// not read as its field's type, a real exceeds 1E300 in magnitude, or a value
// is one the set-up cannot use (a scale below 1, a radius not positive, a
// negative gap between the standard parallels, a projection outside 0 to 10,
// projection 0 for round-Earth data, a latitude beyond 90 degrees, a paper
// side below 72 points, a negative margin, margins that overlap); s then
// holds whatever was read.
ck_Ini_Status Read_Chart_Kit_Ini(ck_Settings& s, const std::string& path = ck_settings_file);

// The 31 lines of the file, without line ends.  A value too wide for its
// field is written as asterisks.
std::vector<std::string> Chart_Kit_Ini_Lines(const ck_Settings& s);

// Whether value, stored in the given field, reads back: it is written as a
// number (not as asterisks) and is at most 1E300 in magnitude.
bool Chart_Kit_Ini_Fits(double ck_Settings::*field, double value);

// 0 when the file can be rewritten as Write_Chart_Kit_Ini does it (a
// temporary file can be made beside it and renamed over it); otherwise the
// errno value of the failure.
int Chart_Kit_Ini_Rewritable(const std::string& path = ck_settings_file);

// Writes the file through a temporary file in the same folder renamed over
// the old one, so a failed write leaves the old file as it was.  A failure is
// a run-time error.
void Write_Chart_Kit_Ini(const ck_Settings& s, const std::string& path = ck_settings_file);
