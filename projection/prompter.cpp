#include "projection/prompter.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <system_error>
#include <string_view>

#include "console/format.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "projection/chart_kit_ini.hpp"
#include "projection/mp_constants.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/uvec.hpp"

namespace {

const char* display_name(mp_Projection p) {
  switch (p) {
    using enum mp_Projection;
    case none: return "None; to plot (x,y) data without conversion";
    case mercator: return "Mercator";
    case lambert_conformal_conic: return "Lambert Conformal Conic";
    case albers_equal_area_conic: return "Albers Equal-Area Conic";
    case polyconic: return "Polyconic";
    case geometric_conic: return "Geometric Conic";
    case stereographic: return "Stereographic";
    case lambert_azimuthal_equal_area: return "Lambert Azimuthal Equal-Area";
    case azimuthal_equidistant: return "Azimuthal Equidistant";
    case orthographic: return "Orthographic";
    case gnomonic: return "Gnomonic";
  }
  return "";
}

}  // namespace

void DProjection_Name(std::int32_t number, std::string& name) {
  mp_Projection p;
  if (mp_projection_of(number, p)) name = display_name(p);
}

namespace {

using rt::write_record;

const std::string dashes = " " + std::string(70, '-');
const bool yes = true;
const bool no = false;
const std::string blank_name;

// Answers and stored values stay within this magnitude, so that no unit or
// angle conversion of the dialogue can overflow.
constexpr double largest_value = 1e300;

// Strips the right end only; leading blanks remain part of a name.
std::string trimmed(std::string_view s) { return std::string(rt::trim_right(s)); }

// ------------------------------------------------------------ units --

struct Page_Unit {
  double points_per_unit = 0.0;  // 0 until a unit 1 to 3 has been chosen
  std::string unit_name = std::string(11, ' ');
};

// A choice outside 1 to 3 leaves u untouched. With a bad stored choice the first page summary
// therefore shows stars for its lengths, until ask_page has obtained a valid unit.
void set_page_unit(std::int32_t choice, Page_Unit& u) {
  switch (choice) {
    // 72 points to the inch over 25.4 mm to the inch: a width of 210 mm becomes about 595.28
    // points. The names are padded to 11 characters to keep the summary columns aligned.
    case 1: u = {2.83465, "millimeters"}; break;
    case 2: u = {72.0, "inches     "}; break;
    case 3: u = {1.0, "points     "}; break;
    default: break;
  }
}

// A length in the page unit, F8.2; without a unit it has no value to show.
std::string length_text(double points, const Page_Unit& u) {
  // Guards the division below; eight stars fill the same width as the F8.2 field.
  if (u.points_per_unit == 0.0) return std::string(8, '*');
  // For example 792 points with inches chosen (72 points per unit) shows as 11.00, right-adjusted
  // in 8 characters.
  return ff::F(points / u.points_per_unit, 8, 2);
}

// The name of a unit of (x, y) data, 14 characters; blank for a choice
// outside the table.
std::string xy_unit_name(std::int32_t choice) {
  // Same order as the factors in set_xy_unit and the menu in ask_flat_earth_frame; the three must
  // change together.
  static const char* const names[6] = {"meters        ", "centimeters   ", "kilometers    ",
                                       "statute miles ", "nautical miles", "feet          "};
  if (choice < 1 || choice > 6) return std::string(14, ' ');
  return names[choice - 1];
}

// Changes the shared factor, not the settings: everything that later reads ck_xy_meters_per_unit()
// sees the new unit. A choice outside 1 to 6 keeps the factor that was in force before.
void set_xy_unit(std::int32_t choice) {
  static const double meters[6] = {1.0, 0.01, 1000.0, 1609.344, 1852.0, 0.3048};
  if (choice < 1 || choice > 6) return;
  // Choice 3, kilometers, gives 1000, so an x of 250 in the data means 250000 metres.
  ck_xy_meters_per_unit() = meters[choice - 1];
}

// ------------------------------------------------------- questions --

// Prompt_Real, asked again (with the same default) while the answer is
// beyond largest_value.  def and answer may be one variable.
void ask_real(std::string_view prompt, const double& def, double& answer) {
  // Works on a local copy because def may refer to the same variable as answer. Writing answer
  // inside the loop would turn a refused number into the next default.
  double value = def;
  for (;;) {
    Prompt_Real(prompt, def, value);
    // Written as "accept if within the limit" so that a NaN, for which the comparison is false, is
    // asked again just like an infinity.
    if (std::fabs(value) <= largest_value) break;
    write_record(" ERROR: Enter a number of magnitude 1.0E300 or less.");
  }
  answer = value;
}

// A direction angle kept in radians, shown and asked in degrees; the answer
// is taken modulo 360 degrees, so that Chart_Kit.ini can hold it.
void ask_degrees(std::string_view prompt, double& radians) {
  // The default shown is the stored angle in degrees. An answer of 450 is kept as 90 degrees
  // (1.5708 radians) and -450 as -90, since fmod keeps the sign of its first argument; the stored
  // angle thus lies strictly between minus and plus one full turn.
  double degrees = radians * mp::kRadToDeg;
  ask_real(prompt, degrees, degrees);
  radians = std::fmod(degrees, 360.0) * mp::kDegToRad;
}

// A longitude, kept reduced to (-180, 180] degrees.
void ask_longitude(std::string_view prompt, double& lon) {
  ask_real(prompt, lon, lon);
  // The remainder lies between -360 and 360, so one correction by 360 is enough afterwards: 190
  // becomes -170, and 540 becomes 180.
  lon = std::fmod(lon, 360.0);
  if (lon > 180.0) lon -= 360.0;
  // The lower limit is excluded, so -180 is turned into +180 and the date line has a single value.
  if (lon <= -180.0) lon += 360.0;
}

// Whether Chart_Kit.ini can hold the value in the given field; when it
// cannot, says so.
bool kept_in_file(double ck_Settings::*field, double value) {
  // Only tests and reports; the caller decides whether to store the value or put the old one back.
  // The pointer to member says which field's width applies.
  if (Chart_Kit_Ini_Fits(field, value)) return true;
  write_record(" ERROR: Chart_Kit.ini cannot hold a number this large; try again:");
  return false;
}

// A value kept in one unit and asked in another (factor: stored per asked).
void ask_scaled(std::string_view prompt, double& stored, double factor) {
  // The factor must not be zero. Accepting the default still divides and multiplies once, which
  // may alter the last bit of the stored value. Since ask_real limits the answer to 1e300, the
  // largest factor in use here, 1852, cannot make the product overflow.
  double asked = stored / factor;
  ask_real(prompt, asked, asked);
  stored = asked * factor;
}

void ask_latitude(std::string_view prompt, double& lat) {
  ask_real(prompt, lat, lat);
  while (lat > 90.0 || lat < -90.0) {
    write_record(" ERROR: -90.0 <= latitude <= +90.0; try again:");
    // The nearer pole becomes the new default: after an answer of 95 the question offers 90, which
    // ends the loop when accepted.
    lat = lat > 90.0 ? 90.0 : -90.0;
    ask_real(prompt, lat, lat);
  }
}

// The denominator is a plain ratio: 24000 means 1:24000, and a larger number gives a smaller map.
// Below 1 the answer is refused, which also keeps zero away from the division in DSet_Zoom.
void ask_scale(std::string_view prompt, double& scale) {
  write_record(" ");
  ask_real(prompt, scale, scale);
  while (scale < 1.0) {
    write_record(" ERROR: Enter a scale denominator of 1. or more; usually 24000. to 4.D7!");
    // Replaces the refused number by a default that passes the test, so accepting it ends the
    // loop.
    scale = 2.0E7;
    ask_real(prompt, scale, scale);
  }
}

// A value kept in a settings field in one unit and asked in another.
// settle(value) asks again while the answer is out of range; the whole
// question is asked again (with the old default) while Chart_Kit.ini could
// not hold the answer.
template <class Settle>
void ask_stored(std::string_view prompt, double ck_Settings::*field, ck_Settings& s, double factor,
                Settle settle) {
  // The order is question, range check, file check. settle may change the value by asking again,
  // so the check against the file has to come after it.
  for (;;) {
    const double before = s.*field;
    // The answer is written straight into the settings field, in stored units; settle then
    // compares and corrects in those units, not in the unit the user typed.
    ask_scaled(prompt, s.*field, factor);
    settle(s.*field);
    if (kept_in_file(field, s.*field)) return;
    // The refused answer is already in the field and would otherwise be offered as the default of
    // the next round.
    s.*field = before;
  }
}

// For values without a range of their own: the empty settle leaves just the limit of ask_real and
// the check against the settings file.
void ask_stored(std::string_view prompt, double ck_Settings::*field, ck_Settings& s, double factor) {
  ask_stored(prompt, field, s, factor, [](double&) {});
}

// A paper side in points, asked in the page unit; at least 144 points.
void ask_paper_side(std::string_view prompt, double ck_Settings::*field, ck_Settings& s, double fallback,
                    std::string_view error, const Page_Unit& u) {
  // u.points_per_unit is a divisor here, so a unit must have been chosen before any paper side or
  // margin is asked; ask_page sees to that.
  ask_stored(prompt, field, s, u.points_per_unit, [&](double& side) {
    // The test is made in points whatever unit is shown. In millimeters an answer of 50 gives
    // 141.73 points and is refused, while 51 gives 144.57 and passes.
    while (side < 144.0) {
      write_record(error);
      write_record("    (Compose slides as normal-sized pages.)");
      // The fallback is in points as well and appears converted: 792 points are offered as 11 when
      // the unit is inches.
      side = fallback;
      ask_scaled(prompt, side, u.points_per_unit);
    }
  });
}

// The map window of the page the settings give.
ai_Window map_window(const ck_Settings& s) {
  return ai_map_window(s.left_margin_points, s.paper_width_points - s.right_margin_points, s.bottom_margin_points,
                       s.paper_height_points - s.top_margin_points, s.plan_toptitles, s.plan_rightlegend,
                       s.plan_bottomlegend);
}

// Whether the settings leave the map window room; when they do not, says so
// and turns flash-by off, so that the page questions are answered by hand.
bool page_has_room(const ck_Settings& s) {
  if (map_window(s).has_room()) return true;
  write_record(" ERROR: The margins and reserved strips leave no room for the map window; change them:");
  Flashby_Off();
  return false;
}

// The margin fields with their names and the margin across from them.
struct Margin_Side {
  double ck_Settings::*field;
  const char* name;
  double ck_Settings::*opposite;
  bool vertical;   // top or bottom
};
constexpr Margin_Side margin_sides[] = {
    {&ck_Settings::top_margin_points, "top", &ck_Settings::bottom_margin_points, true},
    {&ck_Settings::left_margin_points, "left", &ck_Settings::right_margin_points, false},
    {&ck_Settings::right_margin_points, "right", &ck_Settings::left_margin_points, false},
    {&ck_Settings::bottom_margin_points, "bottom", &ck_Settings::top_margin_points, true},
};

// Why a margin of the laid-out page leaves the map window no room, and the
// margin it may have at most (rounded down to the shown 2 decimals).
void refuse_margin(const Margin_Side& side, const ck_Settings& laid, const Page_Unit& u) {
  ck_Settings without = laid;
  without.*side.field = 0.0;
  const ai_Window w = map_window(without);
  const double room = side.vertical ? w.top - w.bottom : w.right - w.left;
  const double paper = side.vertical ? laid.paper_height_points : laid.paper_width_points;
  const std::string bound = ff::F(std::floor(room / u.points_per_unit * 100.0) / 100.0, 8, 2);
  const std::string most = "; the " + std::string(side.name) + " margin must be less than " +
                           bound.substr(bound.find_first_not_of(' ')) + " " + trimmed(u.unit_name) +
                           "; try again:";
  if (laid.*side.field + laid.*side.opposite >= paper) {
    write_record(side.vertical ? " ERROR: Top and bottom margins overlap" + most
                               : " ERROR: Left and right margins overlap" + most);
  } else {
    write_record(" ERROR: No room would be left for the map window" + most);
  }
}

// A margin, asked again while it is negative (default 0) or leaves no room
// for the map window on the page laid out so far (flash-by off; default the
// margin it had, when that leaves room, else 0).  laid holds the answers of
// this pass before it, and no margin or strip for the questions still to
// come; it takes the answer.
void ask_margin(std::string_view prompt, const Margin_Side& side, ck_Settings& s, ck_Settings& laid,
                const Page_Unit& u) {
  laid.*side.field = s.*side.field;
  const double before = map_window(laid).has_room() ? s.*side.field : 0.0;
  ask_stored(prompt, side.field, s, u.points_per_unit, [&](double& margin) {
    for (;;) {
      while (margin < 0.0) {
        write_record(" ERROR: Negative margins not allowed.");
        margin = 0.0;
        ask_scaled(prompt, margin, u.points_per_unit);
      }
      laid.*side.field = margin;
      if (map_window(laid).has_room()) return;
      refuse_margin(side, laid, u);
      Flashby_Off();
      margin = before;
      ask_scaled(prompt, margin, u.points_per_unit);
    }
  });
  laid.*side.field = s.*side.field;
}

// A reserved strip, asked again (default No, flash-by off) while reserving it
// would leave no room for the map window on the page laid out so far.
void ask_strip(std::string_view prompt, bool ck_Settings::*field, std::string_view strip, ck_Settings& s,
               ck_Settings& laid) {
  bool answer = s.*field;
  for (;;) {
    Prompt_Logical(prompt, answer, answer);
    laid.*field = answer;
    if (!answer || map_window(laid).has_room()) break;
    write_record(" ERROR: The margins leave no room for " + std::string(strip) + " and the map window; try again:");
    Flashby_Off();
    answer = false;
  }
  s.*field = answer;
}

// ---------------------------------------------------- page settings --

const char* yes_no(bool b) { return b ? "Yes" : "No"; }

// The stored lengths stay in points and are converted for display only, so choosing another unit
// changes the numbers shown but not the page.
void page_summary(const ck_Settings& s, const Page_Unit& u) {
  const std::string unit = " " + u.unit_name;
  write_record(" Page-definition entries are in units of: " + u.unit_name);
  write_record(" Paper width is:  " + length_text(s.paper_width_points, u) + unit);
  write_record(" Paper height is: " + length_text(s.paper_height_points, u) + unit);
  write_record(s.black ? " Basic format is: white marks on black background"
                       : " Basic format is: black marks on white background");
  write_record(" Unprintable margins are:");
  write_record("               top    margin: " + length_text(s.top_margin_points, u) + unit);
  write_record(" left margin: " + length_text(s.left_margin_points, u) + unit +
               "    right margin: " + length_text(s.right_margin_points, u) + unit);
  write_record("               bottom margin: " + length_text(s.bottom_margin_points, u) + unit);
  write_record(std::string(" Reserve space for title lines at top?: ") + yes_no(s.plan_toptitles));
  write_record(s.plan_rightlegend ? " Reserve space for legend at right?: Yes"
                                  : " Reserve space for legend lines at right?: No");
  write_record(std::string(" Reserve space for legend at bottom?: ") + yes_no(s.plan_bottomlegend));
  write_record(std::string(" Use COLOR in this figure?: ") + yes_no(s.using_color));
  write_record(" Model .ai (input)  filename: " + trimmed(s.model_ai_file));
  write_record(" New   .ai (output) filename: " + trimmed(s.new_ai_file));
  write_record(dashes);
}

void ask_page(ck_Settings& s, Page_Unit& u) {
  for (;;) {
    write_record(" Available unit selections are:");
    write_record("    1 :: millimeters");
    write_record("    2 :: inches");
    write_record("    3 :: points");
    Prompt_Integer("Which code do you wish?", s.unit_choice, s.unit_choice);
    if (s.unit_choice >= 1 && s.unit_choice <= 3) break;
    write_record(" ERROR: Choose an integer from the list above.");
    s.unit_choice = 2;
  }
  set_page_unit(s.unit_choice, u);

  ask_paper_side("Width of paper?", &ck_Settings::paper_width_points, s, 792.0,
                 " ERROR: Unreasonably small paper width.", u);
  ask_paper_side("Height of paper?", &ck_Settings::paper_height_points, s, 612.0,
                 " ERROR: Unreasonably small paper height.", u);

  for (;;) {
    write_record(" Available basic formats are:");
    write_record("    1 :: black marks on white background (for paper)");
    write_record("    2 :: white marks on black background (for slides?)");
    std::int32_t format = s.black ? 2 : 1;
    Prompt_Integer("Which format do you wish?", format, format);
    s.black = false;
    if (format == 1) break;
    if (format == 2) {
      s.black = true;
      break;
    }
    write_record(" ERROR: Choose an integer from the list above.");
  }

  // Each margin and strip is checked as it is answered, on the paper with the
  // answers before it; those still to come count as no margin and no strip.
  ck_Settings laid = s;
  for (const Margin_Side& side : margin_sides) laid.*side.field = 0.0;
  laid.plan_toptitles = laid.plan_rightlegend = laid.plan_bottomlegend = false;
  ask_margin("Top margin?", margin_sides[0], s, laid, u);
  ask_margin("Left margin?", margin_sides[1], s, laid, u);
  ask_margin("Right margin?", margin_sides[2], s, laid, u);
  ask_margin("Bottom margin?", margin_sides[3], s, laid, u);

  ask_strip("Reserve space for title lines at top?", &ck_Settings::plan_toptitles, "the title lines", s, laid);
  ask_strip("Reserve space for legend at right?", &ck_Settings::plan_rightlegend, "the legend at right", s, laid);
  ask_strip("Reserve space for legend at bottom?", &ck_Settings::plan_bottomlegend, "the legend at bottom", s, laid);
  Prompt_Logical("Use COLOR in this figure?", s.using_color, s.using_color);

  Prompt_Character("Model .ai  (input) filename?", s.model_ai_file, s.model_ai_file);
  Prompt_Character("New   .ai (output) filename?", s.new_ai_file, s.new_ai_file);
}

// ---------------------------------------------- projection settings --

// The scale denominator as 1PD11.3, left-adjusted, without trailing blanks.
std::string scale_text(double scale) {
  // The field is 11 characters wide and right-adjusted: a scale of 2.0E7 comes back as two blanks
  // and 2.000D+07, and the blanks are cut off so that the number follows "1:" closely.
  const std::string field = ff::format("(1PD11.3)", {scale});
  const std::size_t first = field.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : trimmed(field.substr(first));
}

std::string projection_name(mp_Projection p) { return trimmed(display_name(p)); }

void projection_summary(const ck_Settings& s, bool xy_ok, bool lonlat_ok, bool* any_xy) {
  const double to_degrees = mp::kRadToDeg;
  if (s.default_xy) {
    if (any_xy != nullptr) *any_xy = false;
    write_record(" YOUR INPUT FILES ARE ALL IN ROUND-EARTH (lon,lat) FORMAT.");
    write_record(xy_ok ? " (The alternative would be some or all in flat-Earth (x,y) format.)"
                       : " (If you have (x,y) data files, use REMAPPER to convert them.)");
    write_record(" Map scale for new .ai plot (at center) is 1: " + scale_text(s.scale_denominator));
    write_record(" In new .ai plot, North will be rotated: " +
                 ff::F(s.xy_wrt_page_radians * to_degrees, 6, 1) + " degrees");
    write_record("    counterclockwise with respect to the usual straight-up direction.");
    write_record(" Map projection for new .ai plot: " + projection_name(s.projection_choice));
  } else {
    if (any_xy != nullptr) *any_xy = true;
    write_record(" SOME OR ALL OF YOUR INPUT FILES ARE IN FLAT-EARTH (x,y) FORMAT.");
    write_record(lonlat_ok ? " (The alternative would be all in round-Earth (lon,lat) format.)"
                           : " (If you have (lon,lat) data files, use REMAPPER to convert them.)");
    set_xy_unit(s.xy_choice);
    const double per_unit = ck_xy_meters_per_unit();
    const std::string unit_name = xy_unit_name(s.xy_choice);
    write_record(" Your digitised (x,y) data are in units of: " + trimmed(unit_name));
    write_record(" The x value you want at the center of new .ai plot is: " +
                 ff::ES(s.x_center_meters / per_unit, 10, 3) + " " + unit_name);
    write_record(" The y value you want at the center of new .ai plot is: " +
                 ff::ES(s.y_center_meters / per_unit, 10, 3) + " " + unit_name);
    write_record(" In new .ai plot, the +x axis will be rotated: " +
                 ff::F(s.xy_wrt_page_radians * to_degrees, 6, 1) + " degrees");
    write_record("    counterclockwise with respect to the horizontal/right direction.");
    write_record(" Map projection used to create (x,y) data: " + projection_name(s.projection_choice));
    write_record(" Map scale for new .ai plot (at projection point) is 1: " +
                 scale_text(s.scale_denominator));
  }
  if (s.projection_choice != mp_Projection::none) {
    write_record(" Radius of planet, in meters: " + ff::format("(1PD10.3)", {s.radius_meters}));
    if (s.default_xy) {
      write_record(" Longitude at center of new .ai plot (degrees, East  = +): " + ff::F(s.lon, 8, 3));
      write_record(" Latitude  at center of new .ai plot (degrees, North = +): " + ff::F(s.lat, 8, 3));
    } else {
      write_record(" Longitude of projection point (degrees, East  = +): " + ff::F(s.lon, 8, 3));
      write_record(" Latitude  of projection point (degrees, North = +): " + ff::F(s.lat, 8, 3));
    }
    if (s.projection_choice == mp_Projection::mercator) {
      write_record(" Azimuth (in degrees, clockwise from North) of the circle");
      write_record("    of tangency, at the projection point: " +
                   ff::F(s.belt_azimuth_radians * to_degrees, 8, 3));
    }
    if (mp_is_conic(s.projection_choice)) {
      write_record(" Longitude of axis of cone (East  = +): " + ff::F(s.cone_lon, 8, 3));
      write_record(" Latitude  of axis of cone (North = +): " + ff::F(s.cone_lat, 8, 3));
      if (mp_has_standard_parallels(s.projection_choice)) {
        write_record(" Gap between 2 standard parallels: " +
                     ff::F(s.standard_parallel_gap_radians * to_degrees, 8, 3) + " degrees");
      }
    }
    if (!s.default_xy) {
      const double per_unit = ck_xy_meters_per_unit();
      const std::string unit_name = xy_unit_name(s.xy_choice);
      write_record(" At the projection point, your (x,y) system has x = " +
                   ff::ES(s.x_projpoint_meters / per_unit, 10, 3) + " " + unit_name);
      write_record(" At the projection point, your (x,y) system has y = " +
                   ff::ES(s.y_projpoint_meters / per_unit, 10, 3) + " " + unit_name);
      write_record(" At the projection point, the azimuth of your +y axis is: " +
                   ff::F(s.y_azimuth_radians * to_degrees, 6, 1) + " degrees");
    }
  }
  write_record(dashes);
}

// Round-Earth or flat-Earth data, starting with the question that matches
// the current choice.
void ask_kind_of_data(ck_Settings& s) {
  // Offers the two statements in turn until one is confirmed. Starting from round-Earth data, a
  // "no" moves to the flat-Earth statement; "yes" there returns with default_xy false, while "no"
  // goes back to the first statement with default_xy true.
  bool round = s.default_xy;
  for (;;) {
    write_record("");
    if (round) {
      write_record(" YOUR INPUT FILES ARE ALL IN ROUND-EARTH (lon,lat) FORMAT.");
      write_record(" (The alternative would be some or all in flat-Earth (x,y) format.)");
      Prompt_Logical("IS THIS CORRECT?", s.default_xy, s.default_xy);
      if (s.default_xy) return;
      round = false;
    } else {
      write_record(" SOME INPUT FILES ARE IN FLAT-EARTH (x,y) FORMAT.");
      write_record(" (The alternative would be all in round-Earth (lon,lat) format.)");
      bool correct = true;
      Prompt_Logical("IS THIS CORRECT?", yes, correct);
      // The question is about flat-Earth data while the field means round-Earth data, so the
      // answer is stored inverted.
      s.default_xy = !correct;
      if (correct) return;
      round = true;
    }
  }
}

void ask_flat_earth_frame(ck_Settings& s) {
  for (;;) {
    write_record("");
    write_record(" Are your digitised (x,y) data in:");
    write_record("    1 :: meters");
    write_record("    2 :: centimeters");
    write_record("    3 :: kilometers");
    write_record("    4 :: statute miles");
    write_record("    5 :: nautical miles");
    write_record("    6 :: feet");
    Prompt_Integer("Which integer code describes your data?", s.xy_choice, s.xy_choice);
    if (s.xy_choice >= 1 && s.xy_choice <= 6) break;
    write_record(" ERROR: Enter an integer from the table; try again:");
    // Meters become the default after a code that is not in the table.
    s.xy_choice = 1;
  }
  // Must come before the two centre questions, which read the shared factor to convert their
  // defaults and answers. Changing the unit does not move the stored centre: 1000 metres is
  // offered as 1 after a switch to kilometers.
  set_xy_unit(s.xy_choice);
  write_record("");
  write_record(" Your answers to the next two questions should be in units of " +
               trimmed(xy_unit_name(s.xy_choice)) + ":");
  ask_stored("What x value do you want at the center of new .ai plot?", &ck_Settings::x_center_meters, s,
             ck_xy_meters_per_unit());
  ask_stored("What y value do you want at the center of new .ai plot?", &ck_Settings::y_center_meters, s,
             ck_xy_meters_per_unit());
  write_record("");
  write_record(" You can cause your (x,y) axes to appear at any angle in new .ai plot.");
  ask_degrees("How many degrees should +x be rotated counterclockwise from right?",
              s.xy_wrt_page_radians);
  ask_scale("Map scale for new .ai plot (at projection point) is 1:", s.scale_denominator);
}

// Projection 0 draws (x,y) data as they are: a caller whose data include
// (lon,lat) files cannot use it.  Says why, turns flash-by off and makes
// Mercator the default; false when projection 0 was refused.
bool projection_allowed(ck_Settings& s, bool lonlat_ok) {
  if (s.projection_choice != mp_Projection::none || (!lonlat_ok && !s.default_xy)) return true;
  write_record(" ERROR: Projection 0 cannot place (lon,lat) data on the map; choose 1 to 10.");
  Flashby_Off();
  s.projection_choice = mp_Projection::mercator;
  return false;
}

// The list offers projection none for (x,y) data only.
void ask_projection_number(ck_Settings& s, bool lonlat_ok) {
  const mp_Projection lowest = s.default_xy ? mp_Projection::mercator : mp_Projection::none;
  for (;;) {
    write_record("");
    write_record(" Available map projections are:");
    for (const mp_Projection p : mp_projections) {
      if (p >= lowest) write_record("   " + ff::I(mp_number_of(p), 2) + " :: " + projection_name(p));
    }
    const std::int32_t def = mp_number_of(s.projection_choice);
    std::int32_t answer = def;
    Prompt_Integer("Which projection type do you want?", def, answer);
    if (mp_Projection p; mp_projection_of(answer, p) && p >= lowest) {
      s.projection_choice = p;
      if (projection_allowed(s, lonlat_ok)) return;
      continue;
    }
    write_record(" ERROR: Please select an integer from list; try again:");
  }
}

void about_the_projection_point() {
  write_record("");
  for (const char* line : {
           "         *** About Choosing the Projection Point: ***",
           " If your data is all in (lon,lat) form, you only need to choose",
           "     where you want the center of the plot to be.  The projection",
           "     point will be placed there, for minimum distortion.",
           " If (any of) your data is in Cartesian (x,y) form, then you need",
           "     to correctly describe the map that it came from.  For azimuthal",
           "     projections (6,7,8,9,10) the projection point is the point of",
           "     tangency of the projection plane with the planet.  For ",
           "     Mercator(1) or Geometric Conic(5) maps, it is any point on the",
           "     circle of tangency.  For Polyconic(4) maps, it is any point",
           "     on the principal meridian.  For Lambert Conic(2) or Albers",
           "     Conic(3) maps, it is any point on the small circle midway",
           "     between the principal parallels.",
       }) {
    write_record(line);
  }
}

// The questions after a projection summary that was not accepted.
void ask_projection(ck_Settings& s, bool xy_ok, bool lonlat_ok) {
  if (xy_ok && lonlat_ok) ask_kind_of_data(s);
  if (s.default_xy) {
    ask_scale("Map scale for new .ai plot (at center) is 1:", s.scale_denominator);
  } else {
    ask_flat_earth_frame(s);
  }
  ask_projection_number(s, lonlat_ok);
  if (s.projection_choice == mp_Projection::none) return;

  // A planet without size would divide by zero in every projection, and one
  // smaller than a metre would overflow the symbol sizes.
  for (;;) {
    write_record(" ");
    double radius = s.radius_meters;
    ask_real("Radius of planet, in meters?", radius, radius);
    if (radius >= 1.0) {
      s.radius_meters = radius;
      break;
    }
    write_record(radius > 0.0 ? " ERROR: Enter a radius of at least 1 meter." : " ERROR: Enter a positive number.");
  }
  about_the_projection_point();

  if (s.default_xy) {
    ask_longitude("Longitude at center of new .ai plot (degrees, East  = +)?", s.lon);
    ask_latitude("Latitude  at center of new .ai plot (degrees, North = +)?", s.lat);
    write_record("");
    write_record(" You can cause the North direction to appear at any angle in new .ai plot.");
    ask_degrees("How many degrees should North be rotated counterclockwise from the normal "
                "straight-up direction?",
                s.xy_wrt_page_radians);
  } else {
    ask_longitude("Longitude of projection point (degrees, East  = +)?", s.lon);
    ask_latitude("Latitude  of projection point (degrees, North = +)?", s.lat);
  }

  if (s.projection_choice == mp_Projection::mercator) {
    write_record(" ");
    ask_degrees("Azimuth (in degrees, clockwise from North) of the circle of tangency, at the "
                "projection point?",
                s.belt_azimuth_radians);
  }
  if (mp_is_conic(s.projection_choice)) {
    write_record(" ");
    ask_longitude("Longitude of axis of cone (East  = +)?", s.cone_lon);
    ask_latitude("Latitude  of axis of cone (North = +)?", s.cone_lat);
    if (mp_has_standard_parallels(s.projection_choice)) {
      for (;;) {
        write_record(" ");
        double gap = s.standard_parallel_gap_radians * mp::kRadToDeg;
        ask_real("Gap between 2 standard parallels (degrees)?", gap, gap);
        if (gap < 0.0) {
          write_record(" ERROR: Enter a positive number.");
        } else if (kept_in_file(&ck_Settings::standard_parallel_gap_radians, gap * mp::kDegToRad)) {
          s.standard_parallel_gap_radians = gap * mp::kDegToRad;
          break;
        }
      }
    }
  }

  if (!s.default_xy) {
    write_record("");
    write_record(" Your answers to the next two questions are in units of " +
                 trimmed(xy_unit_name(s.xy_choice)) + ":");
    ask_stored("At the projection point, your (x,y) system has x = ?", &ck_Settings::x_projpoint_meters, s,
               ck_xy_meters_per_unit());
    ask_stored("At the projection point, your (x,y) system has y = ?", &ck_Settings::y_projpoint_meters, s,
               ck_xy_meters_per_unit());
    write_record("");
    write_record(" Your azimuth in the next question is in degrees clockwise from North:");
    ask_degrees("At the projection point, the azimuth of your +y axis is?", s.y_azimuth_radians);
  }
}

// ------------------------------------------------------ the new file --

// The file named exists as a regular file (a folder of that name does not
// count); its identity is kept for the comparisons below.
bool existing_file(const std::string& name, struct stat& st) {
  // O_NONBLOCK keeps the call from waiting for a writer when the name belongs to a pipe. A file
  // that cannot be opened for reading gives false as well.
  const int fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  // Asks the open descriptor rather than the name, so type and identity belong to the very object
  // that was opened. The caller may use st only when the result is true.
  const bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  close(fd);
  return regular;
}

// Compares device and inode, so another spelling of the path or a link to the same file counts as
// the same file. A name that cannot be looked up gives false.
bool same_file(const struct stat& st, const std::string& other) {
  struct stat o;
  return stat(other.c_str(), &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino;
}

// Whether a new file can be made in the folder: creates the probe file
// folder + "t9375" when no file of that name exists, and deletes only the
// probe it created.  A file of that name that already exists is left
// untouched and counts as success.
bool folder_accepts_files(const std::string& folder) {
  // The folder is put directly in front of the name, so it must end with its own separator; an
  // empty one means the current directory.
  const std::string probe = folder + "t9375";
  // O_EXCL makes the call fail when the name is taken, so the unlink below is reached only for a
  // file created here.
  const int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) return errno == EEXIST;
  close(fd);
  unlink(probe.c_str());
  return true;
}

// Whether the name leads to the settings file, which need not exist yet.
bool names_the_settings_file(const std::string& name) {
  namespace fs = std::filesystem;
  std::error_code e1, e2, e3, e4;
  // weakly_canonical resolves the part of the path that exists and normalizes the rest, which lets
  // a file not yet written be compared. With "./" in front of its name the settings file is still
  // recognised. If any step fails the answer is false.
  const fs::path a = fs::weakly_canonical(fs::absolute(name, e1), e2);
  const fs::path b = fs::weakly_canonical(fs::absolute(ck_settings_file, e3), e4);
  return !e1 && !e2 && !e3 && !e4 && a == b;
}

// Whether the model opens and has a first line: DBegin_Page then found it,
// and refused it for want of its trailer.
bool model_readable(const std::string& name) {
  // Serves only to choose between two error messages in begin_page; an empty model file gives
  // false, just like a missing one.
  rt::TextFile file;
  std::string_view line;
  return file.open(name) && file.next(line) == rt::TextFile::Status::Ok;
}

void refuse_replacing() {
  write_record("");
  write_record(" ERROR: The new .ai file may not replace the model .ai file or " +
               std::string(ck_settings_file) + ".");
}

// The default is blank rather than the old name, which has just been refused; an answer of blanks
// alone is asked again.
void ask_new_name(ck_Settings& s) {
  Prompt_Character("New .ai (output) file name?", blank_name, s.new_ai_file);
  while (rt::trim_right(s.new_ai_file).empty()) {
    write_record(" ERROR: You must supply a non-blank name.");
    Prompt_Character("New .ai (output) file name?", blank_name, s.new_ai_file);
  }
}

// Opens the model and begins the new file, with the recovery dialogue for a
// missing model, an existing new file and an illegal name or folder.
void begin_page(ck_Settings& s, std::string* path) {
  for (;;) {
    const std::string folder = path != nullptr ? trimmed(*path) : std::string();
    const std::string new_ai_path = folder + trimmed(s.new_ai_file);
    // The settings, rewritten at the end of the call, would take the map's place.
    if (names_the_settings_file(new_ai_path)) {
      refuse_replacing();
      ask_new_name(s);
      continue;
    }
    bool model_ok = false;
    bool new_ok = false;
    DBegin_Page(s.model_ai_file, model_ok, new_ai_path, new_ok, s.using_color, s.plan_toptitles,
                s.plan_rightlegend, s.plan_bottomlegend);
    if (!model_ok) {
      write_record("");
      write_record(" ERROR: Model .ai file named: " + trimmed(s.model_ai_file));
      write_record(model_readable(trimmed(s.model_ai_file))
                       ? "        is not a usable model file: \"%%PageTrailer\" was not found."
                       : "        was not found (in this directory).");
      Prompt_Character("Model .ai (input) file [path\\]name?", std::string("AI4Frame.ai"),
                       s.model_ai_file);
      if (new_ok) continue;
    } else if (new_ok) {
      return;
    }

    struct stat st;
    if (existing_file(new_ai_path, st)) {
      // The new map must never take the place of the model or of the settings.
      if (same_file(st, trimmed(s.model_ai_file)) || same_file(st, ck_settings_file)) {
        refuse_replacing();
      } else {
        write_record("");
        write_record(" WARNING: An .ai file named: " + trimmed(s.new_ai_file) + " already exists.");
        // A map is deleted only on a typed answer.
        Flashby_Off();
        bool overwrite = false;
        Prompt_Logical("Do you want to overwrite it?", no, overwrite);
        if (overwrite) {
          if (unlink(new_ai_path.c_str()) == 0) continue;
          write_record(" ERROR: The existing file could not be deleted: " + new_ai_path);
        }
      }
    } else if (folder_accepts_files(folder)) {
      write_record("");
      write_record(" Apparently, the file name you requested: " + trimmed(s.new_ai_file) + " is illegal.");
    } else if (path != nullptr) {
      write_record("");
      write_record(" Apparently, the [Drive:][\\path\\] you requested, ");
      write_record(" " + folder);
      write_record(" is illegal.  Please look for typos.");
      Prompt_Character("Revised [Drive:][\\path\\]?", blank_name, *path);
      continue;
    } else {
      write_record("");
      write_record(" ERROR: Prompter failed in attempt to create a new .ai file: " + trimmed(s.new_ai_file));
      Traceback();
    }
    ask_new_name(s);
  }
}

// ------------------------------------------------------------ apply --

void set_up_projection(ck_Settings& s) {
  if (s.projection_choice == mp_Projection::none) {
    // No projection: nothing of an earlier map's may stay in use.
    mp_State& mp = mp_state();
    mp.mp_projection_set = false;
    mp.mp_projection_number = mp_Projection::none;
    mp.mp_projection_name = std::string(30, ' ');
    return;
  }
  Uvec P;
  DLonLat_to_Uvec(s.lon, s.lat, P);
  if (s.default_xy) {
    s.x_projpoint_meters = 0.0;
    s.y_projpoint_meters = 0.0;
    s.y_azimuth_radians = 0.0;
  }
  Uvec C;
  if (mp_is_conic(s.projection_choice)) DLonLat_to_Uvec(s.cone_lon, s.cone_lat, C);
  const double& R = s.radius_meters;
  const mp_Opt x = s.x_projpoint_meters, y = s.y_projpoint_meters, yaz = s.y_azimuth_radians;
  switch (s.projection_choice) {
    using enum mp_Projection;
    case none: break;
    case mercator: DSet_Mercator(R, P, s.belt_azimuth_radians, x, y, yaz); break;
    case lambert_conformal_conic:
      DSet_Lambert_Conformal_Conic(R, P, C, s.standard_parallel_gap_radians, x, y, yaz);
      break;
    case albers_equal_area_conic:
      DSet_Albers_Equal_Area_Conic(R, P, C, s.standard_parallel_gap_radians, x, y, yaz);
      break;
    case polyconic: DSet_Polyconic(R, P, C, x, y, yaz); break;
    case geometric_conic: DSet_Geometric_Conic(R, P, C, x, y, yaz); break;
    case stereographic: DSet_Stereographic(R, P, x, y, yaz); break;
    case lambert_azimuthal_equal_area: DSet_Lambert_Azimuthal_Equal_Area(R, P, x, y, yaz); break;
    case azimuthal_equidistant: DSet_Azimuthal_Equidistant(R, P, x, y, yaz); break;
    case orthographic: DSet_Orthographic(R, P, x, y, yaz); break;
    case gnomonic: DSet_Gnomonic(R, P, x, y, yaz); break;
  }
}

// Says why the run cannot go on, waits for Enter and ends the run.
[[noreturn]] void stop_after(std::initializer_list<std::string> why) {
  write_record("");
  for (const std::string& line : why) write_record(line);
  Press_Enter();
  rt::stop_silently();
}

// Reads Chart_Kit.ini, and ends the run when it cannot be used or could not
// be rewritten at the end of the call: nothing has been created then.
void read_settings(ck_Settings& s) {
  // Any status other than the two handled below goes on with s as the reader left it.
  const ck_Ini_Status status = Read_Chart_Kit_Ini(s);
  if (status == ck_Ini_Status::Unreadable) {
    stop_after({" ERROR: Bad data, bad format, or missing lines in Chart_Kit.ini.",
                " The easiest way to recover from this is to:", " (1) Print out Chart_Kit.ini",
                " (2) Delete Chart_Kit.ini", " (3) Restart this program, and enter your choices manually."});
  }
  if (status == ck_Ini_Status::NotAFile) {
    stop_after({" ERROR: Chart_Kit.ini is not a regular file (it is a folder, a device or a pipe).",
                " Remove or rename it, then restart this program."});
  }
  // A non-zero result is an errno value, which strerror turns into the reason shown. The test is
  // made now because the writing itself comes only after the new map file has been begun.
  if (const int error = Chart_Kit_Ini_Rewritable(); error != 0) {
    stop_after({" ERROR: Chart_Kit.ini cannot be rewritten in the current folder: " +
                    std::string(std::strerror(error)) + ".",
                " Make the folder writable, then restart this program."});
  }
}

void prompter(bool xy_ok, bool lonlat_ok, std::string* path, bool* any_xy) {
  if (!xy_ok && !lonlat_ok) {
    write_record(" ERROR: CALL DPrompter(.FALSE.,FALSE.) is illegal.");
    Traceback();
  }

  ck_Settings s;
  read_settings(s);
  if (!xy_ok) s.default_xy = true;
  if (!lonlat_ok) s.default_xy = false;

  write_record("");
  Prompt_Character("New __.ai (output map) filename?", s.new_ai_file, s.new_ai_file);

  Page_Unit unit;
  for (;;) {
    write_record(" ");
    write_record(dashes);
    write_record("                        PAGE-DEFINITION SETTINGS");
    set_page_unit(s.unit_choice, unit);
    page_summary(s, unit);
    bool acceptable = true;
    Prompt_Logical("ARE THESE SETTINGS ACCEPTABLE?", yes, acceptable);
    if (acceptable && page_has_room(s)) break;
    ask_page(s, unit);
  }

  for (;;) {
    write_record(" ");
    write_record(dashes);
    write_record("                             MAP PROJECTION");
    projection_summary(s, xy_ok, lonlat_ok, any_xy);
    bool acceptable = true;
    Prompt_Logical("ARE THESE SETTINGS ACCEPTABLE?", yes, acceptable);
    if (acceptable && projection_allowed(s, lonlat_ok)) break;
    ask_projection(s, xy_ok, lonlat_ok);
  }

  Select_Paper(s.paper_width_points, s.paper_height_points);
  Black_Background(s.black);
  DDefine_Margins(s.top_margin_points, s.left_margin_points, s.right_margin_points,
                  s.bottom_margin_points);
  begin_page(s, path);

  if (s.default_xy) {
    s.x_center_meters = 0.0;
    s.y_center_meters = 0.0;
  }
  DSet_Zoom(s.scale_denominator, s.x_center_meters, s.y_center_meters, s.xy_wrt_page_radians);
  set_up_projection(s);

  Write_Chart_Kit_Ini(s);
}

}  // namespace

// The four forms differ only in the pointers they pass on. Without a path the new file goes to the
// current directory, unless its name carries a folder, and no folder can be corrected; without
// any_xy the kind of data is not reported to the caller.
void DPrompter(bool xy_ok, bool lonlat_ok) { prompter(xy_ok, lonlat_ok, nullptr, nullptr); }
void DPrompter(bool xy_ok, bool lonlat_ok, std::string& path) { prompter(xy_ok, lonlat_ok, &path, nullptr); }
void DPrompter(bool xy_ok, bool lonlat_ok, bool& any_xy) { prompter(xy_ok, lonlat_ok, nullptr, &any_xy); }
void DPrompter(bool xy_ok, bool lonlat_ok, std::string& path, bool& any_xy) {
  prompter(xy_ok, lonlat_ok, &path, &any_xy);
}
