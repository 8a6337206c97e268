/*
 * Turns the stored level-1 paths into drawing lines of the new .ai file, each path preceded by the
 * style lines it needs. DWrite_L1_Paths() takes one path at a time: stroke style if it is stroked,
 * fill if it is filled, then the points, the paint operator and the release of the slot. A style
 * line and its written copy in ai_style() are updated together; if they fell out of step, a later
 * path would be painted in a stale style.
 */
#include "illustrator/ai_write.hpp"

#include <initializer_list>
#include <string>
#include <string_view>

#include "console/format.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_style.hpp"

namespace {

// Widths from this value up are written with one decimal (single-precision 9.9).
constexpr double wide_width = static_cast<double>(9.9f);

std::string cmyk_text(const ai_Color& c) {
  return ff::F(c.cyan, 4, 2) + " " + ff::F(c.magenta, 4, 2) + " " + ff::F(c.yellow, 4, 2) + " " +
         ff::F(c.black, 4, 2);
}

// The colour line of a palette name: "0 G" / "1 G" for black and white, else
// CMYK and the name.  `op` is "G" for strokes, "g" for fills.
std::string color_line(const std::string& name, char op) {
  // Only these two names get the short form; a page foreground that happens to be black still goes
  // out as CMYK under the name foreground. A stroke in magenta___ gives 0.00 0.35 0.00 0.00
  // (magenta___) 0 X.
  if (name == "black_____") return std::string("0 ") + op;
  if (name == "white_____") return std::string("1 ") + op;
  const ai_Color* c = ai_find_color(name);
  if (c == nullptr) Traceback_With(" ERROR: Invalid 10-byte color name: " + name);
  const char custom_op = op == 'G' ? 'X' : 'x';
  return cmyk_text(*c) + " (" + name + ") 0 " + custom_op;
}

void write_stroke_style() {
  ai_Style& s = ai_style();
  if (s.ai_line_width != s.ai_written_width) {
    // From 10 up, two decimals would need five characters: 2.5 is written as 2.50 and 12.5 as
    // 12.5.
    const int decimals = s.ai_line_width >= wide_width ? 1 : 2;
    ai_line(ff::F(s.ai_line_width, 4, decimals) + " w");
    s.ai_written_width = s.ai_line_width;
  }
  // New lengths count only while dashes are on. Changed under a solid line they stay unwritten,
  // and turning dashes on later writes them because the flag itself differs.
  const bool lengths_changed = s.ai_dash_length != s.ai_written_dash || s.ai_gap_length != s.ai_written_gap;
  if (s.ai_dashed != s.ai_written_dashed || (s.ai_dashed && lengths_changed)) {
    if (s.ai_dashed) {
      ai_line("[" + ff::F(s.ai_dash_length, 4, 1) + " " + ff::F(s.ai_gap_length, 4, 1) + " " +
              ff::F(s.ai_dash_length, 4, 1) + " " + ff::F(s.ai_gap_length, 4, 1) + "]0 d");
      s.ai_written_dash = s.ai_dash_length;
      s.ai_written_gap = s.ai_gap_length;
    } else {
      ai_line("[]0 d");
    }
    s.ai_written_dashed = s.ai_dashed;
  }
  if (s.ai_stroke_color != s.ai_written_stroke) {
    ai_line(color_line(s.ai_stroke_color, 'G'));
    s.ai_written_stroke = s.ai_stroke_color;
  }
}

// Coordinates are written as F6.1.
constexpr int coordinate_width = 6;
constexpr int coordinate_decimals = 1;

// A coordinate as the field it prints as; a value the field cannot show stops
// the run.  Equal fields print alike, so points are compared before any text
// is made.
ff::Fixed_Value coordinate(double v) {
  // Six characters with one decimal hold -999.9 to 9999.9.
  const ff::Fixed_Value f = ff::fixed_value(v, coordinate_width, coordinate_decimals);
  if (!f.fits) Traceback_With(" ERROR: x or y too large for format in DWrite_L1_Paths.");
  return f;
}

// One point line: the coordinates one blank apart, then the operator.
void point_line(std::initializer_list<ff::Fixed_Value> coordinates, char op) {
  // Room for six coordinates with a blank after each, plus the operator: 43 characters. A longer
  // list would run past the end.
  char text[6 * (coordinate_width + 1) + 1];
  char* out = text;
  for (const ff::Fixed_Value& c : coordinates) {
    out = ff::put_fixed(c, coordinate_width, coordinate_decimals, out);
    *out++ = ' ';
  }
  *out++ = op;
  ai_line(std::string_view(text, static_cast<std::size_t>(out - text)));
}

// Lower case is for closed paths, upper case for open ones. With neither stroke nor fill the
// result is nullptr and the caller writes no operator line.
const char* paint_operator(bool closed, bool stroke, bool fill) {
  if (stroke && fill) return closed ? "b" : "B";
  if (stroke) return closed ? "s" : "S";
  if (fill) return closed ? "f" : "F";
  return nullptr;
}

}  // namespace

void DWrite_Fill_or_Pattern() {
  ai_Style& s = ai_style();
  // The name alone cannot show that the custom fractions have changed, so customCMYK counts as a
  // change even when it was also written last.
  const bool changed = s.ai_fill_color != s.ai_written_fill || s.ai_fill_color == "customCMYK" ||
                       s.ai_written_fill == "customCMYK" || s.ai_fill_pattern != s.ai_written_pattern;
  if (!changed) return;
  if (s.ai_fill_pattern) {
    ai_line("(" + s.ai_fill_color + ") 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p");
  } else if (s.ai_fill_color == "customCMYK") {
    const std::array<double, 4>& c = s.ai_custom_cmyk;
    // The nine-character fields begin with the blank that separates the numbers, as fractions up
    // to 1 take only eight. The values 0.1, 0.2, 0.3 and 0 give 0.100000 0.200000 0.300000 0 k.
    std::string text = ff::F(c[0], 8, 6) + ff::F(c[1], 9, 6) + ff::F(c[2], 9, 6);
    text += c[3] != 0.0 ? ff::F(c[3], 9, 6) + " k" : std::string(" 0 k");
    ai_line(text);
  } else {
    ai_line(color_line(s.ai_fill_color, 'g'));
  }
  s.ai_written_pattern = s.ai_fill_pattern;
  s.ai_written_fill = s.ai_fill_color;
}

void DWrite_L1_Paths() {
  ai_Paths& a = ai_paths();
  while (a.level_count(1) >= 1) {
    const std::int32_t s = DFind_Path_at_Level(1);
    if (a.path_stroke(s)) write_stroke_style();
    if (a.path_fill(s)) DWrite_Fill_or_Pattern();

    // Point 0 is the start of the path; the loop below covers points 1 to n.
    ff::Fixed_Value last_x = coordinate(a.point(s, 0)[0]);
    ff::Fixed_Value last_y = coordinate(a.point(s, 0)[1]);
    point_line({last_x, last_y}, 'm');
    const std::int32_t n = a.point_count(s);
    for (std::int32_t k = 1; k <= n; ++k) {
      const std::array<double, 6>& q = a.point(s, k);
      if (!a.curve(s, k)) {
        const ff::Fixed_Value x = coordinate(q[0]);
        const ff::Fixed_Value y = coordinate(q[1]);
        // Drops a step too short to show: 100.02 and 100.04 both print as 100.0.
        if (x == last_x && y == last_y) continue;
        point_line({x, y}, 'l');
        last_x = x;
        last_y = y;
      } else {
        ff::Fixed_Value t[6];
        for (int j = 0; j < 6; ++j) t[j] = coordinate(q[j]);
        // A curve is dropped only when its control points also print like the last point, so a
        // loop that returns to its start is kept.
        if (t[0] == last_x && t[1] == last_y && t[2] == last_x && t[3] == last_y && t[4] == last_x &&
            t[5] == last_y) {
          continue;
        }
        point_line({t[0], t[1], t[2], t[3], t[4], t[5]}, 'c');
        last_x = t[4];
        last_y = t[5];
      }
    }
    if (const char* op = paint_operator(a.path_closed(s), a.path_stroke(s), a.path_fill(s))) {
      ai_line(op);
    }
    // Lowers the count that the outer loop tests; without it the same path would be found and
    // written again.
    a.release_slot(s);
  }
}
