/*
 * Runs the interactive session that draws up to three residual maps, one for each class of
 * velocity misfit, and supplies the helpers that its layers share. Graphics_Section loops over the
 * classes; for each map it sets up the page, then adds overlays, the grid of reference lines and
 * the titles, in that order, before it ends the page. A Class_Map holds the state of one map, such
 * as its title suggestions and the legend space already used, and starts afresh for each class.
 * Graphics_Settings lives through the whole loop, so answers given for one map can serve as
 * defaults for the next.
 */
#include "analysis/graphics.hpp"

#include <algorithm>
#include <string>

#include "analysis/map_layers.hpp"
#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/graticule.hpp"
#include "overlays/legends.hpp"
#include "projection/mp_state.hpp"
#include "projection/prompter.hpp"

namespace triage {

namespace {

std::string trimmed(std::string_view s) { return std::string(rt::trim_right(s)); }

// Only spaces count as blank, so a tab does not; empty text is blank too.
bool is_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

void rule(int hyphens) { rt::write_record(" " + std::string(static_cast<std::size_t>(hyphens), '-')); }

}  // namespace

// The class is written with I1, a field one column wide, so map_class must be a single digit;
// class 2 gives g_unfit_residuals-class2.ai.
Class_Map New_Class_Map(std::int32_t map_class) {
  Class_Map map;
  map.map_class = map_class;
  map.map_ai_name = "g_unfit_residuals-class" + ff::format("(I1)", {map_class}) + ".ai";
  return map;
}

// Puts text on the list that Title_Step offers, unless it is blank or already there.
void Add_Title_Suggestion(Class_Map& map, std::string_view text) {
  if (is_blank(text)) return;
  std::string_view t = rt::trim_right(text);
  // The return for blank text above guarantees a character to find here; npos would otherwise be
  // passed to remove_prefix.
  t.remove_prefix(t.find_first_not_of(' '));
  // The cut to 132 characters can leave blanks at the new end, hence the second trim. Duplicates
  // are compared after this, so two texts that differ only beyond character 132 count as one
  // option.
  const std::string option = trimmed(t.substr(0, std::min<std::size_t>(t.size(), 132)));
  for (std::int32_t k = 0; k < map.n_title_options; ++k)
    if (map.title_options[static_cast<std::size_t>(k)] == option) return;
  // Once the list is full the count stays at its maximum, and the new option replaces the last one
  // instead of running past the array.
  map.n_title_options = std::min(map.n_title_options + 1, Class_Map::max_title_options);
  map.title_options[static_cast<std::size_t>(map.n_title_options - 1)] = option;
}

// Picks the strip for the next legend item. With one strip reserved that one is used, and with
// none both flags come back false; the choice below matters only when both are reserved.
void Choose_Legend_Side(const Class_Map& map, bool& use_bottom, bool& use_right) {
  use_bottom = ai_page().ai_bottomlegend_reserved;
  use_right = ai_page().ai_rightlegend_reserved;
  if (use_bottom && use_right) {
    double bl, br, bb, bt, rl, rr, rb, rt_;
    DBottomLegend_Box(bl, br, bb, bt);
    DRightLegend_Box(rl, rr, rb, rt_);
    // Compares free width at the bottom with free height at the right, and a tie goes to the
    // right. A bottom strip 500 wide with 200 used has 300 left; a right strip 400 high with 150
    // used has 250 left, so the bottom is chosen.
    use_right = (br - bl - map.bottom_legend_used) <= (rt_ - rb - map.right_legend_used);
    use_bottom = !use_right;
  }
}

// An estimate, not a measurement: each character is taken as half the font size wide, with
// trailing blanks ignored. At size 10, the text 30\260N counts as four characters and gives 20.
double Legend_Text_Width(std::string_view text, double size) {
  const std::string_view t = rt::trim_right(text);
  double n = 0.0;
  for (std::size_t i = 0; i < t.size(); ++i) {
    // The escape is four characters in the text but one on the page: three are skipped here and
    // the fourth by the loop's own step.
    if (t.compare(i, 4, "\\260") == 0) i += 3;   // the degree sign
    n += 1.0;
  }
  return 0.5 * size * n;
}

namespace {

void left_out(std::string_view strip, std::string_view item) {
  rt::write_record(" WARNING: The " + std::string(strip) + " legend has no room left for the " + std::string(item) +
                   "; it is left out.");
}

}  // namespace

// Only tests for room and warns on the console when there is none; the map is const, so
// bottom_legend_used is unchanged and the caller must account for the space it takes. An exact fit
// is accepted.
bool Bottom_Legend_Holds(const Class_Map& map, double width, std::string_view item) {
  double x_left, x_right, y_bottom, y_top;
  DBottomLegend_Box(x_left, x_right, y_bottom, y_top);
  if (x_left + map.bottom_legend_used + width <= x_right) return true;
  left_out("bottom", item);
  return false;
}

// This strip fills from the top down, so the used height is taken off y_top, and the item must
// also fit the width. As with the bottom strip, nothing is reserved here.
bool Right_Legend_Holds(const Class_Map& map, double width, double height, std::string_view item) {
  double x_left, x_right, y_bottom, y_top;
  DRightLegend_Box(x_left, x_right, y_bottom, y_top);
  if (width <= x_right - x_left && y_top - map.right_legend_used - height >= y_bottom) return true;
  left_out("right", item);
  return false;
}

std::string_view Class_Caption(std::int32_t map_class) {
  switch (map_class) {
    case 1: return "Class 1: Inconsistency of velocity reference frames for GPS vs. VBCs";
    case 2: return "Class 2: Local sources of non-stationary or non-tectonic noise";
    default: return "Class 3: Remaining unexplained (and undesirable) residuals";
  }
}

void Working_On(std::string_view what) {
  rt::write_record(" ");
  rt::write_record(" Working on " + std::string(what) + "....");
}

// The record starts with + where the others start with a blank; in Fortran carriage control that
// means printing over the previous line, here the one from Working_On.
void Working_Done(std::string_view what) { rt::write_record("+Working on " + std::string(what) + "....DONE."); }

void Layer_Beep() { rt::beep(440, 250); }

// Repeats the question until the number lies in range; most itself is allowed, zero only when
// zero_allowed is set.
void Prompt_Real_Within(std::string_view prompt, const double& def, double& answer, bool zero_allowed, double most,
                        std::string_view unit) {
  // The reply goes into a local because def and answer may be the same variable, as in
  // Prompt_Symbol_Points. A rejected number therefore never becomes the default of the next try.
  double value = def;
  for (;;) {
    Prompt_Real(prompt, def, value);
    // Both tests are written so that NaN fails them and is asked for again.
    const bool low_ok = zero_allowed ? value >= 0.0 : value > 0.0;
    if (low_ok && value <= most) break;
    // F12.1 pads on the left, so the blanks are stripped before the bound is put in the message:
    // 612 becomes 612.0.
    const std::string number = ff::format("(F12.1)", {most});
    const std::string bound = number.substr(number.find_first_not_of(' ')) + " " + std::string(unit);
    rt::write_record(zero_allowed ? " ERROR: Enter a number from 0 to " + bound + "."
                                  : " ERROR: Enter a number greater than 0 and at most " + bound + ".");
    Flashby_Off();
  }
  answer = value;
}

void Prompt_Symbol_Points(std::string_view prompt, double& points, bool zero_allowed) {
  // The shorter side of the page is the upper limit, so a symbol size cannot exceed the page in
  // either direction.
  const double shorter = std::min(ai_page().ai_paper_width, ai_page().ai_paper_height);
  Prompt_Real_Within(prompt, points, points, zero_allowed, shorter, "points");
}

void Overlay_Loop(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map) {
  const bool yes = true;
  for (;;) {
    rt::write_record(" ");
    rt::write_record(" ");
    rule(70);
    // The residual vectors are drawn first without asking. The flag is cleared before the layer is
    // drawn, so later rounds show the menu.
    if (map.first_layer_pending) {
      map.first_layer_pending = false;
      map.overlay_type = 8;
      Misfit_Vector_Layer(run, settings, map);
    } else {
      rt::write_record(" ");
      rt::write_record("           LINE AND SYMBOL OVERLAY LAYERS AVAILABLE:");
      rt::write_record("    1 :: digitized basemap (lines type)");
      rt::write_record("    2 :: outline of finite-element grid");
      rt::write_record("    4 :: fault traces");
      rt::write_record("   15 :: volcanoes (Recent, subaerial) from file volcanoes.dat");
      rule(70);
      bool want = true;
      Prompt_Logical("Do you want one (or more) of these overlays?", yes, want);
      if (!want) return;
      // Reset on every round, so the default offered is 1 and not the type drawn last.
      map.overlay_type = 1;
      Prompt_Integer("Which overlay type should be added?", map.overlay_type, map.overlay_type);
      switch (map.overlay_type) {
        case 1: Basemap_Overlay(settings, map); break;
        case 2: Grid_Outline_Overlay(run, settings, map); break;
        case 4: Fault_Trace_Overlay(run, settings, map); break;
        case 15: Volcano_Overlay(settings, map); break;
        default:
          rt::write_record(" ");
          rt::write_record(" ERROR: Please select an integer from the list above!");
          Press_Enter();
          Flashby_Off();
          // Goes back to the menu at once, skipping the question about additional overlays, since
          // nothing was drawn.
          continue;
      }
    }
    rt::write_record(" ");
    bool more = true;
    Prompt_Logical("Do you want additional overlays?", yes, more);
    if (!more) return;
  }
}

void Graticule_Step(Graphics_Settings& settings) {
  DSet_Line_Style(0.25, false);
  DSet_Stroke_Color("foreground");
  rt::write_record(" ");
  const bool plane = mp_state().mp_projection_number == mp_Projection::none;
  // A reference into the settings, so the accepted spacing is the default for the next map.
  // Kilometers and minutes are kept apart, as the unit depends on whether a projection is in use.
  std::int32_t& spacing = plane ? settings.fiducial_km : settings.graticule_minutes;
  const char* question = plane
      ? "How many kilometers apart should fiducial lines of constant x and constant y be plotted?"
      : "How many minutes apart should parallels and meridians be plotted?";
  for (;;) {
    Prompt_Integer(question, spacing, spacing);
    if (spacing >= 1) break;
    rt::write_record(" ERROR: This value must be an integer >= 1");
    Press_Enter();
    Flashby_Off();
  }
  if (plane) {
    DWire_Mesh(spacing);
    DBorder_Ticks_in_Plane(spacing);
  } else {
    DGraticule(spacing);
    DBorder_Ticks_on_Sphere(spacing);
  }
}

void Title_Step(Graphics_Settings& settings, Class_Map& map) {
  if (!ai_page().ai_toptitles_reserved) return;
  rt::write_record(" ");
  Flashby_Off();
  const bool yes = true;
  bool want = true;
  Prompt_Logical("Do you want to add a title to this map?", yes, want);
  if (!want) return;
  // The titles typed for an earlier map join the suggestions here; blank ones are dropped by
  // Add_Title_Suggestion.
  Add_Title_Suggestion(map, settings.last_top_title);
  Add_Title_Suggestion(map, settings.last_subtitle);
  const std::int32_t zero = 0;
  const std::string none = " ";
  // Asks one line; false when the option is not in the list.
  auto choose = [&](const char* question, const char* typed_question, std::string& line,
                    std::string& last) {
    std::int32_t k = 0;
    Prompt_Integer(question, zero, k);
    if (k < 0 || k > map.n_title_options) {
      rt::write_record(" ERROR: Please choose a number from the list.");
      Flashby_Off();
      return false;
    }
    if (k == 0) {
      Prompt_Character(typed_question, none, line);
      // Only typed lines are remembered for later maps; one picked from the list leaves last as it
      // was.
      last = line;
    } else {
      line = map.title_options[static_cast<std::size_t>(k - 1)];
    }
    return true;
  };
  for (;;) {
    rt::write_record(" ");
    rule(70);
    rt::write_record("                       SOME SUGGESTED TITLE OPTIONS");
    rt::write_record("                  (culled from files opened for this map)");
    rt::write_record(" ");
    rt::write_record("    0 :: ANYTHING YOU CHOOSE TO TYPE!");
    for (std::int32_t k = 1; k <= map.n_title_options; ++k)
      rt::write_record(ff::format("('   ',I2,' :: ',A)", {k, map.title_options[static_cast<std::size_t>(k - 1)]}));
    rule(70);
    // A number outside the list at either question restarts the whole dialogue, so a bad choice
    // for the lower line means the upper line is asked for again.
    if (!choose("Which option do you want for the upper line?", "Enter top title (or one space for none)",
                map.top_title, settings.last_top_title))
      continue;
    if (!choose("Which option do you want for the lower line?", "Enter sub-title (or one space for none)",
                map.subtitle, settings.last_subtitle))
      continue;
    break;
  }
  DTop_Titles(rt::trim_right(map.top_title), rt::trim_right(map.subtitle));
}

void Draw_Map_Layers(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map) {
  Overlay_Loop(run, settings, map);
  Graticule_Step(settings);
  Title_Step(settings, map);
}

}  // namespace triage

namespace triage {

void Graphics_Section(const Triage_Run& run) {
  rt::write_record(" ");
  rt::write_record(" ========================== BEGIN GRAPHICS SECTION ==============================");
  rt::write_record(" The last part of this program uses code from Tessamap to produce 3 maps of");
  rt::write_record(" the 3 components of the residual GPS velocity misfit in the Tessadyn solution.");
  rt::write_record(" ");
  rt::write_record(" For success, you need to have 2 more files available in the current folder:");
  rt::write_record("   * AI7frame.ai (Adobe Illustrator template file, from Lorne Vesey)");
  rt::write_record("   * Chart_Kit.ini, copied from your Tessamap folder;");
  rt::write_record("                    this will give you the same map-projection as in other plots.");
  rt::write_record(" PLEASE copy these files into the current folder NOW if they are not present.");
  rt::write_record(" ");
  rt::write_record(" NOTE that each plot will begin with the unfit velocity residual vectors");
  rt::write_record(" (and their associated benchmarks, and uncertainty ellipses),");
  rt::write_record(" but that you will have a chance to add additional overlays,");
  rt::write_record(" such as lines from a .DIG file, faults, and/or the outline of the .FEG.");
  Pause_Until_Enter();

  // Declared outside the loop so that paths, spacings and typed titles carry over from map to map.
  Graphics_Settings settings;
  for (std::int32_t map_class = 1; map_class <= 3; ++map_class) {
    // Classes 1 and 2 are skipped when the run has no perturbation of that kind; class 3 is drawn
    // in every run.
    if (map_class == 1 && !run.any_frame_pert) continue;
    if (map_class == 2 && !run.any_local_pert) continue;
    Class_Map map = New_Class_Map(map_class);
    rt::write_record(" ");
    rule(79);
    // The suggested name is not passed to DPrompter, so the user has to type it in; the pause
    // leaves time to read it.
    rt::write_record(" In next question, CHANGE the output .AI filename to " + map.map_ai_name);
    rule(79);
    Pause_Until_Enter();
    DPrompter(true, true, settings.path, map.any_xy);
    Draw_Map_Layers(run, settings, map);
    DEnd_Page();
  }
  rt::write_record(" ");
  rt::write_record(" Graphics section completed.");
  Pause_Until_Enter();
}

}  // namespace triage
