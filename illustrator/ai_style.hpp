// Paint style of the page writer: the palette, line width and dashes, stroke
// and fill colours or gray patterns, and the copies last written to the new
// .ai file; line joins, groups and compound paths.
//
// Setting a style writes nothing: style lines are written with the next path
// or text that uses them, and only where they differ from the written copies.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// One palette entry.  Names are exactly 10 characters, padded with underscores.
struct ai_Color {
  std::string name;
  double cyan = 0, magenta = 0, yellow = 0, black = 0;   // fractions 0 to 1
  std::int32_t red = 0, green = 0, blue = 0;              // 0 to 255
};

// The 16 fixed colours, "off_white_" first and "white_____" last.  Entries
// 0 to 13 are the searchable colours (value maps index them as colours 0 to
// 13); "black_____" (14) and "white_____" (15) are recognised by name.  The
// CMYK fractions are the single-precision values of their decimals.
extern const std::array<ai_Color, 16> ai_color_table;

struct ai_Style {
  double ai_line_width = 1.0;
  bool ai_dashed = false;
  double ai_dash_length = 4.0;
  double ai_gap_length = 4.0;
  std::string ai_stroke_color = "foreground";
  // A colour name, "customCMYK", or the name of a gray pattern ("Gray5").
  std::string ai_fill_color = "undefined_";
  bool ai_fill_pattern = false;
  std::array<double, 4> ai_custom_cmyk{0.0, 0.0, 0.0, 0.0};
  // What was last written to the new file.
  double ai_written_width = 1.0;
  bool ai_written_dashed = false;
  double ai_written_dash = 4.0;
  double ai_written_gap = 4.0;
  std::string ai_written_stroke = "undefined_";
  std::string ai_written_fill = "undefined_";
  bool ai_written_pattern = false;
};
// The one paint style; assigning ai_Style{} restores the values before any call.
ai_Style& ai_style();

// Groups and compound paths.  A just-begun flag means that nothing has been
// written to the new file since that group's or compound path's opening line;
// every line written clears both.
struct ai_Grouping {
  std::int32_t ai_group_depth = 0;
  std::int32_t ai_compound_depth = 0;
  bool ai_group_just_begun = false;
  bool ai_compound_just_begun = false;
};
ai_Grouping& ai_grouping();

// The written copies back to their initial values (a new file was created).
void ai_reset_written_style();

// Width is capped at 99.9; with dashed true both lengths must be given.
// Negative or non-numeric widths and lengths, and lengths too long to write
// (99.95 and up), are refused.
void DSet_Line_Style(double width, bool dashed, std::optional<double> dash = std::nullopt,
                     std::optional<double> gap = std::nullopt);
void DSet_Stroke_Color(std::string_view color_name);
// use_pattern false: a colour name.  use_pattern true: "Gray1" to "Gray12",
// or "Gray0" / "Gray13" and the six neutral colour names, taken as colours.
void DSet_Fill_or_Pattern(bool use_pattern, std::optional<std::string_view> color_name = std::nullopt,
                          std::optional<std::string_view> pattern = std::nullopt);
// Fill "customCMYK"; every fraction must lie from 0 to 1.
void DSet_Fill_CMYK(double c, double m, double y, double k);
// True for the 16 table names, "foreground" and "background".
bool DValid_Color_Name(std::string_view name);
// The palette entry of a valid colour name ("foreground" and "background"
// from the page); nullptr for any other name.
const ai_Color* ai_find_color(std::string_view name);

void Set_Join_to_Mitre();   // "0 j"
void Set_Join_to_Round();   // "1 j"
void Set_Join_to_Bevel();   // "2 j"

void DBegin_Group();          // "u"
void DEnd_Group();            // "U", or the "u" withdrawn when the group is empty
void DBegin_Compound_Path();  // "*u"
void DEnd_Compound_Path();    // "*U", or the "*u" withdrawn when it is empty
