#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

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

// A FIFO would make an ordinary open wait for a writer for ever; a device
// never ends.  Neither is a file to read, and the open returns at once.
TEST(TextFile, RefusesFifosAndDevicesWithoutWaiting) {
  const std::string fifo = rt_test::temp_path("text_file_test_fifo");
  ::unlink(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  const std::string device_link = rt_test::temp_path("text_file_test_zero");
  ::unlink(device_link.c_str());
  ASSERT_EQ(symlink("/dev/zero", device_link.c_str()), 0);
  const std::string file_link = rt_test::temp_path("text_file_test_link");
  const std::string target = rt_test::temp_path("text_file_test_target.txt");
  std::ofstream(target, std::ios::binary) << "x\n";
  ::unlink(file_link.c_str());
  ASSERT_EQ(symlink(target.c_str(), file_link.c_str()), 0);
  for (const std::string& path : {fifo, device_link, std::string("/dev/null"), std::string("/dev/stdin")}) {
    rt::TextFile f;
    EXPECT_FALSE(f.open(path)) << path;
    EXPECT_FALSE(f.is_open()) << path;
  }
  rt::TextFile f;
  EXPECT_TRUE(f.open(file_link));   // a link to a regular file is that file
  std::string_view line;
  ASSERT_EQ(f.next(line), rt::TextFile::Status::Ok);
  EXPECT_EQ(line, "x");
}
