// The model .ai files: the lines the page writer looks for, the line limit, and each file
// rendered on its own as a test sheet.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/render_ai.hpp"

namespace {

namespace fs = std::filesystem;
using rt_test::Rgb;

// Checks the model files first as text, then as rendered pages. The ModelFile tests split a file
// into lines and use only_line to require that each marker occurs once and in the right order; a
// further test compares the two models line by line. The ModelSheet tests render each model with
// Ghostscript and probe colours at fixed page points. Both parameterized suites take their files
// from kModels, so a model added there runs through all of their tests.
const fs::path kTemplates = RT_TEMPLATES_DIR;

struct Model {
  const char* file;
  const char* version;  // the last three characters of the creator line
};
const Model kModels[] = {{"AI7Frame.ai", "7.0"}, {"AI4Frame.ai", "4.0"}};

// getline removes only the line feed, so a carriage return stays in the line and the printable
// ASCII check reports it. A line feed at the end of the file adds no empty last line.
std::vector<std::string> lines_of(const fs::path& file) {
  std::istringstream in(rt_test::read_file(file));
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// Searching backwards from position 0 can match only at the start, so the rest of the line is not
// scanned.
bool starts(const std::string& line, const std::string& prefix) { return line.rfind(prefix, 0) == 0; }

// Index of the only line starting with the prefix; -1 when there is none or more than one.
long only_line(const std::vector<std::string>& lines, const std::string& prefix) {
  long found = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (starts(lines[i], prefix)) {
      if (found >= 0) return -1;
      found = static_cast<long>(i);
    }
  }
  return found;
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Model's namespace. It
// makes messages show the file name.
void PrintTo(const Model& model, std::ostream* os) { *os << model.file; }

class ModelFile : public ::testing::TestWithParam<Model> {};

TEST_P(ModelFile, LinesAreShortPlainAndClean) {
  const std::vector<std::string> lines = lines_of(kTemplates / GetParam().file);
  // read_file returns an empty string for a file it cannot open, and the loop below would then
  // pass without checking anything.
  ASSERT_GT(lines.size(), 10u);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    SCOPED_TRACE("line " + std::to_string(i + 1) + ": " + line);
    EXPECT_LE(line.size(), 200u);
    EXPECT_FALSE(line.empty());
    EXPECT_NE(line.back(), ' ');
    // Bytes beyond ASCII fail whether char is signed or not: they are either negative or above
    // '~'.
    EXPECT_TRUE(std::all_of(line.begin(), line.end(), [](char c) { return c >= ' ' && c <= '~'; }))
        << "only printable ASCII, no tabs or carriage returns";
  }
}

TEST_P(ModelFile, HoldsEveryLineTheWriterLooksForOnce) {
  const std::vector<std::string> lines = lines_of(kTemplates / GetParam().file);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "%!PS-Adobe-3.0 EPSF-3.0");

  const long creator = only_line(lines, "%%Creator: Adobe Illustrator(TM)");
  ASSERT_GE(creator, 0);
  const std::string& c = lines[static_cast<std::size_t>(creator)];
  // The matched prefix is longer than three characters, so the subtraction cannot wrap around.
  EXPECT_EQ(c.substr(c.size() - 3), GetParam().version);

  const long end_comments = only_line(lines, "%%EndComments");
  ASSERT_GE(end_comments, 0);
  for (const char* prefix : {"%%Title: (", "%%BoundingBox:", "%%HiResBoundingBox:", "%%CMYKCustomColor:",
                             "%AI3_TileBox:", "%AI5_ArtSize:", "%%PageOrigin:", "%%AI3_PaperRect:",
                             "%%AI3_Margin:"}) {
    SCOPED_TRACE(prefix);
    const long at = only_line(lines, prefix);
    EXPECT_GE(at, 0);
    EXPECT_LT(at, end_comments) << "belongs to the header comments";
  }
  const long custom = only_line(lines, "%%CMYKCustomColor:");
  ASSERT_GE(custom, 0);
  const std::string& background = lines[static_cast<std::size_t>(custom)];
  EXPECT_EQ(background.substr(background.size() - 13), " (background)");
  // Searched by hand because the prefix "%%+ 0" alone may fit other continuation lines; the name
  // in parentheses decides.
  long foreground = -1;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (starts(lines[i], "%%+ 0") && lines[i].find("(foreground)") != std::string::npos) {
      EXPECT_EQ(foreground, -1) << "a second foreground line";
      foreground = static_cast<long>(i);
    }
  }
  EXPECT_EQ(foreground, custom + 1) << "the foreground line follows the background line";

  const long prolog = only_line(lines, "%%BeginProlog");
  const long setup = only_line(lines, "%%BeginSetup");
  const long setup_end = only_line(lines, "%%EndSetup");
  const long cut = only_line(lines, "u % KXQ begin cut");
  const long cut_end = only_line(lines, "U % KXQ end cut");
  const long trailer = only_line(lines, "%%PageTrailer");
  // only_line gives -1 for a missing or repeated marker. That is never greater than the index
  // before it, so such a marker fails a comparison here as well.
  EXPECT_LT(end_comments, prolog);
  EXPECT_LT(prolog, setup);
  EXPECT_LT(setup, setup_end);
  EXPECT_LT(setup_end, cut);
  EXPECT_LT(cut, cut_end);
  EXPECT_LT(cut_end, trailer);

  // Comparing the whole tail also rules out extra lines between these five or after "%%EOF".
  const std::vector<std::string> tail(lines.begin() + trailer, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"%%PageTrailer", "showpage", "%%Trailer", "end", "%%EOF"}));
}

// Test names may not contain the dot of the file name, so the first three characters are used:
// "AI7" and "AI4". They must differ between models.
INSTANTIATE_TEST_SUITE_P(Templates, ModelFile, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 3); });

TEST(ModelFiles, DifferOnlyInCreatorAndTitle) {
  const std::vector<std::string> seven = lines_of(kTemplates / "AI7Frame.ai");
  const std::vector<std::string> four = lines_of(kTemplates / "AI4Frame.ai");
  // Fatal, because the loop uses the index of one file for both.
  ASSERT_EQ(seven.size(), four.size());
  for (std::size_t i = 0; i < seven.size(); ++i) {
    if (starts(seven[i], "%%Creator:")) {
      EXPECT_EQ(four[i], "%%Creator: Adobe Illustrator(TM) 4.0");
    } else if (starts(seven[i], "%%Title:")) {
      EXPECT_EQ(four[i], "%%Title: (AI4Frame.ai)");
    } else {
      EXPECT_EQ(seven[i], four[i]) << "line " << i + 1;
    }
  }
}

bool red(const Rgb& p) { return p.r > 200 && p.g < 60; }
bool yellow(const Rgb& p) { return p.r > 200 && p.g > 200 && p.b < 80; }
bool white(const Rgb& p) { return p.r > 245 && p.g > 245 && p.b > 245; }
bool dark(const Rgb& p) { return p.r < 60 && p.g < 60 && p.b < 60; }
// The range overlaps yellow: (255, 255, 0) passes both tests, so this one does not tell the two
// apart.
bool bronze(const Rgb& p) { return p.r > 200 && p.g > 150 && p.b < 120; }
bool sky(const Rgb& p) { return p.r < 180 && p.g > 180 && p.b > 220; }

class ModelSheet : public ::testing::TestWithParam<Model> {};

TEST_P(ModelSheet, RendersAloneAsATestSheet) {
  RT_REQUIRE_GHOSTSCRIPT();
  const rt_test::Rendered page = rt_test::render_ai(kTemplates / GetParam().file);
  // Sizes are in pixels, which equal points at the default 72 dpi. Stopping here keeps the probes
  // from reading a failed or missing image.
  ASSERT_TRUE(rt_test::rendered_cleanly(page, 792, 612));

  struct Probe {
    const char* what;
    double x, y;
    bool (*expect)(const Rgb&);
  };
  const Probe probes[] = {
      {"red_______ swatch", 140, 495, red},
      {"yellow____ swatch", 324, 495, yellow},
      {"foreground swatch", 692, 495, dark},
      {"background swatch", 738, 495, white},
      {"paper outside the art", 5, 5, white},
      {"fill of a filled and stroked box", 670, 250, sky},
      {"stroke of the same box", 600, 250, dark},
      {"compound path", 50, 70, bronze},
      {"hole of the compound path", 86, 110, white},
  };
  for (const Probe& probe : probes) {
    const Rgb seen = page.at(probe.x, probe.y);
    EXPECT_TRUE(probe.expect(seen)) << probe.what << " at (" << probe.x << ", " << probe.y << "): " << seen;
  }
}

TEST_P(ModelSheet, GrayPatternsDarkenSteadilyFromOffWhiteToGray) {
  RT_REQUIRE_GHOSTSCRIPT();
  const rt_test::Rendered page = rt_test::render_ai(kTemplates / GetParam().file);
  ASSERT_TRUE(rt_test::rendered_cleanly(page, 792, 612));
  // Above any possible mean, so the first pattern passes the comparison with its predecessor.
  double previous = 256.0;
  for (int n = 1; n <= 12; ++n) {
    SCOPED_TRACE("Gray" + std::to_string(n));
    const double x = 36.0 + 60.0 * (n - 1);  // swatch n covers x .. x + 52, y 340 .. 410
    // Two points are left out on every side, so the swatch's edge does not enter the mean. For n =
    // 1 this measures x from 38 to 86, for n = 12 from 698 to 746.
    const double mean = page.mean_gray(x + 2, 342, x + 50, 408);
    // Ink rises evenly from 10 to 50 percent, so the expected mean falls from 229.5 at n = 1 to
    // 127.5 at n = 12, about 9.3 a step.
    const double shade = 255.0 * (1.0 - (0.10 + 0.40 * (n - 1) / 11.0));
    EXPECT_NEAR(mean, shade, 8.0);
    // The tolerance of 8 is nearly a whole step, so on its own it would let neighbours come out
    // equal. This asks for a drop of more than 4 each time.
    EXPECT_LT(mean, previous - 4.0) << "darker than the pattern before";
    previous = mean;
    // A flat tone has all its pixels at the mean and would give 0 for both counts. The rectangle
    // holds roughly 3,300 pixels, of which more than 100 must be lighter and more than 100 clearly
    // darker.
    const int light = page.count(x + 2, 342, x + 50, 408, [&](const Rgb& p) { return p.g > mean + 2; });
    const int deep = page.count(x + 2, 342, x + 50, 408, [&](const Rgb& p) { return p.g < mean - 10; });
    EXPECT_GT(light, 100) << "a hatched pattern, not a flat tone";
    EXPECT_GT(deep, 100) << "a hatched pattern, not a flat tone";
  }
}

INSTANTIATE_TEST_SUITE_P(Templates, ModelSheet, ::testing::ValuesIn(kModels),
                         [](const auto& info) { return std::string(info.param.file).substr(0, 3); });

}  // namespace
