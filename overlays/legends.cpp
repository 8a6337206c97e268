#include "overlays/legends.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "console/format.hpp"
#include "console/label_text.hpp"
#include "console/numeric.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_error.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/value_colors.hpp"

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
  if (!p.ai_toptitles_reserved) ai_error(" ERROR: No space reserved (in DBegin_Page) for top titles.");
  const auto size = static_cast<std::int32_t>(std::lround(0.5 * p.ai_toptitles_height));
  // A blank first line leaves its place empty; the second does not move up.
  DL12_Text(1, p.ai_window_x_center, p.ai_printable_top - 0.5 * p.ai_toptitles_height, 0.0, size, 0.5, -0.4,
            line1);
  DL12_Text(1, p.ai_window_x_center, p.ai_printable_top - 2.0 - p.ai_toptitles_height, 0.0, size, 0.5, -0.4,
            line2);
}

namespace ck_legend {

std::string label(double v, bool four_digits) {
  const std::string text = four_digits ? DReal_To_Text10(v) : DReal_To_Text9(v);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : std::string(rt::trim_right(text.substr(first)));
}

bool needs_four_digits(std::int64_t first, std::int64_t last, double step) {
  for (std::int64_t j = first; j < last; ++j) {
    if (DReal_To_Text9(static_cast<double>(j) * step) == DReal_To_Text9(static_cast<double>(j + 1) * step)) {
      return true;
    }
  }
  return false;
}

[[noreturn]] void too_tight(double lo, double hi, char axis, std::string_view routine) {
  ai_error(" ERROR: " + ff::F(lo, 6, 0) + " < " + axis + " < " + ff::F(hi, 6, 0) + " points is too tight for " +
           std::string(routine) + ".");
}

}  // namespace ck_legend

namespace {

using ck_legend::label;

// A bar on the page: values run along it from its low end, and it spans a
// fixed width across.  Bottom bars run along x, right bars along y.
struct Bar {
  bool along_x;
  double start;       // page coordinate of the low end
  double length;      // points along
  double across0;     // page coordinate of the lower (bottom bar) or left (right bar) side
  double thickness;   // points across
  double low;
  double per_unit;    // points per value unit

  double at(double v) const { return start + (v - low) * per_unit; }
  double end() const { return start + length; }
  double across1() const { return across0 + thickness; }
  // A page point from a position along the bar and one across it.
  void point(double along, double across, double& x, double& y) const {
    x = along_x ? along : across;
    y = along_x ? across : along;
  }
  void move(double along, double across) const {
    double x, y;
    point(along, across, x, y);
    DNew_L12_Path(1, x, y);
  }
  void line(double along, double across) const {
    double x, y;
    point(along, across, x, y);
    DLine_To_L12(x, y);
  }
  // The closed rectangle from a0 to a1 along the bar, full width across,
  // counter-clockwise from its lower-left corner.
  void rectangle(double a0, double a1) const {
    if (along_x) {
      DNew_L12_Path(1, a0, across0);
      DLine_To_L12(a1, across0);
      DLine_To_L12(a1, across1());
      DLine_To_L12(a0, across1());
      DLine_To_L12(a0, across0);
    } else {
      DNew_L12_Path(1, across0, a0);
      DLine_To_L12(across1(), a0);
      DLine_To_L12(across1(), a1);
      DLine_To_L12(across0, a1);
      DLine_To_L12(across0, a0);
    }
  }
};

void box_band(const Bar& bar, double v0, double v1, double interval, double mid_value, bool low_blue) {
  DSet_Fill_by_Value(0.5 * (v0 + v1), interval, mid_value, low_blue);
  bar.rectangle(bar.at(v0), bar.at(v1));
  DEnd_L12_Path(true, false, true);
}

void colour_bar(bool bottom, double low, double high, double interval, double mid_value, bool low_blue,
                std::string_view units_text) {
  const char* routine = bottom ? "DBar_in_BottomLegend" : "DBar_in_RightLegend";
  const ai_Page& page = ai_page();
  if (!(bottom ? page.ai_bottomlegend_reserved : page.ai_rightlegend_reserved)) {
    ai_error(bottom ? " ERROR: No space reserved (in DBegin_Page) for bottom legend."
                    : " ERROR: No space reserved (in DBegin_Page) for right legend.");
  }
  if (!(interval > 0.0)) ai_error(" ERROR: Non-positive contour interval in " + std::string(routine) + ".");
  // A reversed range would draw the bar far off the page.
  if (low > high) ai_error(" ERROR: low_value > high_value in " + std::string(routine) + ".");

  const double gap = page.ai_legend_gap;
  const std::string units(rt::trim_right(units_text));
  const double n_units = static_cast<double>(units.size());
  double x_left, x_right, y_bottom, y_top;
  if (bottom) {
    DBottomLegend_Box(x_left, x_right, y_bottom, y_top);
    if (7.0 + 2.0 * gap > y_top - y_bottom) ck_legend::too_tight(y_bottom, y_top, 'y', routine);
    if (0.5 * gap * (n_units + 19.0) + 7.0 > x_right - x_left) ck_legend::too_tight(x_left, x_right, 'x', routine);
  } else {
    DRightLegend_Box(x_left, x_right, y_bottom, y_top);
    if (9.0 + 4.5 * gap > x_right - x_left) ck_legend::too_tight(x_left, x_right, 'x', routine);
    if (6.0 * gap + 36.0 > y_top - y_bottom) ck_legend::too_tight(y_bottom, y_top, 'y', routine);
  }

  // Multiples of the interval inside the range.
  const std::int64_t first = std::int64_t{Int_Floor(low / interval)} + 1;
  const std::int64_t last = Int_Floor(high / interval);
  const double range = high - low;

  Bar bar{};
  bar.along_x = bottom;
  bar.low = low;
  if (bottom) {
    const double room = x_right - x_left - 0.5 * gap * (n_units + 19.0);
    bar.length = std::min({5.0 * gap * range / interval, room, 1152.0});
    bar.start = bar.length == room ? (x_left + x_right - 0.5 * gap * (n_units + 1.0) - bar.length) / 2.0
                                   : (x_left + x_right - bar.length) / 2.0;
  } else {
    const double room = y_top - y_bottom - 6.0 * gap;
    bar.length = std::min({28.0 * range / interval, room, 1152.0});
    bar.start = (y_bottom + y_top - bar.length) / 2.0 + (bar.length == room ? 1.5 * gap : 0.0);
  }
  bar.per_unit = bar.length / std::max(range, 1e-60);

  const bool four = ck_legend::needs_four_digits(first, last, interval);
  bool fit = true;
  if (high != low) {
    const double spacing = interval * bar.length / range;
    if (bottom) {
      const bool any = first <= last;
      const std::size_t n = std::max(label(any ? static_cast<double>(first) * interval : low, four).size(),
                                     label(any ? static_cast<double>(last) * interval : high, four).size());
      fit = 0.5 * gap * (static_cast<double>(n) + 1.0) <= spacing;
    } else {
      fit = gap <= spacing;
    }
  }
  if (bottom) {
    bar.across0 = y_bottom + (fit ? gap : 2.0 * gap);
    bar.thickness = std::min(28.0, y_top - (fit ? gap : 2.0 * gap) - y_bottom);
  } else {
    bar.across0 = x_left + 4.5 * gap;
    bar.thickness = std::min(28.0, x_right - x_left - 4.5 * gap);
  }

  DBegin_Group();

  // Band boxes: the partial band at each end and the full bands between.
  DBegin_Group();
  const double first_value = static_cast<double>(first) * interval;
  const double last_value = static_cast<double>(last) * interval;
  if (low < std::min(first_value, high)) box_band(bar, low, std::min(first_value, high), interval, mid_value, low_blue);
  for (std::int64_t i = first; i < last; ++i) {
    box_band(bar, static_cast<double>(i) * interval, static_cast<double>(i + 1) * interval, interval, mid_value,
             low_blue);
  }
  if (last_value < high) box_band(bar, std::max(last_value, low), high, interval, mid_value, low_blue);
  DEnd_Group();

  // Contour lines across the bar at every multiple.
  DSet_Line_Style(1.0, false);
  DBegin_Group();
  for (std::int64_t j = first; j <= last; ++j) {
    const double v = static_cast<double>(j) * interval;
    DSet_Stroke_by_Value(v, interval, mid_value, low_blue);
    if (bottom) {
      bar.move(bar.at(v), bar.across1());
      bar.line(bar.at(v), bar.across0);
    } else {
      bar.move(bar.at(v), bar.across0);
      bar.line(bar.at(v), bar.across1());
    }
    DEnd_L12_Path(false, true, false);
  }
  DEnd_Group();

  // The outline.
  DSet_Line_Style(1.0, false);
  DSet_Stroke_Color("foreground");
  bar.rectangle(bar.start, bar.end());
  DEnd_L12_Path(true, true, false);

  // Labels.
  const auto size = static_cast<std::int32_t>(std::lround(gap));
  DBegin_Group();
  DSet_Fill_or_Pattern(false, "foreground");
  const double centre = bar.across0 + 0.5 * bar.thickness;
  if (bottom) {
    DL12_Text(1, bar.start, bar.across0, 0.0, size, 1.0, 1.0, label(low, four));
    DL12_Text(1, bar.end(), bar.across0, 0.0, size, 0.0, 1.0, label(high, four) + " " + units);
  } else {
    DL12_Text(1, bar.across0 - 2.0, bar.start, 0.0, size, 1.0, 0.7, label(low, four));
    DL12_Text(1, bar.across0 - 2.0, bar.end(), 0.0, size, 1.0, 0.0, label(high, four));
    DL12_Text(1, bar.across0, bar.end() + 2.0, 0.0, size, 0.0, 0.0, units);
  }
  auto tick_label = [&](double v, const std::string& text) {
    if (bottom) {
      DL12_Text(1, bar.at(v), bar.across0, 0.0, size, 0.5, 1.0, text);
    } else {
      DL12_Text(1, bar.across0 - 2.0, bar.at(v), 0.0, size, 1.0, 0.35, text);
    }
  };
  if (fit) {
    for (std::int64_t j = first; j <= last; ++j) {
      const double v = static_cast<double>(j) * interval;
      if (v != high) tick_label(v, label(v, four));
    }
  } else {
    // One labelled line at the middle multiple, and the interval stated.
    if (first <= last) {
      const double m = std::round(0.5 * (static_cast<double>(first) + static_cast<double>(last)));
      const double v = m * interval;
      tick_label(v, label(v, false));
      DSet_Stroke_by_Value(v, interval, mid_value, low_blue);
      if (bottom) {
        bar.move(bar.at(v), bar.across1() + 2.0);
        bar.line(bar.at(v), bar.across0 - 2.0);
      } else {
        bar.move(bar.at(v), bar.across0 - 2.0);
        bar.line(bar.at(v), bar.across1() + 2.0);
      }
      DEnd_L12_Path(false, true, false);
    }
    const std::string step = label(interval, false);
    const double middle = bottom ? bar.start + 0.5 * bar.length : centre;
    const double below = bottom ? bar.across0 : bar.start;
    if (bottom) {
      DL12_Text(1, middle, below - gap, 0.0, size, 0.5, 1.0, "contour interval " + step + " " + units);
    } else {
      DL12_Text(1, middle, below - gap, 0.0, size, 0.5, 1.0, "contour");
      DL12_Text(1, middle, below - 2.0 * gap, 0.0, size, 0.5, 1.0, "interval");
      DL12_Text(1, middle, below - 3.0 * gap, 0.0, size, 0.5, 1.0, step + " " + units);
    }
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
