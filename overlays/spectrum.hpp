// Spectrum legends: the key of a continuously coloured map, a small bitmap of
// the colour of every value from low_value to high_value with the map's
// brightness treatment, outlined, with ticks and labels at a round step and
// the units.
//
// Colouring modes (those of the map bitmaps):
//   below 2  smooth spectrum (DRGB_Munsell); mode 0 also marks the value 0,
//            when blue_value <= 0 <= red_value and the bar shows it, with a
//            line in the background colour
//   2        stepped scale (DRGB_Kansas)
//   3        absolute elevation scale (DRGB_UNAVCO), values in metres
//   4        band colours (DRGB_AI) of the contour interval
//   101      grey from white at low_value to black at high_value
//   102      grey from black at low_value to white at high_value
// Modes below 3 colour the fraction (value - blue_value) / (red_value -
// blue_value).  With show_shading the bar shows the whole brightness range
// across its width instead of the map's brightness.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

void DSpectrum_in_BottomLegend(const double& low_value, const double& high_value, std::string_view units,
                               const std::int32_t& mode, const double& blue_value, const double& red_value,
                               const bool& show_shading, std::optional<double> interval = std::nullopt,
                               const double& mid_value = 0.0, const bool& low_blue = false);
void DSpectrum_in_RightLegend(const double& low_value, const double& high_value, std::string_view units,
                              const std::int32_t& mode, const double& blue_value, const double& red_value,
                              const bool& show_shading, std::optional<double> interval = std::nullopt,
                              const double& mid_value = 0.0, const bool& low_blue = false);
