// Coordinates the clipper cannot work with stop the run at the level-2 entry
// points, before any arithmetic, and whatever ends a run with a page open
// leaves the lines written so far in the new .ai file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>

#include "console/runtime.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_state.hpp"
#include "illustrator/ai_text.hpp"
#include "tests/illustrator/geom_page_support.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

namespace {

using geom_test::Page;

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

std::string bytes_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The line drawn before every refused call: it must be in the file after the stop.
void draw_marker() {
  DNew_L12_Path(1, 100, 100);
  DLine_To_L12(200, 100);
  DEnd_L12_Path(false, true, false);
}
const char* const kMarker = " 100.0  100.0 m\r\n 200.0  100.0 l\r\nS\r\n";

// Draws the marker, runs draw, and expects the stop with the message and a
// file that already holds its prolog, background and marker.
void expect_stop_keeping_file(const std::function<void()>& draw, const std::string& message) {
  ConsoleCapture con("\n");
  Page page;
  ASSERT_TRUE(page.ok());
  draw_marker();
  const std::size_t before = con.text().size();
  rt::RunStop stop = expect_stop(draw);
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.text().substr(before).rfind("\n" + message.substr(1) + "\n-----", 0), 0u)
      << con.text().substr(before);
  const std::string file = bytes_of(page.file());
  EXPECT_NE(file.find("%%BoundingBox:"), std::string::npos);
  EXPECT_NE(file.find("\r\n0 A\r\n"), std::string::npos);
  EXPECT_NE(file.find(kMarker), std::string::npos) << file.size() << " bytes";
  // The stop left the page open; start the next case afresh.
  Reset_Illustrator_State();
}

TEST(LevelTwoInput, NonFiniteOrHugeCoordinatesStopAtEveryEntry) {
  struct Case {
    const char* name;
    std::function<void()> draw;
    const char* message;
  } cases[] = {
      {"start point", [] { DNew_L12_Path(2, kNaN, 100); },
       " ERROR: x or y too large for format in DNew_L12_Path."},
      {"line end", [] { DNew_L12_Path(2, 100, 100); DLine_To_L12(300, kInf); },
       " ERROR: x or y too large for format in DLine_To_L12."},
      {"vertex near 1e155", [] { DNew_L12_Path(2, 100, 100); DLine_To_L12(1e155, 1e155); },
       " ERROR: x or y too large for format in DLine_To_L12."},
      {"curve control point",
       [] { DNew_L12_Path(2, 100, 100); DCurve_To_L12(150, kNaN, 250, 200, 300, 100); },
       " ERROR: x or y too large for format in DCurve_To_L12."},
      {"curve end", [] { DNew_L12_Path(2, 100, 100); DCurve_To_L12(150, 200, 250, 200, -kInf, 100); },
       " ERROR: x or y too large for format in DCurve_To_L12."},
      {"circle centre", [] { DCircle_on_L12(2, kNaN, 100, 10, true, false); },
       " ERROR: x or y too large for format in DCircle_on_L12."},
      {"circle radius", [] { DCircle_on_L12(2, 100, 100, kInf, false, true); },
       " ERROR: x or y too large for format in DCircle_on_L12."},
      {"level-2 text", [] { DL2_Text(kNaN, 300, 0, 12, 0, 0, "x"); },
       " ERROR: x or y too large for format in DL2_Text."},
      {"level-2 text by level", [] { DL12_Text(2, 300, kInf, 0, 12, 0, 0, "x"); },
       " ERROR: x or y too large for format in DL12_Text."},
      {"map window", [] { DSet_Map_Window(25.5, kNaN, 25.5, 583); },
       " ERROR: x or y too large for format in DSet_Map_Window."},
      {"point stored by a map level",
       [] {
         DNew_L12_Path(2, 100, 100);
         DLine_To_L12(200, 200);
         ai_Paths& a = ai_paths();
         std::array<double, 6> p = a.point(a.open_slot(), 1);
         p[1] = 1e160;
         a.set_point(a.open_slot(), 1, p, false);
         DEnd_L12_Path(false, true, false);
       },
       " ERROR: x or y too large for format in DProcess_L2_Paths."},
      {"text angle", [] { Write_L1_Text(300, 300, kNaN, 12, 0, 0, "x"); },
       " ERROR: Angle not a number in Write_L1_Text."},
      {"level-1 vertex, refused by the writer",
       [] { DNew_L12_Path(1, 100, 100); DLine_To_L12(1e155, 100); DEnd_L12_Path(false, true, false); },
       " ERROR: x or y too large for format in DWrite_L1_Paths."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    expect_stop_keeping_file(c.draw, c.message);
  }
}

TEST(LevelTwoInput, NotANumberRadiusDrawsNothing) {
  ConsoleCapture con;
  Page page;
  ASSERT_TRUE(page.ok());
  DCircle_on_L12(2, 300, 300, kNaN, true, false);
  EXPECT_TRUE(Page::body(page.finish()).empty());
}

TEST(LevelTwoInput, RunTimeErrorKeepsTheFile) {
  ConsoleCapture con;
  Page page;
  ASSERT_TRUE(page.ok());
  draw_marker();
  rt::RunStop stop = expect_stop([] { rt::runtime_error("test"); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_NE(bytes_of(page.file()).find(kMarker), std::string::npos);
}

// Opens a page on the file, draws the marker and divides by zero.
void trap_with_page_open(const std::filesystem::path& file) {
  ConsoleCapture con;
  Select_Paper(792.0, 612.0);
  Black_Background(false);
  DDefine_Margins(16.0, 14.0, 11.0, 14.0);
  bool model_ok = false, new_ok = false;
  DBegin_Page(geom_test::model_path(), model_ok, file.string(), new_ok, true, false, false, false);
  draw_marker();
  volatile double zero = 0.0;
  volatile double quotient = 1.0 / zero;
  (void)quotient;
}

// The floating-point trap report ends the process at once; the file keeps
// what was written before it.
TEST(LevelTwoInputDeathTest, TrapReportKeepsTheFile) {
  const std::filesystem::path file = rt_test::temp_path("trap_with_page_open.ai");
  std::filesystem::remove(file);
  EXPECT_EXIT(trap_with_page_open(file), ::testing::ExitedWithCode(2),
              "floating-point exception: division by zero");
  const std::string bytes = bytes_of(file);
  std::filesystem::remove(file);
  EXPECT_NE(bytes.find("%%BoundingBox:"), std::string::npos);
  EXPECT_NE(bytes.find(kMarker), std::string::npos);
}

}  // namespace
