/*
 * Checks how AiSink turns lines into CRLF file bytes, refuses to create over an existing file, and
 * stops when no file is open. Openers wait in the sink until a real line or the close writes them,
 * and the newest waiting one can be withdrawn.
 */
#include "illustrator/ai_sink.hpp"

#include <gtest/gtest.h>

#include <string>

#include "illustrator/ai_style.hpp"
#include "tests/illustrator/page_fixture.hpp"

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
  // Set by hand, so that the check below shows line() itself clearing the flag.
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
  // Reading the old bytes back proves that the failed create did not truncate the file.
  EXPECT_EQ(file_bytes("n.ai"), "old");
}

TEST(Sink, WritingWithNoFileOpenIsARunTimeError) {
  ConsoleCapture con;
  AiSink sink;
  rt::RunStop stop = expect_stop([&] { sink.line("x"); });
  EXPECT_EQ(stop.status, 2);
  EXPECT_EQ(con.err.str(), " RUNTIME ERROR: A line was written with no new .ai file open.\n");
}

}  // namespace
