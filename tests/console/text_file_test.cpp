#include <gtest/gtest.h>

#include <fstream>

#include "console/text_file.hpp"

TEST(TextFile, OpensFilesOnly) {
  const std::string path = ::testing::TempDir() + "/text_file_test_lines.txt";
  std::ofstream(path, std::ios::binary) << "one\r\ntwo\n";
  rt::TextFile f;
  ASSERT_TRUE(f.open(path));
  std::string_view line;
  ASSERT_EQ(f.next(line), rt::TextFile::Status::Ok);
  EXPECT_EQ(line, "one");
  EXPECT_FALSE(f.open(::testing::TempDir()));   // a folder
  EXPECT_FALSE(f.is_open());
  EXPECT_FALSE(f.open(::testing::TempDir() + "/text_file_test_missing.txt"));
}
