#include "overlays/legends.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/numeric.hpp"
#include "console/text_file.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/legend_bar.hpp"
#include "overlays/value_colors.hpp"

// The right edge of this box is the left edge of the right legend's box, so the two meet at a
// corner without overlapping.
void DBottomLegend_Box(double& x_left, double& x_right, double& y_bottom, double& y_top) {
  const ai_Page& p = ai_page();
  x_left = p.ai_printable_left;
  x_right = p.ai_window_right + p.ai_legend_gap;
  y_bottom = p.ai_printable_bottom;
  y_top = p.ai_window_bottom - p.ai_legend_gap;
}

void DRightLegend_Box(double& x_left, double& x_right, double& y_bottom, double& y_top) {
  const ai_Page& p = ai_page();
  x_left = p.ai_window_right + p.ai_legend_gap;
  x_right = p.ai_printable_right;
  y_bottom = p.ai_window_bottom - p.ai_legend_gap;
  y_top = p.ai_window_top + p.ai_legend_gap;
}

void DTop_Titles(std::string_view line1, std::string_view line2) {
  const ai_Page& p = ai_page();
  if (!p.ai_toptitles_reserved) Traceback_With(" ERROR: No space reserved (in DBegin_Page) for top titles.");
  const auto size = static_cast<std::int32_t>(std::lround(0.5 * p.ai_toptitles_height));
  // A blank first line leaves its place empty; the second does not move up.
  // The first line's baseline lies three quarters of its size below the
  // printable top, so that capitals and parentheses stay on the page.
  DL12_Text(1, p.ai_window_x_center, p.ai_printable_top - 0.5 * p.ai_toptitles_height, 0.0, size, 0.5, -0.25,
            line1);
  DL12_Text(1, p.ai_window_x_center, p.ai_printable_top - 2.0 - p.ai_toptitles_height, 0.0, size, 0.5, -0.4,
            line2);
}

namespace {

using ck_legend::Bar;
using ck_legend::label;

// 50 points a band along a bottom bar, at most 16 inches.
constexpr ck_legend::Bar_Reach colour_bar_reach{1152.0, 6.0, true};

// The colours of the bands and lines: those of the map's bands.
struct Bands {
  double interval;
  double mid_value;
  bool low_blue;
};

void box_band(const Bar& bar, double v0, double v1, const Bands& b) {
  DSet_Fill_by_Value(0.5 * (v0 + v1), b.interval, b.mid_value, b.low_blue);
  bar.rectangle(bar.at(v0), bar.at(v1));
  DEnd_L12_Path(true, false, true);
}

// A group of band boxes: the partial band at each end and the full bands
// between.
void band_boxes(const Bar& bar, ck_legend::Multiples m, double high, const Bands& b) {
  DBegin_Group();
  const double low = bar.low;
  const double first_value = static_cast<double>(m.first) * b.interval;
  const double last_value = static_cast<double>(m.last) * b.interval;
  if (low < std::min(first_value, high)) box_band(bar, low, std::min(first_value, high), b);
  for (std::int64_t i = m.first; i < m.last; ++i) {
    box_band(bar, static_cast<double>(i) * b.interval, static_cast<double>(i + 1) * b.interval, b);
  }
  if (last_value < high) box_band(bar, std::max(last_value, low), high, b);
  DEnd_Group();
}

// A group of contour lines across the bar at every multiple.
void contour_lines(const Bar& bar, ck_legend::Multiples m, const Bands& b) {
  DSet_Line_Style(1.0, false);
  DBegin_Group();
  for (std::int64_t j = m.first; j <= m.last; ++j) {
    const double v = static_cast<double>(j) * b.interval;
    DSet_Stroke_by_Value(v, b.interval, b.mid_value, b.low_blue);
    if (bar.along_x) {
      bar.stroke_line(bar.at(v), bar.across1(), bar.at(v), bar.across0);
    } else {
      bar.stroke_line(bar.at(v), bar.across0, bar.at(v), bar.across1());
    }
  }
  DEnd_Group();
}

// Where not every multiple has room for its label: one labelled line at the
// middle multiple, in the precision of the end labels, and the interval
// stated under the bar.
void interval_stated(const Bar& bar, const ck_legend::Box& box, ck_legend::Multiples m, const Bands& b,
                     bool four, const std::string& units) {
  if (m.first <= m.last) {
    const double middle = std::round(0.5 * (static_cast<double>(m.first) + static_cast<double>(m.last)));
    const double v = middle * b.interval;
    ck_legend::tick_label(bar, v, label(v, four));
    DSet_Stroke_by_Value(v, b.interval, b.mid_value, b.low_blue);
    if (bar.along_x) {
      bar.stroke_line(bar.at(v), bar.across1() + 2.0, bar.at(v), bar.across0 - 2.0);
    } else {
      // Two points beyond both sides, but not beyond the box.
      bar.stroke_line(bar.at(v), bar.across0 - 2.0, bar.at(v), std::min(bar.across1() + 2.0, box.x_right));
    }
  }
  const double gap = ai_page().ai_legend_gap;
  const std::int32_t size = ck_legend::label_size();
  const std::string step = label(b.interval, false);
  if (bar.along_x) {
    DL12_Text(1, bar.start + 0.5 * bar.length, bar.across0 - gap, 0.0, size, 0.5, 1.0,
              "contour interval " + step + " " + units);
  } else {
    // Centred under the bar, or moved left so that a line ends at the box.
    const double middle = bar.across0 + 0.5 * bar.thickness;
    auto line = [&](double y, const std::string& text) {
      const double half = 0.25 * gap * static_cast<double>(text.size());
      DL12_Text(1, std::min(middle, box.x_right - half), y, 0.0, size, 0.5, 1.0, text);
    };
    line(bar.start - gap, "contour");
    line(bar.start - 2.0 * gap, "interval");
    line(bar.start - 3.0 * gap, step + " " + units);
  }
}

void colour_bar(bool bottom, double low, double high_value, double interval, double mid_value, bool low_blue,
                std::string_view units_text) {
  const std::string routine = bottom ? "DBar_in_BottomLegend" : "DBar_in_RightLegend";
  ck_legend::check_reserved(bottom);
  if (!(interval > 0.0)) Traceback_With(" ERROR: Non-positive contour interval in " + routine + ".");
  ck_legend::check_range(low, high_value, routine);
  const double high = ck_legend::shown_high(low, high_value);

  const std::string units(rt::trim_right(units_text));
  const double n_units = static_cast<double>(units.size());
  const ck_legend::Box box = ck_legend::checked_box(bottom, n_units, routine);

  // Multiples of the interval inside the range.
  const ck_legend::Multiples multiples = ck_legend::multiples(low, high, interval, true, routine);
  Bar bar = ck_legend::place_along(bottom, box, low, high, interval, n_units, colour_bar_reach);

  // Every multiple labelled, or one only.
  const bool four = ck_legend::needs_four_digits(multiples.first, multiples.last, interval);
  const bool fit = high == low ||
                   ck_legend::tick_label_room(bar, multiples, interval, high, four) <=
                       interval * bar.length / (high - low);
  ck_legend::place_across(bar, box, fit);

  const Bands bands{interval, mid_value, low_blue};
  DBegin_Group();
  band_boxes(bar, multiples, high, bands);
  contour_lines(bar, multiples, bands);

  // The outline.
  DSet_Line_Style(1.0, false);
  DSet_Stroke_Color("foreground");
  bar.rectangle(bar.start, bar.end());
  DEnd_L12_Path(true, true, false);

  // Labels.
  DBegin_Group();
  DSet_Fill_or_Pattern(false, "foreground");
  ck_legend::end_labels(bar, label(low, four), label(high, four), units);
  if (fit) {
    for (std::int64_t j = multiples.first; j <= multiples.last; ++j) {
      const double v = static_cast<double>(j) * interval;
      const std::string text = label(v, four);
      if (v != high && ck_legend::clear_of_ends(bar, v, text)) ck_legend::tick_label(bar, v, text);
    }
  } else {
    interval_stated(bar, box, multiples, bands, four, units);
  }
  DEnd_Group();

  DEnd_Group();
}

}  // namespace

void DBar_in_BottomLegend(const double& low_value, const double& high_value, const double& contour_interval,
                          const double& mid_value, const bool& low_blue, std::string_view units) {
  colour_bar(true, low_value, high_value, contour_interval, mid_value, low_blue, units);
}

void DBar_in_RightLegend(const double& low_value, const double& high_value, const double& contour_interval,
                         const double& mid_value, const bool& low_blue, std::string_view units) {
  colour_bar(false, low_value, high_value, contour_interval, mid_value, low_blue, units);
}
