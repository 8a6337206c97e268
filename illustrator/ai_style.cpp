/*
 * Keeps the paint style that the next path or text will use, and opens and closes groups and
 * compound paths in the new .ai file. The setters check their arguments first and then store them
 * in the one ai_style() record, where the code that writes style lines compares them with the
 * written copies. Colour names are resolved in one place, ai_find_color(), which takes foreground
 * and background from the page and the rest from the palette. Join and group lines go to the sink
 * at once instead, so they need an open page or, for the closing calls, a matching opening one.
 */
#include "illustrator/ai_style.hpp"

#include <cmath>

#include "console/format.hpp"
#include "console/text_file.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"

namespace {

// The palette fractions are single-precision values.
constexpr double sp(float v) { return static_cast<double>(v); }

}  // namespace

const std::array<ai_Color, 16> ai_color_table = {{
    {"off_white_", sp(0.0f), sp(0.0f), sp(0.0f), sp(0.10f), 230, 230, 230},
    {"magenta___", sp(0.0f), sp(0.35f), sp(0.0f), sp(0.0f), 249, 167, 210},
    {"red_______", sp(0.0f), sp(1.0f), sp(0.60f), sp(0.0f), 249, 2, 51},
    {"brick_____", sp(0.20f), sp(1.0f), sp(0.60f), sp(0.05f), 190, 1, 48},
    {"brown_____", sp(0.20f), sp(0.55f), sp(0.60f), sp(0.0f), 202, 106, 75},
    {"bronze____", sp(0.10f), sp(0.25f), sp(0.80f), sp(0.0f), 229, 183, 47},
    {"yellow____", sp(0.0f), sp(0.0f), sp(1.0f), sp(0.0f), 255, 255, 0},
    {"yellowgree", sp(0.50f), sp(0.0f), sp(0.90f), sp(0.0f), 128, 196, 48},
    {"green_____", sp(1.0f), sp(0.10f), sp(1.0f), sp(0.0f), 0, 122, 50},
    {"blue_green", sp(0.80f), sp(0.0f), sp(0.30f), sp(0.0f), 52, 173, 160},
    {"sky_blue__", sp(0.40f), sp(0.0f), sp(0.0f), sp(0.0f), 154, 217, 232},
    {"mid_blue__", sp(0.85f), sp(0.0f), sp(0.0f), sp(0.0f), 40, 174, 206},
    {"dark_blue_", sp(1.0f), sp(0.0f), sp(0.0f), sp(0.25f), 1, 120, 148},
    {"gray______", sp(0.0f), sp(0.0f), sp(0.0f), sp(0.50f), 128, 128, 128},
    {"black_____", sp(0.0f), sp(0.0f), sp(0.0f), sp(1.0f), 0, 0, 0},
    {"white_____", sp(0.0f), sp(0.0f), sp(0.0f), sp(0.0f), 255, 255, 255},
}};

// Only the written copies go back, so the style the caller has chosen survives into the new file.
// Both written colours become undefined_, which no setter can store, so a colour that has been set
// always differs from its copy and is written again. A width still at 1.0 equals its copy and gets
// no line.
void ai_reset_written_style() {
  const ai_Style fresh;
  ai_Style& s = ai_style();
  s.ai_written_width = fresh.ai_written_width;
  s.ai_written_dashed = fresh.ai_written_dashed;
  s.ai_written_dash = fresh.ai_written_dash;
  s.ai_written_gap = fresh.ai_written_gap;
  s.ai_written_stroke = fresh.ai_written_stroke;
  s.ai_written_fill = fresh.ai_written_fill;
  s.ai_written_pattern = fresh.ai_written_pattern;
}

// The name must match in full, underscores included. The pointer leads into the page state or the
// fixed table, so the caller does not own it. Gray pattern names, customCMYK and undefined_ give
// nullptr.
const ai_Color* ai_find_color(std::string_view name) {
  if (name == "foreground") return &ai_page().ai_foreground;
  if (name == "background") return &ai_page().ai_background;
  for (const ai_Color& c : ai_color_table) {
    if (name == c.name) return &c;
  }
  return nullptr;
}

bool DValid_Color_Name(std::string_view name) {
  return ai_find_color(rt::pad_cut(name, 10)) != nullptr;
}

// A call with dashed false keeps the earlier dash and gap lengths and ignores any that are passed
// with it.
void DSet_Line_Style(double width, bool dashed, std::optional<double> dash, std::optional<double> gap) {
  // A width or length the file cannot show (negative, not a number, or too
  // long for its field) would leave asterisks in the PostScript.
  if (!std::isgreaterequal(width, 0.0)) {
    Traceback_With(" ERROR: Line width in DSet_Line_Style must be 0 or more.");
  }
  if (dashed && (!dash || !gap)) {
    Traceback_With(" ERROR: CALL DSet_Line_Style w/ dashed = T but no spec.s.");
  }
  if (dashed) {
    // Both optionals hold a value here, as the check above has stopped the run otherwise. The
    // trial formatting catches lengths that round to too many characters: 99.94 prints as 99.9,
    // but 99.96 would need the five characters of 100.0.
    for (double v : {*dash, *gap}) {
      if (!std::isgreaterequal(v, 0.0) || ff::F(v, 4, 1).find('*') != std::string::npos) {
        Traceback_With(" ERROR: Dash and gap lengths in DSet_Line_Style must lie from 0 to 99.9.");
      }
    }
  }
  ai_Style& s = ai_style();
  s.ai_dashed = dashed;
  // An infinite width passes the check above and is capped here too; 150 becomes 99.9, the widest
  // value that fits the four-character field of the width line.
  s.ai_line_width = width >= 99.9 ? 99.9 : width;
  if (dashed) {
    s.ai_dash_length = *dash;
    s.ai_gap_length = *gap;
  }
}

// Neither customCMYK nor a gray pattern is a palette name, so a stroke can have neither.
void DSet_Stroke_Color(std::string_view color_name) {
  std::string name = rt::pad_cut(color_name, 10);
  if (ai_find_color(name) == nullptr) Traceback_With(" ERROR: Invalid 10-byte color name: " + name);
  ai_style().ai_stroke_color = name;
}

namespace {

// "Gray" and a number 0 to 13 written plainly (no blanks inside, no sign, no
// leading zero), trailing blanks allowed; -1 for any other text.
int gray_number(std::string_view text) {
  text = rt::trim_right(text);
  // Five or six characters leave one or two digits after Gray, which the sum below relies on.
  // Gray7 gives 7 and Gray12 gives 12, while Gray07 and Gray14 give -1.
  if (text.size() < 5 || text.size() > 6 || text.substr(0, 4) != "Gray") return -1;
  std::string_view digits = text.substr(4);
  for (char c : digits) {
    if (c < '0' || c > '9') return -1;
  }
  if (digits.size() == 2 && digits[0] == '0') return -1;
  int n = digits.size() == 1 ? digits[0] - '0' : (digits[0] - '0') * 10 + (digits[1] - '0');
  return n <= 13 ? n : -1;
}

// Stores the name unchecked, so callers pass one they have looked up or a fixed valid one. The
// flag must be cleared, or the name would be written as a pattern.
void fill_with_color(std::string_view name) {
  ai_Style& s = ai_style();
  s.ai_fill_color = std::string(name);
  s.ai_fill_pattern = false;
}

}  // namespace

void DSet_Fill_or_Pattern(bool use_pattern, std::optional<std::string_view> color_name,
                          std::optional<std::string_view> pattern) {
  if (!use_pattern) {
    if (!color_name) Traceback_With(" ERROR: Missing color_name argument to DSet_Fill_or_Pattern.");
    std::string name = rt::pad_cut(*color_name, 10);
    if (ai_find_color(name) == nullptr) {
      Traceback_With(" ERROR: Invalid 10-byte color name: " + std::string(*color_name));
    }
    fill_with_color(name);
    return;
  }
  if (!pattern) Traceback_With(" ERROR: Missing pattern argument to DSet_Fill_or_Pattern.");
  std::string_view text = rt::trim_right(*pattern);
  // These names are tried first because gray_number() would refuse them.
  for (std::string_view neutral :
       {"off_white_", "gray______", "black_____", "white_____", "foreground", "background"}) {
    if (text == neutral) {
      fill_with_color(neutral);
      return;
    }
  }
  int n = gray_number(text);
  if (n < 0) Traceback_With(" ERROR: Invalid 10-byte pattern name: " + std::string(*pattern));
  // Both ends of the scale become plain colours. Anything between, such as Gray5, is stored as a
  // pattern name with its trailing blanks already trimmed.
  if (n == 0) {
    fill_with_color("off_white_");
  } else if (n == 13) {
    fill_with_color("gray______");
  } else {
    ai_Style& s = ai_style();
    s.ai_fill_color = std::string(text);
    s.ai_fill_pattern = true;
  }
}

void DSet_Fill_CMYK(double c, double m, double y, double k) {
  for (double v : {c, m, y, k}) {
    // A fraction that is not a number fails the comparisons, and the negation turns that into a
    // refusal.
    if (!(std::isgreaterequal(v, 0.0) && std::islessequal(v, 1.0))) {
      Traceback_With(" ERROR: CMYK fractions in DSet_Fill_CMYK must lie from 0 to 1.");
    }
  }
  ai_Style& s = ai_style();
  // This name is not in the palette, so DWrite_Fill_or_Pattern() has to branch on it before any
  // colour lookup.
  s.ai_fill_color = "customCMYK";
  s.ai_custom_cmyk = {c, m, y, k};
  s.ai_fill_pattern = false;
}

// Joins are written at once and no copy is kept, so repeating a call repeats the line. The line
// also counts as content of a group or compound path just begun.
void Set_Join_to_Mitre() {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Must Begin_Page before Set_Join_to_Mitre.");
  ai_line("0 j");
}

void Set_Join_to_Round() {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Must Begin_Page before Set_Join_to_Round.");
  ai_line("1 j");
}

void Set_Join_to_Bevel() {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Must Begin_Page before Set_Join_to_Bevel.");
  ai_line("2 j");
}

void DBegin_Group() {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Must DBegin_Page before DBegin_Group.");
  ai_Grouping& g = ai_grouping();
  g.ai_group_depth += 1;
  ai_sink().opener("u");
  // Set after the opener has gone to the sink, because written lines clear these flags. The group
  // is now the innermost thing begun, so an enclosing compound path no longer counts as just
  // begun.
  g.ai_group_just_begun = true;
  g.ai_compound_just_begun = false;
}

void DEnd_Group() {
  ai_Grouping& g = ai_grouping();
  if (ai_paths().path_open()) Traceback_With(" ERROR: Cannot DEnd_Group with a path still open.");
  if (g.ai_group_depth <= 0) Traceback_With(" ERROR: More calls to DEnd_Group than DBegin_Group.");
  g.ai_group_depth -= 1;
  if (g.ai_group_just_begun) {
    ai_sink().withdraw();
  } else {
    ai_line("U");
  }
  // The enclosing group does not count as just begun again: after two begins and two ends with
  // nothing between, the inner pair vanishes and the outer one gets its U.
  g.ai_group_just_begun = false;
  g.ai_compound_just_begun = false;
}

void DBegin_Compound_Path() {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Must DBegin_Page before DBegin_Compound_Paath.");
  ai_Grouping& g = ai_grouping();
  g.ai_compound_depth += 1;
  ai_sink().opener("*u");
  g.ai_group_just_begun = false;
  g.ai_compound_just_begun = true;
}

void DEnd_Compound_Path() {
  ai_Grouping& g = ai_grouping();
  if (ai_paths().path_open()) Traceback_With(" ERROR: Cannot DEnd_Compound_Path with a path still open.");
  if (g.ai_compound_depth <= 0) {
    Traceback_With(" ERROR: More calls to DEnd_Compund_Path than DBegin_Compound_Path.");
  }
  g.ai_compound_depth -= 1;
  if (g.ai_compound_just_begun) {
    // The empty compound path vanishes.  An enclosing one is still empty only
    // when its own opener is now the last line held back.
    ai_sink().withdraw();
    // Of two empty compound paths, one inside the other, both vanish: once the inner opener is
    // withdrawn, the outer one is the last line held, so the flag stays true for its own end.
    g.ai_compound_just_begun = ai_sink().last_pending() == "*u";
  } else {
    ai_line("*U");
  }
}
