// The page: paper, background, margins, the map window and its reservations,
// and the page lifecycle.  Each page copies a model .ai file (the Illustrator
// prolog and trailer) into a new .ai file, patching the page size, bounding
// boxes and colours on the way, and paints the background.
//
// Calling order: Select_Paper, Black_Background, DDefine_Margins, DBegin_Page,
// drawing, DEnd_Page.  A later page repeats the sequence or starts again at
// DBegin_Page.  Page coordinates and lengths are points (1/72 inch) from the
// lower-left corner of the paper.  Every refusal below is an " ERROR: " line
// on the console and Traceback.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "illustrator/ai_style.hpp"

struct ai_Page {
  double ai_paper_width = 792.0;
  double ai_paper_height = 612.0;
  bool ai_paper_selected = false;
  bool ai_black_background = false;
  bool ai_background_set = false;
  ai_Color ai_foreground;   // named "foreground" by Black_Background
  ai_Color ai_background;   // named "background" by Black_Background
  double ai_printable_left = 14.0;
  double ai_printable_right = 781.0;
  double ai_printable_bottom = 14.0;
  double ai_printable_top = 596.0;
  bool ai_margins_defined = false;
  // The map window: the clip rectangle of drawing level 2.
  double ai_window_left = 14.0;
  double ai_window_right = 781.0;
  double ai_window_bottom = 14.0;
  double ai_window_top = 596.0;
  double ai_window_x_center = 397.5;
  double ai_window_y_center = 305.0;
  static constexpr double ai_legend_gap = 10.0;
  static constexpr double ai_rightlegend_width = 72.0;
  static constexpr double ai_bottomlegend_height = 50.0;
  static constexpr double ai_toptitles_height = 28.0;
  bool ai_toptitles_reserved = false;
  bool ai_rightlegend_reserved = false;
  bool ai_bottomlegend_reserved = false;
  bool ai_using_color = true;
  bool ai_page_open = false;
  std::int32_t ai_version = 4;   // Adobe Illustrator version of the model file
};
// The one page state; assigning ai_Page{} restores the values before any call.
ai_Page& ai_page();

// The paper size; refused when either side is below 72 points.
void Select_Paper(double width, double height);
// A black page with white marks (true) or the reverse: the colours
// "foreground" and "background".  Refused before Select_Paper.
void Black_Background(bool black);
// The printable box: the paper less the margins.  Refused before
// Black_Background, and for a negative margin or margins that meet or
// overlap (top + bottom not below the paper height, left + right not below
// its width).
void DDefine_Margins(double top, double left, double right, double bottom);

// The map window that DBegin_Page sets inside a printable box with the
// strips reserved: the box less 11.5 points at the left, right and bottom and
// 13 at the top, less the reserved strips.  A window without room (no width
// or no height) stops DBegin_Page.
struct ai_Window {
  double left = 0, right = 0, bottom = 0, top = 0;
  bool has_room() const;
};
ai_Window ai_map_window(double printable_left, double printable_right, double printable_bottom,
                        double printable_top, bool titles_top, bool legend_right, bool legend_bottom);

// Opens the model and creates the new file (which must not exist), writes
// the opening notice to the console, copies and patches the prolog, paints
// the background, and sets the reservations, ai_using_color (use_color) and
// the map window (ai_map_window).  Names are used without trailing blanks.
//  - model missing, empty or without "%%PageTrailer": model_ok false, new_ok
//    true, nothing created;
//  - new file exists or cannot be created: new_ok false, nothing touched.
// Only when both come back true is the page open.
// Refused before DDefine_Margins, while a page is open, and when the margins
// and reserved strips leave the map window no room.  A model whose creator
// line does not end in a version number is a run-time error (status 2).
void DBegin_Page(std::string_view model_name, bool& model_ok, std::string_view new_name, bool& new_ok,
                 bool use_color, bool titles_top, bool legend_right, bool legend_bottom);

// Writes prefix (its first n characters; none when n < 1) followed by the
// values rounded half away from zero to integers, the first right after the
// prefix, one blank before each other.  Refused when n exceeds 199 or the
// line would exceed 200 characters.
void DAI_Pack_Ints_Left(std::string_view prefix, std::int32_t n, double v1,
                        std::optional<double> v2 = std::nullopt, std::optional<double> v3 = std::nullopt,
                        std::optional<double> v4 = std::nullopt);

// Sets the map window and its centre; edges that are not usable page
// coordinates (below) are refused.
void DSet_Map_Window(double left, double right, double bottom, double top);

// Whether a page coordinate can be clipped to the window and written: finite
// and far enough from the largest double that the clipper's products and sums
// of coordinates cannot overflow.
bool ai_usable_coordinate(double v);
// Stops the run with " ERROR: x or y too large for format in " + routine + "."
// unless every value is a usable page coordinate; called before any arithmetic.
void ai_require_usable(std::string_view routine, std::initializer_list<double> values);

// Copies the model's trailer, closes the new file and writes the success
// notice to the console (with a placement note for a version-4 model); the
// model is kept for the next page.  Refused with no page open, or with a
// group, a compound path or a path still open.  A new file that cannot be
// written is a run-time error (status 2).
void DEnd_Page();
