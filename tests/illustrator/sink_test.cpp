/*
 * Checks the writer beneath the page code: lines go out trimmed and end in CRLF, while group
 * openers are held back until an ordinary line or the close writes them, or they are withdrawn.
 * Creation must come before the first line and fails on an existing file. The last test kills a
 * child process to see what has reached the disk.
 */
#include "illustrator/ai_sink.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>

#include <unistd.h>

#include "illustrator/ai_style.hpp"
#include "console/runtime.hpp"
#include "tests/illustrator/page_fixture.hpp"
#include "tests/support/temp_files.hpp"

namespace {

using namespace ai_test;

TEST(Sink, TrimsBlanksEndsLinesInCrlfAndHoldsOpenersBack) {
  enter_scratch_folder();
  AiSink sink;
  ASSERT_TRUE(sink.create("n.ai"));
  sink.line("kept   ");
  sink.line("   ");
  sink.opener("u");
  sink.opener("*u  ");
  EXPECT_EQ(sink.last_pending(), "*u");
  EXPECT_TRUE(sink.withdraw());
  EXPECT_EQ(sink.last_pending(), "u");
  // Set by hand to show that an ordinary line clears it.
  ai_grouping().ai_group_just_begun = true;
  sink.line(" x y m");
  EXPECT_FALSE(ai_grouping().ai_group_just_begun);
  EXPECT_EQ(sink.last_pending(), "");
  EXPECT_FALSE(sink.withdraw());
  sink.opener("u");   // still held at the close: written then
  sink.close();
  EXPECT_EQ(file_bytes("n.ai"), "kept\r\n\r\nu\r\n x y m\r\nu\r\n");
}

TEST(Sink, NeverTouchesAnExistingFile) {
  enter_scratch_folder();
  write_file("n.ai", "old");
  AiSink sink;
  EXPECT_FALSE(sink.create("n.ai"));
  EXPECT_FALSE(sink.is_open());
  EXPECT_FALSE(sink.create("no_such_folder/n.ai"));
  EXPECT_EQ(file_bytes("n.ai"), "old");
}

// Status 2 marks a run-time error, unlike the 0 of the intentional stops that expect_error checks.
TEST(Sink, WritingWithNoFileOpenIsARunTimeError) {
  ConsoleCapture con;
  AiSink sink;
  rt::RunStop stop = expect_stop([&] { sink.line("x"); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(con.err.str(), " RUNTIME ERROR: A line was written with no new .ai file open.\n");
}

// An interrupt puts every line written so far on disk (held-back openers
// stay held) and ends the process by the signal.
TEST(SinkDeathTest, AnInterruptKeepsTheLinesWrittenSoFar) {
  const std::string path = rt_test::temp_path("interrupted.ai");
  const std::string long_line(3 << 20, 'x');   // longer than the buffer
  // Two endings: a short last line that still fits the buffer, and one of 3 MB that cannot.
  for (const std::string& last : {std::string("last"), long_line}) {
    // The second round needs the file gone, or create would fail and the child would exit with 3.
    std::remove(path.c_str());
    EXPECT_EXIT(
        {
          rt::catch_interrupts();
          AiSink& sink = ai_sink();   // the one the handler writes
          if (!sink.create(path)) _exit(3);
          for (int k = 0; k < 20000; ++k) sink.line("  12.5 34.5 l");
          sink.line(last);
          sink.opener("u");
          raise(SIGINT);
          _exit(0);
        },
        ::testing::KilledBySignal(SIGINT), "");
    std::string expected;
    for (int k = 0; k < 20000; ++k) expected += "  12.5 34.5 l\r\n";
    EXPECT_EQ(file_bytes(path), expected + last + "\r\n") << last.size();
  }
  std::remove(path.c_str());
}

}  // namespace
