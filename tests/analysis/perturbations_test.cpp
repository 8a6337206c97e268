/*
 * Runs small generated log files through the perturbation reader and checks the arrays it leaves
 * in a Triage_Run. Each reader test writes a file, queues its name and one empty answer on a
 * captured console, and points the shared run log at a string stream until it closes it at the
 * end. Malformed vector lines must end in a stop with status 2 that names the line in the file.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "analysis/perturbations.hpp"
#include "analysis/run_log.hpp"
#include "console/prompters.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

namespace {

// A log file in the scratch folder, named as the user types it at the prompt.
std::string temp_log(const std::string& text) {
  const std::string name = rt_test::typed_name(
      std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_log.txt",
      ck_text_answer_width);
  // The temporary stream is destroyed at the end of this statement, so the text is on disk before
  // the name is returned.
  std::ofstream(name, std::ios::binary) << text;
  return name;
}

// Three .GPS benchmarks; the run holds the first and the third, in reverse order.
Triage_Run two_of_three() {
  Triage_Run run;
  run.n_GPS = 3;
  run.GPS_Elon = {10, 10.5, 20};
  run.GPS_Nlat = {40, 40, 40};
  // One-based run benchmark of each .GPS entry, 0 for one left out: a vector snapped to the first
  // entry belongs to run benchmark 2.
  run.GPS_to_bench = {2, 0, 1};
  run.n_bench = 2;
  return run;
}

const char* head = "title\nsecond\n=====\nfourth\n";

}  // namespace

TEST(KindLines, KeywordsAtColumnOneOverTheirOwnLength) {
  EXPECT_EQ(triage::kind_line_class("REFERENCE-FRAME rotation"), 1);
  EXPECT_EQ(triage::kind_line_class("VOLCANOES"), 2);
  EXPECT_EQ(triage::kind_line_class("OPENING CRACK"), 2);
  EXPECT_EQ(triage::kind_line_class("OPENING CRAC"), 0);
  EXPECT_EQ(triage::kind_line_class(" EXTRA"), 0);
  EXPECT_EQ(triage::kind_line_class("post-seismic"), 0);
  EXPECT_EQ(triage::kind_line_class("POST-SEISMIC"), 2);
}

TEST(PerturbationLog, SnappingReplacingAndDropping) {
  const std::string path = temp_log(std::string(head) +
                                    "REFERENCE-FRAME\nt1\nt2\nh\n"
                                    "10.1 40 1 2\n"      // run benchmark 2
                                    "370.05 40.0 3 4\n"  // the same one, 360 degrees on: replaces
                                    "10.4 40 9 9 extra\n"  // left-out benchmark, 0.4 from the nearest run benchmark
                                    "19.9, 40.1, 5, 6\n"
                                    "-----\n"
                                    "EXTRA in the next block\nu1\nu2\nh\n-----\n=====\nfooter\n=====\n");
  ConsoleCapture con(path + "\n\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run = two_of_three();
  triage::Read_Perturbation_Log(run);
  ASSERT_EQ(run.n_perturb, 2);
  EXPECT_TRUE(run.any_frame_pert);
  EXPECT_TRUE(run.any_local_pert);
  EXPECT_EQ(run.pert_class, (std::vector<std::int32_t>{1, 2}));
  EXPECT_EQ(run.pert_kind[1], "EXTRA in the ne");
  // Two components per run benchmark, one perturbation after the other. 19.9 40.1 snaps to the
  // third .GPS entry, run benchmark 1, giving 5, 6; 370.05 less 360 is 10.05, so 3, 4 overwrite 1,
  // 2 at benchmark 2. The 9, 9 line is nearest the entry at 10.5, which maps to 0. The second
  // block has no vectors and stays zero.
  EXPECT_EQ(run.pert_vectors, (std::vector<double>{5, 6, 3, 4, 0, 0, 0, 0}));
  EXPECT_NE(log.str().find("\nCan you confirm that this is the RIGHT log file?\n T\n"), std::string::npos);
  triage::close_run_log();
}

TEST(PerturbationLog, ShortVectorLineIsAnInputError) {
  const std::string path = temp_log(std::string(head) + "VOLCANO\nt1\nt2\nh\n10 40 1\n-----\n");
  ConsoleCapture con(path + "\n\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run = two_of_three();
  rt::RunStop stop = expect_stop([&] { triage::Read_Perturbation_Log(run); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_NE(con.err.str().find("line 9 of"), std::string::npos);
  triage::close_run_log();
}

TEST(PerturbationLog, NumbersTooLargeForTheArithmeticAreInputErrors) {
  for (const char* vline : {"1e308 40 1 2", "10 -1e300 1 2", "10 40 1e21 2", "10 40 1 -1e300"}) {
    const std::string path = temp_log(std::string(head) + "VOLCANO\nt1\nt2\nh\n10 40 1 2\n" + vline + "\n-----\n");
    ConsoleCapture con(path + "\n\n");
    std::ostringstream log;
    triage::redirect_run_log(log);
    Triage_Run run = two_of_three();
    rt::RunStop stop = expect_stop([&] { triage::Read_Perturbation_Log(run); });
    EXPECT_EQ(stop.status, 2) << vline;
    EXPECT_NE(con.err.str().find("line 10 of"), std::string::npos) << vline;
    triage::close_run_log();
  }
}
