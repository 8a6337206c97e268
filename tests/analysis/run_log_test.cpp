/*
 * Checks the run log from its header and banner to its file locking and failure stops. The log is
 * shared state that a test either redirects to a string stream or opens as a real file inside a
 * temporary current folder. Messages go to console and log in slightly different forms, so both
 * texts are compared exactly. The file tests also fix the order of events: the lock is taken
 * before the old log is emptied, and it outlives the closing of the log until the reset.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "analysis/run_log.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

namespace {

int count(const std::string& s, const std::string& what) {
  int c = 0;
  // Stepping on by one character counts overlapping matches too.
  for (std::size_t p = s.find(what); p != std::string::npos; p = s.find(what, p + 1)) ++c;
  return c;
}

}  // namespace

TEST(RunLog, HeaderLineIsBlankPadded) {
  EXPECT_EQ(triage::log_header_line(2026, 9, 5, 9, 5, 3),
            "Resid_Triage_log.txt, produced on 2026. 9. 5 at  9: 5: 3");
  EXPECT_EQ(triage::log_header_line(2026, 12, 21, 23, 59, 10),
            "Resid_Triage_log.txt, produced on 2026.12.21 at 23:59:10");
}

TEST(RunLog, BannerPausesThreeTimesAndLogHasSingleEmptyLines) {
  ConsoleCapture con("a\nb\nc\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  triage::set_clock_for_tests([] {
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 126 and 8 give the 2026. 9. of the
    // header.
    t.tm_year = 126;
    t.tm_mon = 8;
    t.tm_mday = 5;
    t.tm_hour = 9;
    t.tm_min = 5;
    t.tm_sec = 3;
    return t;
  });
  triage::write_header_and_banner();
  const std::string out = con.text();
  EXPECT_EQ(count(out, "Press [Enter]..."), 3);
  EXPECT_EQ(out.substr(0, 25), "\n\nPROGRAM Resid_Triage:\n\n");
  EXPECT_NE(out.find("\n\nPress [Enter]...\n\nThen, uses LAPACK to perform"), std::string::npos);
  EXPECT_NE(out.find("\nrelative to the relevant uncertainty ellipses.\n\n"), std::string::npos);
  EXPECT_EQ(out.substr(out.size() - 18), "\n\nPress [Enter]...");
  const std::string l = log.str();
  EXPECT_EQ(l.substr(0, l.find('\n')), "Resid_Triage_log.txt, produced on 2026. 9. 5 at  9: 5: 3");
  EXPECT_EQ(count(l, "Press"), 0);
  EXPECT_NE(l.find("\nuser was told to remove them, using Prune_Sites).\n\nThen, uses LAPACK"), std::string::npos);
  EXPECT_NE(l.find("\n    hydrologic opening of mode-1 cracks, very slow landslides, ...);\n"), std::string::npos);
  EXPECT_EQ(l.find("\n\n\n"), std::string::npos);
  // 39 banner lines less the four empty lines around the two inner pauses.
  EXPECT_EQ(count(l, "\n"), 1 + 39 - 2);
  triage::close_run_log();
}

TEST(RunLog, MessagesToBothAndTheErrorStop) {
  ConsoleCapture con("anything typed\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  triage::both(" ERROR: one");
  // With a second argument the log gets that text as it stands, leading blanks included; with one
  // argument the leading blank is dropped. The console breaks the line before each message, the
  // log after it.
  triage::both(" two", "  two, log form");
  triage::both_empty();
  rt::RunStop stop = expect_stop([] { triage::error_stop(); });
  rt::write_stop(stop);
  // The stop after an error message still ends with status 0, unlike the run-time errors below,
  // which end with 2.
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.text(), "\nERROR: one\ntwo\n\nPress [Enter]...\nStop - Program terminated.");
  EXPECT_EQ(log.str(), "ERROR: one\n  two, log form\n\n");
  triage::close_run_log();
}

TEST(RunLogDeathTest, DivisionByZeroEndsWithTheRunTimeReport) {
  // The statement runs in a child process, so its exit does not end the test program. The volatile
  // operands keep the division from being folded away, as it has to trap at run time to produce
  // the report.
  EXPECT_EXIT(
      {
        volatile double zero = 0.0;
        volatile double x = 1.0 / zero;
        (void)x;
      },
      ::testing::ExitedWithCode(2), "RUNTIME ERROR: floating-point exception: division by zero");
}

namespace {

std::string file_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The test's own folder as the current folder while it lives.
struct In_Folder {
  // Members are initialised in this order before the constructor body runs, so old holds the
  // folder from before the change. The destructor goes back there first, so that the folder it
  // removes is no longer the current one.
  std::filesystem::path dir = rt_test::test_folder("rt_log");
  std::filesystem::path old = std::filesystem::current_path();
  In_Folder() { std::filesystem::current_path(dir); }
  ~In_Folder() {
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
};

}  // namespace

TEST(RunLog, EveryLineIsInTheFileWhenItIsLogged) {
  In_Folder folder;
  { std::ofstream(triage::log_file_name) << "an earlier run's log, longer than this one\n"; }
  ConsoleCapture con;
  triage::open_run_log();
  EXPECT_EQ(file_text(triage::log_file_name), "");
  triage::log_line("first");
  triage::both(" second");
  // Read through a separate stream while the log is still open, so a line left in the log's buffer
  // would be absent here.
  EXPECT_EQ(file_text(triage::log_file_name), "first\nsecond\n");
  triage::close_run_log();
  // Logging after the close is neither an error nor a write.
  triage::log_line("after the close");
  EXPECT_EQ(file_text(triage::log_file_name), "first\nsecond\n");
}

// Another run holding the folder's log: refused before the log is touched.
TEST(RunLog, ASecondRunInTheFolderIsRefusedAndTheFirstRunsLogKept) {
  In_Folder folder;
  ConsoleCapture con;
  const std::string first_log = "Resid_Triage_log.txt, produced on ...\nthe first run's lines\n";
  { std::ofstream(triage::log_file_name) << first_log; }
  // Opened without O_TRUNC, so the first run's text survives. A flock lock belongs to the open
  // file description, so this second descriptor conflicts with open_run_log as another process
  // would, even though both are in one process.
  const int other = ::open(triage::log_file_name, O_WRONLY);
  ASSERT_GE(other, 0);
  ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
  const rt::RunStop stop = expect_stop([] { triage::open_run_log(); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(con.err.str(),
            " RUNTIME ERROR: Resid_Triage_log.txt is in use by another run of Resid_Triage in this folder.\n");
  EXPECT_EQ(file_text(triage::log_file_name), first_log);
  ::close(other);

  // Once it has ended, the folder is free; this run holds it to its end,
  // after its log is closed too.
  triage::open_run_log();
  EXPECT_EQ(file_text(triage::log_file_name), "");
  triage::close_run_log();
  const int next = ::open(triage::log_file_name, O_WRONLY);
  // Closing the log ends the writing but keeps the lock; only the reset below lets another
  // descriptor take it. LOCK_NB makes the refused attempt return at once.
  EXPECT_NE(flock(next, LOCK_EX | LOCK_NB), 0);
  triage::reset_run_log();
  EXPECT_EQ(flock(next, LOCK_EX | LOCK_NB), 0);
  ::close(next);
}

TEST(RunLog, ALogThatIsNoFileIsRefusedWithoutWaiting) {
  In_Folder folder;
  ConsoleCapture con;
  // A plain open of a FIFO for writing blocks until a reader appears, and none ever does here, so
  // such an open would hang the test instead of reaching the stop.
  ASSERT_EQ(mkfifo(triage::log_file_name, 0600), 0);
  const rt::RunStop stop = expect_stop([] { triage::open_run_log(); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(con.err.str(), " RUNTIME ERROR: Cannot open Resid_Triage_log.txt for writing.\n");
}

TEST(RunLog, AWriteThatFailsIsTheWriteError) {
  ConsoleCapture con;
  std::ostringstream log;
  // With badbit set beforehand every insertion fails, so the first logged line must already raise
  // the stop.
  log.setstate(std::ios::badbit);
  triage::redirect_run_log(log);
  const rt::RunStop stop = expect_stop([] { triage::log_line("lost"); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(con.err.str(), " RUNTIME ERROR: Write error on Resid_Triage_log.txt.\n");
}
