/*
 * Sets up a page and writes its file from a model file. Flags in the shared page state enforce the
 * order of calls: Select_Paper, Black_Background, DDefine_Margins, DBegin_Page, then DEnd_Page,
 * with a stop when a step is missing. DBegin_Page reads the whole model into the writer state,
 * writes the part before "%%PageTrailer" with the page's own sizes and colours put in, and paints
 * the background. The marks of the map follow through the sink, and DEnd_Page appends the rest of
 * the same stored lines and closes the file.
 */
#include "illustrator/ai_page.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_state.hpp"
#include "illustrator/ai_style.hpp"

namespace {

// Longest record, in characters, that DAI_Pack_Ints_Left will build.
constexpr std::size_t max_line = 200;

// The lines must survive from DBegin_Page to DEnd_Page, so they live in the writer state and not
// in a local.
ai_Model& model() { return ai_writer_state().model; }

// Reads every line of the model; false when it cannot be opened or its first
// line cannot be read.  A read error later ends the lines early, which then
// counts as a model without "%%PageTrailer".
bool read_model(const std::string& name) {
  ai_Model& m = model();
  m.lines.clear();
  m.trailer = 0;
  rt::TextFile file;
  if (!file.open(name)) return false;
  std::string_view line;
  while (file.next(line) == rt::TextFile::Status::Ok) m.lines.emplace_back(line);
  return !m.lines.empty();
}


// The Adobe Illustrator version at the end of the creator line: its last
// three non-blank characters read as a free-format real, truncated ("7.0"
// gives 7, and "10.0" gives 0 from its "0.0").  Without a number there the
// run cannot go on.
std::int32_t creator_version(std::string_view line, std::int32_t version) {
  std::string_view text = rt::trim_right(line);
  std::string_view last = text.substr(text.size() >= 3 ? text.size() - 3 : 0);
  double v = version;
  // The range test comes before the cast because converting a real beyond the 32-bit range is
  // undefined; isless is also false for NaN.
  if (rt::read_free(last, {v}) != rt::FreeStatus::Ok || !std::isless(std::fabs(v), 2147483648.0)) {
    rt::runtime_error("DBegin_Page cannot read the Adobe Illustrator version from the model line \"" +
                      std::string(text) + "\".");
  }
  return static_cast<std::int32_t>(std::trunc(v));
}

// Order is left, bottom, right, top, which the two bounding boxes and the tile box share.
std::string box_fields(const ai_Page& p) {
  return " " + ff::F(p.ai_printable_left, 6, 1) + " " + ff::F(p.ai_printable_bottom, 6, 1) + " " +
         ff::F(p.ai_printable_right, 6, 1) + " " + ff::F(p.ai_printable_top, 6, 1);
}

std::string cmyk_fields(const ai_Color& c) {
  return " " + ff::F(c.cyan, 4, 2) + " " + ff::F(c.magenta, 4, 2) + " " + ff::F(c.yellow, 4, 2) + " " +
         ff::F(c.black, 4, 2);
}

// A real rounded half away from zero, written I10 and left-adjusted.
std::string packed_int(double v) {
  double r = std::round(v);
  // NaN, infinities and huge values cannot be cast to an integer, so they become ten asterisks. In
  // range, 841.89 gives "842" and -2.5 gives "-3".
  std::string field = std::isless(std::fabs(r), 1e18) ? ff::I(static_cast<long long>(r), 10)
                                                      : std::string(10, '*');
  // The min covers a field of blanks only: find_first_not_of then returns npos, and substr would
  // throw on it.
  return field.substr(std::min(field.find_first_not_of(' '), field.size()));
}

void banner(std::size_t dashes, std::initializer_list<std::string_view> lines) {
  rt::write_record("");
  rt::write_record(" " + std::string(dashes, '-'));
  for (std::string_view l : lines) rt::write_record(l);
  rt::write_record(" " + std::string(dashes, '-'));
}

// A line shorter than the prefix is simply unequal, since substr cuts at the end of the line.
bool starts(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

}  // namespace

// Insets the printable area on each side, then takes off the strips asked for. It works from its
// arguments and the fixed strip sizes alone, so DBegin_Page can judge the window before any page
// state changes.
ai_Window ai_map_window(double printable_left, double printable_right, double printable_bottom,
                        double printable_top, bool titles_top, bool legend_right, bool legend_bottom) {
  ai_Window w;
  w.left = printable_left + 1.5 + ai_Page::ai_legend_gap;
  w.right = printable_right - 1.5 - ai_Page::ai_legend_gap;
  if (legend_right) w.right -= ai_Page::ai_rightlegend_width;
  w.bottom = printable_bottom + 1.5 + ai_Page::ai_legend_gap;
  if (legend_bottom) w.bottom += ai_Page::ai_bottomlegend_height;
  w.top = printable_top - 3.0 - ai_Page::ai_legend_gap;
  if (titles_top) w.top -= ai_Page::ai_toptitles_height;
  return w;
}

// Strict on both axes: a window of zero width has no room, nor has one with a NaN edge, because
// isgreater is false for NaN.
bool ai_Window::has_room() const { return std::isgreater(right, left) && std::isgreater(top, bottom); }

void Select_Paper(double width, double height) {
  // Negating "greater or equal" refuses NaN as well as small sizes; exactly 72 passes.
  if (!std::isgreaterequal(width, 72.0) || !std::isgreaterequal(height, 72.0)) {
    Traceback_With(" ERROR: Minimum paper size is 72.0 points.");
  }
  ai_Page& p = ai_page();
  p.ai_paper_width = width;
  p.ai_paper_height = height;
  p.ai_paper_selected = true;
}

void Black_Background(bool black) {
  ai_Page& p = ai_page();
  if (!p.ai_paper_selected) Traceback_With(" ERROR: must Select_Paper before Black_Background.");
  p.ai_background_set = true;
  p.ai_black_background = black;
  // Each shade is given both as inks and as screen colour: no ink with 255, 255, 255, or black ink
  // alone with 0, 0, 0.
  const ai_Color light{"", 0, 0, 0, 0, 255, 255, 255};
  const ai_Color dark{"", 0, 0, 0, 1, 0, 0, 0};
  p.ai_foreground = black ? light : dark;
  p.ai_background = black ? dark : light;
  // The names follow the role and not the shade, so DBegin_Page can ask for "background" and
  // "foreground" in either mode.
  p.ai_foreground.name = "foreground";
  p.ai_background.name = "background";
}

void DDefine_Margins(double top, double left, double right, double bottom) {
  ai_Page& p = ai_page();
  if (!p.ai_paper_selected) Traceback_With(" ERROR: must Select_Paper before DDefine_Margins.");
  if (!p.ai_background_set) Traceback_With(" ERROR: Must Set_Background before DDefine_Margins.");
  for (double m : {top, left, right, bottom}) {
    if (!std::isgreaterequal(m, 0.0)) Traceback_With(" ERROR: Negative margins not allowed.");
  }
  // Strict, so margins that add up to exactly the paper height are refused too.
  if (!std::isgreater(p.ai_paper_height, top + bottom)) Traceback_With(" ERROR: Top and bottom margins overlap.");
  if (!std::isgreater(p.ai_paper_width, left + right)) Traceback_With(" ERROR: Left and right margins overlap.");
  // Margins are widths, but the printable edges are positions from the lower left corner. On 612
  // by 792 paper with margins of 36, the area runs from 36 to 576 across and from 36 to 756 up.
  p.ai_printable_left = left;
  p.ai_printable_bottom = bottom;
  p.ai_printable_right = p.ai_paper_width - right;
  p.ai_printable_top = p.ai_paper_height - top;
  p.ai_margins_defined = true;
}

// Checks the call order and the window, reads the model, creates the new file, writes the header
// and background, then stores the layout. A bad file name is reported through the two flags and
// not by a stop, so the caller can try again with another name.
void DBegin_Page(std::string_view model_name, bool& model_ok, std::string_view new_name, bool& new_ok,
                 bool use_color, bool titles_top, bool legend_right, bool legend_bottom) {
  ai_Page& p = ai_page();
  if (!p.ai_margins_defined) Traceback_With(" ERROR: Must DDefine_Margins before DBegin_Page.");
  if (p.ai_page_open) Traceback_With(" ERROR: Must DEnd_Page before another DBegin_Page.");
  // A window without area would clip every mark away and still end in success.
  const ai_Window w = ai_map_window(p.ai_printable_left, p.ai_printable_right, p.ai_printable_bottom,
                                    p.ai_printable_top, titles_top, legend_right, legend_bottom);
  if (!w.has_room()) {
    Traceback_With(" ERROR: Margins and reserved strips leave no room for the map window in DBegin_Page.");
  }
  // Set before the files are tried, so both early returns below have to clear it; otherwise the
  // next attempt would stop as a second open page.
  p.ai_page_open = true;

  model_ok = read_model(std::string(rt::trim_right(model_name)));
  // A model without its trailer is refused before the new file is made, so
  // that no partial map is left behind.
  ai_Model& m = model();
  if (model_ok) {
    const auto trailer = std::find_if(m.lines.begin(), m.lines.end(),
                                      [](const std::string& line) { return starts(line, "%%PageTrailer"); });
    model_ok = trailer != m.lines.end();
    // DEnd_Page copies from "%%PageTrailer" on
    if (model_ok) m.trailer = static_cast<std::size_t>(trailer - m.lines.begin());
  }
  if (!model_ok) {
    p.ai_page_open = false;
    // The new file was not tried, so only the model is reported as bad.
    new_ok = true;
    return;
  }
  const std::string new_file(rt::trim_right(new_name));
  new_ok = ai_sink().create(new_file);
  if (!new_ok) {
    p.ai_page_open = false;
    return;
  }

  ai_reset_written_style();
  banner(57, {" OPENING model .ai (input) file and new .ai (output) file,",
              "    and copying standard boiler-plate PostScript of the",
              "    Adobe Illustrator dialect from one to the other."});

  // Off between the two cut markers, which differ only in the case of their first letter. The
  // markers themselves are not written, and the flag governs just the plain copy in the last
  // branch: a header record matched earlier is rewritten whatever the flag says.
  bool copying = true;
  for (std::size_t i = 0; i < m.trailer; ++i) {
    const std::string_view line = m.lines[i];
    if (starts(line, "%%Creator: Adobe Illustrator(TM)")) {
      ai_line(line);
      p.ai_version = creator_version(line, p.ai_version);
    } else if (starts(line, "%%Title: (")) {
      ai_line("%%Title: (" + new_file + ")");
    } else if (starts(line, "%%BoundingBox:")) {
      ai_line("%%BoundingBox:" + box_fields(p));
    } else if (starts(line, "%%HiResBoundingBox:")) {
      ai_line("%%HiResBoundingBox:" + box_fields(p));
    } else if (starts(line, "%%CMYKCustomColor:")) {
      ai_line("%%CMYKCustomColor:" + cmyk_fields(p.ai_background) + " (background)");
    } else if (starts(line, "%%+ 0") && line.find("(foreground)") != std::string_view::npos) {
      ai_line("%%+" + cmyk_fields(p.ai_foreground) + " (foreground)");
    } else if (starts(line, "%AI3_TileBox:")) {
      ai_line("%AI3_TileBox:" + box_fields(p));
    } else if (starts(line, "%AI5_ArtSize:")) {
      // dropped
    } else if (starts(line, "%%PageOrigin:")) {
      // 13 is the length of the prefix, so the first number follows the colon at once:
      // "%%PageOrigin:0 0".
      DAI_Pack_Ints_Left("%%PageOrigin:", 13, 0.0, 0.0);
    } else if (starts(line, "%%AI3_PaperRect:")) {
      // Order is left, top, right, bottom: 612 by 792 paper gives "%%AI3_PaperRect:0 792 612 0".
      DAI_Pack_Ints_Left("%%AI3_PaperRect:", 16, 0.0, p.ai_paper_height, p.ai_paper_width, 0.0);
    } else if (starts(line, "%%AI3_Margin:")) {
      DAI_Pack_Ints_Left("%%AI3_Margin:", 13, 0.0, 0.0, 0.0, 0.0);
    } else if (starts(line, "u % KXQ begin cut")) {
      copying = false;
    } else if (starts(line, "U % KXQ end cut")) {
      copying = true;
    } else if (copying && !rt::trim_right(line).empty()) {
      ai_line(line);
    }
  }

  // The page background: a locked, filled rectangle over the whole paper.
  DSet_Fill_or_Pattern(false, "background");
  ai_line("1 A");
  // Level 1, because the rectangle covers the whole paper and reaches beyond the map window; level
  // 2 is for paths to be clipped to it. The last line returns to the start point.
  DNew_L12_Path(1, 0.0, 0.0);
  DLine_To_L12(p.ai_paper_width, 0.0);
  DLine_To_L12(p.ai_paper_width, p.ai_paper_height);
  DLine_To_L12(0.0, p.ai_paper_height);
  DLine_To_L12(0.0, 0.0);
  DEnd_L12_Path(true, false, true);
  ai_line("0 A");
  // Leaves the foreground as the current fill for whatever is drawn next.
  DSet_Fill_or_Pattern(false, "foreground");

  // Stored only once both files are in order; a failed attempt leaves the earlier layout and map
  // window as they were.
  p.ai_using_color = use_color;
  p.ai_toptitles_reserved = titles_top;
  p.ai_rightlegend_reserved = legend_right;
  p.ai_bottomlegend_reserved = legend_bottom;
  DSet_Map_Window(w.left, w.right, w.bottom, w.top);
}

// Builds one record from the prefix, brought to n characters, and up to four rounded numbers with
// single spaces between them. An n below 1 means no prefix at all.
void DAI_Pack_Ints_Left(std::string_view prefix, std::int32_t n, double v1, std::optional<double> v2,
                        std::optional<double> v3, std::optional<double> v4) {
  // The prefix may take up to 199 characters, which leaves room for at least one digit.
  if (n > static_cast<std::int32_t>(max_line) - 1) {
    Traceback_With(ff::format("(' ERROR: Prefix length ',I4,' is too large compared to max_line of ',I4)",
                        {n, static_cast<int>(max_line)}));
  }
  std::string line = n < 1 ? std::string() : rt::pad_cut(prefix, static_cast<std::size_t>(n));
  std::string digits = packed_int(v1);
  if (line.size() + digits.size() > max_line) Traceback_With(" ERROR: Increase max_line in AI_Pack_Ints_Left");
  line += digits;
  for (const std::optional<double>& v : {v2, v3, v4}) {
    // A missing value is skipped and does not end the list, so v4 is written even when v3 is
    // absent.
    if (!v) continue;
    digits = packed_int(*v);
    // The extra 1 is the separating space; the check precedes both appends.
    if (line.size() + 1 + digits.size() > max_line) {
      Traceback_With(" ERROR: Increase max_line in DAI_Pack_Ints_Left");
    }
    line += ' ';
    line += digits;
  }
  ai_line(line);
}

// False for NaN and infinities as well as for magnitudes of 1.0E100 and up.
bool ai_usable_coordinate(double v) { return std::isless(std::fabs(v), 1.0E100); }

void ai_require_usable(std::string_view routine, std::initializer_list<double> values) {
  for (double v : values) {
    if (!ai_usable_coordinate(v)) {
      Traceback_With(" ERROR: x or y too large for format in " + std::string(routine) + ".");
    }
  }
}

void DSet_Map_Window(double left, double right, double bottom, double top) {
  // Checked before the first store, so a bad edge never leaves a half-changed window.
  ai_require_usable("DSet_Map_Window", {left, right, bottom, top});
  ai_Page& p = ai_page();
  p.ai_window_left = left;
  p.ai_window_right = right;
  p.ai_window_bottom = bottom;
  p.ai_window_top = top;
  p.ai_window_x_center = (left + right) / 2.0;
  p.ai_window_y_center = (bottom + top) / 2.0;
}

// Stops while a group, path or compound path is still open, then writes the remaining model lines
// and closes the file. Paper, colours and margins stay set, so another DBegin_Page may follow
// directly.
void DEnd_Page() {
  ai_Page& p = ai_page();
  const ai_Grouping& g = ai_grouping();
  if (!p.ai_page_open) Traceback_With(" ERROR: Cannot DEnd_Page when no page open.");
  if (g.ai_group_depth != 0) {
    Traceback_With(ff::format("(' ERROR: Cannot DEnd_Page with ',I2,' groups still open.')", {g.ai_group_depth}));
  }
  // An open path would never reach the file, and an open compound path would
  // leave its "*u" unbalanced.
  if (ai_paths().path_open()) Traceback_With(" ERROR: Cannot DEnd_Page with a path still open.");
  if (g.ai_compound_depth != 0) {
    Traceback_With(ff::format("(' ERROR: Cannot DEnd_Page with ',I2,' compound paths still open.')",
                        {g.ai_compound_depth}));
  }
  ai_Model& m = model();
  // Starts at the "%%PageTrailer" line itself, which DBegin_Page left out. Blank lines are dropped
  // here as they are in the header.
  for (std::size_t i = m.trailer; i < m.lines.size(); ++i) {
    if (!rt::trim_right(m.lines[i]).empty()) ai_line(m.lines[i]);
  }
  ai_sink().close();
  // Compares the truncated number from the model's creator line, so any 4.x model gets the longer
  // notice.
  if (p.ai_version == 4) {
    banner(54, {" SUCCESS! .AI graphic file completed.", " Note: When opened in Adobe Illustrator, the file",
                "       will be correctly placed on the page.",
                "       However, if you Print/Setup in Adobe Illustrator",
                "       version 4 for Windows 3.1, it will jump!",
                "       Use the Page tool to realign before printing", "       or saving the file."});
  } else {
    banner(54, {" SUCCESS! .AI graphic file completed."});
  }
  m.trailer = 0;
  p.ai_page_open = false;
}
