/*
 * Draws text and bitmaps on a scratch page, then checks the lines written to the finished file
 * and, for one bitmap, the rendered pixels. The drawn helper covers a whole page from opening to
 * rendering and returns its body lines; expect_refused does the same for calls that must stop, and
 * resets the shared state afterwards because the stop leaves the page open. With colour lines
 * dropped, one text object takes ten lines, and the tests pick lines out by position on that
 * basis.
 */
#include "illustrator/ai_text.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_state.hpp"
#include "tests/illustrator/geom_page_support.hpp"
#include "tests/support/console_capture.hpp"

namespace {

using geom_test::Page;
using Lines = std::vector<std::string>;

// The page is finished before it is rendered, since the renderer needs the complete file. EXPECT
// is used rather than ASSERT because GoogleTest's ASSERT macros return without a value and so
// cannot be used in a function that returns one.
template <class Draw>
Lines drawn(Draw draw, bool drop_colors = true) {
  ConsoleCapture con;
  Page page;
  EXPECT_TRUE(page.ok());
  draw();
  const std::string file = page.finish();
  EXPECT_TRUE(page.renders()) << page.gs_log();
  return Page::body(file, drop_colors);
}

// Runs draw on an open page and expects it to stop with the message.
void expect_refused(const std::function<void()>& draw, const std::string& message,
                    const std::string& model = geom_test::model_path()) {
  ConsoleCapture con("\n");
  Page page("page.ai", model);
  ASSERT_TRUE(page.ok());
  // Opening the page may print text of its own; remembering the length here limits the check to
  // what the refused call printed.
  const std::size_t before = con.text().size();
  rt::RunStop stop = expect_stop(draw);
  EXPECT_EQ(stop.status, 0);
  // With a start position of 0, rfind finds the message only at the very beginning, so this is a
  // prefix test.
  EXPECT_EQ(con.text().substr(before).rfind(message + "\n-----", 0), 0u) << con.text().substr(before);
  // The stop left the page open; start the next case afresh.
  Reset_Illustrator_State();
}

TEST(Text, GoldenTextObject) {
  Lines body = drawn([] { Write_L1_Text(100, 200, 0, 12, 0, 0, "f(x)"); }, false);
  EXPECT_EQ(body, (Lines{"0.00 0.00 0.00 1.00 (foreground) 0 x", "0 To",
                         "  1.000  0.000 -0.000  1.000   100.0   200.0 0 Tp", "TP", "0 Ta", "0 Tr",
                         "0 O", "/_Helvetica   12 Tf", "(f\\(x\\)) Tx", "(\\r) TX", "TO"}));
}

TEST(Text, AlignmentAndVerticalOffset) {
  struct Case {
    double h, v, angle;
    int size;
    const char* text;
    const char* tp;
    const char* ta;
  } cases[] = {
      {0, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   100.0   200.0 0 Tp", "0 Ta"},
      {0.5, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   100.0   200.0 0 Tp", "1 Ta"},
      {1, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   100.0   200.0 0 Tp", "2 Ta"},
      {0.25, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   118.0   200.0 0 Tp", "2 Ta"},
      {0.75, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   106.0   200.0 0 Tp", "2 Ta"},
      {0.2, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000    95.2   200.0 0 Tp", "0 Ta"},
      {0.005, 0, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   100.0   200.0 0 Tp", "0 Ta"},
      {0, 1, 0, 10, "abcd", "  1.000  0.000 -0.000  1.000   100.0   190.0 0 Tp", "0 Ta"},
      {0, 0.5, 1.5707963267949, 10, "abcd", " -0.000  1.000 -1.000 -0.000   105.0   200.0 0 Tp", "0 Ta"},
      // The width counts the escaped text: "(a)" is five characters wide.
      {0.25, 0, 0, 10, "(a)", "  1.000  0.000 -0.000  1.000   122.5   200.0 0 Tp", "2 Ta"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.h) + " " + std::to_string(c.v) + " " + c.text);
    Lines body = drawn([&] { Write_L1_Text(100, 200, c.angle, c.size, c.h, c.v, c.text); });
    // Stops here if lines are missing, so the indexing below stays in range.
    ASSERT_EQ(body.size(), 10u);
    EXPECT_EQ(body[1], c.tp);
    EXPECT_EQ(body[3], c.ta);
  }
}

// A backslash followed by three octal digits passes through as an escape; any other backslash is
// doubled, as in "end\26" with its two digits. Control characters become three-digit octal
// escapes. The limit of 200 counts escaped characters: 198 letters and one parenthesis make
// exactly 200.
TEST(Text, EscapesAndTheLengthLimit) {
  const std::string limit(200, 'a');
  struct Case {
    std::string text;
    std::string written;
  } cases[] = {
      {"45\\260N", "(45\\260N) Tx"},
      {"a\\b", "(a\\\\b) Tx"},
      {"end\\26", "(end\\\\26) Tx"},
      {"cr\rlf\n", "(cr\\015lf\\012) Tx"},
      {std::string("nul") + '\0' + "x", "(nul\\000x) Tx"},
      {"trailing   ", "(trailing) Tx"},
      {limit, "(" + limit + ") Tx"},
      {std::string(198, 'a') + "(", "(" + std::string(198, 'a') + "\\() Tx"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    Lines body = drawn([&] { Write_L1_Text(100, 200, 0, 10, 0, 0, c.text); });
    ASSERT_EQ(body.size(), 10u);
    EXPECT_EQ(body[7], c.written);
  }
  // Text that is blank after trimming writes no text object at all.
  EXPECT_EQ(drawn([] { Write_L1_Text(100, 200, 0, 10, 0, 0, "   "); }), Lines{});

  // One step past the limit: 199 letters and an escaped parenthesis make 201, and 198 letters and
  // a carriage return, written as four characters, make 202.
  for (const std::string& text : {std::string(199, 'a') + ")", std::string(201, 'a'),
                                  std::string(198, 'a') + "\r"}) {
    expect_refused([&] { Write_L1_Text(100, 200, 0, 10, 0, 0, text); },
                   "\nERROR: Increase limit in Write_L1_Text.");
  }
}

TEST(Text, LevelsWindowAndRefusals) {
  // Three of the six calls draw, giving 30 lines. Level 2 text anchored outside the window is
  // skipped without an error, while level 1 text at the same x of 10 is drawn. The blank text at
  // level 5 passes silently, though level 3 with real text is refused below.
  Lines body = drawn([] {
    DL12_Text(2, 10, 300, 0, 10, 0, 0, "outside");
    DL2_Text(400, 590, 0, 10, 0, 0, "above");
    DL12_Text(5, 400, 300, 0, 10, 0, 0, " ");
    DL12_Text(2, 25.5, 583, 0, 10, 0, 0, "corner");
    DL2_Text(400, 300, 0, 10, 0, 0, "inside");
    DL12_Text(1, 10, 300, 0, 10, 0, 0, "margin");
  });
  ASSERT_EQ(body.size(), 30u);
  EXPECT_EQ(body[7], "(corner) Tx");
  EXPECT_EQ(body[17], "(inside) Tx");
  EXPECT_EQ(body[27], "(margin) Tx");

  expect_refused([] { DL12_Text(3, 400, 300, 0, 10, 0, 0, "x"); },
                 "\nERROR: DL12_Text cannot handle level  3");
  // Coordinates are written eight characters wide with one decimal, and 1e7 needs ten. In the case
  // after this one the width is 200 x 0.6 x 9999 = 1199880, and three quarters of it, turned by
  // half a circle, moves x from 100 to -899810.0, which needs nine characters.
  expect_refused([] { Write_L1_Text(1e7, 300, 0, 10, 0, 0, "far"); },
                 "\nERROR: x or y too large for format in Write_L1_Text.");
  // The check applies to the anchor after the alignment shift.
  expect_refused([] { Write_L1_Text(100, 300, 3.14159265358979, 9999, 0.25, 0, std::string(200, 'w')); },
                 "\nERROR: x or y too large for format in Write_L1_Text.");

  // expect_refused would open a page, so this case is written out; the reset after the last
  // refusal leaves none open.
  ConsoleCapture con("\n");
  rt::RunStop stop = expect_stop([] { Write_L1_Text(100, 200, 0, 10, 0, 0, "no page"); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.text().rfind("\nERROR: Cannot Write_L1_Text before DBegin_Page.\n-----", 0), 0u);
}

// Red rises by one per pixel so that order shows in the hex data. It is cut to a byte, so it would
// wrap after 255; the tests stay at 100 pixels or fewer.
std::vector<RGB_code> pixels(int n, RGB_code first = {0, 0x0A, 0xFF}) {
  std::vector<RGB_code> px(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) px[i] = {static_cast<std::uint8_t>(first.red + i), first.green, first.blue};
  return px;
}

TEST(Raster, DataLinesAndTheByteCount) {
  ConsoleCapture con;
  Page page;
  ASSERT_TRUE(page.ok());
  const std::vector<RGB_code> px = pixels(100);
  DBitmap_on_L1(px, 10, 10, 100, 300, 100, 200);
  const std::string file = page.finish();
  EXPECT_TRUE(page.renders()) << page.gs_log();

  // The matrix holds the size of one pixel and the top left corner: (300 - 100) / 10 = 20 wide,
  // (200 - 100) / 10 = 10 high, placed at 100, 200.
  const Lines body = Page::body(file);
  const Lines head(body.begin(), body.begin() + 7);
  EXPECT_EQ(head, (Lines{"%AI5_File:", "%AI5_BeginRaster", "(RGB_bitmap.tif) 0 XG",
                         "[   20.000 0 0   10.000   100.0   200.0 ]    10    10 0 Xh",
                         "[   20.000 0 0   10.000   100.0   200.0 ] 0 0    10    10    10    10 8 3 0 0 0 0",
                         "%%BeginData:          634", "XI"}));
  ASSERT_EQ(body.size(), 7u + 10u + 5u);
  // A percent sign and ten pixels of six hex digits make 61 characters.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(body[7 + i].size(), 61u) << i;
  EXPECT_EQ(body[7].substr(0, 13), "%000AFF010AFF");
  EXPECT_EQ(Lines(body.end() - 5, body.end()), (Lines{"%%EndData", "XH", "%AI5_EndRaster", "N", "LB"}));

  // The byte count runs from the X of "XI" up to "%%EndData", line ends included: 4 + 10 x (61 +
  // 2) = 634. The 2 added here skips the line end that precedes XI.
  const std::size_t xi = file.find("\r\nXI\r\n") + 2;
  const std::size_t end = file.find("%%EndData\r\n");
  EXPECT_EQ(end - xi, 634u);
}

// Seven pixels make a line of 1 + 42 characters, so the count is 4 + 43 + 2 = 49.
TEST(Raster, ShortLastLine) {
  Lines body = drawn([] { DBitmap_on_L1(pixels(7), 1, 7, 100, 170, 100, 110); });
  ASSERT_EQ(body.size(), 7u + 1u + 5u);
  EXPECT_EQ(body[5], "%%BeginData:           49");
  EXPECT_EQ(body[7], "%000AFF010AFF020AFF030AFF040AFF050AFF060AFF");
}

TEST(Raster, RendersTopRowFirst) {
  ConsoleCapture con;
  Page page;
  ASSERT_TRUE(page.ok());
  // Two rows of two, each pixel covering 100 x 100 points, so the points sampled below are the
  // centres of the four squares.
  const std::vector<RGB_code> px = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}};
  DBitmap_on_L1(px, 2, 2, 100, 300, 100, 300);
  page.finish();
  const std::string ppm = (page.file().parent_path() / "page.ppm").string();
  ASSERT_TRUE(page.renders(ppm)) << page.gs_log();

  std::ifstream in(ppm, std::ios::binary);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> std::ws;
  while (in.peek() == '#') in.ignore(1 << 16, '\n');
  in >> width >> height >> maxval;
  // Takes exactly one separator after the header. Skipping all white space would also swallow
  // pixel bytes that happen to look like blanks.
  in.get();
  ASSERT_EQ(magic, "P6");
  ASSERT_EQ(width, 792);
  ASSERT_EQ(height, 612);
  std::vector<unsigned char> data(static_cast<std::size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()));
  auto at = [&](int x, int y) {   // page point, y up
    // The image file stores its top row first, so y is flipped: page point (150, 250) lies in row
    // 612 - 1 - 250 = 361.
    const std::size_t k = (static_cast<std::size_t>(height - 1 - y) * width + x) * 3;
    return std::vector<int>{data[k], data[k + 1], data[k + 2]};
  };
  EXPECT_EQ(at(150, 250), (std::vector<int>{255, 0, 0}));     // top left
  EXPECT_EQ(at(250, 250), (std::vector<int>{0, 255, 0}));     // top right
  EXPECT_EQ(at(150, 150), (std::vector<int>{0, 0, 255}));     // bottom left
  EXPECT_EQ(at(250, 150), (std::vector<int>{255, 255, 0}));   // bottom right
  EXPECT_EQ(at(50, 50), (std::vector<int>{255, 255, 255}));   // the page
}

TEST(Raster, Refusals) {
  const std::vector<RGB_code> px = pixels(4);
  expect_refused([&] { DBitmap_on_L1(px, 0, 4, 100, 200, 100, 200); },
                 "\nERROR: DBitmap_on_L1 needs at least one row and one column, not 0 x 4.");
  expect_refused([&] {
    DNew_L12_Path(1, 10, 10);
    DBitmap_on_L1(px, 2, 2, 100, 200, 100, 200);
  }, "\nERROR: Cannot DBitmap_on_L1 with a path open.");
  expect_refused([&] { DBitmap_on_L1(px, 2, 2, 1e7, 1e7 + 10, 100, 200); },
                 "\nERROR: Raster rectangle or size too large for format in DBitmap_on_L1.");

  // A version-4 model: refused before anything else.
  const std::filesystem::path v4 = geom_test::scratch_dir() / "model4.ai";
  {
    // Copies the model with only its Creator line changed. The enclosing block closes the streams,
    // so the copy is fully written before a page is opened from it.
    std::ifstream in(geom_test::model_path());
    std::ofstream out(v4);
    std::string line;
    while (std::getline(in, line)) {
      if (line.rfind("%%Creator:", 0) == 0) line = "%%Creator: Adobe Illustrator(TM) 4.0";
      out << line << "\n";
    }
  }
  expect_refused([&] { DBitmap_on_L1(px, 2, 2, 100, 200, 100, 200); },
                 "\nERROR: Cannot place DBitmap_on_L1 with Adobe Illustrator 4;\n"
                 "restart with a model .ai file from Adobe Illustrator 7.",
                 v4.string());
}

}  // namespace
