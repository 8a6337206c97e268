// The procset of the model .ai files: a page holding every operator the page writer emits, in
// the writer's own number layouts and CRLF line ends, rendered with Ghostscript.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/render_ai.hpp"
#include "tests/templates/page_builder.hpp"

namespace {

namespace fs = std::filesystem;
using rt_test::Rgb;

const fs::path kModel = fs::path(RT_TEMPLATES_DIR) / "AI7Frame.ai";
// The printable box of a letter landscape page with margins of 14 points.
const rt_test::Box kPrintable{14.0, 14.0, 781.0, 596.0};

rt_test::Rendered render_drawing(const std::string& drawing, const rt_test::TempDir& dir) {
  const fs::path file = dir.path() / "page.ai";
  rt_test::write_file(file, rt_test::page_on_model(kModel, drawing, kPrintable));
  return rt_test::render_ai(file);
}

bool red(const Rgb& p) { return p.r > 200 && p.g < 60; }
bool blue_green(const Rgb& p) { return p.r < 60 && p.g > 150 && p.b > 150; }
bool process_red(const Rgb& p) { return p.r > 200 && p.g < 60 && p.b < 80; }
bool half_gray(const Rgb& p) { return p.r > 110 && p.r < 180 && p.g > 110 && p.g < 180 && p.b > 110 && p.b < 180; }
bool half_tint_red(const Rgb& p) { return p.r > 220 && p.g > 110 && p.g < 200 && p.b > 110 && p.b < 200; }
bool yellow(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b < 80; }
bool page_black(const Rgb& p) { return p.r < 60 && p.g < 60 && p.b < 60; }
bool white(const Rgb& p) { return p.r > 245 && p.g > 245 && p.b > 245; }
bool pure_red(const Rgb& p) { return p.r > 245 && p.g < 10 && p.b < 10; }
bool pure_green(const Rgb& p) { return p.r < 10 && p.g > 245 && p.b < 10; }
bool pure_blue(const Rgb& p) { return p.r < 10 && p.g < 10 && p.b > 245; }
bool pure_black(const Rgb& p) { return p.r < 10 && p.g < 10 && p.b < 10; }

TEST(Procset, PageWithEveryWriterOperatorRenders) {
  RT_REQUIRE_GHOSTSCRIPT();
  const rt_test::TempDir dir;
  const rt_test::Rendered page = render_drawing(rt_test::read_file(RT_TEST_DATA "/all_operators.txt"), dir);
  ASSERT_TRUE(rt_test::rendered_cleanly(page, 767, 582));

  struct Probe {
    const char* what;
    double x, y;
    bool (*expect)(const Rgb&);
  };
  const Probe probes[] = {
      {"background, locked", 20, 20, page_black},
      {"stroked line", 170, 560, red},
      {"beside the 6-point line", 170, 566, page_black},
      {"first dash", 45, 540, red},
      {"first gap", 55, 540, page_black},
      {"second dash", 65, 540, red},
      {"closing segment of s", 90, 480, red},
      {"unpainted path N", 250, 480, page_black},
      {"fill of open B", 390, 480, blue_green},
      {"stroke of open B", 390, 440, red},
      {"fill of b", 420, 390, blue_green},
      {"stroke of b", 390, 380, red},
      {"process colour, K 0", 510, 480, process_red},
      {"process colour, K 0.5, open F", 590, 480, half_gray},
      {"custom colour at tint 0.5", 670, 480, half_tint_red},
      {"compound path", 190, 350, yellow},
      {"hole of the compound path", 230, 350, page_black},
      {"Bezier fill", 370, 340, process_red},
      {"outside the Bezier curve", 325, 395, page_black},
      {"raster row 1, column 1", 65, 135, pure_red},
      {"raster row 1, column 2", 115, 135, pure_green},
      {"raster row 2, column 1", 65, 85, pure_blue},
      {"raster row 2, column 2", 115, 85, white},
      {"second raster, row 1", 200, 90, pure_red},
      {"second raster, row 2", 200, 70, pure_blue},
      {"stroke after the rasters", 300, 110, white},
      {"fill after the rasters", 740, 80, pure_black},
  };
  for (const Probe& probe : probes) {
    const Rgb seen = page.at(probe.x, probe.y);
    EXPECT_TRUE(probe.expect(seen)) << probe.what << " at (" << probe.x << ", " << probe.y << "): " << seen;
  }

  // Gray5 pattern: textured, with the mean tone of K = 0.10 + 4 x 0.40 / 11.
  EXPECT_NEAR(page.mean_gray(42, 302, 138, 398), 255.0 * (1.0 - (0.10 + 1.60 / 11.0)), 8.0);
  EXPECT_GT(page.count(42, 302, 138, 398, [](const Rgb& p) { return p.g < 180; }), 500) << "hatched";

  // Texts are painted in the fill colour (white here); rectangles are (x0, y0, x1, y1).
  auto inked = [&page](double x0, double y0, double x1, double y1) { return page.count(x0, y0, x1, y1, white); };
  // "(90\260)" turned a quarter turn counter-clockwise at (500, 300): it runs up from the anchor.
  EXPECT_GT(inked(478, 300, 500, 372), 60);
  EXPECT_EQ(inked(510, 290, 600, 330), 0) << "where the text would be unturned";
  EXPECT_EQ(inked(470, 380, 510, 430), 0) << "beyond the end of the text";
  // Right-aligned at (760, 250): all of it left of the anchor.
  EXPECT_GT(inked(680, 248, 760, 270), 40);
  EXPECT_EQ(inked(762, 240, 781, 280), 0);
  // Centred at (600, 200): on both sides of the anchor.
  EXPECT_GT(inked(560, 198, 598, 216), 20);
  EXPECT_GT(inked(602, 198, 640, 216), 20);
  // "\260" at 100 points, left-aligned at (620, 300): a degree sign is a small ring high above
  // the base line with nothing below; an unmapped code would draw nothing at all.
  EXPECT_GT(inked(620, 335, 680, 380), 100);
  EXPECT_EQ(inked(610, 285, 700, 330), 0);
  EXPECT_EQ(inked(636, 350, 644, 356), 0) << "the middle of the ring is open";
}

TEST(Procset, ErrorsReachGhostscript) {
  RT_REQUIRE_GHOSTSCRIPT();
  const std::string square = "  40.0   40.0 m\n  80.0   40.0 l\n  80.0   80.0 l\n  40.0   80.0 l\nf\n";
  struct Case {
    const char* what;
    std::string drawing;
  };
  const Case cases[] = {
      {"pattern Gray13 is not defined", "(Gray13) 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p\n" + square},
      {"pattern Gray0 is not defined", "(Gray0) 0 0 1 1 0 0 0 0 0 [1 0 0 1 0 0] p\n" + square},
      {"an operand left on the stack", "1\n" + square},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const rt_test::TempDir dir;
    const rt_test::Rendered page = render_drawing(c.drawing, dir);
    EXPECT_TRUE(page.ran);
    EXPECT_NE(page.exit_status, 0);
    EXPECT_NE(page.out.find("Error: /undefined"), std::string::npos) << page.out;
  }
}

}  // namespace
