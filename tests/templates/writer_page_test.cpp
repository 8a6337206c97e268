// Pages built through the page writer on the model .ai files, rendered with Ghostscript.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_text.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/render_ai.hpp"

namespace {

namespace fs = std::filesystem;
using rt_test::Rgb;

// Only three sides are drawn; the first true passed to DEnd_L12_Path closes the path and supplies
// the fourth. line() passes false there, so its two points stay an open stroke with no fill.
void square(std::int32_t level, double x0, double y0, double x1, double y1, bool stroke, bool fill) {
  DNew_L12_Path(level, x0, y0);
  DLine_To_L12(x1, y0);
  DLine_To_L12(x1, y1);
  DLine_To_L12(x0, y1);
  DEnd_L12_Path(true, stroke, fill);
}

void line(std::int32_t level, double x0, double y0, double x1, double y1) {
  DNew_L12_Path(level, x0, y0);
  DLine_To_L12(x1, y1);
  DEnd_L12_Path(false, true, false);
}

// Letter landscape: printable box 14, 781, 14, 596, map window
// 25.5, 769.5, 25.5, 583.0.
fs::path write_page(const fs::path& dir, const char* model, bool black) {
  const fs::path file = dir / "writer_page.ai";
  ConsoleCapture con;
  Select_Paper(792.0, 612.0);
  Black_Background(black);
  // On the 792 x 612 paper these give the printable box stated above: x from 14 to 792 - 11 = 781,
  // y from 14 to 612 - 16 = 596. The test's expected page size depends on them.
  DDefine_Margins(16.0, 14.0, 11.0, 14.0);  // top, left, right, bottom
  bool model_ok = false;
  bool new_ok = false;
  DBegin_Page((fs::path(RT_TEMPLATES_DIR) / model).string(), model_ok, file.string(), new_ok, true, false,
              false, false);
  // EXPECT rather than ASSERT, because a fatal assertion needs a function returning void and this
  // one returns the path. After a failure the drawing calls therefore still run.
  EXPECT_TRUE(model_ok);
  EXPECT_TRUE(new_ok);

  DSet_Line_Style(6.0, false);
  // The stroke colour is set only here and carries through the rest of the page: the outline of
  // the blue_green square and the line at x = 700 are both probed as red.
  DSet_Stroke_Color("red_______");
  line(2, 40, 560, 300, 560);
  // Dashes of 10 and gaps of 10 starting at x = 40 put ink on 40-50, a gap on 50-60 and ink on
  // 60-70, which the probes at 45, 55 and 65 check.
  DSet_Line_Style(6.0, true, 10.0, 10.0);
  line(2, 40, 540, 300, 540);

  DBegin_Group();  // withdrawn: nothing between its lines
  DEnd_Group();

  DBegin_Group();
  DSet_Line_Style(4.0, false);
  DSet_Fill_or_Pattern(false, "blue_green");
  square(2, 340, 440, 440, 520, true, true);
  DSet_Fill_or_Pattern(true, std::nullopt, "Gray5");
  square(1, 40, 300, 140, 400, false, true);
  DSet_Fill_CMYK(0.0, 1.0, 1.0, 0.0);
  square(2, 480, 440, 540, 520, false, true);
  DEnd_Group();

  DBegin_Compound_Path();
  // Both outlines run the same way round, so a nonzero winding fill of these points as given would
  // cover the inner square. The probe at (230, 350) expects background there.
  DSet_Fill_or_Pattern(false, "yellow____");
  square(2, 180, 300, 280, 400, false, true);
  square(2, 210, 330, 250, 370, false, true);
  DEnd_Compound_Path();

  DSet_Fill_or_Pattern(false, "mid_blue__");
  DCircle_on_L12(2, 370, 350, 40, false, true);

  // A filled square overhanging the left edge of the map window, and a line across the bottom
  // edge: both cut at the window.
  DSet_Fill_or_Pattern(false, "green_____");
  square(2, 0, 200, 100, 260, false, true);
  DSet_Line_Style(6.0, false);
  line(2, 700, 0, 700, 100);

  // Texts in the foreground: turned a quarter turn, right-aligned, and a large degree sign.
  DSet_Fill_or_Pattern(false, "foreground");
  // The angle is in radians. The doubled backslash hands the writer the four characters \260, an
  // octal code for the degree sign, instead of a single byte.
  Write_L1_Text(500, 300, 1.5707963267949, 24, 0.0, 0.0, "(90\\260)");
  Write_L1_Text(760, 250, 0.0, 18, 1.0, 0.0, "right\\260");
  Write_L1_Text(620, 300, 0.0, 100, 0.0, 0.0, "\\260");

  // A 2 x 2 raster (row 1 red, green; row 2 blue, white); version 7 models only.
  if (ai_page().ai_version >= 5) {
    const RGB_code pixels[] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
    // The raster spans x 40-140 and y 60-160, so each pixel becomes a 50 x 50 cell. Row 1 is the
    // upper one, and its first cell has its centre at (65, 135).
    DBitmap_on_L1(pixels, 2, 2, 40, 140, 60, 160);
  }
  DEnd_Page();
  return file;
}

// Blue is left unchecked here; process_red adds that limit for the CMYK fill.
bool red(const Rgb& p) { return p.r > 200 && p.g < 60; }
bool blue_green(const Rgb& p) { return p.r < 60 && p.g > 150 && p.b > 150; }
bool process_red(const Rgb& p) { return p.r > 200 && p.g < 60 && p.b < 80; }
bool yellow(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b < 80; }
bool mid_blue(const Rgb& p) { return p.r < 60 && p.g > 140 && p.b > 200; }
bool dark(const Rgb& p) { return p.r < 60 && p.g < 60 && p.b < 60; }
bool white(const Rgb& p) { return p.r > 245 && p.g > 245 && p.b > 245; }
bool green(const Rgb& p) { return p.r < 60 && p.g > 100 && p.b < 120; }
// The raster's channels are given as exactly 0 or 255, so these three allow far less drift than
// the tests for drawn colours.
bool pure_red(const Rgb& p) { return p.r > 245 && p.g < 10 && p.b < 10; }
bool pure_green(const Rgb& p) { return p.r < 10 && p.g > 245 && p.b < 10; }
bool pure_blue(const Rgb& p) { return p.r < 10 && p.g < 10 && p.b > 245; }

struct Case {
  const char* model;
  bool black;
};
// GoogleTest finds this by argument lookup and uses it to show the parameter readably in failure
// messages.
void PrintTo(const Case& c, std::ostream* os) { *os << c.model << (c.black ? ", black page" : ", white page"); }

class WriterPage : public ::testing::TestWithParam<Case> {};

TEST_P(WriterPage, RendersWithItsColoursAndBackground) {
  RT_REQUIRE_GHOSTSCRIPT();
  const bool black = GetParam().black;
  const rt_test::TempDir dir;
  const fs::path file = write_page(dir.path(), GetParam().model, black);
  const rt_test::Rendered page = rt_test::render_ai(file);
  // 767 x 582 is the printable box, 781 - 14 by 596 - 14. A failure ends the test here, since
  // probing a bad rendering would tell nothing.
  ASSERT_TRUE(rt_test::rendered_cleanly(page, 767, 582));

  bool (*background)(const Rgb&) = black ? dark : white;
  struct Probe {
    const char* what;
    double x, y;
    bool (*expect)(const Rgb&);
  };
  // The point outside the circle lies 36 off in both directions, about 51 from the centre: beyond
  // the radius of 40 but within the bounding square, so a square drawn instead would fail.
  const Probe probes[] = {
      {"background, outside the map window", 18, 18, background},
      {"background, inside the map window", 700, 300, background},
      {"stroked line", 170, 560, red},
      {"first dash", 45, 540, red},
      {"first gap", 55, 540, background},
      {"second dash", 65, 540, red},
      {"fill of a filled and stroked square", 390, 480, blue_green},
      {"its stroke", 390, 440, red},
      {"custom CMYK fill", 510, 480, process_red},
      {"compound path", 190, 350, yellow},
      {"hole of the compound path", 230, 350, background},
      {"circle", 370, 350, mid_blue},
      {"outside the circle", 370 + 36, 350 + 36, background},
      {"overhanging fill inside the window", 50, 230, green},
      {"overhanging fill cut at the window", 20, 230, background},
      {"line inside the window", 700, 60, red},
      {"line cut at the window", 700, 20, background},
  };
  for (const Probe& probe : probes) {
    const Rgb seen = page.at(probe.x, probe.y);
    EXPECT_TRUE(probe.expect(seen)) << probe.what << " at (" << probe.x << ", " << probe.y << "): " << seen;
  }
  // Gray5: textured, with the mean tone of K = 0.10 + 4 x 0.40 / 11.
  EXPECT_NEAR(page.mean_gray(42, 302, 138, 398), 255.0 * (1.0 - (0.10 + 1.60 / 11.0)), 8.0);
  // The mean, about 192, would also fit a flat gray; requiring over 500 pixels darker than 180
  // proves there is a texture.
  EXPECT_GT(page.count(42, 302, 138, 398, [](const Rgb& p) { return p.g < 180; }), 500);

  // Texts in the foreground colour; rectangles are (x0, y0, x1, y1).
  bool (*ink)(const Rgb&) = black ? white : dark;
  auto inked = [&](double x0, double y0, double x1, double y1) { return page.count(x0, y0, x1, y1, ink); };
  EXPECT_GT(inked(478, 300, 500, 372), 60) << "the turned text runs up from its anchor";
  EXPECT_EQ(inked(510, 290, 600, 330), 0) << "where the text would be unturned";
  EXPECT_GT(inked(680, 248, 760, 270), 40) << "right-aligned: left of its anchor";
  EXPECT_EQ(inked(762, 240, 768, 280), 0);
  EXPECT_GT(inked(620, 335, 680, 380), 100) << "a degree sign: a ring above the base line";
  // The sign is anchored at y = 300 with size 100, so its ring sits well up; ink near the base
  // line would mean another glyph was drawn.
  EXPECT_EQ(inked(610, 285, 700, 330), 0);

  // Comparing with a std::string compares the text, not the pointers. The check goes by model name
  // while the drawing goes by ai_version, so a newly added model needs its name here to have its
  // raster probed.
  if (GetParam().model == std::string("AI7Frame.ai")) {
    EXPECT_TRUE(pure_red(page.at(65, 135))) << "row 1, column 1: " << page.at(65, 135);
    EXPECT_TRUE(pure_green(page.at(115, 135))) << "row 1, column 2: " << page.at(115, 135);
    EXPECT_TRUE(pure_blue(page.at(65, 85))) << "row 2, column 1: " << page.at(65, 85);
    EXPECT_TRUE(white(page.at(115, 85))) << "row 2, column 2: " << page.at(115, 85);
  }
}

const Case kCases[] = {{"AI7Frame.ai", false}, {"AI7Frame.ai", true}, {"AI4Frame.ai", false}};
// Test names join the first three letters of the model and the page colour, as in AI7BlackPage.
// They must be unique, so two models sharing those letters and a colour would clash.
INSTANTIATE_TEST_SUITE_P(Templates, WriterPage, ::testing::ValuesIn(kCases), [](const auto& info) {
  return std::string(info.param.model).substr(0, 3) + (info.param.black ? "BlackPage" : "WhitePage");
});

}  // namespace
