#include "femaps/bitmaps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "overlays/value_colors.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/uvec.hpp"
#include "projection/xy_units.hpp"
#include "tests/femaps/cont_support.hpp"
#include "tests/support/render_ai.hpp"

namespace {

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(MosaicChoice, LayeredBlackAndWhiteAndBitmapSize) {
  {
    ConsoleCapture con;
    std::int32_t method = 2, rows = 0, columns = 0;
    Choose_Mosaic_Method(true, method, rows, columns);
    EXPECT_EQ(method, 1);
    EXPECT_EQ(con.text(),
              "\n\nNOTE: When additional mosaics are layered,\n      you are not allowed to choose the bitmap format,"
              "\n      because this would completely hide the first mosaic.\n");
  }
  {
    ConsoleCapture con;
    ai_page().ai_using_color = false;
    std::int32_t method = 2, rows = 0, columns = 0;
    Choose_Mosaic_Method(false, method, rows, columns);
    EXPECT_EQ(method, 1);
    EXPECT_EQ(con.text(), "");
    ai_page().ai_using_color = true;
  }
  {
    // Window 14..781 x 14..596: 767 columns and 582 rows offered.
    ConsoleCapture con("3\n2\n1\n\n\n");
    std::int32_t method = 1, rows = 0, columns = 0;
    Choose_Mosaic_Method(false, method, rows, columns);
    EXPECT_EQ(method, 2);
    EXPECT_EQ(columns, 767);
    EXPECT_EQ(rows, 582);
    const std::string dashes(59, '-');
    EXPECT_EQ(con.text(), "\n\n" + dashes + "\nWhich method should be used to create this mosaic?" +
                              "\n   1 = group of opaque colored polygons using 12 AI colors" +
                              "\n   2 = bitmap (choice of 4 spectra, optional shaded relief)\n" + dashes +
                              "\nWhich method should be used [1]: \nERROR: Please enter 1 or 2." +
                              "\nWhich method should be used [1]: \nHow many columns of pixels in bitmap? [767]: " +
                              "\nERROR: Bitmap_width must be >= 2\nHow many columns of pixels in bitmap? [767]: " +
                              "\nHow many rows    of pixels in bitmap? [582]: ");
  }
}

// A 2 x 2 bitmap over the map window of the test page (one point per metre,
// the map-plane origin at the window centre); returns the rendered colours
// of the four pixel centres (row 1 first) and the console text.
struct Bitmap_Run {
  std::vector<rt_test::Rgb> pixel;
  std::string console;
};

Bitmap_Run bitmap(const std::string& answers, std::vector<bool> mask, std::vector<double> values, double low,
                  double high, std::int32_t mode, const std::string& grd = "", bool globe = false) {
  Bitmap_Run run;
  rt_test::TempDir dir;
  std::string path = dir.path().string() + "/";
  if (!grd.empty()) {
    std::ofstream(dir.path() / "good.grd") << grd;
    std::ofstream(dir.path() / "bad.grd") << "0 1 1\n0 1 0\n5 6\n";
    // A header promising 81 million elevations in a file of a few bytes.
    std::ofstream(dir.path() / "huge.grd") << "0 1 8999\n0 1 8999\n5 6\n";
  }
  ConsoleCapture con(answers);
  geom_test::Page page("bitmap.ai", cont_test::model());
  EXPECT_TRUE(page.ok());
  if (globe) {
    // A stereographic map centred on the date line, 1:50 000 000.
    Uvec centre;
    DLonLat_to_Uvec(180.0, 0.0, centre);
    DSet_Stereographic(6371000.0, centre);
    DSet_Zoom(5e7);
  } else {
    DSet_Zoom(2834.645688, 0.0, 0.0);
  }
  double ci = 0, mid = 0, blue = 0, red = 0, intensity = 1.0;
  bool low_blue = false, shaded = false;
  std::string file = "good.grd";
  bool bools[4];
  for (int k = 0; k < 4; ++k) bools[k] = mask[static_cast<std::size_t>(k)];
  try {
    DBumpy_Bitmap(2, 2, std::span<const bool>(bools, 4), values, low, high, mode, ci, mid, low_blue, blue, red, shaded,
                  path, file, intensity);
  } catch (const rt::RunStop&) {
    ADD_FAILURE() << con.text();
    throw;
  }
  run.console = con.text();
  page.finish();
  const rt_test::Rendered image = rt_test::render_ai(page.file());
  EXPECT_TRUE(rt_test::rendered_cleanly(image));
  const ai_Page& p = ai_page();
  const double xs[2] = {p.ai_window_left + 0.25 * (p.ai_window_right - p.ai_window_left),
                        p.ai_window_left + 0.75 * (p.ai_window_right - p.ai_window_left)};
  const double ys[2] = {p.ai_window_top - 0.25 * (p.ai_window_top - p.ai_window_bottom),
                        p.ai_window_top - 0.75 * (p.ai_window_top - p.ai_window_bottom)};
  // Index (j - 1) + rows (k - 1): pixel (1, 1), (2, 1), (1, 2), (2, 2).
  run.pixel = {image.at(xs[0], ys[0]), image.at(xs[0], ys[1]), image.at(xs[1], ys[0]), image.at(xs[1], ys[1])};
  return run;
}

TEST(BumpyBitmap, ModeZeroLeavesZeroInTheBackground) {
  RT_REQUIRE_GHOSTSCRIPT();
  // Mode 0, anchors 0 and 1, no relief, no shingles.
  const Bitmap_Run run = bitmap("0\n\n\nN\nN\n", {true, true, true, false}, {0.0, 0.0001, 1.0, 0.5}, 0.0, 1.0, 0);
  EXPECT_EQ(run.pixel[0], (rt_test::Rgb{255, 255, 255}));   // exactly 0: the white background
  EXPECT_EQ(run.pixel[1], (rt_test::Rgb{255, 80, 255}));    // the blue end of the spectrum
  EXPECT_EQ(run.pixel[2], (rt_test::Rgb{255, 80, 80}));     // the red end
  EXPECT_EQ(run.pixel[3], (rt_test::Rgb{255, 255, 255}));   // no value, no relief: white
  EXPECT_TRUE(contains(run.console, "\nWorking on bitmap....\rWorking on bitmap....     1 rows done"));
  EXPECT_TRUE(contains(run.console, "\rWorking on bitmap....     2 rows done\rWorking on bitmap....Writing to .ai  "));
}

TEST(BumpyBitmap, AnchorsMustDifferAndTheIntervalDefaults) {
  RT_REQUIRE_GHOSTSCRIPT();
  const Bitmap_Run equal = bitmap("1\n\n\n1\n9\nN\nN\n", {true, true, true, true}, {1, 9, 5, 5}, 5.0, 5.0, 1);
  EXPECT_TRUE(contains(equal.console, "\n\nERROR: Red value must differ from blue value!\n"));
  EXPECT_EQ(equal.pixel[0], (rt_test::Rgb{255, 80, 255}));
  EXPECT_EQ(equal.pixel[1], (rt_test::Rgb{255, 80, 80}));
  // Mode 4 with no interval: 1200 / 12 = 100 offered, mid value 600; a
  // non-positive answer is refused.
  const Bitmap_Run ai = bitmap("4\n-5\n\n\n\nN\nN\n", {true, true, true, true}, {0, 1200, 600, 650}, 0.0, 1200.0, 4);
  EXPECT_TRUE(contains(ai.console, "\nWhat contour interval do you wish? [100.]: "));
  EXPECT_TRUE(contains(ai.console, "\n\nERROR: Contour interval must be positive!\nWhat contour interval do you wish? [100.]: "));
  EXPECT_TRUE(contains(ai.console, "What value should fall at mid-spectrum? [600.]: "));
}

TEST(BumpyBitmap, ShadedReliefFromAPlanarGridAndADefectiveGrid) {
  RT_REQUIRE_GHOSTSCRIPT();
  // A planar grid rising steadily eastward over the whole window, 0.01 per
  // metre; the rms is sqrt(6 x 0.01^2 / 9), so b = 1 + 0.5 sqrt(1.5) and a
  // pixel without a value is grey trunc(127.5 b) = 205.  The defective grid
  // (two elevations for a 2 x 1 grid) first, and before it one whose
  // header asks for more values than its file could hold.
  const std::string grd = "-1000 1000 1000\n-1000 1000 1000\n0 10 20\n0 10 20\n0 10 20\n";
  const Bitmap_Run run = bitmap("3\nY\nhuge.grd\nN\n\nbad.grd\nN\n\ngood.grd\nN\n\n", {false, true, false, false},
                                {0, 100, 0, 0}, 0.0, 1.0, 3, grd);
  EXPECT_TRUE(contains(run.console, "\nERROR: huge.grd defective in structure or truncated.\nPress [Enter]..."));
  EXPECT_TRUE(contains(run.console, "\nERROR: bad.grd defective in structure or truncated.\nPress [Enter]..."));
  EXPECT_TRUE(contains(run.console, "\nHere are the first 5 lines of the file with the topography:\n" +
                                        std::string(62, '-') + "\n-1000 1000 1000\n-1000 1000 1000\n0 10 20\n"));
  EXPECT_EQ(run.pixel[0], (rt_test::Rgb{205, 205, 205}));
  EXPECT_EQ(run.pixel[3], (rt_test::Rgb{205, 205, 205}));
}

TEST(BumpyBitmap, FlatGridsLeaveTheBrightnessAlone) {
  RT_REQUIRE_GHOSTSCRIPT();
  // A flat planar grid: rms 0 becomes 1, every slope is 0, b = 1: grey 127.
  const std::string flat = "-1000 1000 1000\n-1000 1000 1000\n5 5 5\n5 5 5\n5 5 5\n";
  const Bitmap_Run planar = bitmap("3\nY\ngood.grd\nN\n\n", {false, false, false, false}, {0, 0, 0, 0}, 0, 1, 3, flat);
  EXPECT_EQ(planar.pixel[0], (rt_test::Rgb{127, 127, 127}));
  // A global geographic grid from -180 to 180: the map about the date line
  // lies on both of its ends, covered through the 360-degree width.
  const std::string global = "-180 90 180\n-90 90 90\n1 1 1 1 1\n1 1 1 1 1\n1 1 1 1 1\n";
  const Bitmap_Run geo = bitmap("3\nY\ngood.grd\nY\n\n", {false, false, false, false}, {0, 0, 0, 0}, 0, 1, 3, global,
                                true);
  for (const rt_test::Rgb& c : geo.pixel) EXPECT_EQ(c, (rt_test::Rgb{127, 127, 127}));
}

TEST(BumpyBitmap, ShingledBrightness) {
  RT_REQUIRE_GHOSTSCRIPT();
  // UNAVCO colours: 2.25 m (100, 230, 110) at b = 1.0; -0.5 m (100, 255, 255)
  // at b = 0.4 is darker.
  const Bitmap_Run run = bitmap("3\nN\nY\n", {true, true, false, false}, {2.25, -0.5, 0, 0}, 0.0, 1.0, 3);
  EXPECT_EQ(run.pixel[0], (rt_test::Rgb{100, 230, 110}));
  EXPECT_LT(run.pixel[1].r + run.pixel[1].g + run.pixel[1].b, 100 + 255 + 255 - 150);
}

// The value at x of the samples value at the increasing positions at,
// interpolated linearly between them and held beyond the first and the last.
double interpolated(const std::vector<double>& at, const std::vector<double>& value, double x) {
  if (x <= at.front()) return value.front();
  if (x >= at.back()) return value.back();
  const std::size_t k = static_cast<std::size_t>(std::upper_bound(at.begin(), at.end(), x) - at.begin());
  const double t = (x - at[k - 1]) / (at[k] - at[k - 1]);
  return value[k - 1] + t * (value[k] - value[k - 1]);
}

// The slope field of shaded relief as a rule of its own: the east-west
// slope of each cell of a row, taken at the cell's middle, interpolated
// linearly between the middles (held beyond the first and the last) and
// then linearly between the rows.  rows[r][c] is the slope of cell c of
// row r; the rows lie at row_y (from the top down), the middles at middle_x.
double slope_field(const std::vector<std::vector<double>>& rows, const std::vector<double>& middle_x,
                   const std::vector<double>& row_y, double X, double Y) {
  std::vector<double> along_y, at_y;
  for (std::size_t r = rows.size(); r-- > 0;) {   // upward, as interpolated needs
    at_y.push_back(row_y[r]);
    along_y.push_back(interpolated(middle_x, rows[r], X));
  }
  return interpolated(at_y, along_y, Y);
}

// grey trunc(127.5 b) for an expected b, either neighbour allowed where
// 127.5 b lies within rounding of a whole number.
void expect_grey(const rt_test::Rgb& got, double b) {
  const int lo = static_cast<int>(std::trunc(127.5 * b - 1e-9)), hi = static_cast<int>(std::trunc(127.5 * b + 1e-9));
  EXPECT_TRUE(got.r == got.g && got.g == got.b) << got.r << " " << got.g << " " << got.b;
  EXPECT_TRUE(got.r == lo || got.r == hi) << "grey " << got.r << " for b = " << b;
}

TEST(BumpyBitmap, ShadedReliefOverALargerGridWithVaryingSlopes) {
  RT_REQUIRE_GHOSTSCRIPT();
  // A planar grid of 6 columns by 4 rows whose east-west slopes differ from
  // cell to cell and from row to row, under a bitmap of 4 rows by 7 columns
  // (one point per metre: the window is 744 x 557.5 metres about the
  // origin).  Pixels without a value are grey trunc(127.5 b), b = 1 + 0.5
  // intensity s / rms with the slope field s of slope_field and the rms of
  // all cell slopes over nx ny, compared pixel by pixel.  Pixels (1, 2) and
  // (3, 6) carry the value 0 in mode 0: the background.
  constexpr int rows = 4, columns = 7, nx = 6, ny = 4;
  const double x_min = -400, dx = 160, y_max = 300, dy = 200;
  double e[ny][nx];
  for (int r = 0; r < ny; ++r) {
    for (int c = 0; c < nx; ++c) e[r][c] = 3.0 * c * c + 7.0 * r * c - 11.0 * r + (c % 2 == 0 ? 0.0 : 40.0 * r);
  }
  std::ostringstream grd;
  grd << "-400 160 400\n-300 200 300\n";
  for (const auto& row : e) {
    for (double v : row) grd << v << " ";
    grd << "\n";
  }
  const double intensity = 1.5;
  std::vector<std::vector<double>> slopes(ny);
  std::vector<double> middle_x, row_y;
  double sum = 0;
  for (int r = 0; r < ny; ++r) {
    row_y.push_back(y_max - r * dy);
    for (int c = 0; c + 1 < nx; ++c) {
      slopes[static_cast<std::size_t>(r)].push_back((e[r][c + 1] - e[r][c]) / dx);
      sum += std::pow(slopes[static_cast<std::size_t>(r)].back(), 2);
    }
  }
  for (int c = 0; c + 1 < nx; ++c) middle_x.push_back(x_min + (c + 0.5) * dx);
  const double rms = std::sqrt(sum / (nx * ny));

  rt_test::TempDir dir;
  std::ofstream(dir.path() / "slopes.grd") << grd.str();
  ConsoleCapture con("0\n\n\nY\nslopes.grd\nN\n\n");
  geom_test::Page page("bitmap.ai", cont_test::model());
  ASSERT_TRUE(page.ok());
  DSet_Zoom(2834.645688, 0.0, 0.0);
  // Column-major: pixel (j, k) at (j - 1) + rows (k - 1).
  bool mask[rows * columns] = {};
  mask[(1 - 1) + rows * (2 - 1)] = true;
  mask[(3 - 1) + rows * (6 - 1)] = true;
  const std::vector<double> values(rows * columns, 0.0);
  std::int32_t mode = 0;
  double ci = 0, mid = 0, blue = 0, red = 0, light = intensity;
  bool low_blue = false, shaded = true;
  std::string file = "slopes.grd";
  DBumpy_Bitmap(rows, columns, std::span<const bool>(mask, rows * columns), values, -1.0, 1.0, mode, ci, mid, low_blue,
                blue, red, shaded, dir.path().string() + "/", file, light);
  page.finish();
  const rt_test::Rendered image = rt_test::render_ai(page.file());
  ASSERT_TRUE(rt_test::rendered_cleanly(image));
  const ai_Page& p = ai_page();
  int distinct = 0;
  int previous = -1;
  for (int j = 1; j <= rows; ++j) {
    for (int k = 1; k <= columns; ++k) {
      SCOPED_TRACE(testing::Message() << "pixel " << j << ", " << k);
      const double t = (j - 0.5) / rows, s = (k - 0.5) / columns;
      const double px = p.ai_window_left * (1 - s) + p.ai_window_right * s;
      const double py = p.ai_window_bottom * t + p.ai_window_top * (1 - t);
      const rt_test::Rgb got = image.at(px, py);
      if (mask[(j - 1) + rows * (k - 1)]) {
        EXPECT_EQ(got, (rt_test::Rgb{255, 255, 255}));
        continue;
      }
      const double slope = slope_field(slopes, middle_x, row_y, px - 397.5, py - 304.25);
      expect_grey(got, std::clamp(1.0 + 0.5 * intensity * slope / rms, 0.0, 2.0));
      if (got.r != previous) ++distinct;
      previous = got.r;
    }
  }
  EXPECT_GT(distinct, 15);   // the slopes really vary across the bitmap
}

// ------------------------------------------ brightness and pixel colour --

// A planar grid of nx x ny elevations e(x, y) (metres), its top row at
// y_max, spacing dx and dy.
template <class Elevation>
ck_Elevation_Grid planar_grid(int nx, int ny, double x_min, double dx, double y_max, double dy, Elevation e) {
  ck_Elevation_Grid g;
  g.geographic = false;
  g.nx = nx;
  g.ny = ny;
  g.x_min = x_min;
  g.dx = dx;
  g.x_max = x_min + (nx - 1) * dx;
  g.y_max = y_max;
  g.dy = dy;
  g.y_min = y_max - (ny - 1) * dy;
  for (int r = 0; r < ny; ++r) {
    for (int c = 0; c < nx; ++c) g.e.push_back(e(c, r, x_min + c * dx, y_max - r * dy));
  }
  return g;
}

ck_Bitmap_Relief relief_of(const ck_Elevation_Grid& g, double intensity) {
  ck_Bitmap_Relief relief;
  relief.shaded = true;
  relief.grid = g;
  relief.rms = DElevation_RMS_Slope(g);
  relief.intensity = intensity;
  return relief;
}

// Points over the whole grid, its edges and corners included.
template <class Check>
void over_grid(const ck_Elevation_Grid& g, Check check) {
  for (int i = 0; i <= 40; ++i) {
    for (int j = 0; j <= 12; ++j) {
      const double X = g.x_min + (g.x_max - g.x_min) * i / 40.0, Y = g.y_min + (g.y_max - g.y_min) * j / 12.0;
      SCOPED_TRACE(testing::Message() << "at " << X << ", " << Y);
      check(X, Y);
    }
  }
}

TEST(BitmapBrightness, APlaneRampShadesEvenly) {
  // e = g x + h y + e0: every cell slopes by g eastward, so the rms slope is
  // |g| sqrt((nx - 1) / nx) and every covered point has b = 1 + 0.5
  // intensity sqrt(nx / (nx - 1)) sign(g), limited to 0 .. 2; a slope to the
  // north alone gives no shading (rms 0 taken as 1).
  struct Case {
    int nx, ny;
    double g, h, intensity;
  };
  for (const Case& c : {Case{6, 4, 0.01, 0.0, 1.0}, Case{6, 4, -0.02, 0.05, 0.5}, Case{2, 2, 3.0, -1.0, 0.3},
                        Case{11, 3, 0.5, 0.0, 2.5}, Case{11, 3, -0.5, 0.2, 2.5}, Case{5, 7, 0.0, 0.3, 1.0}}) {
    SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny << ", g " << c.g << ", h " << c.h);
    const ck_Elevation_Grid g = planar_grid(c.nx, c.ny, -250.0, 125.0, 400.0, 90.0, [&](int, int, double x, double y) {
      return c.g * x + c.h * y + 700.0;
    });
    const double rms = std::fabs(c.g) * std::sqrt((c.nx - 1.0) / c.nx);
    EXPECT_NEAR(DElevation_RMS_Slope(g), c.g == 0.0 ? 1.0 : rms, 1e-12);
    const double sign = c.g > 0.0 ? 1.0 : c.g < 0.0 ? -1.0 : 0.0;
    const double b = std::clamp(1.0 + 0.5 * c.intensity * std::sqrt(c.nx / (c.nx - 1.0)) * sign, 0.0, 2.0);
    const ck_Bitmap_Relief relief = relief_of(g, c.intensity);
    over_grid(g, [&](double X, double Y) {
      bool covered = false;
      EXPECT_NEAR(DBitmap_Brightness(relief, X, Y, 3.7, covered), b, 1e-9);
      EXPECT_TRUE(covered);
    });
    // Beyond the grid: not covered, unshaded.
    for (const auto& [X, Y] : {std::pair{g.x_min - 1.0, 0.0}, std::pair{g.x_max + 1.0, 0.0},
                               std::pair{0.0, g.y_min - 1.0}, std::pair{0.0, g.y_max + 1.0}}) {
      bool covered = true;
      EXPECT_EQ(DBitmap_Brightness(relief, X, Y, 3.7, covered), 1.0);
      EXPECT_FALSE(covered);
    }
  }
}

TEST(BitmapBrightness, ASingleStepLightsATentAboutItsCell) {
  // Elevation 0 west of the step and H east of it, the step in cell m (from
  // column m to m + 1), in every row or in the top row alone.  Only cell m
  // slopes, by H / dx: the rms is |H| / dx / sqrt(nx ny / rows stepped), and
  // the slope field is that slope times the tent max(0, 1 - |p' - (m +
  // 0.5)|) of the column position p = (X - x_min) / dx + 1, held beyond the
  // outer cell middles (p' = p limited to 1.5 .. nx - 0.5); a step in the
  // top row alone fades to 0 at the second row, by the row position q =
  // (y_max - Y) / dy + 1.
  struct Case {
    int nx, ny, m;
    double H, intensity;
    bool top_row_only;
  };
  for (const Case& c : {Case{8, 3, 4, 30.0, 0.8, false}, Case{8, 3, 4, -30.0, 0.8, false},
                        Case{8, 3, 1, 12.0, 0.6, false}, Case{8, 3, 7, 12.0, 0.6, false},
                        Case{6, 4, 3, 50.0, 0.4, true}, Case{9, 2, 5, 5.0, 3.0, false}}) {
    SCOPED_TRACE(testing::Message() << c.nx << " x " << c.ny << ", step in cell " << c.m << " by " << c.H
                                    << (c.top_row_only ? " in the top row" : ""));
    const double x_min = -300.0, dx = 80.0, y_max = 200.0, dy = 150.0;
    const ck_Elevation_Grid g = planar_grid(c.nx, c.ny, x_min, dx, y_max, dy, [&](int col, int row, double, double) {
      return col + 1 > c.m && (row == 0 || !c.top_row_only) ? c.H : 0.0;
    });
    const double stepped = c.top_row_only ? 1.0 : c.ny;
    const double rms = std::fabs(c.H) / dx / std::sqrt(c.nx * c.ny / stepped);
    EXPECT_NEAR(DElevation_RMS_Slope(g), rms, 1e-12);
    const ck_Bitmap_Relief relief = relief_of(g, c.intensity);
    over_grid(g, [&](double X, double Y) {
      const double p = std::clamp((X - x_min) / dx + 1.0, 1.5, c.nx - 0.5), q = (y_max - Y) / dy + 1.0;
      const double tent = std::max(0.0, 1.0 - std::fabs(p - (c.m + 0.5)));
      const double rows = c.top_row_only ? std::max(0.0, 2.0 - q) : 1.0;
      const double b = std::clamp(1.0 + 0.5 * c.intensity * (c.H / dx) * tent * rows / rms, 0.0, 2.0);
      bool covered = false;
      EXPECT_NEAR(DBitmap_Brightness(relief, X, Y, 0.0, covered), b, 1e-9);
      EXPECT_TRUE(covered);
    });
  }
}

TEST(BitmapBrightness, ShinglesOrNone) {
  ck_Bitmap_Relief none;
  ck_Bitmap_Relief shingles;
  shingles.shingled = true;
  // b = 0.8 + 0.8 (v - trunc(v)).
  for (const auto& [v, b] : {std::pair{2.25, 1.0}, std::pair{-0.5, 0.4}, std::pair{3.0, 0.8}, std::pair{0.0, 0.8},
                             std::pair{7.75, 1.4}, std::pair{-2.125, 0.7}}) {
    bool covered = true;
    EXPECT_DOUBLE_EQ(DBitmap_Brightness(shingles, 123.0, -45.0, v, covered), b) << v;
    EXPECT_FALSE(covered);
    covered = true;
    EXPECT_EQ(DBitmap_Brightness(none, 123.0, -45.0, v, covered), 1.0) << v;
    EXPECT_FALSE(covered);
  }
  // Relief outranks shingles (which would give 0.8 here).
  ck_Bitmap_Relief both = relief_of(planar_grid(3, 3, 0.0, 10.0, 20.0, 10.0, [](int, int, double, double) {
    return 4.0;
  }), 1.0);
  both.shingled = true;
  bool covered = false;
  EXPECT_EQ(DBitmap_Brightness(both, 5.0, 5.0, 3.0, covered), 1.0);
  EXPECT_TRUE(covered);
}

TEST(BitmapPixelColor, EveryModeAndThePixelsWithoutValue) {
  const RGB_code background{10, 20, 30};
  ck_Bitmap_Coloring c;
  c.blue_anchor = -20.0;
  c.red_anchor = 60.0;
  c.contour_interval = 7.0;
  c.mid_value = 3.0;
  c.low_blue = true;
  const auto same = [](const RGB_code& a, const RGB_code& b) {
    return a.red == b.red && a.green == b.green && a.blue == b.blue;
  };
  const auto pixel = [&](std::int32_t mode, double v, double b) {
    c.mode = mode;
    return DBitmap_Pixel_Color(c, true, v, b, false, background, false);
  };
  for (const double b : {0.3, 1.0, 1.6}) {
    SCOPED_TRACE(testing::Message() << "b " << b);
    // Mode 0 leaves exactly 0 in the background, unshaded; 0.0001 is coloured.
    EXPECT_TRUE(same(pixel(0, 0.0, b), background));
    EXPECT_TRUE(same(pixel(0, 1e-4, b), DRGB_Munsell((1e-4 + 20.0) / 80.0, b)));
    for (const double v : {-35.0, -20.0, 0.0, 13.5, 60.0, 95.0}) {
      SCOPED_TRACE(testing::Message() << "v " << v);
      const double f = (v + 20.0) / 80.0;
      if (v != 0.0) {
        EXPECT_TRUE(same(pixel(0, v, b), DRGB_Munsell(f, b)));
      }
      EXPECT_TRUE(same(pixel(1, v, b), DRGB_Munsell(f, b)));
      EXPECT_TRUE(same(pixel(2, v, b), DRGB_Kansas(f, b)));
      EXPECT_TRUE(same(pixel(3, v, b), DRGB_UNAVCO(v, b)));
      EXPECT_TRUE(same(pixel(4, v, b), DRGB_AI(v, 7.0, 3.0, true, b)));
    }
  }
  // Without a value: grey trunc(127.5 b) where the grid covers the pixel,
  // else the page's own black or white, whatever the brightness.
  c.mode = 2;
  for (const auto& [b, grey] : {std::pair{1.0, 127}, std::pair{0.0, 0}, std::pair{2.0, 255}, std::pair{1.3, 165},
                                std::pair{0.9999, 127}, std::pair{0.5, 63}}) {
    const RGB_code got = DBitmap_Pixel_Color(c, false, 5.0, b, true, background, true);
    EXPECT_TRUE(same(got, RGB_code{static_cast<std::uint8_t>(grey), static_cast<std::uint8_t>(grey),
                                   static_cast<std::uint8_t>(grey)}))
        << b;
    EXPECT_TRUE(same(DBitmap_Pixel_Color(c, false, 5.0, b, false, background, false), RGB_code{255, 255, 255}));
    EXPECT_TRUE(same(DBitmap_Pixel_Color(c, false, 5.0, b, false, background, true), RGB_code{0, 0, 0}));
  }
}

TEST(BitmapDialogue, AGridIsTakenAsLongitudeAndLatitudeUnlessTheUserSaysNo) {
  // The same file read with the default answer, with Y and with N: planar
  // coordinates are in the set-up dialogue's units (here kilometres).
  rt_test::TempDir dir;
  {
    std::ofstream grid(dir.path() / "g.grd");
    grid << "-180 90 180\n-90 45 90\n";
    for (int k = 0; k < 25; ++k) grid << k << " ";
    grid << "\n";
  }
  ck_xy_meters_per_unit() = 1000.0;
  struct Case {
    std::string answer;
    bool geographic;
  };
  for (const Case& c : {Case{"", true}, Case{"Y", true}, Case{"N", false}}) {
    SCOPED_TRACE("answer \"" + c.answer + "\"");
    ConsoleCapture con("Y\ng.grd\n" + c.answer + "\n\n");
    bool shaded = false;
    std::string file = "x.grd";
    double intensity = 0.7;
    const ck_Bitmap_Relief relief = Ask_Bitmap_Relief(shaded, dir.path().string() + "/", file, intensity);
    EXPECT_TRUE(contains(con.text(), "\nIs this grid defined in (lon,lat) coordinates? [Yes]: "));
    EXPECT_TRUE(relief.shaded);
    EXPECT_EQ(file, "g.grd");
    EXPECT_EQ(relief.intensity, 0.7);
    EXPECT_EQ(relief.grid.geographic, c.geographic);
    EXPECT_EQ(relief.grid.nx, 5);
    EXPECT_EQ(relief.grid.ny, 5);
    const double scale = c.geographic ? 1.0 : 1000.0;
    EXPECT_EQ(relief.grid.x_min, -180.0 * scale);
    EXPECT_EQ(relief.grid.dy, 45.0 * scale);
    EXPECT_EQ(relief.grid.width, c.geographic ? 360.0 : 0.0);
    EXPECT_EQ(relief.grid.at(5, 5), 24.0);
  }
}

TEST(BumpyBitmap, BlackAndWhiteIsRefused) {
  ConsoleCapture con("\n");
  ai_page().ai_using_color = false;
  std::int32_t mode = 0;
  double ci = 0, mid = 0, blue = 0, red = 0, intensity = 1;
  bool low_blue = false, shaded = false;
  std::string grd = "x.grd";
  const bool mask[4] = {true, true, true, true};
  const std::vector<double> values(4, 0.0);
  rt::RunStop stop = expect_stop([&] {
    DBumpy_Bitmap(2, 2, mask, values, 0.0, 1.0, mode, ci, mid, low_blue, blue, red, shaded, "", grd, intensity);
  });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.first_record(), " ERROR: Called DBumpy_Bitmap for a black/white graphic.");
  ai_page().ai_using_color = true;
}

}  // namespace
