// The layers of a class map: the misfit-vector layer that every map begins
// with, and the overlays of the menu (digitised basemap, grid outline, fault
// traces, volcanoes) with their keys in the legend strips.  Each layer writes
// its progress lines, adds its title suggestions, advances the legend counters
// by what it drew and ends with the layer tone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/graphics.hpp"
#include "analysis/run_data.hpp"

namespace triage {

// ------------------------------------------------------- misfit vectors --
// The histogram of the speeds of the visible benchmarks, the console lines
// (15 rows, the axis and the label row), each with its control character.
std::vector<std::string> Speed_Histogram(const std::vector<double>& visible_speed);
// Benchmarks, 95% ellipses, site labels and misfit vectors of the map's
// class, and the velocity legend.
void Misfit_Vector_Layer(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map);

// ------------------------------------------------------------ volcanoes --
// Longitude and latitude of one line of the volcano list (taken as 132
// columns); false when a field does not read.
bool Volcano_Position(std::string_view line, double& lon, double& lat);
void Volcano_Overlay(Graphics_Settings& settings, Class_Map& map);

// --------------------------------------------------------- fault traces --
// Trace colour (with colour on) and tick symbol (' ' none) of a type letter.
void Fault_Kind_of(char letter, bool dip_known, double dip, std::string& color, char& symbol);
void Fault_Trace_Overlay(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map);
void Plot_Fault_Traces(const Graphics_Settings& settings);
void Fault_Key_Right(double& right_legend_used, const double& dip_tick_points);
void Fault_Key_Bottom(Class_Map& map, const double& dip_tick_points);
// A file found a moment ago cannot be opened: the message, a pause, the stop.
[[noreturn]] void Missing_Input_File(std::optional<std::string_view> name = std::nullopt);

// --------------------------------------------- basemap and grid outline --
void Basemap_Overlay(Graphics_Settings& settings, Class_Map& map);
// Scans a .dig file: whether its latitudes (second numbers) look like
// degrees, and whether it has title lines.
void Dig_Type(const std::string& file_name, const std::int32_t& unit, bool& dig_lonlat, bool& dig_has_titles);
// One point line of the outline file: a blank, then longitude and latitude
// as signed scientific fields.
std::string Outline_Point_Line(double lon, double lat);
// The outline file of a grid: "outline_of_" + the grid file's name + ".dig",
// in the folder of `path` for a plain name, in the grid's own folder when the
// name has one ("sub/grid.feg" gives "sub/outline_of_grid.feg.dig").
std::string Outline_File_Name(std::string_view path, const std::string& grid_name);
void Grid_Outline_Overlay(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map);
[[noreturn]] void Refuse_Fault_Elements();

}  // namespace triage
