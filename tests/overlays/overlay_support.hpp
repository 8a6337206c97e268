// Pages and error stops for the legend and colour tests: a letter page on the
// test model in a fresh folder, the lines drawn on it, and runs that must stop
// with a given message.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_state.hpp"
#include "illustrator/ai_style.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"
#include "tests/support/test_models.hpp"

namespace ov_test {

using Lines = std::vector<std::string>;

inline std::filesystem::path scratch_dir() { return rt_test::test_folder("rt_ov"); }

// After a stop in the middle of a page: the file closed, no page, path or
// group open, so that the next case can begin a page.
inline void abandon_page() {
  Reset_Illustrator_State();
}

struct Reserve {
  bool titles = false;
  bool right = false;
  bool bottom = false;
  bool color = true;
};

// Letter landscape, printable box 14..781 x 14..596, a white page.
class Page {
 public:
  explicit Page(Reserve r = {}) : dir_(scratch_dir()), file_(dir_ / "legend.ai") {
    con_.emplace();   // the page banners stay out of the test log
    std::filesystem::remove(file_);
    Select_Paper(792.0, 612.0);
    Black_Background(false);
    DDefine_Margins(16.0, 14.0, 11.0, 14.0);
    bool model_ok = false, new_ok = false;
    DBegin_Page(rt_test::render_model_ai(), model_ok, file_.string(), new_ok, r.color, r.titles,
                r.right, r.bottom);
    ok_ = model_ok && new_ok;
  }
  ~Page() {
    if (ai_page().ai_page_open) abandon_page();
    con_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;
  bool ok() const { return ok_; }
  const std::filesystem::path& file() const { return file_; }

  // After finish: true when Ghostscript renders the file without error.
  bool renders() const {
    const std::string log = (dir_ / "gs.log").string();
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -g792x612 -sDEVICE=nullpage '" +
                                file_.string() + "' >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    return status == 0 && text.str().find("Error") == std::string::npos;
  }

  // Ends the page; the lines drawn after the background, up to the trailer.
  Lines finish() {
    DEnd_Page();
    con_.reset();
    std::ifstream in(file_, std::ios::binary);
    Lines lines;
    std::string line;
    bool after_background = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("%%PageTrailer", 0) == 0) break;
      if (after_background) lines.push_back(line);
      if (line == "0 A") after_background = true;
    }
    return lines;
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path file_;
  bool ok_ = false;
  std::optional<ConsoleCapture> con_;
};


// Runs code that must stop through the fatal-error notice after the message
// record (its first character is the control character); gives the console.
template <class F>
std::string expect_error(F&& f, const std::string& message) {
  ConsoleCapture con("\n");
  rt::RunStop stop = expect_stop(f);
  EXPECT_EQ(stop.status, 0);
  const std::string notice = "\n" + message.substr(1) + "\n" + std::string(53, '-') +
                             "\nTraceback was called to execute an intentional error:";
  EXPECT_NE(con.text().find(notice), std::string::npos) << con.text();
  return con.text();
}

}  // namespace ov_test
