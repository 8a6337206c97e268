#include "overlays/graticule.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_geometry.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "projection/forward.hpp"
#include "projection/inverse.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"
#include "projection/window_miss.hpp"

namespace {

constexpr double kPi = angle::kPi;
constexpr double kPiOver2 = angle::kHalfPi;
constexpr double kDegToRad = angle::kDegToRad;
constexpr double kTickLength = 7.2;   // points
// The sphere border looks for crossings between neighbouring samples and skips an interval that
// spans several lines, so this count limits how fine a spacing can be labelled.
constexpr int kEdgeSamples = 200;

struct Pt {
  double x, y;
};

// The window's edges in drawing order: bottom, right, top, left.
enum Edge { kBottom, kRight, kTop, kLeft };

struct EdgeLayout {
  Pt from, to;
  double tick_turn;        // plane: tick direction = map rotation + this
  double label_angle;      // radians
  double voff;             // label offset in font sizes
  bool horizontal;         // bottom or top
  double dlon, dlat;       // sphere: one degree into the map
};

std::vector<EdgeLayout> window_edges() {
  const ai_Page& p = ai_page();
  const Pt lb{p.ai_window_left, p.ai_window_bottom}, rb{p.ai_window_right, p.ai_window_bottom};
  const Pt rt{p.ai_window_right, p.ai_window_top}, lt{p.ai_window_left, p.ai_window_top};
  return {
      {lb, rb, kPiOver2, 0.0, 1.0, true, 0.0, 1.0},
      {rb, rt, kPi, -90.0 * kDegToRad, -0.3, false, -1.0, 0.0},
      {rt, lt, -kPiOver2, 0.0, -0.3, true, 0.0, -1.0},
      {lt, lb, 0.0, 90.0 * kDegToRad, -0.3, false, 1.0, 0.0},
  };
}

std::int32_t label_size() { return static_cast<std::int32_t>(std::lround(ai_Page::ai_legend_gap)); }

// The frame, then the style of ticks and labels.
void draw_frame() {
  const ai_Page& p = ai_page();
  DSet_Line_Style(2.0, false);
  DSet_Stroke_Color("foreground");
  DNew_L12_Path(1, p.ai_window_left, p.ai_window_bottom);
  DLine_To_L12(p.ai_window_right, p.ai_window_bottom);
  DLine_To_L12(p.ai_window_right, p.ai_window_top);
  DLine_To_L12(p.ai_window_left, p.ai_window_top);
  DLine_To_L12(p.ai_window_left, p.ai_window_bottom);
  DEnd_L12_Path(true, true, false);
  DSet_Line_Style(1.0, false);
  DSet_Fill_or_Pattern(false, "foreground");
}

// d is in radians, counter-clockwise from the page's x axis.
void tick(Pt p, double d) {
  DNew_L12_Path(1, p.x, p.y);
  DLine_To_L12(p.x + kTickLength * std::cos(d), p.y + kTickLength * std::sin(d));
  DEnd_L12_Path(false, true, false);
}

// The labels written along the border so far.  A label that would run into
// one of them (on its own edge or, near a corner, on the next) is left out;
// its tick stays.  Boxes are reckoned as the page writer reckons texts, 0.6 x
// size a character along the text (the degree sign "\260" is one), 0.75 x
// size above the baseline and 0.21 x size below it, turned with the text; two
// labels need a point of clear space between them.
class Border_Labels {
 public:
  // Writes the label at p unless it would run into one written before.
  void write(Pt p, const EdgeLayout& edge, double just, const std::string& text) {
    const double size = label_size();
    const double c = std::cos(edge.label_angle), s = std::sin(edge.label_angle);
    const double width = 0.6 * size * static_cast<double>(characters(text));
    // The baseline point below the anchor, as Write_L1_Text moves it.
    const double bx = p.x + edge.voff * s * size, by = p.y - edge.voff * c * size;
    Box box{bx, by, bx, by};
    for (double u : {-just * width, (1.0 - just) * width}) {
      for (double v : {-0.21 * size, 0.75 * size}) {
        const double x = bx + c * u - s * v, y = by + s * u + c * v;
        box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
      }
    }
    for (const Box& k : kept_) {
      if (std::min(box.x1, k.x1) - std::max(box.x0, k.x0) > -kClear &&
          std::min(box.y1, k.y1) - std::max(box.y0, k.y0) > -kClear) {
        return;
      }
    }
    kept_.push_back(box);
    Write_L1_Text(p.x, p.y, edge.label_angle, label_size(), just, edge.voff, text);
  }

 private:
  static constexpr double kClear = 1.0;   // points
  struct Box {
    double x0, y0, x1, y1;
  };
  static std::size_t characters(const std::string& text) {
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i, ++n) {
      if (text.compare(i, 4, "\\260") == 0) i += 3;
    }
    return n;
  }
  std::vector<Box> kept_;
};

// An integer written in w columns, left-adjusted and trimmed.
std::string int_text(long v, int w) {
  const std::string f = ff::I(v, w);
  const std::size_t first = f.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : f.substr(first);
}


// The graticule's lines run in steps of 5 degrees of longitude (parallels)
// or latitude (meridians).
constexpr double kStepDegrees = 5.0;
constexpr int kParallelSteps = 72;
// How far the drawing's points of a line may lie from its samples beyond
// the line's own half step: a small-circle piece's control points lie 0.3516
// of its length along its end tangents, a great-circle piece's on its arc.
constexpr double kControlShare = 0.3516;
constexpr double kSampleSlack = 1e-6;   // radians, for wall crossings and rounding

// The cosine and sine of an angle in degrees.
struct Turn {
  double c, s;
  explicit Turn(double degrees) : c(std::cos(degrees * kDegToRad)), s(std::sin(degrees * kDegToRad)) {}
};

// The point of longitude and latitude given by their cosines and sines.
Uvec lonlat_point(const Turn& lon, const Turn& lat) { return {lat.c * lon.c, lat.c * lon.s, lat.s}; }

// The longitudes of a parallel's step ends, once for every parallel.
const std::vector<Turn>& parallel_longitudes() {
  static const std::vector<Turn> turns = [] {
    std::vector<Turn> t;
    for (int j = 0; j < kParallelSteps; ++j) t.emplace_back(kStepDegrees * j);
    return t;
  }();
  return turns;
}

// A line of `steps` steps, each at most `step_arc` long, whose drawn points
// lie within `control_arc` of it beyond that.
struct Line_Shape {
  int steps;
  bool closed;
  double step_arc, control_arc;
};

// Samples at the line's points `point(i)` for the ascending step indices
// `at` (from 0; an open line's last index is its end), each standing for
// the half gaps to its neighbours and the control points there.
template <class Point>
std::vector<Line_Sample> line_samples(const Line_Shape& line, const std::vector<int>& at, Point point) {
  std::vector<Line_Sample> samples;
  samples.reserve(at.size());
  const std::size_t n = at.size();
  for (std::size_t i = 0; i < n; ++i) {
    const int wrap = line.closed ? at[0] + line.steps - at[n - 1] : 0;
    const int before = i > 0 ? at[i] - at[i - 1] : wrap;
    const int after = i + 1 < n ? at[i + 1] - at[i] : wrap;
    const double half_gap = 0.5 * std::max(before, after) * line.step_arc;
    samples.push_back({point(at[i]), (half_gap + line.control_arc) * (1.0 + 1e-6) + kSampleSlack});
  }
  return samples;
}

// Every `g`-th step index of a line (a closed one's from 0 to before its
// end); an open one's from 0 to its end, every index for the first and last
// `g` steps (a meridian's near the poles, where the reach grows fastest).
std::vector<int> every_step(const Line_Shape& line, int g) {
  std::vector<int> at;
  if (line.closed) {
    for (int i = 0; i < line.steps; i += g) at.push_back(i);
    return at;
  }
  for (int i = 0; i <= line.steps; i += (i < g || i >= line.steps - g) ? 1 : g) at.push_back(i);
  if (at.back() != line.steps) at.push_back(line.steps);
  return at;
}

// Coarse samples decide the lines far from the window at little cost;
// the rest are tried with a sample at every step.
constexpr int kCoarseGap = 6;

template <class Point>
bool line_off_window(const Line_Shape& line, Point point, bool coarse_first) {
  return (coarse_first &&
          DLine_Surely_Off_Window(line_samples(line, every_step(line, kCoarseGap), point), line.closed)) ||
         DLine_Surely_Off_Window(line_samples(line, every_step(line, 1), point), line.closed);
}

// Whether the parallel at `lat` surely draws nothing in the window.
bool parallel_off_window(double lat) {
  const double step = std::sin((90.0 - lat) * kDegToRad) * kStepDegrees * kDegToRad;
  const Line_Shape line{kParallelSteps, true, step, kControlShare * step};
  const Turn t(lat);
  const std::vector<Turn>& lons = parallel_longitudes();
  return line_off_window(line, [&](int j) { return lonlat_point(lons[j], t); }, true);
}

// The latitudes of a meridian's points, from `first` to `last`.
std::vector<double> meridian_latitudes(double first, double last) {
  std::vector<double> lats{first};
  for (int i = 1; i <= 36; ++i) {
    const double L = kStepDegrees * i - 90.0;
    if (L > first) lats.push_back(std::min(L, last));
  }
  return lats;
}

// Whether the meridian at `lon` through the latitudes `lats` surely draws nothing in the
// window (the control points of great-circle pieces lie on the line).
bool meridian_off_window(double lon, const std::vector<Turn>& lats) {
  const Line_Shape line{static_cast<int>(lats.size()) - 1, false, kStepDegrees * kDegToRad, 0.0};
  const Turn t(lon);
  return line_off_window(line, [&](int i) { return lonlat_point(t, lats[i]); }, false);
}

}  // namespace

void DGraticule(const std::int32_t& minutes) {
  const std::int32_t m = minutes;
  if (m < 1) Traceback_With(" ERROR: Integer parameter minutes sent to DGraticule must be >= 1");
  DBegin_Group();
  const std::int32_t k_south = Int_Ceiling(-5399.0 / m);
  const std::int32_t k_north = Int_Floor(5399.0 / m);
  // Lines that surely draw nothing in the window are left out (the pole
  // crosses drawn after them leave the drawing state as it would be).
  // Arms of 90 degrees or more would end at antipodes (or past the other
  // pole): a spacing that coarse gets no pole crosses.
  const double arm = 0.2 * m / 60.0;
  const bool crosses = arm < 90.0;
  for (std::int32_t k = k_south; k <= k_north; ++k) {
    const double lat = static_cast<double>(k) * m / 60.0;
    if (crosses && parallel_off_window(lat)) continue;
    DNew_L67_Path(7, 0.0, lat);
    for (int j = 1; j <= kParallelSteps; ++j) DSmall_To_L67(0.0, 90.0, kStepDegrees * j, lat);
    DEnd_L67_Path(true, true, false);
  }
  const double lat_first = static_cast<double>(k_south) * m / 60.0;
  const double lat_last = static_cast<double>(k_north) * m / 60.0;
  const std::vector<double> lats = meridian_latitudes(lat_first, lat_last);
  std::vector<Turn> lat_turns;
  for (double lat : lats) lat_turns.emplace_back(lat);
  const std::int32_t k_west = Int_Ceiling(-10800.0 / m);
  const std::int32_t k_east = Int_Floor(10800.0 / m);
  for (std::int32_t k = k_west; k <= k_east; ++k) {
    const double lon = static_cast<double>(k) * m / 60.0;
    if (crosses && meridian_off_window(lon, lat_turns)) continue;
    DNew_L67_Path(7, lon, lat_first);
    for (std::size_t i = 1; i < lats.size(); ++i) DGreat_To_L67(lon, lats[i]);
    DEnd_L67_Path(false, true, false);
  }
  const ai_Style written = ai_style();
  DSet_Line_Style(written.ai_written_width, false);
  for (double lat : {-90.0 + arm, 90.0 - arm}) {
    if (!crosses) break;
    DBegin_Group();
    DNew_L67_Path(7, 0.0, lat);
    DGreat_To_L67(180.0, lat);
    DEnd_L67_Path(false, true, false);
    DNew_L67_Path(7, 90.0, lat);
    DGreat_To_L67(-90.0, lat);
    DEnd_L67_Path(false, true, false);
    DEnd_Group();
  }
  DEnd_Group();
  if (written.ai_written_dashed) {
    DSet_Line_Style(written.ai_written_width, true, written.ai_written_dash, written.ai_written_gap);
  } else {
    DSet_Line_Style(written.ai_written_width, false);
  }
}

void DWire_Mesh(const std::int32_t& kilometers) {
  if (kilometers < 1) {
    Traceback_With(" ERROR: Integer parameter kilometers sent to DWire_Mesh must be >= 1");
  }
  const double s = kilometers * 1000.0;
  const ai_Page& p = ai_page();
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;
  const Pt corners[] = {{p.ai_window_left, p.ai_window_bottom},
                        {p.ai_window_right, p.ai_window_bottom},
                        {p.ai_window_right, p.ai_window_top},
                        {p.ai_window_left, p.ai_window_top}};
  // The map may be rotated against the page, so the extremes in x and y can fall on different
  // corners, and all four are compared.
  for (int i = 0; i < 4; ++i) {
    double x = 0.0, y = 0.0;
    DPage_to_L3(corners[i].x, corners[i].y, x, y);
    xmin = i == 0 ? x : std::min(xmin, x);
    xmax = i == 0 ? x : std::max(xmax, x);
    ymin = i == 0 ? y : std::min(ymin, y);
    ymax = i == 0 ? y : std::max(ymax, y);
  }
  auto line = [](double x1, double y1, double x2, double y2) {
    DNew_L3_Path(x1, y1);
    DLine_To_L3(x2, y2);
    DEnd_L3_Path(false, true, false);
  };
  DBegin_Group();
  // The range is widened to whole multiples on both sides so that the window is covered. With ymin
  // = -2500, ymax = 12000 and s = 5000, i runs from -1 to 3, or -5000 to 15000.
  for (std::int32_t i = Int_Floor(ymin / s); i <= Int_Floor(ymax / s) + 1; ++i) {
    line(xmin, i * s, xmax, i * s);
  }
  for (std::int32_t j = Int_Floor(xmin / s); j <= Int_Floor(xmax / s) + 1; ++j) {
    line(j * s, ymin, j * s, ymax);
  }
  DEnd_Group();
}

void DBorder_Ticks_in_Plane(const std::int32_t& kilometers) {
  // A spacing below 1 km has no ticks to place (and would divide by zero).
  if (kilometers < 1) {
    Traceback_With(" ERROR: Integer parameter kilometers sent to DBorder_Ticks_in_Plane must be >= 1");
  }
  const std::int32_t km = kilometers;
  const double step = km * 1000.0;
  const double rotation = mp_state().mp_rotation_radians;
  const bool x_on_horizontal = std::fabs(std::cos(rotation)) >= 0.7071;
  struct Crossing {
    Pt p;
    long v;
    std::size_t edge;
  };
  std::vector<Crossing> crossings;
  const std::vector<EdgeLayout> edges = window_edges();
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const EdgeLayout& edge = edges[e];
    double x1 = 0.0, y1 = 0.0, x2 = 0.0, y2 = 0.0;
    DPage_to_L3(edge.from.x, edge.from.y, x1, y1);
    DPage_to_L3(edge.to.x, edge.to.y, x2, y2);
    const bool use_x = edge.horizontal == x_on_horizontal;
    const double c1 = use_x ? x1 : y1;
    const double c2 = use_x ? x2 : y2;
    const std::int32_t lo = Int_Floor(std::min(c1, c2) / step);
    const std::int32_t hi = Int_Floor(std::max(c1, c2) / step) + 1;
    for (std::int32_t n = hi; n >= lo; --n) {
      const long v = static_cast<long>(n) * km;
      double t = 0.0;
      if (c1 != c2) {
        t = (1000.0 * static_cast<double>(v) - c1) / (c2 - c1);
      } else if (v != std::lround(c1 / 1000.0)) {
        continue;
      }
      if (t < 0.0 || t > 1.0) continue;
      crossings.push_back({{edge.from.x + t * (edge.to.x - edge.from.x),
                            edge.from.y + t * (edge.to.y - edge.from.y)},
                           v,
                           e});
    }
  }
  draw_frame();
  DBegin_Group();
  for (const Crossing& c : crossings) tick(c.p, rotation + edges[c.edge].tick_turn);
  DEnd_Group();
  DBegin_Group();
  // The first label carries the unit, its number centred on the tick.
  Border_Labels labels;
  bool first = true;
  for (const Crossing& c : crossings) {
    std::string text = int_text(c.v, 6);
    double just = 0.5;
    if (first) {
      const double L = static_cast<double>(text.size());
      just = 0.5 * L / (L + 3.0);
      text += " km";
      first = false;
    }
    labels.write(c.p, edges[c.edge], just, text);
  }
  DEnd_Group();
}

void DBorder_Ticks_on_Sphere(const std::int32_t& minutes) {
  // A spacing below one minute has no lines to label (and would divide by zero).
  if (minutes < 1) {
    Traceback_With(" ERROR: Integer parameter minutes sent to DBorder_Ticks_on_Sphere must be >= 1");
  }
  const std::int32_t m = minutes;
  struct Crossing {
    Pt p;
    double lon, lat;
    long v;   // minutes of arc
    std::size_t edge;
  };
  std::vector<Crossing> crossings;
  const std::vector<EdgeLayout> edges = window_edges();
  for (std::size_t e = 0; e < edges.size(); ++e) {
    const EdgeLayout& edge = edges[e];
    struct Sample {
      Pt p;
      bool visible = false;
      double lon = 0.0, lat = 0.0;
    };
    std::vector<Sample> samples(kEdgeSamples + 1);
    for (int j = 0; j <= kEdgeSamples; ++j) {
      Sample& s = samples[j];
      if (j == kEdgeSamples) {
        s.p = edge.to;
      } else {
        const double f = static_cast<double>(j) / kEdgeSamples;
        s.p = {edge.from.x + f * (edge.to.x - edge.from.x), edge.from.y + f * (edge.to.y - edge.from.y)};
      }
      DPage_to_LonLat(s.p.x, s.p.y, s.visible, s.lon, s.lat);
    }
    for (int j = 1; j <= kEdgeSamples; ++j) {
      const Sample& s1 = samples[j - 1];
      const Sample& s2 = samples[j];
      if (!s1.visible || !s2.visible) continue;
      const double c1 = edge.horizontal ? s1.lon : s1.lat;
      const double c2 = edge.horizontal ? s2.lon : s2.lat;
      const std::int32_t w = Int_Floor(60.0 * c1 / m);
      const std::int32_t a = Int_Floor(60.0 * c2 / m);
      const long jump = std::labs(static_cast<long>(a) - w);
      long n = 0;
      if (jump == 1) {
        n = std::max(a, w);
      } else if (jump == 21600 / m - 1 && 10800 % m == 0) {
        n = 10800 / m;
      } else {
        continue;
      }
      const long v = n * m;
      const double t = (static_cast<double>(v) / 60.0 - c1) / (c2 - c1);
      crossings.push_back({{s1.p.x + t * (s2.p.x - s1.p.x), s1.p.y + t * (s2.p.y - s1.p.y)},
                           s1.lon + t * (s2.lon - s1.lon),
                           s1.lat + t * (s2.lat - s1.lat),
                           v,
                           e});
    }
  }
  draw_frame();
  DBegin_Group();
  for (const Crossing& c : crossings) {
    const EdgeLayout& edge = edges[c.edge];
    // One degree into the map; near a pole the latitude stops at the pole.
    const double lat = std::clamp(c.lat + edge.dlat, -90.0, 90.0);
    Uvec u;
    DLonLat_to_Uvec(c.lon + edge.dlon, lat, u);
    double x = 0.0, y = 0.0, px = 0.0, py = 0.0;
    DUvec_to_L3(u, x, y);
    DL3_to_Page(x, y, px, py);
    if (px == c.p.x && py == c.p.y) continue;
    const double d = std::atan2(py - c.p.y, px - c.p.x);
    for (double dir : {d, d + kPi}) {
      if (DWindow_InOut(c.p.x + kTickLength * std::cos(dir), c.p.y + kTickLength * std::sin(dir)) == 'I') {
        tick(c.p, dir);
        break;
      }
    }
  }
  DEnd_Group();
  DBegin_Group();
  Border_Labels labels;
  for (const Crossing& c : crossings) {
    const long av = std::labs(c.v);
    std::string text = int_text(av / 60, 3) + "\\260";
    if (av % 60 != 0) text += int_text(av % 60, 2) + "'";
    labels.write(c.p, edges[c.edge], 0.5, text);
  }
  DEnd_Group();
}
