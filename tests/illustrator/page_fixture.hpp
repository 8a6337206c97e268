// Pages for the page-writer tests: a fresh folder per test, the fixture
// model, and the new file's lines.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "tests/support/console_capture.hpp"

namespace ai_test {

inline std::string fixture(const char* name) { return std::string(RT_TEST_DATA) + "/" + name; }

// Work in a fresh folder of its own (the test entry goes back to the
// starting folder before the next test); the folders are removed when the
// process ends.
inline std::vector<std::string>& scratch_folders() {
  static std::vector<std::string> folders;
  return folders;
}

inline std::string enter_scratch_folder() {
  char pattern[] = "/tmp/rt_ai_XXXXXX";
  const char* dir = mkdtemp(pattern);
  if (dir == nullptr || chdir(dir) != 0) {
    ADD_FAILURE() << "no scratch folder";
    return std::string();
  }
  if (scratch_folders().empty()) {
    std::atexit([] {
      std::error_code ignored;
      for (const std::string& f : scratch_folders()) std::filesystem::remove_all(f, ignored);
    });
  }
  scratch_folders().push_back(dir);
  return dir;
}

inline std::string file_bytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

inline bool file_exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

// The lines of a new .ai file; every line must end in CRLF.
inline std::vector<std::string> ai_lines(const std::string& path) {
  std::string bytes = file_bytes(path);
  std::vector<std::string> lines;
  std::size_t at = 0;
  while (at < bytes.size()) {
    std::size_t end = bytes.find("\r\n", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "line without CRLF at the end of " << path;
      break;
    }
    std::string line = bytes.substr(at, end - at);
    EXPECT_EQ(line.find('\n'), std::string::npos) << "bare LF in " << path;
    lines.push_back(line);
    at = end + 2;
  }
  return lines;
}

// The lines written between the background block's "0 A" and "%%PageTrailer".
inline std::vector<std::string> drawing_lines(const std::string& path) {
  std::vector<std::string> all = ai_lines(path);
  std::vector<std::string> out;
  bool in = false;
  for (const std::string& l : all) {
    if (l == "%%PageTrailer") break;
    if (in) out.push_back(l);
    if (l == "0 A") in = true;
  }
  return out;
}

// Letter landscape with the printable box 14, 781, 14, 596 (margins top 16,
// left 14, right 11, bottom 14), a white page, on the fixture model.
inline void set_up_letter() {
  Select_Paper(792.0, 612.0);
  Black_Background(false);
  DDefine_Margins(16.0, 14.0, 11.0, 14.0);
}

inline void begin_letter_page(const std::string& new_name = "t.ai", bool titles = false, bool right = false,
                              bool bottom = false) {
  set_up_letter();
  bool model_ok = false, new_ok = false;
  DBegin_Page(fixture("model7.ai"), model_ok, new_name, new_ok, true, titles, right, bottom);
  ASSERT_TRUE(model_ok);
  ASSERT_TRUE(new_ok);
}

// Runs code that must stop with the given first message line, then the
// fatal-error notice.
template <class F>
void expect_error(F&& f, const std::string& message) {
  ConsoleCapture con("\n");
  rt::RunStop stop = expect_stop(f);
  EXPECT_EQ(stop.status, 0);
  const std::string notice = "\n" + message.substr(1) + "\n" + std::string(53, '-') +
                             "\nTraceback was called to execute an intentional error:";
  const std::size_t at = con.text().find("\nERROR: ");
  EXPECT_EQ(con.text().substr(at == std::string::npos ? 0 : at, notice.size()), notice) << con.text();
}

}  // namespace ai_test
