// The frame shared by the colour bars and the spectrum legends: the box and
// its room checks, the bar's place along and across the box, the number
// labels and the end labels.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "illustrator/ai_paths.hpp"

namespace ck_legend {

// A label: the number in 3 (or, with four_digits, 4) significant digits,
// without blanks.
std::string label(double v, bool four_digits);

// True when two consecutive multiples first..last of step give the same
// 3-digit label, so that every label needs 4 digits.
bool needs_four_digits(std::int64_t first, std::int64_t last, double step);

// Refuses, through the fatal-error stop, a reversed range (it would draw the
// bar far off the page) and ends that are not numbers or lie so far apart
// that the range's width is not one.
void check_range(double low, double high, std::string_view routine);

// The range a legend shows: a range at the rounding level of its values
// (narrower than a billionth of their magnitude) or narrower than 1e-60 (where
// points per value unit are no longer worked out from it) is drawn as the
// single value low; any other range keeps its width, whatever its labels
// read.
double shown_high(double low, double high);

// The multiples first..last of step inside low..high (none when first >
// last).  A legend of more than most_levels bands (count_bands) or ticks
// stops with a message naming the routine, the step and the count; the
// range is one that check_range lets pass.  A step that is not positive has
// no multiples.
inline constexpr double most_levels = 500;
struct Multiples {
  std::int64_t first = 1, last = 0;
};
Multiples multiples(double low, double high, double step, bool count_bands, std::string_view routine);

// The bottom or right legend box (page points).
struct Box {
  double x_left = 0, x_right = 0, y_bottom = 0, y_top = 0;
};

// Refuses, through the fatal-error stop, a bottom or right legend that was
// not reserved in DBegin_Page.
void check_reserved(bool bottom);

// Refuses, through the fatal-error stop, a box too tight for a bar with
// n_units characters of units.  routine names the caller in the messages.
Box checked_box(bool bottom, double n_units, std::string_view routine);

// A bar on the page: values run along it from its low end, and it spans a
// fixed width across.  Bottom bars run along x, right bars along y.
struct Bar {
  bool along_x = true;
  double start = 0;       // page coordinate of the low end
  double length = 0;      // points along
  double across0 = 0;     // lower side (bottom bar) or left side (right bar)
  double thickness = 0;   // points across
  double low = 0;
  double per_unit = 0;    // points per value unit

  double at(double v) const { return start + (v - low) * per_unit; }
  double end() const { return start + length; }
  double across1() const { return across0 + thickness; }
  double x(double along, double across) const { return along_x ? along : across; }
  double y(double along, double across) const { return along_x ? across : along; }
  // An open stroked level-1 line between two (along, across) positions.
  void stroke_line(double a0, double c0, double a1, double c1) const {
    DNew_L12_Path(1, x(a0, c0), y(a0, c0));
    DLine_To_L12(x(a1, c1), y(a1, c1));
    DEnd_L12_Path(false, true, false);
  }
  // The closed rectangle from a0 to a1 along the bar, full width across,
  // counter-clockwise from its lower-left corner (not yet ended).
  void rectangle(double a0, double a1) const;
};

// How far the bar of one kind of legend may reach along its box: a bottom
// bar at most bottom_longest points; a right bar within the box's height less
// right_free_gaps gaps, and, with right_lift_when_full, 1.5 gaps up from the
// middle when it fills that room.
struct Bar_Reach {
  double bottom_longest;
  double right_free_gaps;
  bool right_lift_when_full;
};

// The bar of the values low..high (low <= high) placed along the box, with
// ticks every step (> 0): 5 gaps a step along a bottom bar, 28 points along
// a right one, no longer than the room the box leaves (a bottom box keeps
// 0.5 gap a character for the n_units characters of units and 19 more) nor
// than the reach.  A bottom bar is centred in its box, or, when it fills the
// room, moved so that 4.5 gaps remain for the low label; a right bar is
// centred.  Its place across the box is still to be set (place_across).
Bar place_along(bool bottom, const Box& box, double low, double high, double step, double n_units,
                const Bar_Reach& reach);

// The points that must lie between two ticks for each to get its label:
// along a bottom bar half a gap for every character of the longer label of
// the first and the last multiple of step (of low and high when there is
// none) and one more; beside a right bar one gap.
double tick_label_room(const Bar& bar, Multiples m, double step, double high, bool four_digits);

// The bar's place across the box: bottom bars sit one gap above the box's
// bottom (two when not every tick is labelled) and a quarter gap more, so
// that the labels hung below them stay in the box; right bars 4.5 gaps in from
// the box's left side; at most 28 points thick.
void place_across(Bar& bar, const Box& box, bool all_labelled);

// Labels at both ends: the low value, the high value and the units.  On a
// bar of no length the two are moved apart so that they do not touch.
void end_labels(const Bar& bar, const std::string& low_text, const std::string& high_text,
                const std::string& units);
// A tick label at value v.
void tick_label(const Bar& bar, double v, const std::string& text);
// False when the tick label at value v would run into an end label: along a
// bottom bar, when half its width (labels are reckoned 0.5 gap a character)
// reaches past the bar's end; beside a right bar, when it lies within 0.61
// gaps of an end (its line and the end label's line would overlap).
bool clear_of_ends(const Bar& bar, double v, const std::string& text);

// Label font size: nint(ai_legend_gap).
std::int32_t label_size();

}  // namespace ck_legend
