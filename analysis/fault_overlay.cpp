// The fault-trace overlay: traces coloured by their kind, dip or slip-sense
// ticks along them, their numbers at their starts, and the key of the six
// fault kinds in a legend strip.
#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "analysis/map_layers.hpp"
#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/number.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/dip_ticks.hpp"
#include "overlays/legends.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"

namespace triage {

namespace {

constexpr double half_pi = angle::kHalfPi;
constexpr double key_up = angle::kHalfPiKeys;   // pointing up the page

struct Trace_Point {
  double lon = 0.0, lat = 0.0;
  bool operator==(const Trace_Point&) const = default;
};

// What the last header set, and the dip line after it.
struct Fault_Header {
  std::int32_t fault_number = 0;
  // The first letter colours the trace and sets its first row of ticks; the second can add another
  // row of ticks but does not change the line's colour.
  char first = ' ', second = ' ';
  // Cleared by each new header line, so that the dip of one fault does not carry over to the next;
  // fault_dip means nothing while this is false.
  bool dip_known = false;
  double fault_dip = 0.0;
};

// Colour (colour on) and tick symbol of a type letter; symbol ' ' for none.
struct Fault_Kind {
  const char* color;
  char symbol;
};

// Dip splits two of the families at 45 degrees, and 45 itself counts as low angle in both. 'N'
// with a known dip of 30 gives the red 'D', with 60 or no known dip the bronze 'N'; 'T' with 60
// gives the mid-blue 'T', with 45 or no known dip the dark-blue 'P'. key_table repeats these pairs
// of colour and symbol, so change both together.
Fault_Kind fault_kind(char letter, const Fault_Header& h) {
  switch (letter) {
    case 'D': case 'd': case 'N': case 'n':
      return h.dip_known && h.fault_dip <= 45.0 ? Fault_Kind{"red_______", 'D'} : Fault_Kind{"bronze____", 'N'};
    case 'P': case 'p': case 'S': case 's': case 'T': case 't':
      return h.dip_known && h.fault_dip > 45.0 ? Fault_Kind{"mid_blue__", 'T'} : Fault_Kind{"dark_blue_", 'P'};
    case 'L': case 'l': return {"brown_____", 'L'};
    case 'R': case 'r': return {"green_____", 'R'};
    default: return {"foreground", ' '};
  }
}

// Reads fixed columns: F, four columns of fault number, then the two type letters. "F0123RN" gives
// 123, 'R' and 'N'. h is written after the last test that can fail, so a rejected line starting
// with F leaves the header in force as it was.
bool header_line(std::string_view line, Fault_Header& h) {
  const std::string padded = rt::pad_cut(line, 7);
  if (padded[0] != 'F' && padded[0] != 'f') return false;
  std::int32_t number = 0;
  if (!fnum::read_int_field(std::string_view(padded).substr(1, 4), false, number)) return false;
  h.fault_number = number;
  h.first = padded[5];
  h.second = padded[6];
  h.dip_known = false;
  return true;
}

bool point_line(std::string_view line, Trace_Point& p) {
  double lon = 0.0, lat = 0.0;
  if (rt::read_free(line, {lon, lat}) != rt::FreeStatus::Ok) return false;
  p = {lon, lat};
  return true;
}

// Reads the fault file once and hands every trace that is drawn, with the
// header in force, to draw.  Returns the longest run of point lines.
template <class Draw>
std::size_t for_each_trace(const std::string& file_name, std::size_t reserve, Draw draw) {
  rt::TextFile file;
  if (!file.open(file_name)) Missing_Input_File(file_name);
  Fault_Header header;
  bool any_header = false;
  std::vector<Trace_Point> trace_points;
  // A capacity hint and not a limit: the vector still grows if a trace holds more points.
  trace_points.reserve(reserve);
  std::size_t run = 0, longest = 0;
  std::string_view line;
  while (file.next(line) == rt::TextFile::Status::Ok) {
    Trace_Point p;
    if (header_line(line, header)) {
      any_header = true;
      run = 0;
    } else if (line.substr(0, 132).find("dip_degrees") != std::string_view::npos) {
      const std::size_t after = line.find("dip_degrees") + 11;
      double dip = 0.0;
      if (rt::read_free(line.substr(after), {dip}) == rt::FreeStatus::Ok) {
        header.fault_dip = dip;
        header.dip_known = true;
      }
      run = 0;
    } else if (point_line(line, p)) {
      trace_points.push_back(p);
      longest = std::max(longest, ++run);
    } else {
      // Any line that is not a header, a dip or a point ends the trace. A single point makes no
      // line, and points read before the first header have no number or type, so both are dropped.
      if (any_header && trace_points.size() >= 2) draw(trace_points, header);
      trace_points.clear();
      run = 0;
    }
  }
  return longest;
}

Uvec uvec_of(const Trace_Point& p) {
  Uvec u;
  DLonLat_to_Uvec(p.lon, p.lat, u);
  return u;
}

double chord(const Uvec& a, const Uvec& b) { return DVec_Length(b - a); }

// Makes one pass for each type letter: adds up the trace's length, converts it to points on the
// page, chooses a number of equal intervals and walks the segments, placing ticks as the running
// length passes its targets.
void tick_trace(const std::vector<Trace_Point>& points, const Fault_Header& h, double dip_tick_points) {
  const mp_State& mp = mp_state();
  std::vector<Uvec> u(points.size());
  std::transform(points.begin(), points.end(), u.begin(), uvec_of);
  for (int j = 1; j <= 2; ++j) {
    // With a blank first letter the second becomes '\0', which fault_kind maps to no symbol, so
    // such a trace gets no ticks whatever its second letter is.
    const char letter = j == 1 ? h.first : (h.first == ' ' ? '\0' : h.second);
    Fault_Kind kind = fault_kind(letter, h);
    if (letter == ' ') kind.color = "background";
    const std::string color = ai_page().ai_using_color ? kind.color : "foreground";
    DSet_Stroke_Color(color);
    if (kind.symbol == ' ') continue;
    double L = 0.0;
    for (std::size_t k = 1; k < u.size(); ++k) L += chord(u[k - 1], u[k]);
    // L is in planet radii. Radius over scale turns it into metres on the page, 39.37 into inches
    // and 72 into points. With a radius of 6,371,000 m at 1:5,000,000, an L of 0.1 comes to about
    // 361 points.
    const double X = mp.mp_radius_meters / mp.mp_scale_denominator * 39.37 * 72.0 * L;
    // A trace shorter than two tick sizes goes without ticks. The test for a positive size also
    // keeps a zero divisor out of the line that computes n.
    if (!(X >= 2.0 * dip_tick_points && dip_tick_points > 0.0)) continue;
    DSet_Line_Style(0.75, false);
    DSet_Fill_or_Pattern(false, color);
    // Aims at one interval per four tick sizes, with at least two intervals: 361 points with
    // 6-point ticks give 361 / 24, rounded to 15.
    const long n = std::max(2L, std::lround(X / (4.0 * dip_tick_points)));
    // The factor 1.001 pushes the last target just past the end of the trace, so rounding in the
    // sum cannot trigger a tick for it; n intervals give at most n - 1 ticks.
    const double spacing = 1.001 * L / static_cast<double>(n);
    double next = spacing, run = 0.0;
    for (std::size_t k = 1; k < u.size(); ++k) {
      run += chord(u[k - 1], u[k]);
      // A segment gets at most one tick, even if it passes several targets; next moves on by one
      // spacing, so later segments catch up one at a time. A repeated point has no direction, so
      // its tick is skipped while the target still advances.
      if (run > next) {
        if (!(u[k - 1] == u[k])) {
          Uvec tick;
          // First-letter ticks sit at the middle of the segment and second-letter ticks at 85
          // percent of it, which separates the two symbols where both fall on one segment.
          DMake_Uvec(j == 1 ? 0.5 * (u[k - 1] + u[k]) : 0.15 * u[k - 1] + 0.85 * u[k], tick);
          // A quarter turn back from the segment's compass direction points to the left of the
          // digitizing direction: a segment heading north gets its tick on the west. Reversing the
          // order of the points would move the ticks to the other side.
          DDipTick_on_Sphere(tick, DRelative_Compass(u[k - 1], u[k]) - half_pi, kind.symbol, dip_tick_points, 0.8);
        }
        next += spacing;
      }
    }
  }
}

struct Key_Entry {
  const char* line1;
  const char* line2;   // nullptr: one line
  const char* color;
  char symbol;
};

// The order is top to bottom in the right strip and left to right in the bottom one.
// bottom_key_width takes the last entry as the rightmost column, so moving entries changes the
// width it returns.
constexpr std::array<Key_Entry, 6> key_table{{
    {"Low-angle", "thrust:", "dark_blue_", 'P'},
    {"High-angle", "reverse:", "mid_blue__", 'T'},
    {"Dextral:", nullptr, "green_____", 'R'},
    {"Sinistral:", nullptr, "brown_____", 'L'},
    {"High-angle", "normal:", "bronze____", 'N'},
    {"Low-angle", "detachment:", "red_______", 'D'},
}};

void key_text(double x, double y, double voff, std::string_view text) { DL12_Text(1, x, y, 0.0, 12, 0.5, voff, text); }

void key_sample(const Key_Entry& e, double x1, double x2, double xc, double y, double dip_tick_points) {
  DSet_Line_Style(2.0, false);
  if (ai_page().ai_using_color) {
    DSet_Stroke_Color(e.color);
    DSet_Fill_or_Pattern(false, e.color);
  }
  DNew_L12_Path(1, x1, y);
  DLine_To_L12(x2, y);
  DEnd_L12_Path(false, true, false);
  DSet_Line_Style(0.75, false);
  DDipTick_in_Plane(1, xc, y, key_up, e.symbol, dip_tick_points, 1.0);
}

}  // namespace

void Fault_Kind_of(char letter, bool dip_known, double dip, std::string& color, char& symbol) {
  Fault_Header h;
  h.dip_known = dip_known;
  h.fault_dip = dip;
  const Fault_Kind kind = fault_kind(letter, h);
  color = kind.color;
  symbol = kind.symbol;
}

void Missing_Input_File(std::optional<std::string_view> name) {
  if (name) {
    rt::write_record(" ERROR: Could not find a necessary input file:");
    rt::write_record(" " + std::string(rt::trim_right(*name)));
  } else {
    rt::write_record(" ERROR: Could not find a necessary input file");
  }
  rt::write_prompt(" Press [Enter]...");
  (void)rt::read_console_line();
  rt::stop_terminated();
}

void Plot_Fault_Traces(const Graphics_Settings& settings) {
  const std::string name(rt::trim_right(settings.fault_file));
  const double dtp = settings.dip_tick_points;
  // This pass draws nothing; it finds the longest run, which sizes the point buffer of the three
  // drawing passes. Each of those reads the file again and fills its own group: ticks, then lines,
  // then numbers.
  const std::size_t longest = for_each_trace(name, 0, [](const auto&, const auto&) {});

  DBegin_Group();
  for_each_trace(name, longest, [&](const std::vector<Trace_Point>& points, const Fault_Header& h) {
    tick_trace(points, h, dtp);
  });
  DEnd_Group();

  DBegin_Group();
  for_each_trace(name, longest, [&](const std::vector<Trace_Point>& points, const Fault_Header& h) {
    DSet_Stroke_Color(ai_page().ai_using_color ? fault_kind(h.first, h).color : "foreground");
    DSet_Line_Style(2.0, false);
    DNew_L67_Path(7, points[0].lon, points[0].lat);
    for (std::size_t k = 1; k < points.size(); ++k) DGreat_To_L67(points[k].lon, points[k].lat);
    DEnd_L67_Path(false, true, false);
  });
  DEnd_Group();

  DSet_Fill_or_Pattern(false, "foreground");
  DBegin_Group();
  for_each_trace(name, longest, [&](const std::vector<Trace_Point>& points, const Fault_Header& h) {
    // A closed trace has no direction from its first to its last point, so the text angle could
    // not be found and it goes without a number.
    if (points.front() == points.back()) return;
    std::string number = ff::format("(I10)", {h.fault_number});
    number.erase(0, number.find_first_not_of(' '));
    // Turns a compass direction, clockwise from north, into a text angle counted counterclockwise
    // from the horizontal: a trace heading east, 90 degrees, gives 0.
    const double angle = half_pi - DRelative_Compass(uvec_of(points.front()), uvec_of(points.back()));
    DL67_Text(7, points[0].lon, points[0].lat, angle, true, 8, 0.0, 1.0, number);
  });
  DEnd_Group();
}

namespace {

// From the bottom strip's cursor to the right end of the key's widest text
// in its last column.
double bottom_key_width() {
  const Key_Entry& last = key_table.back();
  double half = std::max(22.0, 0.5 * Legend_Text_Width(last.line1, 12.0));   // or the sample line's
  if (last.line2 != nullptr) half = std::max(half, 0.5 * Legend_Text_Width(last.line2, 12.0));
  // Five steps of 62 after the first 45 put the last column's centre at 355. Its widest text,
  // "detachment:", is estimated at 11 x 6 = 66 points, half of which is 33, so the key needs 388
  // points.
  return 45.0 + 62.0 * static_cast<double>(key_table.size() - 1) + half;
}

// The right key's widest text, and its height from the strip's cursor down
// to its last sample line (and the line's half width below it).
double right_key_width() {
  double w = 0.0;
  for (const Key_Entry& e : key_table) {
    w = std::max(w, Legend_Text_Width(e.line1, 12.0));
    if (e.line2 != nullptr) w = std::max(w, Legend_Text_Width(e.line2, 12.0));
  }
  return w;
}

// Repeats the vertical steps of Fault_Key_Right, so a change in either has to be made in both.
// With 6-point ticks the sum is 18.8 + 60 + 48 + 72 + 12 = 210.8, and the last 1.0 makes it 211.8.
double right_key_height(double dip_tick_points) {
  double drop = 14.0 + 0.4 * 12.0;
  for (std::size_t k = 0; k < key_table.size(); ++k) {
    const Key_Entry& e = key_table[k];
    if (k > 0) drop += 12.0;
    if (e.line2 != nullptr) drop += 12.0;
    drop += std::max(12.0, 0.4 * 12.0 + dip_tick_points);
    if (e.symbol == 'R' || e.symbol == 'L') drop += dip_tick_points;
  }
  return drop + 1.0;
}

}  // namespace

void Fault_Key_Right(double& right_legend_used, const double& dip_tick_points) {
  if (!ai_page().ai_rightlegend_reserved) {
    rt::write_record(" Error: Fault_Key_Right requires ai_rightlegend_reserved = T");
    Traceback();
  }
  double x_left, x_right, y_bottom, y_top;
  DRightLegend_Box(x_left, x_right, y_bottom, y_top);
  const double xc = (x_left + x_right) / 2.0;
  const double x1 = 0.8 * x_left + 0.2 * x_right;
  const double x2 = 0.2 * x_left + 0.8 * x_right;
  double y = y_top - 14.0 - right_legend_used;
  DSet_Stroke_Color("foreground");
  DSet_Fill_or_Pattern(false, "foreground");
  y -= 0.4 * 12.0;
  for (std::size_t k = 0; k < key_table.size(); ++k) {
    const Key_Entry& e = key_table[k];
    if (k > 0) y -= 12.0;
    key_text(xc, y, 0.4, e.line1);
    if (e.line2 != nullptr) {
      y -= 12.0;
      key_text(xc, y, 0.4, e.line2);
    }
    y -= std::max(12.0, 0.4 * 12.0 + dip_tick_points);
    key_sample(e, x1, x2, xc, y, dip_tick_points);
    if (e.symbol == 'R' || e.symbol == 'L') y -= dip_tick_points;
    DSet_Fill_or_Pattern(false, "foreground");
  }
  // Measured from the top of the strip, so the length used before this key is already included and
  // the value is assigned, not added.
  right_legend_used = y_top - y + 0.5;
}

void Fault_Key_Bottom(Class_Map& map, const double& dip_tick_points) {
  DBegin_Group();
  if (!ai_page().ai_bottomlegend_reserved) {
    rt::write_record(" Error: Fault_Key_Bottom requires ai_bottomlegend_reserved = T");
    Traceback();
  }
  double x_left, x_right, y_bottom, y_top;
  DBottomLegend_Box(x_left, x_right, y_bottom, y_top);
  // Positions build up from the bottom edge: with 6-point ticks the sample line is 6 points above
  // it, the lower text 18 and the upper text 30.
  const double y_line = y_bottom + std::max(2.0, dip_tick_points);
  const double y2 = y_line + std::max(12.0, 0.4 * 12.0 + dip_tick_points);
  const double y1 = y2 + 12.0;
  DSet_Stroke_Color("foreground");
  DSet_Fill_or_Pattern(false, "foreground");
  for (std::size_t k = 0; k < key_table.size(); ++k) {
    const Key_Entry& e = key_table[k];
    const double xc = x_left + 45.0 + map.bottom_legend_used + 62.0 * static_cast<double>(k);
    DSet_Fill_or_Pattern(false, "foreground");
    if (e.line2 != nullptr) {
      key_text(xc, y1, 0.0, e.line1);
      key_text(xc, y2, 0.0, e.line2);
    } else {
      key_text(xc, y2, 0.0, e.line1);
    }
    key_sample(e, xc - 22.0, xc + 22.0, xc, y_line, dip_tick_points);
  }
  // The last column's text reaches beyond 365 points: the next key starts
  // after it.
  map.bottom_legend_used += std::max(365.0, bottom_key_width());
  DEnd_Group();
}

void Fault_Trace_Overlay(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map) {
  Add_Title_Suggestion(map, "Fault Traces");
  for (;;) {
    if (map.use_run_files)
      settings.fault_file = std::string(rt::trim_right(run.run_fault_file));
    else
      Prompt_Character("Which file should be plotted?", settings.fault_file, settings.fault_file);
    rt::TextFile file;
    // Opening here only tests the name. Plot_Fault_Traces opens the file again and stops the
    // program if that fails, whereas here the user can still give another name.
    if (file.open(std::string(rt::trim_right(settings.fault_file)))) break;
    rt::write_record(" ERROR: File not found.");
    rt::write_prompt(" Press any key to continue...");
    (void)rt::read_console_line();
    // Without this the loop would take the same run file name again and fail on every round.
    map.use_run_files = false;
  }
  Prompt_Symbol_Points("How large are the dip ticks (in points)?", settings.dip_tick_points, true);
  Working_On("fault traces");
  Plot_Fault_Traces(settings);
  Working_Done("fault traces");
  Add_Title_Suggestion(map, settings.fault_file);
  Layer_Beep();
  bool use_bottom = false, use_right = false;
  Choose_Legend_Side(map, use_bottom, use_right);
  if (use_right) {
    if (Right_Legend_Holds(map, right_key_width(), right_key_height(settings.dip_tick_points), "fault-type key")) {
      DBegin_Group();
      Fault_Key_Right(map.right_legend_used, settings.dip_tick_points);
      DEnd_Group();
    }
  } else if (use_bottom) {
    if (Bottom_Legend_Holds(map, bottom_key_width(), "fault-type key")) Fault_Key_Bottom(map, settings.dip_tick_points);
  }
}

}  // namespace triage
