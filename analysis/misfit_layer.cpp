// The misfit-vector layer: at each benchmark of the run the class's misfit as
// the displacement accumulated over projection_Ma million years, its 95%
// uncertainty ellipse on the same scale, a triangle and the site's first four
// characters; a histogram of the visible speeds on the console; and the
// velocity legend.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "analysis/map_layers.hpp"
#include "console/angles.hpp"
#include "console/label_text.hpp"
#include "console/numeric.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/dip_ticks.hpp"
#include "overlays/legends.hpp"
#include "projection/forward.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind_clip.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"

namespace triage {

namespace {

// A year of 365.25 days of 86400 seconds. It turns mm/a into m/s and back, so the arrows and the
// legend must both use it.
constexpr double seconds_per_year = 31557600.0;
constexpr double half_pi = angle::kHalfPi;
constexpr double radians_per_degree = angle::kDegToRad;
// Half of this length, 14.17, is written out in the legend code below, so the two must change
// together.
constexpr double sample_arrow_points = 28.34;   // one centimetre on the page

// Blanks go from both ends, not only the left: "  10  " gives "10", and a blank text gives an
// empty one.
std::string left_trimmed(std::string_view s) {
  std::string_view t = rt::trim_right(s);
  const std::size_t first = t.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(t.substr(first));
}

// The misfit and the ellipses of the map's class (class 3 for any other).
const Class_Component& class_vectors(const Triage_Run& run, std::int32_t map_class) {
  return run.of_class(map_class == 1 || map_class == 2 ? map_class : 3);
}

// The point reached from `from` along a great circle. Azimuth is in radians clockwise from north
// and arc in radians; the pole that DTravel_Uvec also returns is not needed here.
Uvec travelled(const Uvec& from, double azimuth, double arc) {
  Uvec pole, end;
  DTravel_Uvec(azimuth, from, arc, pole, end);
  return end;
}

// An ellipse is drawn in 24 steps, each through its middle to its end: the
// cosine and sine of the ellipse's parameter at its start (index 0) and at
// the middle and end of step j (indices 2j - 1 and 2j), the same for every
// ellipse.
struct Parameter_Turn {
  double cos = 0.0, sin = 0.0;
};
constexpr int ellipse_steps = 24;
const std::array<Parameter_Turn, 2 * ellipse_steps + 1>& ellipse_turns() {
  static const std::array<Parameter_Turn, 2 * ellipse_steps + 1> turns = [] {
    std::array<Parameter_Turn, 2 * ellipse_steps + 1> t;
    t[0] = {std::cos(0.0), std::sin(0.0)};
    for (int j = 1; j <= ellipse_steps; ++j) {
      const double t_mid = -15.0 * (j - 0.5) * radians_per_degree;
      const double t_end = -15.0 * j * radians_per_degree;
      t[2 * j - 1] = {std::cos(t_mid), std::sin(t_mid)};
      t[2 * j] = {std::cos(t_end), std::sin(t_end)};
    }
    return t;
  }();
  return turns;
}

// The 95% ellipse about u, kk radians of arc per mm/a.
void ellipse(const Uvec& u, double kk, double vEsig, double vNsig, double corre) {
  double l1, l2, e1x, e1y, e2x, e2y;
  DEigen_2x2_Symmetric(vEsig * vEsig, vNsig * vEsig * corre, vNsig * vNsig, l1, l2, e1x, e1y, e2x, e2y);
  const double a = 1.96 * std::sqrt(std::max(l1, 0.0));
  const double b = 1.96 * std::sqrt(std::max(l2, 0.0));
  const double az0 = half_pi - DAtan2_or_Zero(e1y, e1x);
  const auto& turns = ellipse_turns();
  auto point = [&](int k) {
    const double x = kk * a * turns[static_cast<std::size_t>(k)].cos;
    const double y = kk * b * turns[static_cast<std::size_t>(k)].sin;
    return travelled(u, az0 + DAtan2_or_Zero(y, x), std::sqrt(x * x + y * y));
  };
  DNew_L45_Path(5, point(0));
  for (int j = 1; j <= ellipse_steps; ++j) DSmall_Through_L45(point(2 * j - 1), point(2 * j));
  DEnd_L45_Path(true, true, false);
}

void legend_text(double x, double y, double hjust, double voff, std::string_view text) {
  DL12_Text(1, x, y, 0.0, 12, hjust, voff, text);
}

// The point (x, y) is the centroid, as for the benchmark symbols on the map. For bp = 6 the apex
// lies 4 points above it, the base 2 points below, and the base corners about 3.46 points to each
// side.
void legend_triangle(double x, double y, double bp) {
  DNew_L12_Path(1, x, y + 0.6667 * bp);
  DLine_To_L12(x - 0.577 * bp, y - 0.333 * bp);
  DLine_To_L12(x + 0.577 * bp, y - 0.333 * bp);
  DLine_To_L12(x, y + 0.6667 * bp);
  DEnd_L12_Path(true, true, false);
}

void legend_arrow(double x1, double x2, double y) {
  DSet_Line_Style(1.5, false);
  DSet_Stroke_Color("foreground");
  DVector_in_Plane(1, x1, y, x2, y);
  DSet_Stroke_Color("foreground");
}

// The velocity legend.  Without a projection time there is no arrow, so the
// sample arrow and its speed are left out.
void velocity_legend(const Graphics_Settings& s, Class_Map& map, bool right, bool any_ellipse) {
  const bool arrows = s.projection_Ma != 0.0;
  std::string speed_label;
  if (arrows) {
    // The ground length of one page centimetre divided by the projection time, turned from m/s
    // into mm/a. At 1:10,000,000 a centimetre is 100,000 m; over 10 Ma that is 0.01 m/a, or 10
    // mm/a. The test on arrows also keeps a zero time out of the divisor.
    const double v = mp_state().mp_scale_denominator * 0.01 / (s.projection_Ma * 1e6 * seconds_per_year) *
                     (1000.0 * seconds_per_year);
    speed_label = left_trimmed(DReal_To_Text8(v)) + " mm/a";
  }
  const std::string time_label = "(x " + left_trimmed(DReal_To_Text8(s.projection_Ma)) + " Ma):";
  const double bp = s.benchmark_points;
  // The half width of the centred texts (and of the sample arrow with its
  // circle and triangle at the tail).
  double half = std::max({0.5 * Legend_Text_Width("velocity", 12.0), 0.5 * Legend_Text_Width(time_label, 12.0),
                          0.5 * Legend_Text_Width(speed_label, 12.0), 14.17 + (any_ellipse ? 6.0 : 0.0),
                          14.17 + 0.577 * bp});
  if (right) {
    // Down to the descenders of the lowest line.
    const double height = 14.0 + (any_ellipse ? 84.0 : 60.0) + legend_descent * 12.0;
    // The height is the 14-point gap, the text block and 2.52 points of descenders: 100.52 with
    // the ellipse key, 76.52 without. Returning here, before the group is opened, leaves the page
    // and the counters untouched.
    if (!Right_Legend_Holds(map, 2.0 * half, height, "velocity legend")) return;
  }
  // In the bottom strip "95%-c." follows the arrow's head, and moves further
  // right when a wide speed label below would run into it.
  const double ellipse_offset = std::max(14.17 + 9.0, 0.5 * Legend_Text_Width(speed_label, 12.0) + 3.0);
  if (!right) {
    // For a speed label of 8 characters, 48 points wide, the offset is 24 + 3 = 27; "95%-c." adds
    // 36, so half becomes 63 and the legend asks for 43 + 63 = 106 points.
    if (any_ellipse) half = std::max(half, ellipse_offset + Legend_Text_Width("95%-c.", 12.0));
    if (!Bottom_Legend_Holds(map, 43.0 + half, "velocity legend")) return;
  }
  // Each branch below closes this group itself, so a new way out of either branch would have to
  // close it too.
  DBegin_Group();
  DSet_Fill_or_Pattern(false, "foreground");
  double x_left, x_right, y_bottom, y_top;
  if (right) {
    DRightLegend_Box(x_left, x_right, y_bottom, y_top);
    // right_legend_used counts downwards from the top of the strip, and the first 14 points below
    // it are left as a gap.
    const double yt = y_top - 14.0 - map.right_legend_used;
    const double xc = (x_left + x_right) / 2.0;
    legend_text(xc, yt - 12.0, 0.5, 1.0, "velocity");
    legend_text(xc, yt - 24.0, 0.5, 1.0, time_label);
    const double x1 = xc - 14.17, x2 = x1 + sample_arrow_points, y = yt - 47.0;
    DSet_Line_Style(1.0, false);
    DSet_Stroke_Color("foreground");
    if (any_ellipse) DCircle_on_L12(1, x1, y, 6.0, true, false);
    if (bp > 0.0) legend_triangle(x1, y, bp);
    if (arrows) {
      legend_arrow(x1, x2, y);
      legend_text(xc, yt - 48.0, 0.5, 1.0, speed_label);
    }
    if (any_ellipse) {
      legend_text(xc, yt - 60.0, 0.5, 1.0, "(95%-c.");
      legend_text(xc, yt - 72.0, 0.5, 1.0, "ellipse)");
    }
    DEnd_Group();
    // The advance is the 14-point gap plus the text block of 60 or 84 points; the 2.52 points of
    // descenders are checked for above but not counted here.
    map.right_legend_used += 74.0 + (any_ellipse ? 24.0 : 0.0);
  } else {
    DBottomLegend_Box(x_left, x_right, y_bottom, y_top);
    // The strip fills from left to right. The 14 and 29 points here make up the 43 in the width
    // check above and in the advance below, so all of them must change together.
    const double xl = x_left + 14.0 + map.bottom_legend_used;
    const double xc = xl + 29.0;
    // The strip's middle line, raised where needed so that the speed label
    // (36 points below it) keeps its descenders 3 points above the strip's
    // bottom; in the 51.5-point strip of the default page the whole legend
    // moves up by 13.25 points.
    const double ym = std::max((y_bottom + y_top) / 2.0, y_bottom + 39.0);
    legend_text(xc, ym, 0.5, 0.0, "velocity");
    legend_text(xc, ym - 12.0, 0.5, 0.0, time_label);
    const double x1 = xc - 14.17, x2 = x1 + sample_arrow_points, y = ym - 22.0;
    DSet_Line_Style(1.0, false);
    DSet_Stroke_Color("foreground");
    if (any_ellipse) {
      DCircle_on_L12(1, x1, y, 6.0, true, false);
      legend_text(xc + ellipse_offset, y, 0.0, 0.4, "95%-c.");
    }
    if (bp > 0.0) legend_triangle(x1, y, bp);
    if (arrows) {
      legend_arrow(x1, x2, y);
      legend_text(xc, ym - 36.0, 0.5, 0.0, speed_label);
    }
    DEnd_Group();
    // A wide text can push the cursor past the fixed advance. With the ellipse key and an
    // 8-character speed label the choice is between 108 and 106, so 108 is used.
    map.bottom_legend_used += std::max(72.0 + (any_ellipse ? 36.0 : 0.0), 43.0 + half);
  }
}

// A positive number, given by its logarithm, as a message gives it: 4
// significant digits, rounded down (or up), without exponent from 1 to below
// 10^7 and in exponent form elsewhere; and the double that text reads as, so
// that an answer typed as the message shows it is taken.
struct Bound_Text {
  double value = 0.0;
  std::string text;
};
Bound_Text four_digits(double log_value, bool up) {
  const double exponent = std::floor(log_value);
  const double scaled = std::pow(10.0, log_value - exponent + 3.0);
  const double digits = std::clamp(up ? std::ceil(scaled) : std::floor(scaled), 1000.0, 9999.0);
  const std::string d = std::to_string(static_cast<int>(digits));
  std::string e = std::to_string(static_cast<int>(std::fabs(exponent)));
  if (e.size() < 2) e = "0" + e;
  Bound_Text b;
  if (exponent >= 0.0 && exponent <= 6.0) {
    const std::size_t whole = static_cast<std::size_t>(exponent) + 1;
    b.text = whole >= 4 ? d + std::string(whole - 4, '0') : d.substr(0, whole) + "." + d.substr(whole);
  } else {
    b.text = d.substr(0, 1) + "." + d.substr(1) + (exponent < 0.0 ? "E-" : "E+") + e;
  }
  b.value = std::strtod(b.text.c_str(), nullptr);
  return b;
}

// The projection times the map takes: 0, or from `least` to `most`.
//  - Beyond the page bound even the shortest misfit vector would be longer
//    than the paper's diagonal, so that every vector ends beyond the page.
//  - Beyond the arithmetic bound the ground lengths of the symbols (vectors
//    and ellipse axes, times the inverse scale factor at their benchmark) or
//    the time in seconds would no longer be held by a double.
//  - Below `least` the legend's speed, the velocity of an arrow 1 cm long on
//    the page, would overflow.
// Worked out in powers of ten, so that no bound overflows on its way.
struct Time_Range {
  Bound_Text least, most;
  std::string why_most;
};

Time_Range projection_times(const std::vector<Uvec>& bench_uvec, const std::vector<double>& vE,
                            const std::vector<double>& vN, const std::vector<double>& vEsig,
                            const std::vector<double>& vNsig) {
  const mp_State& mp = mp_state();
  const ai_Page& page = ai_page();
  // Metres on the ground per mm/a and Ma, and seconds per Ma.
  const double log_metres = 3.0, log_seconds = std::log10(1e6 * seconds_per_year);
  double shortest = 0.0, log_longest = -HUGE_VAL, log_isf = 0.0;
  for (std::size_t i = 0; i < bench_uvec.size(); ++i) {
    const double isf = DInverse_Scale_Factor(bench_uvec[i]);
    if (!(isf > 0.0)) continue;
    const double speed = std::hypot(vE[i], vN[i]);
    double size = speed;
    // The ellipse's semi-axes are at most 1.96 times the root of the sum of the variances.
    if (vEsig[i] > 0.0 && vNsig[i] > 0.0) size = std::max(size, 1.96 * std::hypot(vEsig[i], vNsig[i]));
    if (speed > 0.0 && (shortest == 0.0 || speed < shortest)) shortest = speed;
    if (size > 0.0) log_longest = std::max(log_longest, std::log10(size) + std::log10(isf));
    log_isf = std::max(log_isf, std::log10(isf));
  }
  // Ground lengths and arcs below 1e150 (so that their squares stay finite),
  // the time in seconds times the inverse scale factor below 1e300.
  const double log_arithmetic = std::min(150.0 - log_metres - log_longest, 300.0 - log_seconds - log_isf);
  const double log_page =
      shortest > 0.0 ? std::log10(std::hypot(page.ai_paper_width, page.ai_paper_height)) +
                           std::log10(mp.mp_meters_per_point) - log_metres - std::log10(shortest)
                     : HUGE_VAL;
  Time_Range r;
  r.most = four_digits(std::min(log_page, log_arithmetic), false);
  r.why_most = log_page <= log_arithmetic
                   ? "a longer time would draw even the shortest misfit vector (" +
                         left_trimmed(DReal_To_Text10(shortest)) + " mm/a) longer than the page"
                   : "a longer time would overflow the arithmetic of the misfit symbols";
  // The legend's speed is scale x 1e-5 / time mm/a; kept below 1e300.
  r.least = four_digits(std::log10(mp.mp_scale_denominator) - 5.0 - 300.0, true);
  return r;
}

// The projection time, asked again (flash-by off) until it is 0 or within
// the range the map takes.
void ask_projection_time(double& projection_Ma, const Time_Range& r) {
  double value = projection_Ma;
  for (;;) {
    Prompt_Real("For how many Ma should velocity misfits be projected?", projection_Ma, value);
    if (value == 0.0 || (value >= r.least.value && value <= r.most.value)) break;
    if (value < 0.0) {
      rt::write_record(" ERROR: Enter a number from 0 to " + r.most.text + " Ma.");
    } else if (value > r.most.value) {
      rt::write_record(" ERROR: Enter a number from 0 to " + r.most.text + " Ma; " + r.why_most + ".");
    } else {
      rt::write_record(" ERROR: Enter 0 or a number from " + r.least.text + " to " + r.most.text +
                       " Ma; a shorter time would overflow the arithmetic of the velocity legend.");
    }
    Flashby_Off();
  }
  projection_Ma = value;
}

}  // namespace

std::vector<std::string> Speed_Histogram(const std::vector<double>& visible_speed) {
  std::vector<std::string> lines;
  // Without this return, lo and hi below would point at the end of the vector and could not be
  // read.
  if (visible_speed.empty()) return lines;
  const auto [lo, hi] = std::minmax_element(visible_speed.begin(), visible_speed.end());
  const double vmin = *lo, vmax = *hi;
  // The range is cut into 69 widths for 70 columns, so that the largest speed falls exactly into
  // the last. From 0 to 69 mm/a the width is 1, a speed of 10.4 goes to column 11 and 69 goes to
  // column 70.
  double w = (vmax - vmin) / 69.0;
  // When all speeds are equal the width would be zero and the division below would fail; any
  // positive width then puts them all in column 1.
  if (w == 0.0) w = 1.0;
  std::array<std::int32_t, 70> count{};
  for (double s : visible_speed) {
    // The clamp catches a quotient that rounding has pushed past either end, which would index
    // outside count.
    const std::int32_t bin = std::clamp(Int_Floor((s - vmin) / w) + 1, 1, 70);
    ++count[static_cast<std::size_t>(bin - 1)];
  }
  // At least one speed has been counted, so cmax is 1 or more and the division below is valid.
  const std::int32_t cmax = *std::max_element(count.begin(), count.end());
  const double scale = 15.0 / cmax;
  for (int r = 1; r <= 15; ++r) {
    const int t = 16 - r;
    std::string row(70, ' ');
    for (std::size_t j = 0; j < 70; ++j) {
      // Rounded to whole rows, so a rare speed could vanish beside a tall column. With cmax = 60 a
      // count of 2 scales to 0.5 and rounds up to a star, while a count of 1 gives 0.25 and is
      // shown as a dot in the bottom row.
      const long height = std::lround(count[j] * scale);
      if (height >= t)
        row[j] = '*';
      else if (t == 1 && count[j] > 0 && height == 0)
        row[j] = '.';
    }
    lines.push_back(" " + std::string(rt::trim_right(row)));
  }
  lines.push_back(" " + std::string(70, '-'));
  std::string labels(70, ' ');
  const std::string low = left_trimmed(DReal_To_Text10(vmin));
  const std::string high = left_trimmed(DReal_To_Text10(vmax));
  // Each replace puts in as many characters as it takes out, so the row stays 70 wide. The high
  // label is written second and wins where the two would overlap.
  labels.replace(0, std::min<std::size_t>(low.size(), 70), low.substr(0, 70));
  const std::size_t hn = std::min<std::size_t>(high.size(), 70);
  labels.replace(70 - hn, hn, high.substr(0, hn));
  lines.push_back(" " + labels);
  return lines;
}

namespace {

// The benchmarks of one class map: their unit vectors and the class's
// misfit velocity (mm/a east and north), its standard deviations and their
// correlation.
struct Class_Vectors {
  std::vector<Uvec> uvec;
  std::vector<double> vE, vN, vEsig, vNsig, corre;
};

Class_Vectors class_vectors_of(const Triage_Run& run, std::int32_t map_class) {
  const std::size_t n_bench = static_cast<std::size_t>(std::max(run.n_bench, 0));
  const Class_Component& cv = class_vectors(run, map_class);
  Class_Vectors v;
  v.uvec.resize(n_bench);
  v.vE.resize(n_bench);
  v.vN.resize(n_bench);
  v.vEsig.resize(n_bench);
  v.vNsig.resize(n_bench);
  v.corre.resize(n_bench);
  for (std::size_t i = 0; i < n_bench; ++i) {
    DLonLat_to_Uvec(run.Elon[i], run.Nlat[i], v.uvec[i]);
    v.vE[i] = cv.misfit[2 * i];
    v.vN[i] = cv.misfit[2 * i + 1];
    v.vEsig[i] = cv.vEsig[i];
    v.vNsig[i] = cv.vNsig[i];
    v.corre[i] = cv.corre[i];
  }
  return v;
}

// The 95 % ellipses, for the time span projection_Ma, of the benchmarks with
// both deviations positive; true when any is drawn.
bool draw_ellipses(const Class_Vectors& v, double projection_Ma) {
  Set_Join_to_Round();
  DSet_Line_Style(0.5, false);
  DSet_Stroke_Color("foreground");
  const double k = 1e6 * 0.001 * projection_Ma / mp_state().mp_radius_meters;
  bool any_ellipse = false;
  DBegin_Group();
  for (std::size_t i = 0; i < v.uvec.size(); ++i) {
    if (!(v.vNsig[i] > 0.0 && v.vEsig[i] > 0.0)) continue;
    const Uvec& u = v.uvec[i];
    ellipse(u, k * DInverse_Scale_Factor(u), v.vEsig[i], v.vNsig[i], v.corre[i]);
    any_ellipse = true;
  }
  DEnd_Group();
  return any_ellipse;
}

// A triangle of the given size (points) at every benchmark.
void draw_benchmarks(const Class_Vectors& v, double benchmark_points) {
  const mp_State& mp = mp_state();
  Set_Join_to_Mitre();
  DSet_Line_Style(0.5, false);
  DSet_Stroke_Color("foreground");
  const double r = mp.mp_meters_per_point * 0.6667 * benchmark_points / mp.mp_radius_meters;
  DBegin_Group();
  for (const Uvec& u : v.uvec) {
    const double rr = r * DInverse_Scale_Factor(u);
    const Uvec c1 = travelled(u, 0.0, rr);
    const Uvec c2 = travelled(u, 4.188, rr);
    const Uvec c3 = travelled(u, 2.094, rr);
    DNew_L45_Path(5, c1);
    DGreat_To_L45(c2);
    DGreat_To_L45(c3);
    DGreat_To_L45(c1);
    DEnd_L45_Path(true, true, false);
  }
  DEnd_Group();
}

// The velocity vectors, as travelled in the time span projection_Ma.
void draw_vectors(const Class_Vectors& v, double projection_Ma) {
  Set_Join_to_Mitre();
  DSet_Line_Style(0.75, false);
  DBegin_Group();
  DSet_Stroke_Color("foreground");
  const double scale = 1e6 * seconds_per_year * projection_Ma;
  for (std::size_t i = 0; i < v.uvec.size(); ++i)
    DLocal_Vector_on_Sphere(v.uvec[i], v.vN[i] * 0.001 / (-seconds_per_year), v.vE[i] * 0.001 / seconds_per_year,
                            scale, true);
  DEnd_Group();
}

}  // namespace

void Misfit_Vector_Layer(const Triage_Run& run, Graphics_Settings& settings, Class_Map& map) {
  Add_Title_Suggestion(map, "Unfit GPS Velocities (data-model residuals) in model " +
                                std::string(rt::trim_right(run.title_token)));
  Add_Title_Suggestion(map, Class_Caption(map.map_class));

  const Class_Vectors v = class_vectors_of(run, map.map_class);
  std::vector<double> visible_speed;
  for (std::size_t i = 0; i < v.uvec.size(); ++i) {
    if (DVisible(v.uvec[i])) visible_speed.push_back(std::sqrt(v.vE[i] * v.vE[i] + v.vN[i] * v.vN[i]));
  }
  rt::write_record(" ");
  rt::write_record(" Here is the distribution of visible misfit velocities (in mm/a):");
  for (const std::string& line : Speed_Histogram(visible_speed)) rt::write_record(line);

  ask_projection_time(settings.projection_Ma, projection_times(v.uvec, v.vE, v.vN, v.vEsig, v.vNsig));
  Prompt_Symbol_Points("How large (in points) should benchmark locations be plotted?", settings.benchmark_points,
                       true);
  Working_On("benchmark velocity vectors");

  const bool any_ellipse = settings.projection_Ma != 0.0 && draw_ellipses(v, settings.projection_Ma);
  if (settings.benchmark_points > 0.0) draw_benchmarks(v, settings.benchmark_points);
  DSet_Fill_or_Pattern(false, "foreground");
  DBegin_Group();
  for (std::size_t i = 0; i < v.uvec.size(); ++i)
    DL45_Text(v.uvec[i], 0.0, true, 6, 0.5, 1.0, rt::pad_cut(run.sitename[i], 4));
  DEnd_Group();
  if (settings.projection_Ma != 0.0) draw_vectors(v, settings.projection_Ma);

  if (ai_page().ai_using_color) DSet_Stroke_Color("foreground");
  bool use_bottom = false, use_right = false;
  Choose_Legend_Side(map, use_bottom, use_right);
  if (use_right || use_bottom) velocity_legend(settings, map, use_right, any_ellipse);

  Working_Done("benchmark velocity vectors");
  Layer_Beep();
  rt::write_record(" ");
  rt::write_record(" " + std::string(73, '-'));
  rt::write_record(" Class " + std::to_string(map.map_class) + " of unfit GPS velocity residuals have been plotted.");
  rt::write_record(" " + std::string(73, '-'));
}

}  // namespace triage
