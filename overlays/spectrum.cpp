#include "overlays/spectrum.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "console/numeric.hpp"
#include "console/text_file.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/legend_bar.hpp"
#include "overlays/value_colors.hpp"

namespace {

using ck_legend::Bar;
using ck_legend::label;

// 50 points a tick step along a bottom bar, at most 10 inches.
constexpr ck_legend::Bar_Reach spectrum_reach{720.0, 3.0, false};

constexpr std::int32_t steps = 360;   // pixels along the bar
constexpr std::int32_t across = 37;   // pixels across it; the middle one has brightness 1

// Negative modes pass too and are coloured like mode 1; 5 to 100 are refused.
bool known_mode(std::int32_t mode) { return mode <= 4 || mode == 101 || mode == 102; }

struct Colouring {
  std::int32_t mode;
  double low, high;
  double blue, red;
  double step;   // the contour interval of mode 4
  double mid_value;
  bool low_blue;

  RGB_code operator()(double v, double brightness) const {
    if (mode == 101 || mode == 102) {
      // Grey ramps ignore brightness.  An empty range shows its low end.
      const double f = high > low ? ck_scale_fraction(v, low, high) : 0.0;
      const double level = std::round(mode == 101 ? 255.0 - 255.0 * f : 255.0 * f);
      const auto g = static_cast<std::uint8_t>(std::clamp(level, 0.0, 255.0));
      return RGB_code{g, g, g};
    }
    if (mode == 4) return DRGB_AI(v, step, mid_value, low_blue, brightness);
    if (mode == 3) return DRGB_UNAVCO(v, brightness);
    const double f = ck_scale_fraction(v, blue, red);
    return mode == 2 ? DRGB_Kansas(f, brightness) : DRGB_Munsell(f, brightness);
  }
};

// The bar's bitmap, rows top first: the colour of every value along the
// bar, with the map's brightness or, with show_shading, the whole range of
// brightness across it.
void legend_bitmap(const Bar& bar, double high, const Colouring& colour, bool show_shading) {
  const bool bottom = bar.along_x;
  const double low = bar.low;
  const double range = high - low;
  const bool shingled = ck_shading_state().ck_shingled_brightness;
  auto brightness = [&](double v, std::int32_t shade_index) {
    if (show_shading) return 1.0 + (19.0 - shade_index) / 18.0;
    if (shingled) return 0.8 + 0.8 * (v - std::trunc(v));
    return 1.0;
  };
  const std::int32_t nrow = bottom ? across : steps;
  const std::int32_t ncol = bottom ? steps : across;
  std::vector<RGB_code> pixels(static_cast<std::size_t>(nrow) * ncol);
  for (std::int32_t i = 1; i <= nrow; ++i) {
    for (std::int32_t k = 1; k <= ncol; ++k) {
      // Bottom bars: values along the columns, shading down the rows.
      // Right bars: high values at the top row, shading along the columns.
      const double v = bottom ? low + range * (k - 0.5) / steps : low + range * (1.0 - (i - 0.5) / steps);
      pixels[static_cast<std::size_t>(i - 1) * ncol + (k - 1)] = colour(v, brightness(v, bottom ? i : k));
    }
  }
  DBitmap_on_L1(pixels, nrow, ncol, bar.x(bar.start, bar.across0), bar.x(bar.end(), bar.across1()),
                bar.y(bar.start, bar.across0), bar.y(bar.end(), bar.across1()));
}

// Every stride-th multiple but high: a tick of 2 points outside the bar and
// its label, where it keeps clear of the end labels.
void ticks(const Bar& bar, ck_legend::Multiples m, double step, std::int64_t stride, double high, bool four) {
  for (std::int64_t j = m.first; j <= m.last; ++j) {
    const double v = static_cast<double>(j) * step;
    if (j % stride != 0 || v == high) continue;
    DSet_Line_Style(1.0, false);
    DSet_Stroke_Color("foreground");
    if (bar.along_x) {
      bar.stroke_line(bar.at(v), bar.across0, bar.at(v), bar.across0 - 2.0);
    } else {
      bar.stroke_line(bar.at(v), bar.across0 - 2.0, bar.at(v), bar.across0);
    }
    const std::string text = label(v, four);
    if (ck_legend::clear_of_ends(bar, v, text)) ck_legend::tick_label(bar, v, text);
  }
}

void spectrum(bool bottom, double low, double high_value, std::string_view units_text, std::int32_t mode,
              double blue_value, double red_value, bool show_shading, std::optional<double> interval,
              double mid_value, bool low_blue) {
  const std::string routine = bottom ? "DSpectrum_in_BottomLegend" : "DSpectrum_in_RightLegend";
  ck_legend::check_reserved(bottom);
  ck_legend::check_range(low, high_value, routine);
  const double high = ck_legend::shown_high(low, high_value);
  const std::string units(rt::trim_right(units_text));
  const double n_units = static_cast<double>(units.size());
  const ck_legend::Box box = ck_legend::checked_box(bottom, n_units, routine);
  // Refused before anything is drawn: a mode without colours, and fraction
  // scales whose two anchors coincide.
  if (!known_mode(mode)) Traceback_With(" ERROR: Coloring mode " + std::to_string(mode) + " is not known to " + routine + ".");
  if (mode < 3 && blue_value == red_value) {
    Traceback_With(" ERROR: red_value must differ from blue_value in " + routine + ".");
  }

  double step = 1.0;
  if (mode == 4 && interval && *interval != 0.0) {
    step = *interval;
  } else if (mode == 3) {
    step = 1000.0;
  } else if (high > low) {
    step = DRound(0.125 * (high - low));
  }
  const double range = high - low;
  // Multiples of the step inside the range (a runaway count stops here).
  const ck_legend::Multiples multiples = ck_legend::multiples(low, high, step, false, routine);
  Bar bar = ck_legend::place_along(bottom, box, low, high, step, n_units, spectrum_reach);

  // Which multiples are labelled.
  const bool four = ck_legend::needs_four_digits(multiples.first, multiples.last, step);
  std::int64_t stride = 1;
  if (high != low) {
    const double d = step * bar.length / range;   // points between ticks
    const double need = ck_legend::tick_label_room(bar, multiples, step, high, four);
    if (!(d >= need)) stride = d > 0.0 ? static_cast<std::int64_t>(std::min(std::ceil(need / d), 1e9)) : 1000000000;
  }
  ck_legend::place_across(bar, box, stride == 1);

  DBegin_Group();

  legend_bitmap(bar, high, Colouring{mode, low, high, blue_value, red_value, step, mid_value, low_blue},
                show_shading);

  // Mode 0: the value 0 of a scale whose blue and red ends hold it, marked in
  // the background colour where the bar shows it.
  if (mode == 0 && blue_value <= 0.0 && 0.0 <= red_value && low <= 0.0 && 0.0 <= high) {
    DSet_Line_Style(1.0, false);
    DSet_Stroke_Color("background");
    bar.stroke_line(bar.at(0.0), bar.across0, bar.at(0.0), bar.across1());
  }

  // The outline.
  DSet_Line_Style(1.0, false);
  DSet_Stroke_Color("foreground");
  bar.rectangle(bar.start, bar.end());
  DEnd_L12_Path(true, true, false);

  // Labels, each tick with its mark outside the bar.
  DBegin_Group();
  DSet_Fill_or_Pattern(false, "foreground");
  ck_legend::end_labels(bar, label(low, four), label(high, four), units);
  ticks(bar, multiples, step, stride, high, four);
  DEnd_Group();

  DEnd_Group();
}

}  // namespace

void DSpectrum_in_BottomLegend(const double& low_value, const double& high_value, std::string_view units,
                               const std::int32_t& mode, const double& blue_value, const double& red_value,
                               const bool& show_shading, std::optional<double> interval, const double& mid_value,
                               const bool& low_blue) {
  spectrum(true, low_value, high_value, units, mode, blue_value, red_value, show_shading, interval, mid_value,
           low_blue);
}

void DSpectrum_in_RightLegend(const double& low_value, const double& high_value, std::string_view units,
                              const std::int32_t& mode, const double& blue_value, const double& red_value,
                              const bool& show_shading, std::optional<double> interval, const double& mid_value,
                              const bool& low_blue) {
  spectrum(false, low_value, high_value, units, mode, blue_value, red_value, show_shading, interval, mid_value,
           low_blue);
}
