// Colours from values: the banded colours of value maps (fill of a band,
// stroke of a contour line) and the colour scales of bitmap pixels.
//
// Bands are one contour interval wide, anchored at the multiple of the
// interval nearest the mid value; they take the first 14 colours of
// ai_color_table ("off_white_" to "gray______").  Every DRGB_ function ends by
// applying a brightness from 0 (black) through 1 (unchanged) to 2 (white).
#pragma once

#include "illustrator/ai_text.hpp"

// Shading of bitmaps and spectrum legends shared with the value maps.
struct ck_Shading_State {
  bool ck_shingled_brightness = false;   // brightness bands by the fraction of the value
};
ck_Shading_State& ck_shading_state();
// Back to the state before any call.
void Reset_Overlays_State();

// The band fill of a value: a table colour, or in a black-and-white graphic
// off_white_, Gray1 to Gray12 or gray______.  A value that is an exact multiple
// of the interval lies on a band boundary: a warning, and the fill "foreground".
void DSet_Fill_by_Value(const double& value, const double& contour_interval, const double& mid_value,
                        const bool& low_blue);
// The stroke of a contour line at a value: white where both neighbouring
// bands are the last band colour, black elsewhere.
void DSet_Stroke_by_Value(const double& value, const double& contour_interval, const double& mid_value,
                          const bool& low_blue);

// The band colour of a value as a pixel.
RGB_code DRGB_AI(const double& value, const double& contour_interval, const double& mid_value,
                 const bool& low_blue, const double& brightness);
// The fraction of a colour scale running from at_0 (fraction 0) to at_1
// (fraction 1) at a value: (value - at_0) / (at_1 - at_0), without overflow
// for any finite numbers; a fraction far outside 0..1 is given only as far
// (the scales clamp it), equal anchors give such a fraction, and a value or
// anchor that is not a finite number gives 0.
double ck_scale_fraction(double value, double at_0, double at_1);

// Absolute 20-colour scale of elevations in metres.
RGB_code DRGB_UNAVCO(const double& elevation_m, const double& brightness);
// Stepped 44-colour scale of a fraction 0..1 (clamped).
RGB_code DRGB_Kansas(const double& fraction, const double& brightness);
// Smooth spectrum through 10 anchor colours of a fraction 0..1 (clamped).
RGB_code DRGB_Munsell(const double& fraction, const double& brightness);
