// Colour bitmaps of value maps, with shaded relief from an elevation grid
// (.grd) or shingled brightness bands, and the console choice between a
// mosaic of polygons and a bitmap.
//
// The caller samples its field at the pixel centres of a grid of rows x
// columns over the map window (row 1 on top, column 1 on the left): pixel
// (j, k) is at index (j - 1) + rows (k - 1) of mask and values, and its
// centre at page y = bottom t + top (1 - t), t = (j - 0.5) / rows, and page
// x = left (1 - s) + right s, s = (k - 0.5) / columns, of the map window.
//
// A .grd file holds x_min, dx, x_max, then y_min, dy, y_max, then the
// elevations row by row from the top (y_max) row, each row from x_min on,
// read as free-format numbers; (x, y) are longitude and latitude in degrees
// or planar coordinates in the units of the set-up dialogue.
//
// A brightness b runs from 0 (black) through 1 (the colour unchanged) to 2
// (white).
//
// Prompt answers are read as the prompters read them (console/prompters.hpp):
// an end of console input is a run-time error (status 2) in every dialogue
// here.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "illustrator/ai_text.hpp"

// Asks how the bitmap is coloured, shades it as asked and writes it to the
// page as one raster over the map window (with " Working on bitmap...."
// and the rows done), holding the pixels only for the call.
// rows, columns: at least 1; mask and values: at least rows x columns.
// low, high: the range of the values, the defaults of the anchors and of
// the interval.  mode, contour_interval, mid_value, low_blue, shaded,
// grd_file, intensity (in/out): defaults of their questions and the
// answers; blue_anchor, red_anchor (out).  path: the folder prefix of the
// .grd file.  The module flag ck_shingled_brightness takes the shingles
// answer.
// Stops (Traceback, status 0): " ERROR: Called DBumpy_Bitmap for a
// black/white graphic."; " ERROR: Bitmap grid and its mask and values do
// not agree in DBumpy_Bitmap." for a grid under 1 x 1 or arrays too short;
// and the stops of DBitmap_on_L1 (a model .ai file of Adobe Illustrator 4,
// an open path, a raster too large for its format).
void DBumpy_Bitmap(const std::int32_t& rows, const std::int32_t& columns, std::span<const bool> mask,
                   std::span<const double> values, const double& low, const double& high, std::int32_t& mode,
                   double& contour_interval, double& mid_value, bool& low_blue, double& blue_anchor,
                   double& red_anchor, bool& shaded, const std::string& path, std::string& grd_file,
                   double& intensity);

// method (in/out): 1 polygons, 2 bitmap.  Layered, or a black-and-white
// figure: 1 without a question (layered explains why).  A bitmap asks its
// columns and rows (out; defaults the window's width and height in points,
// at least 2 each); rows and columns are left alone for polygons.
void Choose_Mosaic_Method(const bool& layered, std::int32_t& method, std::int32_t& rows, std::int32_t& columns);

// ------------------------------------------------- the steps of a bitmap --

// How the values are coloured: mode 0 or 1 Munsell (mode 0 leaves the value
// 0 in the page's background colour), 2 Kansas, both from the fraction of
// the way from blue_anchor to red_anchor; 3 UNAVCO (the value in metres);
// 4 the AI band colours of contour_interval (positive), mid_value and
// low_blue.
struct ck_Bitmap_Coloring {
  std::int32_t mode = 0;
  double blue_anchor = 0.0, red_anchor = 1.0;
  double contour_interval = 0.0, mid_value = 0.0;
  bool low_blue = false;
};

// The colouring dialogue: the mode list and "Which coloring mode?" until an
// answer of 0 to 4; modes 0 to 2 ask the two anchors (defaults low and high)
// until they differ; mode 4 asks the interval (a 0 on entry offers
// (high - low) / 12 with the mid value (low + high) / 2) until it is
// positive, the mid value and whether low values are blue; mode 3 asks no
// more.  The arguments are in/out as in DBumpy_Bitmap (the anchors out).
ck_Bitmap_Coloring Ask_Bitmap_Coloring(const double& low, const double& high, std::int32_t& mode,
                                       double& contour_interval, double& mid_value, bool& low_blue,
                                       double& blue_anchor, double& red_anchor);

// An elevation grid as read: geographic (x longitude, y latitude, degrees)
// or planar (metres); nx columns and ny rows, at least 2 each; width: the
// longitude width of a geographic grid (360 for a global one, else
// DMod_360(x_max - x_min)); e: the elevations row-major from the top row.
struct ck_Elevation_Grid {
  bool geographic = true;
  double x_min = 0, dx = 0, x_max = 0, y_min = 0, dy = 0, y_max = 0;
  std::int32_t nx = 0, ny = 0;
  double width = 0;
  std::vector<double> e;
  // The elevation at row (1 .. ny, from the top) and column (1 .. nx).
  double at(std::int32_t row, std::int32_t col) const {
    return e[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(nx) + static_cast<std::size_t>(col - 1)];
  }
};

// The root mean square of the east-west slopes (elevation per dx) of every
// cell of every row, the sum taken over nx ny; a flat grid gives 1.
double DElevation_RMS_Slope(const ck_Elevation_Grid& grid);

// How the pixels are lit: shaded relief from the grid, with its rms slope
// and the relative intensity of the oblique lighting; without relief,
// shingled brightness bands or none.
struct ck_Bitmap_Relief {
  bool shaded = false;
  bool shingled = false;
  ck_Elevation_Grid grid;
  double rms = 1.0;
  double intensity = 1.0;
};

// The relief dialogue: "Do you want shaded relief?" (shaded, in/out).  With
// relief, the .grd file path + grd_file (both without trailing blanks, at
// most 132 characters) is asked for (grd_file in/out), its first 5 lines
// shown, "Is this grid defined in (lon,lat) coordinates?" asked (default
// yes) and the grid read (planar coordinates scaled to metres); a missing
// or defective file (fewer than 2 rows or columns, short, unreadable) is
// reported with " defective in structure or truncated.", a pause and the
// end of flash-by answering, and asked for again until a grid is read;
// then the intensity (in/out).  Without relief, "Do you want shingled
// brightness?" for ck_shingled_brightness.
ck_Bitmap_Relief Ask_Bitmap_Relief(bool& shaded, const std::string& path, std::string& grd_file, double& intensity);

// The brightness of a pixel at the map-plane point (X, Y) (metres) with the
// value v (0 for a pixel without one), and whether the elevation grid
// covers it (out).  With relief: b = 1 + 0.5 intensity s / rms, limited to
// 0 .. 2, where s is the east-west slope at the point, taken at the middle
// of each cell of a row, interpolated linearly between the middles (held
// beyond the first and the last) and between the rows; a geographic grid is
// reached through the projection (a point outside its domain, or outside
// the grid, is not covered and keeps b = 1).  Shingled: b = 0.8 + 0.8 (v -
// trunc(v)).  Otherwise 1.  Writes nothing and changes no state; only a
// geographic grid reads the projection, and stops as DL3_to_Uvec before any
// projection set-up.
double DBitmap_Brightness(const ck_Bitmap_Relief& relief, const double& X, const double& Y, const double& v,
                          bool& covered);

// The colour of a pixel of brightness b: with a value v (has_value), its
// colour by the colouring at that brightness, the value 0 in mode 0 being
// the background colour unshaded; without one, grey trunc(127.5 b) where
// the grid covers it, else black on a black page and white on a white one.
// Writes nothing, never stops.
RGB_code DBitmap_Pixel_Color(const ck_Bitmap_Coloring& coloring, const bool& has_value, const double& v,
                             const double& b, const bool& covered, const RGB_code& background,
                             const bool& black_page);
