/*
 * Turns a sampled field into a colour raster and holds the console dialogues that decide its look.
 * DBumpy_Bitmap drives one bitmap: it checks the array sizes, asks for the colouring, then for the
 * lighting, paints the pixels into memory and hands them to DBitmap_on_L1. For each pixel the
 * brightness comes first, from DBitmap_Brightness, and DBitmap_Pixel_Color then joins it with the
 * value and the mask. The answers travel in two records, ck_Bitmap_Coloring and ck_Bitmap_Relief,
 * while the shingles answer also stays in the shared shading state. Choose_Mosaic_Method stands
 * apart and settles polygons or bitmap, and the pixel counts.
 */
#include "femaps/bitmaps.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <vector>

#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_text.hpp"
#include "overlays/value_colors.hpp"
#include "projection/inverse.hpp"
#include "projection/mp_state.hpp"
#include "projection/uvec.hpp"
#include "projection/xy_units.hpp"

namespace {

// The largest elevation grid read (values).
constexpr double kMaxGridValues = 1e8;

// Rounds to the nearest integer, halves away from zero. The result must fit 32 bits, which
// read_grid ensures by testing the grid size first.
std::int32_t nint(double x) { return static_cast<std::int32_t>(std::lround(x)); }

// Reads the grid; false when the file is missing, short or malformed, or
// has fewer than two rows or columns.
bool read_grid(const std::string& file, bool geographic, ck_Elevation_Grid& g) {
  rt::TextFile f;
  if (!f.open(file)) return false;
  // Clears whatever an earlier attempt left, so the fields hold this file's data alone. On a later
  // failure g stays partly filled, and the caller must not use it.
  g = ck_Elevation_Grid{};
  g.geographic = geographic;
  if (rt::read_free(f, {g.x_min, g.dx, g.x_max}) != rt::FreeStatus::Ok) return false;
  if (rt::read_free(f, {g.y_min, g.dy, g.y_max}) != rt::FreeStatus::Ok) return false;
  if (!geographic) {
    // Only the six coordinates are scaled; the elevations keep the file's units. That does not
    // upset the relief, because a slope is used only after division by the rms slope of the same
    // grid.
    const double m = ck_xy_meters_per_unit();
    for (double* v : {&g.x_min, &g.dx, &g.x_max, &g.y_min, &g.dy, &g.y_max}) *v *= m;
  }
  // A spacing that is not positive or a grid too large to hold is defective.
  if (!(g.dx > 0.0) || !(g.dy > 0.0)) return false;
  // These are counts of intervals, one less than the columns and rows.
  const double cols = (g.x_max - g.x_min) / g.dx, rows = (g.y_max - g.y_min) / g.dy;
  // Written as a negated test so that a NaN fails too, as do limits in reversed order. Both
  // factors are at least 1 here, so the cap on their product also caps each count at 1e8, within
  // the range of nint.
  if (!(cols >= 0.0 && rows >= 0.0) || (cols + 1.0) * (rows + 1.0) > kMaxGridValues) return false;
  // Rounding absorbs the error of a spacing without an exact binary form: 0 to 10 by 0.1 may
  // divide to slightly off 100 and still gives 101 columns, where truncation could lose one.
  g.nx = nint(cols) + 1;
  g.ny = nint(rows) + 1;
  if (g.nx < 2 || g.ny < 2) return false;
  // Every elevation takes at least a digit and a separator, so a header that
  // promises more values than the file can hold is a truncated file, found
  // before the memory for them is taken.
  std::error_code size_error;
  const std::uintmax_t bytes = std::filesystem::file_size(file, size_error);
  // n values need n digits and n - 1 separators, 2n - 1 bytes, hence the limit (bytes + 1) / 2:
  // the 7 bytes of "1 2 3 4" allow 4 values. The product is formed in double, so it cannot
  // overflow an integer.
  if (size_error || static_cast<double>(g.nx) * static_cast<double>(g.ny) > (static_cast<double>(bytes) + 1.0) / 2.0)
    return false;
  g.e.assign(static_cast<std::size_t>(g.nx) * static_cast<std::size_t>(g.ny), 0.0);
  if (rt::read_free(f, std::span<double>(g.e)) != rt::FreeStatus::Ok) return false;
  // A grid from -180 to 180 spans a full turn, whose remainder modulo 360 would be 0;
  // grid_position would then cover little more than its first meridian. The 0.01 degree tolerance
  // takes up rounding in the header.
  if (geographic) g.width = std::fabs(g.x_max - 360.0 - g.x_min) < 0.01 ? 360.0 : DMod_360(g.x_max - g.x_min);
  return true;
}

// Shows the head of the file before the coordinate question, so the user can judge the header
// numbers. It opens the file on its own, apart from read_grid; a missing file leaves just the two
// dashed rules, and a short one ends the listing early.
void preview(const std::string& file) {
  rt::write_record("");
  rt::write_record(" Here are the first 5 lines of the file with the topography:");
  rt::write_record(" " + std::string(62, '-'));
  rt::TextFile f;
  if (f.open(file)) {
    for (int n = 0; n < 5; ++n) {
      std::string line;
      if (f.next(line, 79) != rt::TextFile::Status::Ok) break;
      rt::write_record(" " + std::string(rt::trim_right(line)));
    }
  }
  rt::write_record(" " + std::string(62, '-'));
}

void write_mode_list() {
  rt::write_record(" How shall the bitmap be colored?");
  rt::write_record("     mode 0: Munsell: smooth spectrum (but values of 0 not colored)");
  rt::write_record("     mode 1: Munsell: smooth spectrum (with values of 0 colored normally)");
  rt::write_record("     mode 2: Kansas: 44-color scale of atlas-type colors");
  rt::write_record("     mode 3: UNAVCO: 20-color absolute scale (only for topography in m)");
  rt::write_record("     mode 4: AI: " + ff::I(12, 2) + "-color discrete scale, based on contour interval");
  rt::write_record(" " + std::string(72, '-'));
}

// The brightness of shaded relief at (q, p), the row and column positions in
// the grid (1 .. ny and 1 .. nx): each row's slope blended from its cell's
// and the nearer neighbour's by how far p lies from the cell's middle, the
// rows blended by q.
double relief_brightness(const ck_Elevation_Grid& g, double q, double p, double spacing, double rms,
                         double intensity) {
  // The clamp keeps the second row and column inside the grid. On the last row of a 10-row grid q
  // = 10 gives r1 = 9, r2 = 10 and fy = 1, so the last row takes the full weight.
  const std::int32_t r1 = std::clamp(static_cast<std::int32_t>(q), 1, g.ny - 1);
  const std::int32_t c1 = std::clamp(static_cast<std::int32_t>(p), 1, g.nx - 1);
  const std::int32_t r2 = r1 + 1, c2 = c1 + 1;
  const double fy = q - r1, fx = p - c1;
  // The neighbour's weight: 0 in the middle of the cell, 0.5 at its edges. Two adjoining cells
  // thus both give the mean of their slopes at the shared edge, and the brightness has no step
  // there. With c1 = 3 and p = 3.75, w is 0.25: three quarters of the slope of columns 3 to 4, one
  // quarter of that of 4 to 5.
  const double w = std::fabs(fx - 0.5);
  auto blended = [&](std::int32_t r) {
    const double S = (g.at(r, c2) - g.at(r, c1)) / spacing;
    // Stays equal to S where there is no neighbour, in the outer half of the first and last cells,
    // so the slope is held constant there and no column outside the grid is read.
    double N = S;
    if (fx > 0.5) {
      if (c2 < g.nx) N = (g.at(r, c2 + 1) - g.at(r, c1 + 1)) / spacing;
    } else if (c1 >= 2) {
      N = (g.at(r, c2 - 1) - g.at(r, c1 - 1)) / spacing;
    }
    return (1.0 - w) * S + w * N;
  };
  const double s = (1.0 - fy) * blended(r1) + fy * blended(r2);
  // Ground rising towards larger x is brightened and falling ground darkened. At intensity 1 a
  // slope equal to rms gives 1.5, and one of -2 rms or steeper gives 0. The divisor rms must not
  // be 0, which DElevation_RMS_Slope sees to.
  return std::clamp(1.0 + 0.5 * intensity * s / rms, 0.0, 2.0);
}

// The grid's row and column positions (q, p) of the map-plane point (X, Y),
// and whether the grid covers it; a geographic grid is reached through the
// projection, and a point outside its domain is not covered.
bool grid_position(const ck_Elevation_Grid& grid, double X, double Y, double& q, double& p) {
  if (grid.geographic) {
    bool inside = false;
    Uvec u;
    DL3_to_Uvec(X, Y, inside, u);
    // Here q and p keep the caller's values; the other returns set them even for a point that is
    // not covered. They mean something only when the result is true.
    if (!inside) return false;
    double lon = 0.0, lat = 0.0;
    DUvec_to_LonLat(u, lon, lat);
    const double dlon = DMod_360(lon - grid.x_min);
    // Rows count downwards from the top, so y_max gives q = 1 and y_min gives q = ny.
    q = (grid.y_max - lat) / grid.dy + 1.0;
    p = dlon / grid.dx + 1.0;
    return grid.y_min <= lat && lat <= grid.y_max && dlon <= grid.width;
  }
  q = (grid.y_max - Y) / grid.dy + 1.0;
  p = (X - grid.x_min) / grid.dx + 1.0;
  return grid.x_min <= X && X <= grid.x_max && grid.y_min <= Y && Y <= grid.y_max;
}

// Asks for the .grd file until a grid is read (see Ask_Bitmap_Relief).
ck_Elevation_Grid ask_grid(const std::string& path, std::string& grd_file) {
  ck_Elevation_Grid grid;
  for (;;) {
    Prompt_Character("Which .grd file has the topography (DEM)?", grd_file, grd_file);
    // The folder and file name are joined with no separator added, so path must already end in one
    // if it names a folder.
    const std::string file =
        rt::pad_cut(std::string(rt::trim_right(path)) + std::string(rt::trim_right(grd_file)), 132);
    const std::string name(rt::trim_right(file));
    preview(name);
    bool geographic = true;
    Prompt_Logical("Is this grid defined in (lon,lat) coordinates?", true, geographic);
    if (read_grid(name, geographic, grid)) return grid;
    rt::write_record(" ERROR: " + std::string(rt::trim_right(grd_file)) + " defective in structure or truncated.");
    Press_Enter();
    grid = ck_Elevation_Grid{};
    Flashby_Off();
  }
}

// Writes " Working on bitmap....", then the pixels row by row from the top
// (row-major, as DBitmap_on_L1 takes them), each row followed by its count.
std::vector<RGB_code> paint_pixels(std::int32_t rows, std::int32_t columns, std::span<const bool> mask,
                                   std::span<const double> values, const ck_Bitmap_Coloring& coloring,
                                   const ck_Bitmap_Relief& relief, const ai_Page& page) {
  rt::write_record(" Working on bitmap....");
  std::vector<RGB_code> bitmap(static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  const double left = page.ai_window_left, right = page.ai_window_right;
  const double bottom = page.ai_window_bottom, top = page.ai_window_top;
  // The page's background colour is narrowed to bytes once, before the loops, as it is the same
  // for each pixel.
  const RGB_code background{static_cast<std::uint8_t>(page.ai_background.red),
                            static_cast<std::uint8_t>(page.ai_background.green),
                            static_cast<std::uint8_t>(page.ai_background.blue)};
  for (std::int32_t j = 1; j <= rows; ++j) {
    // Pixel centres, not edges: with 4 rows the first has t = 0.125, an eighth of the way down
    // from the top. The caller must have sampled its values at these same points, or colour and
    // relief would be shifted against each other.
    const double t = (j - 0.5) / rows;
    const double py = bottom * t + top * (1.0 - t);
    for (std::int32_t k = 1; k <= columns; ++k) {
      const double s = (k - 0.5) / columns;
      const double px = left * (1.0 - s) + right * s;
      double X = 0.0, Y = 0.0;
      DPage_to_L3(px, py, X, Y);
      // The input runs down the columns while the output runs along the rows. With 3 rows and 5
      // columns, pixel (2, 4) is read at 1 + 3 * 3 = 10 and written at 1 * 5 + 3 = 8.
      const std::size_t at =
          static_cast<std::size_t>(j - 1) + static_cast<std::size_t>(rows) * static_cast<std::size_t>(k - 1);
      // What the caller left in values for a masked-out pixel is not used; 0 stands in for it.
      const double v = mask[at] ? values[at] : 0.0;
      bool covered = false;
      const double b = DBitmap_Brightness(relief, X, Y, v, covered);
      bitmap[static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(columns) + static_cast<std::size_t>(k - 1)] =
          DBitmap_Pixel_Color(coloring, mask[at], v, b, covered, background, page.ai_black_background);
    }
    rt::write_record("+Working on bitmap...." + ff::I(j, 6) + " rows done");
  }
  return bitmap;
}

}  // namespace

void Choose_Mosaic_Method(const bool& layered, std::int32_t& method, std::int32_t& rows, std::int32_t& columns) {
  if (layered) {
    method = 1;
    rt::write_record("");
    rt::write_record(" NOTE: When additional mosaics are layered,");
    rt::write_record("       you are not allowed to choose the bitmap format,");
    rt::write_record("       because this would completely hide the first mosaic.");
    rt::write_record("");
    return;
  }
  if (!ai_page().ai_using_color) {
    method = 1;
    return;
  }
  const std::string dashes = " " + std::string(59, '-');
  rt::write_record("");
  rt::write_record(dashes);
  rt::write_record(" Which method should be used to create this mosaic?");
  rt::write_record("    1 = group of opaque colored polygons using " + ff::I(12, 2) + " AI colors");
  rt::write_record("    2 = bitmap (choice of 4 spectra, optional shaded relief)");
  rt::write_record(dashes);
  // A refused answer is asked again with the same default.
  const std::int32_t method_default = method;
  for (;;) {
    Prompt_Integer("Which method should be used", method_default, method);
    if (method == 1 || method == 2) break;
    rt::write_record(" ERROR: Please enter 1 or 2.");
  }
  if (method != 2) return;
  const ai_Page& page = ai_page();
  // Truncated to whole points, which makes a pixel about one point wide by default. A window under
  // 2 points offers a default that the loop below refuses.
  const std::int32_t width = static_cast<std::int32_t>(page.ai_window_right - page.ai_window_left);
  const std::int32_t height = static_cast<std::int32_t>(page.ai_window_top - page.ai_window_bottom);
  for (;;) {
    Prompt_Integer("How many columns of pixels in bitmap?", width, columns);
    if (columns >= 2) break;
    rt::write_record(" ERROR: Bitmap_width must be >= 2");
  }
  for (;;) {
    Prompt_Integer("How many rows    of pixels in bitmap?", height, rows);
    if (rows >= 2) break;
    rt::write_record(" ERROR: Bitmap_height must be >= 2");
  }
}

ck_Bitmap_Coloring Ask_Bitmap_Coloring(const double& low, const double& high, std::int32_t& mode,
                                       double& contour_interval, double& mid_value, bool& low_blue,
                                       double& blue_anchor, double& red_anchor) {
  write_mode_list();
  const std::int32_t mode_default = mode;
  for (;;) {
    Prompt_Integer("Which coloring mode?", mode_default, mode);
    if (mode >= 0 && mode <= 4) break;
    rt::write_record("");
    rt::write_record(" ERROR: Select mode index from list!");
    write_mode_list();
  }
  // Set on each call, whatever the mode, so anchors from an earlier bitmap are not kept as
  // defaults. After a refusal in the loop below, the refused answers become the new defaults.
  blue_anchor = low;
  red_anchor = high;
  if (mode <= 2) {
    for (;;) {
      Prompt_Real("What (low?) value anchors the blue end of the spectrum?", blue_anchor, blue_anchor);
      Prompt_Real("What (high?) value anchors the red end of the spectrum?", red_anchor, red_anchor);
      // DBitmap_Pixel_Color divides by the difference of the anchors. A blue anchor above the red
      // one is accepted and reverses the spectrum.
      if (blue_anchor != red_anchor) break;
      rt::write_record("");
      rt::write_record(" ERROR: Red value must differ from blue value!");
    }
  } else if (mode == 4) {
    // An interval of 0 means that none has been chosen yet: values from 0 to 60 then offer an
    // interval of 5 and a mid value of 30. Otherwise both earlier answers are offered again.
    if (contour_interval == 0.0) {
      contour_interval = (high - low) / 12.0;
      mid_value = (low + high) / 2.0;
    }
    for (;;) {
      Prompt_Real("What contour interval do you wish?", contour_interval, contour_interval);
      if (contour_interval > 0.0) break;
      rt::write_record("");
      rt::write_record(" ERROR: Contour interval must be positive!");
      // Restores a default from the range; the prompt would otherwise offer the refused number
      // again.
      contour_interval = (high - low) / 12.0;
    }
    Prompt_Real("What value should fall at mid-spectrum?", mid_value, mid_value);
    Prompt_Logical("Should low values be colored blue (versus red)?", low_blue, low_blue);
  }
  // Filled by position, so the order must follow the fields of ck_Bitmap_Coloring. Four of them
  // are doubles in a row, and swapping two would still compile.
  return ck_Bitmap_Coloring{mode, blue_anchor, red_anchor, contour_interval, mid_value, low_blue};
}

double DElevation_RMS_Slope(const ck_Elevation_Grid& grid) {
  double sum = 0.0;
  for (std::int32_t r = 1; r <= grid.ny; ++r) {
    for (std::int32_t c = 1; c < grid.nx; ++c) {
      const double slope = (grid.at(r, c + 1) - grid.at(r, c)) / grid.dx;
      sum += slope * slope;
    }
  }
  const double rms = std::sqrt(sum / (static_cast<double>(grid.nx) * grid.ny));
  // A flat grid would otherwise make relief_brightness divide 0 by 0; with 1 its slopes of 0 give
  // the neutral brightness 1.
  return rms == 0.0 ? 1.0 : rms;
}

ck_Bitmap_Relief Ask_Bitmap_Relief(bool& shaded, const std::string& path, std::string& grd_file, double& intensity) {
  ck_Bitmap_Relief relief;
  Prompt_Logical("Do you want shaded relief?", shaded, shaded);
  if (shaded) {
    relief.grid = ask_grid(path, grd_file);
    Prompt_Real("Relative intensity of oblique lighting?", intensity, intensity);
    // Computed once here, as it visits the whole grid and is needed for each shaded pixel.
    relief.rms = DElevation_RMS_Slope(relief.grid);
  } else {
    // A reference into the shared shading state, so the answer is stored there directly and is the
    // default the next time.
    bool& shingled = ck_shading_state().ck_shingled_brightness;
    Prompt_Logical("Do you want shingled brightness?", shingled, shingled);
  }
  relief.shaded = shaded;
  // Copied even when relief is chosen; DBitmap_Brightness tests shaded first, so the relief then
  // takes precedence.
  relief.shingled = ck_shading_state().ck_shingled_brightness;
  relief.intensity = intensity;
  return relief;
}

double DBitmap_Brightness(const ck_Bitmap_Relief& relief, const double& X, const double& Y, const double& v,
                          bool& covered) {
  covered = false;
  if (relief.shaded) {
    double q = 0.0, p = 0.0;
    covered = grid_position(relief.grid, X, Y, q, p);
    // The spacing must be the dx that the rms slope was computed with. Degrees or metres then
    // cancel in the ratio of the two.
    return covered ? relief_brightness(relief.grid, q, p, relief.grid.dx, relief.rms, relief.intensity) : 1.0;
  }
  // A sawtooth in v that jumps back at whole numbers, whatever the contour interval. For positive
  // values it climbs from 0.8 towards 1.6, so 2.25 gives 1.0; truncation is towards zero, so -2.25
  // gives 0.6.
  if (relief.shingled) return 0.8 + 0.8 * (v - std::trunc(v));
  return 1.0;
}

RGB_code DBitmap_Pixel_Color(const ck_Bitmap_Coloring& coloring, const bool& has_value, const double& v,
                             const double& b, const bool& covered, const RGB_code& background,
                             const bool& black_page) {
  if (has_value) {
    // Tested before any use of b, so zero areas match the page even under relief. Only an exact 0
    // counts.
    if (coloring.mode == 0 && v == 0.0) return background;
    if (coloring.mode <= 2) {
      // The fraction is not limited here: with anchors 10 and 30, 15 gives 0.25 and 40 gives 1.5,
      // which goes to the colour routine as it is.
      const double f = (v - coloring.blue_anchor) / (coloring.red_anchor - coloring.blue_anchor);
      return coloring.mode == 2 ? DRGB_Kansas(f, b) : DRGB_Munsell(f, b);
    }
    if (coloring.mode == 3) return DRGB_UNAVCO(v, b);
    return DRGB_AI(v, coloring.contour_interval, coloring.mid_value, coloring.low_blue, b);
  }
  if (covered) {
    // Neutral brightness 1 gives the mid grey 127 and full brightness 2 gives 255. The clamp keeps
    // the value within a byte before the cast.
    const std::uint8_t grey = static_cast<std::uint8_t>(std::clamp(std::trunc(127.5 * b), 0.0, 255.0));
    return RGB_code{grey, grey, grey};
  }
  const std::uint8_t level = black_page ? 0 : 255;
  return RGB_code{level, level, level};
}

void DBumpy_Bitmap(const std::int32_t& rows, const std::int32_t& columns, std::span<const bool> mask,
                   std::span<const double> values, const double& low, const double& high, std::int32_t& mode,
                   double& contour_interval, double& mid_value, bool& low_blue, double& blue_anchor,
                   double& red_anchor, bool& shaded, const std::string& path, std::string& grd_file,
                   double& intensity) {
  const ai_Page& page = ai_page();
  if (!page.ai_using_color) {
    rt::write_record(" ERROR: Called DBumpy_Bitmap for a black/white graphic.");
    Traceback();
  }
  // Negative counts are raised to 0 before the cast, which would turn them into huge sizes, and
  // the product is taken in the wider type.
  const std::size_t pixels =
      static_cast<std::size_t>(std::max(rows, 0)) * static_cast<std::size_t>(std::max(columns, 0));
  if (rows < 1 || columns < 1 || mask.size() < pixels || values.size() < pixels) {
    rt::write_record(" ERROR: Bitmap grid and its mask and values do not agree in DBumpy_Bitmap.");
    Traceback();
  }
  const ck_Bitmap_Coloring coloring =
      Ask_Bitmap_Coloring(low, high, mode, contour_interval, mid_value, low_blue, blue_anchor, red_anchor);
  // Must follow the colouring step, since both hold console questions and their order is the order
  // of the dialogue. Painting starts once all the answers are in.
  const ck_Bitmap_Relief relief = Ask_Bitmap_Relief(shaded, path, grd_file, intensity);
  const std::vector<RGB_code> bitmap = paint_pixels(rows, columns, mask, values, coloring, relief, page);
  rt::write_record("+Working on bitmap....Writing to .ai  ");
  // The same four window edges that paint_pixels used for the pixel centres; other edges would
  // move the raster off the map.
  DBitmap_on_L1(bitmap, rows, columns, page.ai_window_left, page.ai_window_right, page.ai_window_bottom,
                page.ai_window_top);
}
