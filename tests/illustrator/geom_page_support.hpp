// A letter page on the test model for the clipping, text and raster tests:
// opens it, and after the drawing ends it and gives back the body lines (what
// was drawn after the background) and whether Ghostscript renders the file.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "tests/support/temp_files.hpp"
#include "tests/support/test_models.hpp"

namespace geom_test {

inline std::string model_path() { return rt_test::render_model_ai(); }

inline std::filesystem::path scratch_dir() { return rt_test::test_folder("rt_geom"); }

// Letter landscape with the printable box 14..781 x 14..596: the map window
// is 25.5..769.5 x 25.5..583.0.
class Page {
 public:
  explicit Page(const std::string& name = "page.ai", const std::string& model = model_path())
      : dir_(scratch_dir()), file_(dir_ / name) {
    std::filesystem::remove(file_);
    Select_Paper(792.0, 612.0);
    Black_Background(false);
    DDefine_Margins(16.0, 14.0, 11.0, 14.0);
    bool model_ok = false, new_ok = false;
    DBegin_Page(model, model_ok, file_.string(), new_ok, true, false, false, false);
    ok_ = model_ok && new_ok;
  }
  ~Page() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& file() const { return file_; }

  // Ends the page and reads the file (CRLF kept).
  std::string finish() {
    DEnd_Page();
    std::ifstream in(file_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The lines after the background rectangle, up to "%%PageTrailer", CR
  // removed; colour lines (" 0 X", " 0 x") are left out when asked.
  static std::vector<std::string> body(const std::string& file, bool drop_colors = true) {
    std::vector<std::string> lines;
    std::istringstream in(file);
    std::string line;
    bool after_background = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (line.rfind("%%PageTrailer", 0) == 0) break;
      if (!after_background) {
        after_background = line == "0 A";
        continue;
      }
      const bool color = line.size() > 4 && (line.ends_with(" 0 X") || line.ends_with(" 0 x"));
      if (drop_colors && color) continue;
      lines.push_back(line);
    }
    return lines;
  }

  // Renders the file with Ghostscript; true when it renders without error.
  // With a ppm path the page is written there as a 72 dpi raw PPM.
  bool renders(const std::string& ppm = "") const {
    const std::string out = ppm.empty() ? "-sDEVICE=nullpage" : "-sDEVICE=ppmraw -sOutputFile=" + ppm;
    const std::string log = (dir_ / "gs.log").string();
    const std::string command = "gs -q -dSAFER -dBATCH -dNOPAUSE -r72 -g792x612 " + out + " '" +
                                file_.string() + "' >'" + log + "' 2>&1";
    const int status = std::system(command.c_str());
    std::ifstream in(log);
    std::ostringstream text;
    text << in.rdbuf();
    gs_log_ = text.str();
    return status == 0 && gs_log_.find("Error") == std::string::npos;
  }
  const std::string& gs_log() const { return gs_log_; }

 private:
  std::filesystem::path dir_;
  std::filesystem::path file_;
  bool ok_ = false;
  mutable std::string gs_log_;
};

}  // namespace geom_test
