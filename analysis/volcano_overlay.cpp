// The volcano overlay: a filled triangle at every volcano of a fixed-column
// volcano list, and a one-symbol key.
#include <algorithm>
#include <string>

#include "analysis/map_layers.hpp"
#include "console/number.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/legends.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"

namespace triage {

namespace {

// The azimuth is in radians clockwise from north and the arc in radians on the unit sphere; the
// pole that DTravel_Uvec also returns is dropped.
Uvec travelled(const Uvec& from, double azimuth, double arc) {
  Uvec pole, end;
  DTravel_Uvec(azimuth, from, arc, pole, end);
  return end;
}

// x and ya place the apex, in page points. Half a base of 0.57735 vp (1/sqrt(3)) under a height of
// vp makes the triangle equilateral, like those on the map.
void volcano_key(const std::string& fill, double x, double ya, double vp) {
  DBegin_Group();
  DSet_Fill_or_Pattern(false, fill);
  DSet_Stroke_Color("foreground");
  DSet_Line_Style(0.6, false);
  DNew_L12_Path(1, x, ya);
  DLine_To_L12(x - 0.57735 * vp, ya - vp);
  DLine_To_L12(x + 0.57735 * vp, ya - vp);
  DLine_To_L12(x, ya);
  DEnd_L12_Path(true, true, true);
  DSet_Fill_or_Pattern(false, "foreground");
  DL12_Text(1, x, ya - vp - 12.0, 0.0, 12, 0.5, 0.0, "Recent");
  DL12_Text(1, x, ya - vp - 24.0, 0.0, 12, 0.5, 0.0, "volcano");
  DEnd_Group();
}

}  // namespace

// Offsets count from 0, so latitude is in columns 62-67 with its hemisphere in 69, and longitude
// in 71-77 with its hemisphere in 79. Padding to 132 keeps these accesses in range on short lines.
// When the longitude fails, lat has already been overwritten.
bool Volcano_Position(std::string_view text, double& lon, double& lat) {
  const std::string line = rt::pad_cut(text, 132);
  const std::string_view v(line);
  if (!fnum::read_real_field(v.substr(61, 6), 3, 0, false, lat)) return false;
  if (!fnum::read_real_field(v.substr(70, 7), 3, 0, false, lon)) return false;
  if (line[68] == 'S') lat = -lat;
  if (line[78] == 'W') lon = -lon;
  return true;
}

void Volcano_Overlay(Graphics_Settings& settings, Class_Map& map) {
  rt::TextFile file;
  // Repeats until a file opens; there is no other way out of the loop.
  for (;;) {
    rt::write_record(" ");
    Prompt_Character("Which file has the volcano locations?", settings.volcano_file, settings.volcano_file);
    if (file.open(std::string(rt::trim_right(settings.volcano_file)))) break;
    rt::write_record(" ERROR: File not found.");
    Press_Enter();
    Flashby_Off();
  }
  const std::string name(rt::trim_right(settings.volcano_file));
  Add_Title_Suggestion(map, "Volcanoes");
  if (name == "Volcanoes.dat") Add_Title_Suggestion(map, "Smithsonian Institution, Global Volcanism Project");
  rt::write_record(" ");
  Prompt_Symbol_Points("How many points high shall symbols be?", settings.volcano_points, false);

  // Kept in a variable because the key is drawn with the same fill later on.
  const std::string fill = ai_page().ai_using_color ? "background" : "gray______";
  DSet_Fill_or_Pattern(false, fill);
  DSet_Stroke_Color("foreground");
  DSet_Line_Style(0.6, false);
  Working_On("volcanoes");
  DBegin_Group();
  const mp_State& mp = mp_state();
  const double vp = settings.volcano_points;
  std::string line;
  for (;;) {
    const rt::TextFile::Status status = file.next(line, 132);
    if (status == rt::TextFile::Status::End) break;
    double lon = 0.0, lat = 0.0;
    // The read status is tested first, so a line that failed to read is never parsed. One bad line
    // ends the run.
    if (status == rt::TextFile::Status::Error || !Volcano_Position(line, lon, lat)) {
      rt::write_record(" ");
      rt::write_record(" ERROR: Bad line of data in file " + name + ":");
      rt::write_record(" " + std::string(rt::trim_right(line)));
      rt::stop_terminated();
    }
    Uvec u;
    DLonLat_to_Uvec(lon, lat, u);
    // Radians of arc per point of symbol height; 0.0003527777 is one point in metres. At
    // 1:10,000,000 on a radius of 6371000 m, 12 points are 0.00423 m on paper, 42333 m on the
    // ground and 0.00664 radian, before the local DInverse_Scale_Factor.
    const double s = DInverse_Scale_Factor(u) * mp.mp_scale_denominator * 0.0003527777 / mp.mp_radius_meters;
    // The apex lies two thirds of the height north of the volcano, which puts the triangle's
    // centroid on it.
    const Uvec apex = travelled(u, 0.0, 0.6666 * vp * s);
    // 3.665 and 2.618 are 210 and 150 degrees, 30 either side of south; a side of 1.1547 vp
    // (2/sqrt(3)) then gives a height of vp.
    const Uvec left = travelled(apex, 3.665, 1.1547 * vp * s);
    const Uvec right = travelled(apex, 2.618, 1.1547 * vp * s);
    DNew_L45_Path(5, apex);
    DGreat_To_L45(left);
    DGreat_To_L45(right);
    DGreat_To_L45(apex);
    DEnd_L45_Path(true, true, true);
  }
  DEnd_Group();
  DSet_Fill_or_Pattern(false, "foreground");
  file.close();

  bool use_bottom = false, use_right = false;
  Choose_Legend_Side(map, use_bottom, use_right);
  double x_left, x_right, y_bottom, y_top;
  // The key's half width: its wider text or the triangle's half base.
  const double half = std::max(0.5 * Legend_Text_Width("volcano", 12.0), 0.57735 * vp);
  if (use_bottom) {
    const double used = 37.0 + half;   // from the strip's cursor to the key's right end
    if (Bottom_Legend_Holds(map, used, "volcano key")) {
      DBottomLegend_Box(x_left, x_right, y_bottom, y_top);
      // With the apex 12 + vp above the strip's middle, "Recent" has its baseline on the middle
      // and "volcano" 12 points below.
      volcano_key(fill, x_left + 37.0 + map.bottom_legend_used, (y_bottom + y_top) / 2.0 + 12.0 + vp, vp);
      // Advances at least 60 points: a half width of 20 uses 57 and moves 60, one of 30 moves 67.
      map.bottom_legend_used += std::max(60.0, used);
    }
  } else if (use_right) {
    // Down to the descenders of "volcano", the lower of its two lines.
    const double height = 14.0 + vp + 24.0 + legend_descent * 12.0;
    if (Right_Legend_Holds(map, 2.0 * half, height, "volcano key")) {
      DRightLegend_Box(x_left, x_right, y_bottom, y_top);
      volcano_key(fill, (x_left + x_right) / 2.0, y_top - 14.0 - map.right_legend_used, vp);
      map.right_legend_used += 38.0 + vp;
    }
  }
  Working_Done("volcanoes");
  Layer_Beep();
}

}  // namespace triage
