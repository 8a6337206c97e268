// Colour bitmaps of value maps, with shaded relief from an elevation grid
// (.grd) or shingled brightness bands, and the console choice between a
// mosaic of polygons and a bitmap.
//
// The caller samples its field at the pixel centres of a grid of rows x
// columns over the map window (row 1 on top, column 1 on the left): pixel
// (j, k) is at index (j - 1) + rows (k - 1) of mask and values.
//
// A .grd file holds x_min, dx, x_max, then y_min, dy, y_max, then the
// elevations row by row from the top (y_max) row, each row from x_min on,
// read as free-format numbers; (x, y) are longitude and latitude in degrees
// or planar coordinates in the units of the set-up dialogue.
#pragma once

#include <cstdint>
#include <span>
#include <string>

void DBumpy_Bitmap(const std::int32_t& rows, const std::int32_t& columns, std::span<const bool> mask,
                   std::span<const double> values, const double& low, const double& high, std::int32_t& mode,
                   double& contour_interval, double& mid_value, bool& low_blue, double& blue_anchor,
                   double& red_anchor, bool& shaded, const std::string& path, std::string& grd_file,
                   double& intensity);

// method: 1 polygons, 2 bitmap (then rows and columns are asked).
void Choose_Mosaic_Method(const bool& layered, std::int32_t& method, std::int32_t& rows, std::int32_t& columns);
