/*
 * Exercises the reading and writing of a settings file that holds one value on each of 31 lines.
 * Most tests enter a scratch folder first, since the default file name is looked up in the current
 * folder, then write a file, read it into a fresh ck_Settings and compare the status, the fields
 * or the bytes. The stored default file serves both as the expected output and as the base that
 * with_line damages one line at a time. The last tests turn to the path itself: things that are
 * not regular files, replacement through a temporary file, signals and failed writes.
 */
#include "projection/chart_kit_ini.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "console/runtime.hpp"
#include "tests/illustrator/page_fixture.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

namespace {

using ai_test::enter_scratch_folder;
using ai_test::file_bytes;
using ai_test::write_file;

// The fixtures are opened after the move to a scratch folder, so RT_TEST_DATA must still lead to
// them from there.
std::string data(const char* name) { return std::string(RT_TEST_DATA) + "/" + name; }

// The lines of a fixture with line n (1-based) replaced.
std::string with_line(const std::string& bytes, int n, const std::string& text) {
  // The loop steps over n - 1 line ends, so for n = 1 it does not run and begin stays 0. Line n
  // must exist and end in a newline: without one, bytes.substr(end) throws std::out_of_range. The
  // old newline is kept, so text needs none and the other lines keep their numbers.
  std::size_t begin = 0;
  for (int i = 1; i < n; ++i) begin = bytes.find('\n', begin) + 1;
  const std::size_t end = bytes.find('\n', begin);
  return bytes.substr(0, begin) + text + bytes.substr(end);
}

// The comparison covers blanks, digits and labels, so a change to any field's layout needs a
// matching change to the stored file.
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
  EXPECT_EQ(s.projection_choice, mp_Projection::stereographic);
  EXPECT_EQ(s.lon, -75.5);
  EXPECT_EQ(s.y_azimuth_radians, 0.1);
  Write_Chart_Kit_Ini(s);
  // Writing the settings again must reproduce the file, which also covers the fields not checked
  // one by one above.
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_custom.ini")));
}

TEST(ChartKitIni, MissingFileLeavesTheDefaults) {
  enter_scratch_folder();
  ck_Settings s;
  // The default is 2, so a 3 that survives shows that the settings were left alone and not reset.
  s.unit_choice = 3;
  EXPECT_EQ(Read_Chart_Kit_Ini(s), ck_Ini_Status::Missing);
  EXPECT_EQ(s.unit_choice, 3);
}

// Hand-edited lines: only the first value counts, keys are not checked.
TEST(ChartKitIni, HandEditedValues) {
  enter_scratch_folder();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  // Values follow the rules of Fortran list-directed input: the comma ends the 3, .TRUE. is a
  // logical, 2.5D7 has a double-precision exponent, and a lone comma is a null value that leaves
  // the field as it was. The two name lines are taken as text instead: leading blanks stay,
  // trailing ones go, and 90 characters are cut to 80.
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
    // A std::string built with an explicit length can carry the NUL bytes that some cases need.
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
      {"projection 11", with_line(good, 21, "11 = projection_choice")},
      {"projection -1", with_line(good, 21, "-1 = projection_choice")},
      {"projection 0 for round-Earth data", with_line(good, 21, "0 = projection_choice")},
      {"a latitude above 90", with_line(good, 24, "90.00001 = lat")},
      {"a cone latitude below -90", with_line(good, 27, "-91 = cone_lat")},
      {"a paper width below 72 points", with_line(good, 2, "71.99 = paper_width_points")},
      {"a paper height below 72 points", with_line(good, 3, "0 = paper_height_points")},
      {"a negative margin", with_line(good, 7, "-0.5 = right_margin_points")},
      {"top and bottom margins filling the paper",
       with_line(with_line(good, 5, "300 = top"), 8, "312 = bottom")},
      {"left and right margins beyond the paper", with_line(good, 6, "780 = left")},
      {"a NUL byte in the name line", with_line(good, 14, std::string("ma\0p.ai", 7))},
      {"a NUL byte after a value", with_line(good, 1, std::string("2 \0", 3))},
      {"a line beyond the bound", with_line(good, 13, std::string(ck_ini_longest_line + 1, 'm'))},
      {"a value line beyond the bound", with_line(good, 31, "0.0" + std::string(ck_ini_longest_line, ' '))},
  };
  for (const Case& c : cases) {
    write_file("Chart_Kit.ini", c.bytes);
    ck_Settings s;
    EXPECT_EQ(Read_Chart_Kit_Ini(s), ck_Ini_Status::Unreadable) << c.what;
  }
}

// Values at the edge of what the set-up uses read back.
TEST(ChartKitIni, EdgeValuesAreUsable) {
  enter_scratch_folder();
  const std::string good = file_bytes(data("Chart_Kit_default.ini"));
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"projection 0 for flat-Earth data", with_line(with_line(good, 21, "0"), 16, "F")},
      {"projection 10", with_line(good, 21, "10")},
      {"latitude 90 and cone latitude -90", with_line(with_line(good, 24, "90"), 27, "-90")},
      {"paper of 72 points", [&] {
         std::string b = with_line(with_line(good, 2, "72"), 3, "72.0");
         for (int n = 5; n <= 8; ++n) b = with_line(b, n, "0");
         return b;
       }()},
      {"zero margins", with_line(with_line(good, 5, "0"), 6, "0")},
      {"a name line at the bound", with_line(good, 13, std::string(ck_ini_longest_line, 'm'))},
      {"CR LF line ends", [&] {
         std::string crlf;
         for (char c : good) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
         return crlf;
       }()},
      {"a last line without its line end", good.substr(0, good.size() - 1)},
      {"more than 31 lines", good + "extra line\n" + std::string(100000, 'x')},
  };
  for (const Case& c : cases) {
    write_file("Chart_Kit.ini", c.bytes);
    ck_Settings s;
    EXPECT_EQ(Read_Chart_Kit_Ini(s), ck_Ini_Status::Ok) << c.what;
  }
}

// Whether a value is written as a number, from the field of its line.
TEST(ChartKitIni, WhatTheFieldsHold) {
  // Each of these fields is twelve characters wide. With five decimals 999999.99999 just fits,
  // while 999999.999996 rounds up to 1000000.00000 and needs thirteen. A minus sign takes a place
  // too, so -99999.99999 fits and -100000.00000 does not. The angles in radians have nine
  // decimals, which limits them to below 100.
  EXPECT_TRUE(Chart_Kit_Ini_Fits(&ck_Settings::paper_width_points, 999999.99999));
  EXPECT_FALSE(Chart_Kit_Ini_Fits(&ck_Settings::paper_width_points, 999999.999996));
  EXPECT_FALSE(Chart_Kit_Ini_Fits(&ck_Settings::paper_width_points, 1e9));
  EXPECT_TRUE(Chart_Kit_Ini_Fits(&ck_Settings::top_margin_points, -99999.99999));
  EXPECT_FALSE(Chart_Kit_Ini_Fits(&ck_Settings::top_margin_points, -100000.0));
  EXPECT_TRUE(Chart_Kit_Ini_Fits(&ck_Settings::standard_parallel_gap_radians, 99.9999999994));
  EXPECT_FALSE(Chart_Kit_Ini_Fits(&ck_Settings::standard_parallel_gap_radians, 100.0));
  EXPECT_TRUE(Chart_Kit_Ini_Fits(&ck_Settings::belt_azimuth_radians, -6.283185307));
  for (double v : {1e300, -1e300, 1e-300, -1e-300, 0.0})
    EXPECT_TRUE(Chart_Kit_Ini_Fits(&ck_Settings::x_center_meters, v)) << v;
}

// Whatever the set-up accepts is written so that it reads back, and a second
// write gives the same file.
TEST(ChartKitIni, RandomAcceptedSettingsReadBack) {
  enter_scratch_folder();
  // The fixed seed gives the same rounds on every run, so a failure can be repeated.
  std::mt19937_64 rng(20261227);
  auto uniform = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  auto coin = [&] { return pick(0, 1) == 1; };
  // Any magnitude from 1E-300 to 1E300, either sign.
  auto anything = [&] { return (coin() ? -1.0 : 1.0) * std::pow(10.0, uniform(-300.0, 300.0)); };
  constexpr double two_pi = 6.283185307179586;
  for (int round = 0; round < 300; ++round) {
    ck_Settings s;
    s.unit_choice = pick(1, 3);
    s.paper_width_points = pick(0, 3) == 0 ? 999999.99999 : uniform(144.0, 999999.99999);
    s.paper_height_points = uniform(144.0, 999999.99999);
    // Margins that leave the map window its room, as the page needs.
    s.top_margin_points = uniform(0.0, (s.paper_height_points - 100.0) / 2.0);
    // Each margin stays below half of the paper size less 100, so a pair leaves at least 100
    // points: on paper 144 points high, two margins of up to 22 leave 100.
    s.bottom_margin_points = uniform(0.0, (s.paper_height_points - 100.0) / 2.0);
    s.left_margin_points = uniform(0.0, (s.paper_width_points - 100.0) / 2.0);
    s.right_margin_points = uniform(0.0, (s.paper_width_points - 100.0) / 2.0);
    s.black = coin();
    s.plan_toptitles = coin();
    s.plan_rightlegend = coin();
    s.plan_bottomlegend = coin();
    s.using_color = coin();
    // Names have no blanks and at most 80 characters, since trailing blanks and anything longer
    // would not read back.
    s.model_ai_file = std::string(static_cast<std::size_t>(pick(1, 80)), 'm');
    s.new_ai_file = std::string(static_cast<std::size_t>(pick(1, 80)), 'n');
    // An exponent from 0 up keeps the scale at 1 or more; a smaller one is refused on reading.
    s.scale_denominator = std::pow(10.0, uniform(0.0, 300.0));
    s.default_xy = coin();
    s.xy_choice = pick(1, 6);
    s.x_center_meters = anything();
    s.y_center_meters = anything();
    s.xy_wrt_page_radians = uniform(-two_pi, two_pi);
    s.projection_choice = mp_projections[pick(s.default_xy ? 1 : 0, 10)];   // none for (x,y) data only
    s.radius_meters = std::pow(10.0, uniform(0.0, 300.0));   // at least a metre
    // A uniform draw would hardly ever hit the end of the range, so one round in ten or so sets it
    // outright.
    s.lon = pick(0, 9) == 0 ? 180.0 : uniform(-180.0, 180.0);
    s.lat = pick(0, 9) == 0 ? -90.0 : uniform(-90.0, 90.0);
    s.belt_azimuth_radians = uniform(-two_pi, two_pi);
    s.cone_lon = uniform(-180.0, 180.0);
    s.cone_lat = uniform(-90.0, 90.0);
    s.standard_parallel_gap_radians = uniform(0.0, 99.9999999994);
    s.x_projpoint_meters = anything();
    s.y_projpoint_meters = anything();
    s.y_azimuth_radians = uniform(-two_pi, two_pi);

    Write_Chart_Kit_Ini(s);
    const std::string written = file_bytes("Chart_Kit.ini");
    ck_Settings back;
    ASSERT_EQ(Read_Chart_Kit_Ini(back), ck_Ini_Status::Ok) << "round " << round << ":\n" << written;
    // The file holds rounded decimals, so the settings themselves may differ slightly; their
    // written lines may not.
    EXPECT_EQ(Chart_Kit_Ini_Lines(back), Chart_Kit_Ini_Lines(s)) << "round " << round;
    EXPECT_EQ(back.model_ai_file, s.model_ai_file);
    // Five decimals are written, so rounding moves the longitude by at most half of 1e-5.
    EXPECT_NEAR(back.lon, s.lon, 5e-6);
    EXPECT_EQ(back.projection_choice, s.projection_choice);
  }
}

// A name that leads to no regular file is never read: a link to an endless
// device, a pipe nobody writes to, a folder.  A huge regular file is read
// only as far as 31 lines can reach.
TEST(ChartKitIni, HostilePathsAreAnsweredAtOnce) {
  enter_scratch_folder();
  // Opening a pipe for reading normally waits for a writer, and /dev/zero never ends, so a reader
  // that opened them blindly would hang or run on. The time limit at the end covers all the paths
  // together.
  const auto started = std::chrono::steady_clock::now();
  ASSERT_EQ(symlink("/dev/zero", "zero.ini"), 0);
  ASSERT_EQ(mkfifo("pipe.ini", 0600), 0);
  std::filesystem::create_directory("folder.ini");
  for (const char* name : {"zero.ini", "pipe.ini", "folder.ini"}) {
    ck_Settings s;
    EXPECT_EQ(Read_Chart_Kit_Ini(s, name), ck_Ini_Status::NotAFile) << name;
    EXPECT_EQ(s, ck_Settings{}) << name;
  }
  {
    // Six gigabytes of NUL bytes, without the disk space.
    const int fd = open("sparse.ini", O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    // The LL suffix is needed because 6 shifted by 30 bits does not fit in a 32-bit int.
    ASSERT_EQ(ftruncate(fd, 6LL << 30), 0);
    close(fd);
    ck_Settings s;
    EXPECT_EQ(Read_Chart_Kit_Ini(s, "sparse.ini"), ck_Ini_Status::Unreadable);
  }
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1));
}

TEST(ChartKitIni, WhetherTheFileCanBeRewritten) {
  const std::string dir = enter_scratch_folder();
  // The result is 0 or an errno value. No file exists yet, and that counts as rewritable because
  // one can be created.
  EXPECT_EQ(Chart_Kit_Ini_Rewritable(), 0);
  write_file("Chart_Kit.ini", "old\n");
  EXPECT_EQ(Chart_Kit_Ini_Rewritable(), 0);
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), "old\n");
  EXPECT_EQ(Chart_Kit_Ini_Rewritable("no/such/folder/Chart_Kit.ini"), ENOENT);
  std::filesystem::create_directory("folder.ini");
  EXPECT_EQ(Chart_Kit_Ini_Rewritable("folder.ini"), EISDIR);
  int files = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    (void)entry;
    ++files;
  }
  // The two entries are Chart_Kit.ini and folder.ini.
  EXPECT_EQ(files, 2);   // no temporary file stays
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

// An interrupt while the temporary file exists waits for the rename: the
// new file stands, nothing else is left.
TEST(ChartKitIniDeathTest, AnInterruptLeavesNoTemporaryFile) {
  const std::filesystem::path dir = rt_test::temp_folder() / "interrupted_settings";
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "Chart_Kit.ini").string();
    write_file(path, "old settings\n");
    // The block runs in a child process, so the environment variable and the signal handlers do
    // not reach the test program. The variable names a signal and the point where it is raised,
    // for example "2:settings file synced". The child must die by that very signal; reaching
    // _exit(0) would mean that the interrupt was lost.
    EXPECT_EXIT(
        {
          setenv("RESID_TRIAGE_TEST_SIGNAL", (std::to_string(sig) + ":settings file synced").c_str(), 1);
          rt::catch_interrupts();
          Write_Chart_Kit_Ini(ck_Settings{}, path);
          _exit(0);
        },
        ::testing::KilledBySignal(sig), "");
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Chart_Kit.ini"}) << sig;
    // The default contents in place of "old settings" show that the rename was finished before the
    // signal took effect.
    EXPECT_EQ(file_bytes(path), file_bytes(data("Chart_Kit_default.ini"))) << sig;
  }
  std::filesystem::remove_all(dir);
}

TEST(ChartKitIni, AFailedWriteIsARuntimeError) {
  enter_scratch_folder();
  // The capture has to exist before the call, because the error text is read from it after the
  // stop.
  ConsoleCapture con;
  const rt::RunStop stop = expect_stop([] { Write_Chart_Kit_Ini(ck_Settings{}, "no/such/folder/Chart_Kit.ini"); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_NE(con.err.str().find("RUNTIME ERROR: Cannot write the settings file no/such/folder/Chart_Kit.ini"),
            std::string::npos)
      << con.err.str();
}

}  // namespace
