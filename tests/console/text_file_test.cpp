/*
 * Checks that open accepts a regular file and refuses a folder or a missing path.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "console/text_file.hpp"
#include "tests/support/temp_files.hpp"

TEST(TextFile, OpensFilesOnly) {
  const std::string path = rt_test::temp_path("text_file_test_lines.txt");
  std::ofstream(path, std::ios::binary) << "one\r\ntwo\n";
  rt::TextFile f;
  ASSERT_TRUE(f.open(path));
  std::string_view line;
  ASSERT_EQ(f.next(line), rt::TextFile::Status::Ok);
  EXPECT_EQ(line, "one");
  // f still holds the first file here, so a refused open must also leave it closed.
  EXPECT_FALSE(f.open(rt_test::temp_folder().string()));   // a folder
  EXPECT_FALSE(f.is_open());
  EXPECT_FALSE(f.open(rt_test::temp_path("text_file_test_missing.txt")));
}
