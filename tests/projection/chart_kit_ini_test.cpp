#include "projection/chart_kit_ini.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/illustrator/page_fixture.hpp"
#include "tests/support/console_capture.hpp"

namespace {

using ai_test::enter_scratch_folder;
using ai_test::file_bytes;
using ai_test::write_file;

std::string data(const char* name) { return std::string(RT_TEST_DATA) + "/" + name; }

// The lines of a fixture with line n (1-based) replaced.
std::string with_line(const std::string& bytes, int n, const std::string& text) {
  std::size_t begin = 0;
  for (int i = 1; i < n; ++i) begin = bytes.find('\n', begin) + 1;
  const std::size_t end = bytes.find('\n', begin);
  return bytes.substr(0, begin) + text + bytes.substr(end);
}

TEST(ChartKitIni, DefaultsAreWrittenByteForByte) {
  enter_scratch_folder();
  Write_Chart_Kit_Ini(ck_Settings{});
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_default.ini")));
}

TEST(ChartKitIni, ReadsBackWhatItWrites) {
  enter_scratch_folder();
  ck_Settings s;
  ASSERT_EQ(Read_Chart_Kit_Ini(s, data("Chart_Kit_custom.ini")), ck_Ini_Status::Ok);
  EXPECT_EQ(s.unit_choice, 1);
  EXPECT_EQ(s.paper_width_points, 841.88976);
  EXPECT_TRUE(s.black);
  EXPECT_FALSE(s.plan_toptitles);
  EXPECT_TRUE(s.plan_rightlegend);
  EXPECT_EQ(s.model_ai_file, "models/AI7Frame.ai");
  EXPECT_EQ(s.new_ai_file, "coast.ai");
  EXPECT_FALSE(s.default_xy);
  EXPECT_EQ(s.xy_choice, 3);
  EXPECT_EQ(s.y_center_meters, -45000.0);
  EXPECT_EQ(s.projection_choice, 6);
  EXPECT_EQ(s.lon, -75.5);
  EXPECT_EQ(s.y_azimuth_radians, 0.1);
  Write_Chart_Kit_Ini(s);
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_custom.ini")));
}

TEST(ChartKitIni, MissingFileLeavesTheDefaults) {
  enter_scratch_folder();
  ck_Settings s;
  s.unit_choice = 3;
  EXPECT_EQ(Read_Chart_Kit_Ini(s), ck_Ini_Status::Missing);
  EXPECT_EQ(s.unit_choice, 3);
}

// Hand-edited lines: only the first value counts, keys are not checked.
TEST(ChartKitIni, HandEditedValues) {
  enter_scratch_folder();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  bytes = with_line(bytes, 1, "3,7 anything");
  bytes = with_line(bytes, 4, "  .TRUE. = whatever");
  bytes = with_line(bytes, 9, "false");
  bytes = with_line(bytes, 15, "  2.5D7");
  bytes = with_line(bytes, 13, "  spaced name.ai   ");
  bytes = with_line(bytes, 14, std::string(90, 'n'));
  bytes = with_line(bytes, 23, ", = null keeps the default");
  write_file("Chart_Kit.ini", bytes);
  ck_Settings s;
  ASSERT_EQ(Read_Chart_Kit_Ini(s), ck_Ini_Status::Ok);
  EXPECT_EQ(s.unit_choice, 3);
  EXPECT_TRUE(s.black);
  EXPECT_FALSE(s.plan_toptitles);
  EXPECT_EQ(s.scale_denominator, 2.5e7);
  EXPECT_EQ(s.model_ai_file, "  spaced name.ai");
  EXPECT_EQ(s.new_ai_file, std::string(80, 'n'));
  EXPECT_EQ(s.lon, 180.0);
}

TEST(ChartKitIni, UnreadableFiles) {
  enter_scratch_folder();
  const std::string good = file_bytes(data("Chart_Kit_default.ini"));
  const std::string thirty = good.substr(0, good.rfind('\n', good.size() - 2) + 1);
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"30 lines", thirty},
      {"empty file", ""},
      {"abc on a real line", with_line(good, 2, "abc = paper_width_points")},
      {"a real on an integer line", with_line(good, 1, "2.5 = unit_choice")},
      {"X on a logical line", with_line(good, 4, "X = black")},
      {"a blank value line", with_line(good, 20, "")},
      {"asterisks", with_line(good, 22, "************ = radius_meters")},
      {"a real beyond 1E300", with_line(good, 18, "1E301 = x_center_meters")},
      {"a zero scale", with_line(good, 15, "0.0 = scale_denominator")},
      {"a scale below 1", with_line(good, 15, "0.5 = scale_denominator")},
      {"a negative zero radius", with_line(good, 22, "-0.0 = radius_meters")},
      {"a negative radius", with_line(good, 22, "-1.0 = radius_meters")},
      {"a radius below a metre", with_line(good, 22, " 1.00000-300 = radius_meters")},
      {"a negative gap", with_line(good, 28, "-0.1 = standard_parallel_gap_radians")},
  };
  for (const Case& c : cases) {
    write_file("Chart_Kit.ini", c.bytes);
    ck_Settings s;
    EXPECT_EQ(Read_Chart_Kit_Ini(s), ck_Ini_Status::Unreadable) << c.what;
  }
}

TEST(ChartKitIni, TooWideValuesBecomeAsterisks) {
  ck_Settings s;
  s.paper_width_points = 1e9;
  const std::vector<std::string> lines = Chart_Kit_Ini_Lines(s);
  ASSERT_EQ(lines.size(), 31u);
  EXPECT_EQ(lines[1], "************ = paper_width_points");
}

// The old file is replaced whole through a temporary file beside it, which
// does not outlive the write.
TEST(ChartKitIni, RewritesThroughATemporaryFile) {
  const std::string dir = enter_scratch_folder();
  write_file("Chart_Kit.ini", "old settings\n");
  ck_Settings s;
  s.new_ai_file = "next.ai";
  Write_Chart_Kit_Ini(s);
  EXPECT_EQ(Chart_Kit_Ini_Lines(s)[13], "next.ai");
  EXPECT_EQ(file_bytes("Chart_Kit.ini").substr(0, 26), "           2 = unit_choice");
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  EXPECT_EQ(files, 1);
}

TEST(ChartKitIni, AFailedWriteIsARuntimeError) {
  enter_scratch_folder();
  ConsoleCapture con;
  const rt::RunStop stop = expect_stop([] { Write_Chart_Kit_Ini(ck_Settings{}, "no/such/folder/Chart_Kit.ini"); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_NE(con.err.str().find("RUNTIME ERROR: Cannot write the settings file no/such/folder/Chart_Kit.ini"),
            std::string::npos)
      << con.err.str();
}

}  // namespace
