/*
 * Lays out a legend bar in the page's bottom or right legend and writes its labels, stopping the
 * run when the range, the step or the box cannot serve. Range checks and the multiples of the step
 * come first, since they settle which bands or ticks exist. The reserved box then bounds the bar:
 * place_along sets its direction, start, length and scale, and place_across, which reads that
 * direction, sets its offset and thickness. The label routines and rectangle read the finished
 * bar, so both placements must come before them.
 */
#include "overlays/legend_bar.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "console/format.hpp"
#include "console/label_text.hpp"
#include "console/text_file.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/legends.hpp"

namespace ck_legend {

std::string label(double v, bool four_digits) {
  const std::string text = four_digits ? DReal_To_Text10(v) : DReal_To_Text9(v);
  const std::size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : std::string(rt::trim_right(text.substr(first)));
}

// Compares the shorter texts of neighbouring multiples; one equal pair is enough to ask for the
// longer form, as two ticks would otherwise read the same. With first >= last there is no pair and
// the answer is false.
bool needs_four_digits(std::int64_t first, std::int64_t last, double step) {
  for (std::int64_t j = first; j < last; ++j) {
    if (DReal_To_Text9(static_cast<double>(j) * step) == DReal_To_Text9(static_cast<double>(j + 1) * step)) {
      return true;
    }
  }
  return false;
}

void check_range(double low, double high, std::string_view routine) {
  // Quiet comparisons: a not-a-number fails the second test without a trap.
  if (std::isgreater(low, high)) Traceback_With(" ERROR: low_value > high_value in " + std::string(routine) + ".");
  // Halves: their difference cannot overflow.
  if (!std::islessequal(0.5 * high - 0.5 * low, 0.5 * std::numeric_limits<double>::max())) {
    Traceback_With(" ERROR: low_value..high_value is not a range of finite width in " + std::string(routine) + ".");
  }
}

// Returning low makes the range zero, so it is drawn as one value. With low = 1e9 and high = 1e9 +
// 0.5 the half width 0.25 is below 1e-9 * 5e8 = 0.5, so low comes back. The absolute limit catches
// ranges around zero, where the relative one shrinks to nothing.
double shown_high(double low, double high) {
  // Halves, so that the width of no range of finite ends overflows here.
  const double half_width = 0.5 * high - 0.5 * low;
  const double half_size = 0.5 * std::fmax(std::fabs(low), std::fabs(high));
  return half_width < 1e-9 * half_size || half_width < 0.5e-60 ? low : high;
}

Multiples multiples(double low, double high, double step, bool count_bands, std::string_view routine) {
  // A step that is not positive has no multiples; its user refuses it.
  if (!std::isgreater(step, 0.0)) return {};
  // Quotients by the step are worked out only below 2^1000 steps, where they
  // cannot overflow.
  auto countable = [step](double v) { return std::fabs(v) * 0x1p-1000 < step; };
  const double range = high - low;
  std::string how_many;   // set when there are too many
  // first > last stands for "no multiple"; it survives when the ends are too many steps from zero
  // to count but the range itself is narrow.
  double first = 1.0, last = 0.0;
  if (!countable(range)) {
    how_many = "more than 1E+300";
  } else if (countable(low) && countable(high)) {
    // The multiples lie above low and up to and including high: 0 to 10 by 2.5 gives first = 1,
    // last = 4. Low is left out even when it is a multiple.
    first = std::floor(low / step) + 1.0;
    last = std::floor(high / step);
    // Bands: the full ones between the multiples and a partial one at each
    // end that is not a multiple (a range without a multiple draws its box twice).
    double count = last - first + 1.0;
    // From 1 to 9 by 2.5 the multiples are 1 to 3: two full bands, plus 1 to 2.5 and 7.5 to 9,
    // make 4.
    if (count_bands) {
      count = first > last ? 2.0
                           : last - first + (low < first * step ? 1.0 : 0.0) + (last * step < high ? 1.0 : 0.0);
    }
    // Negated so that a not-a-number count is refused too. The 1e18 limit keeps the cast to long
    // long in range.
    if (!(count <= most_levels)) {
      how_many = count < 1e18 ? std::to_string(static_cast<long long>(count)) : label(count, true);
    }
  } else if (!(range / step <= most_levels)) {
    how_many = label(range / step, true);
  }
  if (!how_many.empty()) {
    Traceback_With(" ERROR: " + std::string(routine) + " would need " + how_many +
                   (count_bands ? " bands at the contour interval " : " ticks at the tick step ") +
                   label(step, true) + "; a legend holds at most " + label(most_levels, false) + ".");
  }
  // Beyond 2^53 steps from zero the multiples are not told apart: a range
  // that far out has too many of them, or is taken as one value.
  constexpr double exact = 9007199254740992.0;
  if (!(std::fabs(first) < exact && std::fabs(last) < exact)) return {};
  return {static_cast<std::int64_t>(first), static_cast<std::int64_t>(last)};
}

namespace {

[[noreturn]] void too_tight(double lo, double hi, char axis, std::string_view routine) {
  Traceback_With(" ERROR: " + ff::F(lo, 6, 0) + " < " + axis + " < " + ff::F(hi, 6, 0) + " points is too tight for " +
           std::string(routine) + ".");
}

}  // namespace

void check_reserved(bool bottom) {
  const ai_Page& page = ai_page();
  if (!(bottom ? page.ai_bottomlegend_reserved : page.ai_rightlegend_reserved)) {
    Traceback_With(bottom ? " ERROR: No space reserved (in DBegin_Page) for bottom legend."
                          : " ERROR: No space reserved (in DBegin_Page) for right legend.");
  }
}

// The bottom width test uses the same 0.5 * gap * (n_units + 19) that place_along takes off, so a
// box that passes leaves at least 7 points of bar length. On the right, 9 + 4.5 * gap leaves
// place_across at least 9 points of thickness.
Box checked_box(bool bottom, double n_units, std::string_view routine) {
  const double gap = ai_page().ai_legend_gap;
  Box b;
  if (bottom) {
    DBottomLegend_Box(b.x_left, b.x_right, b.y_bottom, b.y_top);
    if (7.0 + 2.0 * gap > b.y_top - b.y_bottom) too_tight(b.y_bottom, b.y_top, 'y', routine);
    if (0.5 * gap * (n_units + 19.0) + 7.0 > b.x_right - b.x_left) too_tight(b.x_left, b.x_right, 'x', routine);
  } else {
    DRightLegend_Box(b.x_left, b.x_right, b.y_bottom, b.y_top);
    if (9.0 + 4.5 * gap > b.x_right - b.x_left) too_tight(b.x_left, b.x_right, 'x', routine);
    if (6.0 * gap + 36.0 > b.y_top - b.y_bottom) too_tight(b.y_bottom, b.y_top, 'y', routine);
  }
  return b;
}

// a0 and a1 are page positions along the bar, not data values. The path returns to its first
// corner but is left open, so the caller must end it with the stroke and fill it wants.
void Bar::rectangle(double a0, double a1) const {
  DNew_L12_Path(1, x(a0, across0), y(a0, across0));
  if (along_x) {
    DLine_To_L12(a1, across0);
    DLine_To_L12(a1, across1());
    DLine_To_L12(a0, across1());
  } else {
    DLine_To_L12(across1(), a0);
    DLine_To_L12(across1(), a1);
    DLine_To_L12(across0, a1);
  }
  DLine_To_L12(x(a0, across0), y(a0, across0));
}

Bar place_along(bool bottom, const Box& box, double low, double high, double step, double n_units,
                const Bar_Reach& reach) {
  const double gap = ai_page().ai_legend_gap;
  const double range = high - low;
  Bar bar;
  bar.along_x = bottom;
  bar.low = low;
  if (bottom) {
    const double room = box.x_right - box.x_left - 0.5 * gap * (n_units + 19.0);
    bar.length = std::min({5.0 * gap * range / step, room, reach.bottom_longest});
    // A bar that fills its room is shifted left to leave space for the units after the high label.
    // With gap 10, a box from 0 to 400 and 5 unit characters, room is 280 and start 45, leaving 75
    // points on the right. The equality is exact because std::min returns room unchanged.
    bar.start = bar.length == room ? (box.x_left + box.x_right - 0.5 * gap * (n_units + 1.0) - bar.length) / 2.0
                                   : (box.x_left + box.x_right - bar.length) / 2.0;
  } else {
    const double room = box.y_top - box.y_bottom - reach.right_free_gaps * gap;
    // 28 points a step matches the greatest thickness in place_across, so an unconstrained step is
    // square: four steps take 112 points.
    bar.length = std::min({28.0 * range / step, room, 1152.0});
    bar.start = (box.y_bottom + box.y_top - bar.length) / 2.0;
    if (reach.right_lift_when_full) bar.start += bar.length == room ? 1.5 * gap : 0.0;
  }
  // The floor turns a zero range into a scale of 0 instead of 0 / 0.
  bar.per_unit = bar.length / std::max(range, 1e-60);
  return bar;
}

// Takes the longer of the outermost labels, or of the range's ends when there is no multiple. With
// gap 10, labels of 3 and 2 characters need 20 points; on an upright bar only the line height
// counts.
double tick_label_room(const Bar& bar, Multiples m, double step, double high, bool four_digits) {
  const double gap = ai_page().ai_legend_gap;
  if (!bar.along_x) return gap;
  const bool any = m.first <= m.last;
  const std::size_t n = std::max(label(any ? static_cast<double>(m.first) * step : bar.low, four_digits).size(),
                                 label(any ? static_cast<double>(m.last) * step : high, four_digits).size());
  return 0.5 * gap * (static_cast<double>(n) + 1.0);
}

void place_across(Bar& bar, const Box& box, bool all_labelled) {
  const double gap = ai_page().ai_legend_gap;
  if (bar.along_x) {
    // Leaves one line of labels under the bar when all_labelled is true, otherwise two, plus a
    // quarter gap.
    const double lift = (all_labelled ? gap : 2.0 * gap) + 0.25 * gap;
    bar.across0 = box.y_bottom + lift;
    bar.thickness = std::min(28.0, box.y_top - lift - box.y_bottom);
  } else {
    bar.across0 = box.x_left + 4.5 * gap;
    bar.thickness = std::min(28.0, box.x_right - box.x_left - 4.5 * gap);
  }
}

// Text sizes are whole points, while the spacing sums use the unrounded gap.
std::int32_t label_size() { return static_cast<std::int32_t>(std::lround(ai_page().ai_legend_gap)); }

void end_labels(const Bar& bar, const std::string& low_text, const std::string& high_text,
                const std::string& units) {
  const std::int32_t size = label_size();
  // A bar of zero length has both ends at one place, so the two labels must be pushed apart.
  const bool point = bar.length == 0.0;
  if (bar.along_x) {
    const double apart = point ? 0.25 * ai_page().ai_legend_gap : 0.0;   // half a character each
    DL12_Text(1, bar.start - apart, bar.across0, 0.0, size, 1.0, 1.0, low_text);
    DL12_Text(1, bar.end() + apart, bar.across0, 0.0, size, 0.0, 1.0, high_text + " " + units);
  } else {
    // The low label hangs a whole line below the high one.
    DL12_Text(1, bar.across0 - 2.0, bar.start, 0.0, size, 1.0, point ? 1.0 : 0.7, low_text);
    DL12_Text(1, bar.across0 - 2.0, bar.end(), 0.0, size, 1.0, 0.0, high_text);
    DL12_Text(1, bar.across0, bar.end() + 2.0, 0.0, size, 0.0, 0.0, units);
  }
}

bool clear_of_ends(const Bar& bar, double v, const std::string& text) {
  const double gap = ai_page().ai_legend_gap;
  // Half the width of a centred label along x, so 4 characters at gap 10 need 10 points to each
  // end; upright, 6.1 points keep it off the end labels' lines.
  const double room = bar.along_x ? 0.25 * gap * static_cast<double>(text.size()) : 0.61 * gap;
  const double a = bar.at(v);
  return a - bar.start >= room && bar.end() - a >= room;
}

void tick_label(const Bar& bar, double v, const std::string& text) {
  if (bar.along_x) {
    DL12_Text(1, bar.at(v), bar.across0, 0.0, label_size(), 0.5, 1.0, text);
  } else {
    // The 0.35 drop brings the middle of the characters, rather than their baseline, level with
    // the tick.
    DL12_Text(1, bar.across0 - 2.0, bar.at(v), 0.0, label_size(), 1.0, 0.35, text);
  }
}

}  // namespace ck_legend
