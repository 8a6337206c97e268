// Every mark of a class map inside its bounding box, and legends that do not
// run into each other: the legend strips filled on pages of their own, and
// the shipped example rendered as the README crops it.  (The end-to-end runs
// check every map they leave with the same test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "analysis/graphics.hpp"
#include "analysis/map_layers.hpp"
#include "overlays/legends.hpp"
#include "tests/analysis/graphics_support.hpp"
#include "tests/support/ai_extent.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/render_ai.hpp"

using namespace triage;
using gfx_test::count_of;
using gfx_test::Map_Page;
using gfx_test::Reserve;
using gfx_test::write_all;

namespace {

// A volcano list of one volcano at 40.8 N, 14.4 E (latitude in columns
// 62-67 and its letter in 69, longitude in 71-77 and its letter in 79).
std::string one_volcano() {
  std::string s(80, ' ');
  s.replace(61, 6, "40.800");
  s[68] = 'N';
  s.replace(70, 7, " 14.400");
  s[78] = 'E';
  return s + "\n";
}

void misfit_layer(Class_Map& map) {
  ConsoleCapture con("\n\n");
  Graphics_Settings settings;
  Misfit_Vector_Layer(gfx_test::three_benchmarks(), settings, map);
}

// The volcano overlay with symbols vp points high; gives the console.
std::string volcano_overlay(Class_Map& map, const std::string& vp = "") {
  write_all("Volcanoes.dat", one_volcano());
  ConsoleCapture con("\n" + vp + "\n");
  Graphics_Settings settings;
  Volcano_Overlay(settings, map);
  return con.text();
}

}  // namespace

TEST(ExtentCheck, FindsMarksOutsideTheBoxAndLegendTextsThatOverlap) {
  // A point below the box, a title reaching above it, and two texts on one
  // line that run into each other ("55 same").
  auto text = [](double x, double y, int align, int size, const std::string& t) {
    return "0 To\r\n  1.000  0.000 -0.000  1.000 " + std::to_string(x) + " " + std::to_string(y) +
           " 0 Tp\r\nTP\r\n" + std::to_string(align) + " Ta\r\n0 Tr\r\n0 O\r\n/_Helvetica " + std::to_string(size) +
           " Tf\r\n(" + t + ") Tx\r\n(\\r) TX\r\nTO\r\n";
  };
  const std::string head = "%!PS-Adobe-3.0\r\n%%BoundingBox:   15.0   18.0  774.0  524.0\r\n%%EndSetup\r\n"
                           "1 A\r\n   0.0    0.0 m\r\n 792.0  612.0 l\r\nf\r\n0 A\r\n";
  EXPECT_TRUE(rt_test::extent_problems(head + " 100.0   18.0 m\r\n 200.0  524.0 l\r\nS\r\n" +
                                       text(400, 513.5, 1, 14, "Title") + text(297.5, 30, 2, 10, "5") +
                                       text(302.5, 30, 0, 10, "5 same"))
                  .empty());
  const std::vector<std::string> problems =
      rt_test::extent_problems(head + " 100.0   17.9 m\r\nS\r\n" + text(400, 513.7, 1, 14, "Title") +
                               text(300, 30, 2, 10, "5") + text(300, 30, 0, 10, "5 same"));
  ASSERT_EQ(problems.size(), 3u) << rt_test::joined(problems);
  EXPECT_NE(problems[0].find("(100.0, 17.9) outside"), std::string::npos) << problems[0];
  EXPECT_NE(problems[1].find("\"Title\""), std::string::npos) << problems[1];
  EXPECT_NE(problems[2].find("\"5\"") , std::string::npos) << problems[2];
}

TEST(ExtentCheck, FindsDegreeLabelsThatRunTogetherNextToTheFrame) {
  // The reduction case's class-3 map before the labels were thinned: "18°"
  // and "25°" on one baseline 14.4 points apart under the frame, each 15
  // points wide as reckoned.  Apart by 18.4 points they are clear; two
  // labels without the degree sign next to the frame are not looked at.
  auto text = [](double x, double y, const std::string& t) {
    return "0 To\r\n  1.000  0.000 -0.000  1.000 " + std::to_string(x) + " " + std::to_string(y) +
           " 0 Tp\r\nTP\r\n1 Ta\r\n0 Tr\r\n0 O\r\n/_Helvetica 10 Tf\r\n(" + t + ") Tx\r\n(\\r) TX\r\nTO\r\n";
  };
  const std::string head = "%!PS-Adobe-3.0\r\n%%BoundingBox:   15.0   18.0  774.0  524.0\r\n%%EndSetup\r\n"
                           "2.00 w\r\n  36.5   79.5 m\r\n 763.5   79.5 l\r\n 763.5  470.0 l\r\n  36.5  470.0 l\r\n"
                           "  36.5   79.5 l\r\ns\r\n";
  EXPECT_TRUE(rt_test::extent_problems(head + text(61.6, 69.5, "18\\260") + text(80.0, 69.5, "25\\260") +
                                       text(100.0, 69.5, "100") + text(105.0, 69.5, "110"))
                  .empty());
  const std::vector<std::string> problems =
      rt_test::extent_problems(head + text(61.6, 69.5, "18\\260") + text(76.0, 69.5, "25\\260"));
  ASSERT_EQ(problems.size(), 1u) << rt_test::joined(problems);
  EXPECT_NE(problems[0].find("\"18?\" (54.1, 67.4)..(69.1, 77.0) and \"25?\""), std::string::npos) << problems[0];
}

TEST(LegendStrips, KeysFollowEachOtherInsideTheBox) {
  // The velocity legend, the fault key and the volcano key in that order, in
  // the bottom strip and in the right strip.
  for (bool right : {false, true}) {
    SCOPED_TRACE(right);
    Map_Page page(Reserve{.right = right, .bottom = !right});
    ASSERT_TRUE(page.ok());
    Class_Map map = New_Class_Map(3);
    misfit_layer(map);
    if (right) {
      Fault_Key_Right(map.right_legend_used, 6.0);
    } else {
      Fault_Key_Bottom(map, 6.0);
    }
    const std::string console = volcano_overlay(map);
    EXPECT_EQ(count_of(console, "WARNING"), 0u) << console;
    const std::string file = page.finish();
    EXPECT_EQ(count_of(file, "(detachment:) Tx"), 1u);
    EXPECT_EQ(count_of(file, "(volcano) Tx"), 1u);
    const std::vector<std::string> problems = rt_test::extent_problems(file);
    EXPECT_TRUE(problems.empty()) << rt_test::joined(problems);
  }
}

TEST(LegendStrips, AKeyWithoutRoomIsLeftOutWithAWarning) {
  // Keys of 60-point volcanoes fill the right strip: each takes 98 points
  // and needs 100.52 (down to the descenders of "volcano").  In the bottom
  // strip each key takes 60 points and needs 58 (37 to its centre and half
  // of "volcano").
  struct Case {
    bool right;
    const char* vp;
    const char* warning;
  };
  const Case cases[] = {
      {true, "60", "\nWARNING: The right legend has no room left for the volcano key; it is left out.\r"},
      {false, "6", "\nWARNING: The bottom legend has no room left for the volcano key; it is left out.\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.right);
    Map_Page page(Reserve{.right = c.right, .bottom = !c.right});
    ASSERT_TRUE(page.ok());
    double x_left, x_right, y_bottom, y_top;
    if (c.right) {
      DRightLegend_Box(x_left, x_right, y_bottom, y_top);
    } else {
      DBottomLegend_Box(x_left, x_right, y_bottom, y_top);
    }
    const int keys = c.right ? static_cast<int>((y_top - y_bottom - 100.52) / 98.0) + 1
                             : static_cast<int>((x_right - x_left - 58.0) / 60.0) + 1;
    Class_Map map = New_Class_Map(3);
    std::string console;
    for (int k = 0; k <= keys; ++k) console += volcano_overlay(map, c.vp);
    EXPECT_EQ(count_of(console, c.warning), 1u) << console;
    const std::string file = page.finish();
    EXPECT_EQ(count_of(file, "(volcano) Tx"), static_cast<std::size_t>(keys));
    const std::vector<std::string> problems = rt_test::extent_problems(file);
    EXPECT_TRUE(problems.empty()) << rt_test::joined(problems);
  }
}

TEST(LegendStrips, TheCroppedExampleMapShowsTheArrowScale) {
  // The shipped example run, then its class-3 map rendered as the README's
  // Ghostscript recipe crops it (to the bounding box): the speed label under
  // the sample arrow, the only number that gives the arrow scale, must be
  // drawn inside the image.
  RT_REQUIRE_GHOSTSCRIPT();
  const rt_test::TempDir dir;
  for (const auto& f : std::filesystem::directory_iterator(RT_EXAMPLES_DIR)) {
    const std::string name = f.path().filename().string();
    if (f.is_regular_file() && !name.starts_with("g_unfit_residuals-class") && name != "Resid_Triage_log.txt") {
      std::filesystem::copy_file(f.path(), dir.path() / name);
    }
  }
  const std::string command = "cd '" + dir.path().string() + "' && OPENBLAS_NUM_THREADS=1 '" + RT_PROGRAM +
                              "' < answers.txt > console.txt 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const std::filesystem::path map = dir.path() / "g_unfit_residuals-class3.ai";
  ASSERT_TRUE(std::filesystem::exists(map));
  const rt_test::Ai_Marks marks = rt_test::read_marks(rt_test::read_file(map));
  const auto speed = std::find_if(marks.texts.begin(), marks.texts.end(),
                                  [](const rt_test::Page_Text& t) { return t.text.ends_with(" mm/a"); });
  ASSERT_NE(speed, marks.texts.end());
  const rt_test::Rendered page = rt_test::render_ai(map);
  ASSERT_TRUE(rt_test::rendered_cleanly(page));
  const rt_test::Page_Box& b = speed->box;
  auto dark = [](const rt_test::Rgb& p) { return p.r + p.g + p.b < 300; };
  EXPECT_GT(page.count(b.x0, b.y0, b.x1, b.y1, dark), 20) << speed->text;
  // Its lowest row of ink lies above the image's bottom edge.
  EXPECT_GE(b.y0, page.lly);
}
