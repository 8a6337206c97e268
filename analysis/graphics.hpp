// The graphics section: one Adobe Illustrator map per class of unfit misfit,
// each built from the misfit-vector layer, any overlays the user picks from
// the menu, a graticule or kilometre mesh, and optional top titles.
//
// The settings of the section keep every answer for the next overlay and the
// next map of the run; the per-map state starts afresh with each map.
// Everything here goes to the console only (the log is closed by then).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "analysis/run_data.hpp"

namespace triage {

// Settings of the whole section; texts are held without trailing blanks.
struct Graphics_Settings {
  double dip_tick_points = 6.0;
  double benchmark_points = 4.0;
  double projection_Ma = 10.0;
  double volcano_points = 7.0;
  std::int32_t graticule_minutes = 60;
  std::int32_t fiducial_km = 100;
  std::string volcano_file = "Volcanoes.dat";
  std::string basemap_file;
  std::string grid_file;
  std::string fault_file;
  std::string last_top_title;
  std::string last_subtitle;
  bool include_dig_titles = false;
  std::int32_t dig_title_alignment = 1;
  // Folder put before the new .ai file name (blank: the current folder); the
  // set-up dialogue may replace it, and the grid outline is written there.
  std::string path;
};

// State of the map being drawn.
struct Class_Map {
  static constexpr std::int32_t max_title_options = 20;
  std::int32_t map_class = 3;
  std::string map_ai_name;
  std::array<std::string, max_title_options> title_options{};
  std::int32_t n_title_options = 0;
  double right_legend_used = 0.0;
  double bottom_legend_used = 0.0;
  bool first_layer_pending = true;
  bool use_run_files = true;
  std::int32_t overlay_type = 0;
  bool any_xy = false;
  std::string top_title;
  std::string subtitle;
};

// A fresh map of the class: counters zero, no suggestions, the output name
// "g_unfit_residuals-class" + digit + ".ai".
Class_Map New_Class_Map(std::int32_t map_class);

// Offers a title line (blank texts and repeats are ignored; once 20 are held,
// a new one replaces the 20th).
void Add_Title_Suggestion(Class_Map& map, std::string_view text);

// The legend strip of the next legend: the reserved one, or of two reserved
// strips the one with more room left (a tie goes to the right strip).
void Choose_Legend_Side(const Class_Map& map, bool& use_bottom, bool& use_right);

// Room in the legend strips, reckoned as the legends reckon their labels: a
// text of n characters at size s is 0.5 x s x n points wide, rises 0.75 x s
// above its baseline and falls 0.21 x s below it.
double Legend_Text_Width(std::string_view text, double size);
inline constexpr double legend_descent = 0.21;
// True when the bottom strip still holds an item of the given width from its
// cursor on, or the right strip one of the given width and height below its
// cursor; otherwise a console WARNING that the item is left out, and false.
bool Bottom_Legend_Holds(const Class_Map& map, double width, std::string_view item);
bool Right_Legend_Holds(const Class_Map& map, double width, double height, std::string_view item);

// The caption of the class map (1, 2 or 3).
std::string_view Class_Caption(std::int32_t map_class);

// Console progress lines of a layer: " Working on <what>...." after an empty
// line, then "+Working on <what>....DONE." over it.
void Working_On(std::string_view what);
void Working_Done(std::string_view what);
// The tone that ends every layer.
void Layer_Beep();

// Prompt_Real asked again (flash-by off) until the answer lies in
// (0, most], or [0, most] when zero_allowed; `unit` follows the bound in the
// message.  def and answer may be one variable.
void Prompt_Real_Within(std::string_view prompt, const double& def, double& answer, bool zero_allowed, double most,
                        std::string_view unit);
// A symbol size in page points: at most the page's shorter side.
void Prompt_Symbol_Points(std::string_view prompt, double& points, bool zero_allowed);

// The layers of one open page, from the misfit-vector layer through the
// overlay loop, the graticule or mesh and the title step (not DEnd_Page).
void Draw_Map_Layers(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map);
void Overlay_Loop(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map);
void Graticule_Step(Graphics_Settings& settings);
void Title_Step(Graphics_Settings& settings, Class_Map& map);

// The whole section: notices, then the maps of classes 1 (when the log listed
// a reference-frame perturbation), 2 (a local one) and 3, then the closing
// notice and pause.
void Graphics_Section(const Triage_Run& run);

}  // namespace triage
