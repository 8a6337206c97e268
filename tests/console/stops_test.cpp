/*
 * Checks the console stop routines as a user meets them: ConsoleCapture feeds the answers and
 * collects the output, expect_stop hands back the RunStop that ends a call, and write_stop puts it
 * out before the transcript is compared. The last two tests look at floating-point traps instead,
 * the first of them in a child process.
 */
#include "console/stops.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <string>

#include "console/runtime.hpp"
#include "tests/support/console_capture.hpp"

namespace {

std::string data(const char* name) { return std::string(RT_TEST_DATA) + "/" + name; }

TEST(Traceback, WritesItsNoticeWaitsAndStopsWithAnEmptyLine) {
  ConsoleCapture con("anything\n");
  rt::RunStop stop = expect_stop([] { Traceback(); });
  rt::write_stop(stop);
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.text(),
            "\n-----------------------------------------------------"
            "\nTraceback was called to execute an intentional error:"
            "\n"
            "\nAfter you read this notice, press [Enter]"
            "\nto stop the program (no other option): "
            "\n");
}

TEST(Traceback, EndOfConsoleInputIsARunTimeError) {
  ConsoleCapture con("");
  rt::RunStop stop = expect_stop([] { Traceback(); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(con.err.str(), " RUNTIME ERROR: End of file on the console input (standard input).\n");
}

TEST(PressEnter, PromptsAndReadsOneLine) {
  // Two lines go in so that the second read can show that Press_Enter took exactly one, its CR
  // included.
  ConsoleCapture con("x\r\nnext\n");
  Press_Enter();
  EXPECT_EQ(con.text(), "\nPress [Enter]...");
  EXPECT_EQ(rt::read_console_line(), "next");
}

struct TabCase {
  const char* file;
  const char* transcript;   // empty: no TAB, file rewound
};

const TabCase tab_cases[] = {
    {"tab_line3.txt",
     "\nERROR: The TAB character (ht; ASCII decimal 009 = hexadecimal 0x09)"
     "\nwas found in this input file at line #      3, byte #  10"
     "\nTABs cause fatal errors in FORMATted READ operations, and must be"
     "\nreplaced by spaces.  The program will now STOP."
     "\nPress [Enter]..."
     "\nStop - Program terminated."},
    {"no_tabs.txt", ""},
    {"empty.txt", ""},
    {"tab_col513.txt", ""},
};

TEST(CheckForTABs, ReportsTheFirstTabOrRewinds) {
  for (const auto& c : tab_cases) {
    ConsoleCapture con("\n");
    rt::TextFile f;
    ASSERT_TRUE(f.open(data(c.file))) << c.file;
    if (*c.transcript) {
      rt::RunStop stop = expect_stop([&] { Check_for_TABs(f); });
      rt::write_stop(stop);
      EXPECT_EQ(stop.status, 0);
      EXPECT_EQ(con.text(), c.transcript) << c.file;
    } else {
      Check_for_TABs(f);
      EXPECT_EQ(con.text(), "") << c.file;
      std::string_view line;
      // Line number 0 and a first line that can still be read show the rewind.
      EXPECT_EQ(f.line_number(), 0);
      rt::TextFile::Status s = f.next(line);
      if (std::string(c.file) == "empty.txt") {
        EXPECT_EQ(s, rt::TextFile::Status::End);
      } else {
        EXPECT_EQ(s, rt::TextFile::Status::Ok);
        EXPECT_EQ(f.line_number(), 1);
        // The first letter tells no_tabs.txt from tab_col513.txt, so a new row without a
        // transcript needs its own text here.
        EXPECT_NE(line.find(c.file[0] == 'n' ? "no tabs here" : "xxxx"), std::string_view::npos);
        EXPECT_NE(line.back(), '\r');
      }
    }
  }
}

TEST(FloatingPointMode, ADivisionByZeroEndsTheRunWithTheTrapReport) {
  // volatile keeps the division for run time. No trap is turned on here, so the process must
  // already have it enabled.
  EXPECT_EXIT(
      {
        volatile double zero = 0.0;
        volatile double one = 1.0;
        volatile double r = one / zero;
        (void)r;
      },
      ::testing::ExitedWithCode(2), "RUNTIME ERROR: floating-point exception: division by zero");
}

TEST(FloatingPointMode, UnderflowFlushesToZeroWithoutATrap) {
  // The exact product, 1e-600, is far below the smallest double.
  volatile double tiny = 1e-300;
  volatile double r = tiny * tiny;
  EXPECT_EQ(r, 0.0);
  // Overflow must still trap, so the quiet result above does not come from traps being off
  // altogether.
  EXPECT_NE(fegetexcept() & FE_OVERFLOW, 0);
}

}  // namespace
