// Renders an .ai file with Ghostscript and reads the page back for pixel probes.
//
//   RT_REQUIRE_GHOSTSCRIPT();
//   const rt_test::Rendered page = rt_test::render_ai(path);
//   ASSERT_TRUE(rt_test::rendered_cleanly(page, 767, 582));
//   EXPECT_GT(page.at(100.0, 200.0).r, 200);
//
// The file is run as `gs -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=ppmraw`, so the image
// covers the bounding box of the file. Probes take page coordinates in points.
#pragma once

#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace rt_test {

struct Rgb {
  int r = 0;
  int g = 0;
  int b = 0;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c);

struct Rendered {
  std::string command;        // the command line, for messages
  bool ran = false;           // Ghostscript was started
  int exit_status = -1;       // its exit status (-1: not started or killed)
  std::string out;            // what it wrote to stdout
  std::string err;            // what it wrote to stderr
  std::string image_problem;  // why the image could not be read ("" when it was)
  double dpi = 72.0;
  double llx = 0.0;  // page point at the image's lower-left corner (from the bounding box)
  double lly = 0.0;
  int width = 0;  // image size in pixels
  int height = 0;
  std::vector<unsigned char> rgb;  // rows from the top, three bytes per pixel

  // Pixel by image position, row 0 on top; outside the image: {-1, -1, -1}.
  Rgb pixel(int col, int row) const;
  // Image column and row of the page point (x, y).
  int column_of(double x) const;
  int row_of(double y) const;
  // Pixel under the page point (x, y).
  Rgb at(double x, double y) const;
  // Mean of (r + g + b) / 3 over the pixels of a page rectangle.
  double mean_gray(double x0, double y0, double x1, double y1) const;
  // Pixels of a page rectangle for which the test holds.
  int count(double x0, double y0, double x1, double y1,
            const std::function<bool(const Rgb&)>& test) const;
};

bool ghostscript_available();
// True when the environment variable CI is "true": missing tools are then failures.
bool running_in_ci();

// Renders the file at the given resolution. Never throws for a failed run; the result tells.
Rendered render_ai(const std::filesystem::path& file, double dpi = 72.0);

// Exit status 0, nothing on stderr, an image of the expected size (when given).
::testing::AssertionResult rendered_cleanly(const Rendered& page, int width = 0, int height = 0);

// Reads a whole file as bytes; writes bytes to a file (for tests that assemble pages).
std::string read_file(const std::filesystem::path& file);
void write_file(const std::filesystem::path& file, const std::string& bytes);

// A fresh folder for the files of one test, removed by the destructor.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace rt_test

// Skips the test when Ghostscript is missing, or fails it when running in CI.
#define RT_REQUIRE_GHOSTSCRIPT()                                                  \
  do {                                                                            \
    if (!::rt_test::ghostscript_available()) {                                    \
      if (::rt_test::running_in_ci()) {                                           \
        FAIL() << "Ghostscript (gs) is required in CI but was not found on PATH"; \
      } else {                                                                    \
        GTEST_SKIP() << "Ghostscript (gs) not found on PATH";                     \
      }                                                                           \
    }                                                                             \
  } while (0)
