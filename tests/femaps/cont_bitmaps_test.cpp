#include "femaps/bitmaps.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "overlays/value_colors.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/uvec.hpp"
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

TEST(BumpyBitmap, ShadedReliefOverALargerGridWithVaryingSlopes) {
  RT_REQUIRE_GHOSTSCRIPT();
  // A planar grid of 6 columns by 4 rows whose east-west slopes differ from
  // cell to cell and from row to row, under a bitmap of 4 rows by 7 columns
  // (one point per metre: the window is 744 x 557.5 metres about the
  // origin).  Pixels without a value are grey trunc(127.5 b); the brightness
  // b is worked out here from the grid, the pixel centres and the blending
  // of each cell's slope with its neighbour's, and compared pixel by pixel.
  // Pixels (1, 2) and (3, 6) carry the value 0 in mode 0: the background.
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
  double sum = 0;
  for (const auto& row : e) {
    for (int c = 0; c + 1 < nx; ++c) sum += std::pow((row[c + 1] - row[c]) / dx, 2);
  }
  const double rms = std::sqrt(sum / (nx * ny));
  const auto brightness = [&](double X, double Y) {
    const double q = (y_max - Y) / dy + 1, p = (X - x_min) / dx + 1;
    const int r1 = std::clamp(static_cast<int>(q), 1, ny - 1), c1 = std::clamp(static_cast<int>(p), 1, nx - 1);
    const double fy = q - r1, fx = p - c1, w = std::fabs(fx - 0.5);
    const auto slope = [&](int r, int c) { return (e[r - 1][c] - e[r - 1][c - 1]) / dx; };   // cell c .. c + 1
    const auto blended = [&](int r) {
      const double S = slope(r, c1);
      const double N = fx > 0.5 ? (c1 + 1 < nx ? slope(r, c1 + 1) : S) : (c1 >= 2 ? slope(r, c1 - 1) : S);
      return (1 - w) * S + w * N;
    };
    const double s = (1 - fy) * blended(r1) + fy * blended(r1 + 1);
    return std::clamp(1.0 + 0.5 * intensity * s / rms, 0.0, 2.0);
  };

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
      const int grey = static_cast<int>(std::trunc(127.5 * brightness(px - 397.5, py - 304.25)));
      EXPECT_EQ(got, (rt_test::Rgb{grey, grey, grey}));
      if (grey != previous) ++distinct;
      previous = grey;
    }
  }
  EXPECT_GT(distinct, 15);   // the slopes really vary across the bitmap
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
