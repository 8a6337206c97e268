// Pages and runs for the graphics-section tests: a letter page on our model
// .ai file with the chosen reservations, a Mercator about (11 E, 40.5 N) at
// 1:3,000,000, a three-benchmark run, and small files in a scratch folder.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/graphics.hpp"
#include "analysis/run_data.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/uvec.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/temp_files.hpp"

namespace gfx_test {

inline std::filesystem::path scratch() { return rt_test::test_folder("rt_gfx"); }

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened gives an empty
// string, so callers that compare files must rule that out themselves.
inline std::string read_all(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

inline void write_all(const std::filesystem::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

struct Reserve {
  bool titles = true;
  bool right = false;
  bool bottom = true;
  bool color = true;
};

// A page open in a scratch folder (the current folder while it lives).
class Map_Page {
 public:
  // The old folder is recorded before the body changes it; the destructor needs it to go back.
  explicit Map_Page(Reserve r = {}) : dir_(scratch()), old_(std::filesystem::current_path()) {
    // The new page is named by a relative path, so the current folder decides where map.ai lands.
    std::filesystem::current_path(dir_);
    Select_Paper(792.0, 612.0);
    Black_Background(false);
    DDefine_Margins(88.0, 15.0, 18.0, 18.0);
    bool model_ok = false, new_ok = false;
    DBegin_Page(std::string(RT_TEMPLATES_DIR) + "/AI7Frame.ai", model_ok, "map.ai", new_ok, r.color, r.titles,
                r.right, r.bottom);
    // Both the model and the new file must have opened. Tests assert ok() before they draw.
    ok_ = model_ok && new_ok;
    DSet_Zoom(3.0e6);
    Uvec P;
    DLonLat_to_Uvec(11.0, 40.5, P);
    DSet_Mercator(6371000.0, P, 1.5707963267949);
  }
  ~Map_Page() {
    // The error_code overloads keep a failed clean-up from throwing out of the destructor. The old
    // folder is restored first, since some systems refuse to remove the current one.
    std::error_code ec;
    std::filesystem::current_path(old_, ec);
    std::filesystem::remove_all(dir_, ec);
  }
  bool ok() const { return ok_; }
  const std::filesystem::path& dir() const { return dir_; }
  std::filesystem::path file() const { return dir_ / "map.ai"; }
  // Ends the page and gives the file.
  std::string finish() {
    // The page has to be ended before the file is read, or the text could be incomplete.
    DEnd_Page();
    return read_all(file());
  }

 private:
  std::filesystem::path dir_;
  std::filesystem::path old_;
  bool ok_ = false;
};

// Three benchmarks; every class has its own misfits and ellipses.
inline Triage_Run three_benchmarks() {
  Triage_Run run;
  run.title_token = "test_run";
  run.n_bench = 3;
  run.Elon = {10.0, 11.0, 12.0};
  run.Nlat = {40.0, 40.5, 41.0};
  run.sitename = {"SITE_A", "SB", "SITE_C"};
  // Misfits hold two components per benchmark, whereas the ellipse arrays hold one value each.
  run.of_class(1).misfit = {1.0, 0.5, 1.0, 0.5, 1.0, 0.5};
  // In class 2 only the second benchmark has a misfit and an ellipse, which gives the layers
  // zero-sized entries to deal with.
  run.of_class(2).misfit = {0.0, 0.0, 2.0, 0.0, 0.0, 0.0};
  run.of_class(3).misfit = {-2.5, -1.0, -1.5, 0.5, -2.0, -0.2};
  run.of_class(1).vEsig = {1.0, 1.0, 1.0};
  run.of_class(1).vNsig = {0.5, 0.5, 0.5};
  run.of_class(1).corre = {1.0, 1.0, 1.0};
  run.of_class(2).vEsig = {0.0, 1.0, 0.0};
  run.of_class(2).vNsig = {0.0, 1.0, 0.0};
  run.of_class(2).corre = {0.0, 0.2, 0.0};
  run.of_class(3).vEsig = {1.0, 1.0, 1.0};
  run.of_class(3).vNsig = {1.0, 2.0, 1.0};
  run.of_class(3).corre = {0.0, 0.3, -0.3};
  run.any_frame_pert = true;
  run.any_local_pert = true;
  return run;
}

inline std::size_t count_lines(const std::string& file, const std::string& line) {
  std::size_t n = 0;
  std::istringstream in(file);
  std::string l;
  while (std::getline(in, l)) {
    // Dropping the carriage return lets the same expected line match files with either kind of
    // line end.
    if (!l.empty() && l.back() == '\r') l.pop_back();
    if (l == line) ++n;
  }
  return n;
}

inline std::size_t count_of(const std::string& text, const std::string& piece) {
  std::size_t n = 0;
  // The search resumes behind each match, so overlapping ones are not counted: \"aa\" occurs twice
  // in \"aaaa\". The piece must not be empty, as the search would then stay in place forever.
  for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + piece.size())) ++n;
  return n;
}

}  // namespace gfx_test
