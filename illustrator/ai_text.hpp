// Point texts and RGB raster images on the page.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

// One bitmap pixel: red, green and blue, 0 to 255.
struct RGB_code {
  std::uint8_t red = 0;
  std::uint8_t green = 0;
  std::uint8_t blue = 0;
};

// One text object at (x, y), turned counter-clockwise by angle (radians), in
// Helvetica of the given size (points), painted with the current fill.
// h places the anchor along the text (0 its start, 0.5 its centre, 1 its end);
// v moves the text down by v font sizes.  "(", ")" and "\" are escaped, except
// a "\" that starts the degree sign "\260"; other control characters are
// written as octal escapes.  A blank text writes nothing.
void Write_L1_Text(double x, double y, double angle, std::int32_t size, double h, double v,
                   std::string_view text);

// Text on level 1 (always written) or level 2 (written only when the anchor
// lies in the closed map window).
void DL12_Text(std::int32_t level, double x, double y, double angle, std::int32_t size, double h,
               double v, std::string_view text);
void DL2_Text(double x, double y, double angle, std::int32_t size, double h, double v,
              std::string_view text);

// An RGB raster covering the rectangle x_left..x_right, y_bottom..y_top; the
// pixels are nrow rows of ncol columns, row-major with the top row first.
// Needs a model file of Adobe Illustrator 5 or later.
void DBitmap_on_L1(std::span<const RGB_code> bitmap, std::int32_t nrow, std::int32_t ncol,
                   double x_left, double x_right, double y_bottom, double y_top);
