/*
 * Tests how a name is cut from a parameter line and how benchmark records are read from a GPS
 * file. The file tests write a three-line head followed by records, point the run at that file and
 * call Read_GPS_File. They then look at the number of records kept, the first stored values and
 * the wording in the log or on the console. Unreadable text ends the reading with a warning, but
 * positions too large to compute with stop the run.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis/input_readers.hpp"
#include "analysis/run_log.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

TEST(ParameterToken, Table) {
  // Leading blanks are skipped and the token ends at a separator, except that one in first place
  // is kept, as in \",abc\". Any spelling of none becomes lower case, but only as the whole token.
  // Longer tokens are cut to 80 characters.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"   run_7 = name", "run_7"},
      {"_x1,abc", "_x1"},
      {"NoNe  remark", "none"},
      {"none", "none"},
      {"NONEX", "NONEX"},
      {",abc", ",abc"},
      {"=x y", "=x"},
      {"a:b", "a"},
      {"", ""},
      {std::string(90, 'q') + " tail", std::string(80, 'q')},
      {"   " + std::string(140, 'z'), std::string(80, 'z')},
  };
  for (const auto& [line, token] : cases) EXPECT_EQ(Parameter_Token(line), token) << line;
}

namespace {

std::string temp_file(const std::string& name, const std::string& text) {
  const std::string path =
      rt_test::temp_path(std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" + name);
  std::ofstream(path, std::ios::binary) << text;
  return path;
}

const char* gps_head = "title\n(2F9.3,5F8.2,1X,A8,1X,A8)\nheader\n";
const char* gps_rec = "   10.000   40.000    0.00    0.00    1.00    1.00    0.00 refA     SITE_A\n";

}  // namespace

TEST(BenchmarkFiles, BlankLinesAndUnreadableRecords) {
  struct Case {
    std::string body;
    std::int32_t N;
    std::string warning;
  };
  // Blank lines at the end are not counted, but one between records is. An unreadable record ends
  // the reading: in the third case the bad line is 3 + 2 = 5, one record is kept and the good one
  // behind it is ignored.
  const std::vector<Case> cases = {
      {std::string(gps_rec) + gps_rec + "\n   \n", 2, ""},
      {std::string(gps_rec) + "\n" + gps_rec, 3, ""},     // a blank record inside still counts
      {std::string(gps_rec) + "   1x.000\n" + gps_rec, 1, "WARNING: Line 5 of"},
      {std::string(gps_rec) + gps_rec + "   10.000   4O.000\n\n", 2, "WARNING: Line 6 of"},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    ConsoleCapture con;
    std::ostringstream log;
    triage::redirect_run_log(log);
    Triage_Run run;
    run.GPS_file = temp_file("b.gps", gps_head + c.body);
    triage::Read_GPS_File(run);
    EXPECT_EQ(run.n_GPS, c.N) << c.body;
    if (c.warning.empty()) {
      EXPECT_EQ(log.str().find("WARNING"), std::string::npos) << c.body;
    } else {
      EXPECT_EQ(log.str().substr(0, c.warning.size()), c.warning) << c.body;
      EXPECT_NE(log.str().find(std::to_string(c.N) + " benchmark records were kept."), std::string::npos);
    }
    // The case without records has no first element to look at.
    if (c.N >= 1) {
      EXPECT_EQ(run.GPS_Elon[0], 10.0);
      // Site names are padded with blanks to 80 characters.
      EXPECT_EQ(run.GPS_site[0], "SITE_A" + std::string(74, ' '));
    }
    triage::close_run_log();
  }
}

TEST(BenchmarkFiles, PositionsTooLargeForTheArithmeticStop) {
  // These numbers can be read, so they do not take the warning path; they are refused for their
  // size, with the number of the benchmark in the message.
  for (const char* rec : {"   1e+308   40.000    0.00    0.00    1.00    1.00    0.00 refA     SITE_A\n",
                          "   10.000  -1e+300    0.00    0.00    1.00    1.00    0.00 refA     SITE_A\n"}) {
    ConsoleCapture con("\n");
    std::ostringstream log;
    triage::redirect_run_log(log);
    Triage_Run run;
    run.GPS_file = temp_file("d.gps", gps_head + std::string(gps_rec) + rec);
    const rt::RunStop stop = expect_stop([&] { triage::Read_GPS_File(run); });
    EXPECT_EQ(stop.status, 0) << rec;
    EXPECT_NE(con.text().find("\nERROR while reading (Elon, Nlat) and SITE name of benchmark #     2"),
              std::string::npos)
        << rec;
    triage::close_run_log();
  }
}

TEST(BenchmarkFiles, UnusableLayoutReadsNoRecord) {
  ConsoleCapture con;
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run;
  // The layout lacks its closing parenthesis, so the well-formed record below it cannot be read.
  // The call still returns normally and logs a count of 0.
  run.GPS_file = temp_file("c.gps", std::string("title\n(2F9.3,\nheader\n") + gps_rec);
  triage::Read_GPS_File(run);
  EXPECT_EQ(run.n_GPS, 0);
  EXPECT_NE(log.str().find("       0 GPS sites were read from"), std::string::npos);
  triage::close_run_log();
}
