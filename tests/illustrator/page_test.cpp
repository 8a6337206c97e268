/*
 * Drives the page writer from paper choice to finished file and compares console text, page state
 * and output lines with fixed expectations. The set-up calls must come in the order paper,
 * background colour, margins, begin page; DEnd_Page then completes the file. They share one page
 * state and one style state, reached through ai_page() and ai_style(), so a second page in the
 * same test starts from the settings already made. A table of refused calls runs as one
 * parameterised test. Tests that write files first enter a scratch folder, because an output name
 * that already exists is refused.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "tests/illustrator/page_fixture.hpp"

namespace {

using namespace ai_test;

// Console text of a successful begin. It is compared whole, so each newline counts; a begin that
// turns down the model or the new name leaves the console empty instead.
const std::string open_banner =
    "\n"
    "\n---------------------------------------------------------"
    "\nOPENING model .ai (input) file and new .ai (output) file,"
    "\n   and copying standard boiler-plate PostScript of the"
    "\n   Adobe Illustrator dialect from one to the other."
    "\n---------------------------------------------------------";

// The version 4 test spells out its own text rather than adding to this one, since its note stands
// between the SUCCESS line and the closing rule.
const std::string success_banner =
    "\n"
    "\n------------------------------------------------------"
    "\nSUCCESS! .AI graphic file completed."
    "\n------------------------------------------------------";

// The rectangle covers the whole 792 by 612 paper, not just the printable box. Its closing "0 A"
// also matters to drawing_lines, which starts collecting after that line.
const std::vector<std::string> background_block = {
    "1 A",
    "0.00 0.00 0.00 0.00 (background) 0 x",
    "   0.0    0.0 m",
    " 792.0    0.0 l",
    " 792.0  612.0 l",
    "   0.0  612.0 l",
    "   0.0    0.0 l",
    "f",
    "0 A",
};

// Expected start of t.ai for the letter set-up, up to the first drawing line. The box follows from
// the margins: right 792 - 11 = 781, top 612 - 16 = 596, left and bottom 14. Other tests pick
// lines by their index in this list, such as 5 and 6 for the colours, 11 for keep-me and 14 for
// the background fill, so an added line would shift them.
std::vector<std::string> golden_copy() {
  std::vector<std::string> lines = {
      "%!PS-Adobe-3.0 EPSF-3.0",
      "%%Creator: Adobe Illustrator(TM) 7.0",
      "%%Title: (t.ai)",
      "%%BoundingBox:   14.0   14.0  781.0  596.0",
      "%%HiResBoundingBox:   14.0   14.0  781.0  596.0",
      "%%CMYKCustomColor: 0.00 0.00 0.00 0.00 (background)",
      "%%+ 0.00 0.00 0.00 1.00 (foreground)",
      "%AI3_TileBox:   14.0   14.0  781.0  596.0",
      "%%PageOrigin:0 0",
      "%%AI3_PaperRect:0 612 792 0",
      "%%AI3_Margin:0 0 0 0",
      "keep-me",
      "%%BoundingBox:   14.0   14.0  781.0  596.0",
  };
  lines.insert(lines.end(), background_block.begin(), background_block.end());
  return lines;
}

// The fixture model with one line replaced (or removed, for an empty text).
std::string model_variant(const std::string& from, const std::string& to) {
  std::string bytes = file_bytes(fixture("model7.ai"));
  // Only the first occurrence changes, and the text may be just part of a line. It has to exist in
  // the fixture, because replace throws when given npos.
  std::size_t at = bytes.find(from);
  EXPECT_NE(at, std::string::npos);
  std::size_t length = from.size();
  // A removal takes the CRLF right after the text as well, or an empty line would stay behind in
  // the model.
  if (to.empty() && bytes.compare(at + length, 2, "\r\n") == 0) length += 2;
  bytes.replace(at, length, to);
  // The variant goes to the current folder under one fixed name, so a scratch folder must be
  // entered first, and a second call overwrites the first variant.
  write_file("variant.ai", bytes);
  return "variant.ai";
}

TEST(Page, CopiesAndPatchesTheModelAndPaintsTheBackground) {
  enter_scratch_folder();
  ConsoleCapture con;
  begin_letter_page();
  EXPECT_EQ(con.text(), open_banner);
  EXPECT_TRUE(ai_page().ai_page_open);
  EXPECT_EQ(ai_page().ai_version, 7);
  // After the background rectangle the two differ: the colour last written to the file is
  // background, while the current fill colour is already foreground.
  EXPECT_EQ(ai_style().ai_fill_color, "foreground");
  EXPECT_EQ(ai_style().ai_written_fill, "background");

  DEnd_Page();
  EXPECT_EQ(con.text(), open_banner + success_banner);
  EXPECT_FALSE(ai_page().ai_page_open);
  // Nothing is drawn on this page, so the model's trailer must follow the background block
  // directly.
  std::vector<std::string> expected = golden_copy();
  expected.insert(expected.end(), {"%%PageTrailer", "trailer-line", "%%EOF"});
  EXPECT_EQ(ai_lines("t.ai"), expected);
}

TEST(Page, ASecondPageRereadsTheModelAndWritesItsColoursAgain) {
  enter_scratch_folder();
  ConsoleCapture con;
  begin_letter_page("t.ai");
  DEnd_Page();
  bool model_ok = false, new_ok = false;
  DBegin_Page(fixture("model7.ai"), model_ok, "t.ai", new_ok, true, false, false, false);
  EXPECT_TRUE(model_ok);
  EXPECT_FALSE(new_ok);   // it exists now
  // The refused begin leaves no page open, which is why the next DBegin_Page is allowed without a
  // DEnd_Page in between.
  EXPECT_FALSE(ai_page().ai_page_open);
  // Paper, background and margins are not set again: they carry over from the first page.
  DBegin_Page(fixture("model7.ai"), model_ok, "u.ai", new_ok, true, false, false, false);
  ASSERT_TRUE(model_ok && new_ok);
  DEnd_Page();
  std::vector<std::string> second = ai_lines("u.ai");
  ASSERT_GT(second.size(), 3u);
  EXPECT_EQ(second[2], "%%Title: (u.ai)");
  // The first page left background as the last fill written. Finding the line again shows that
  // this memory starts over with the new file.
  EXPECT_EQ(second[14], "0.00 0.00 0.00 0.00 (background) 0 x");
  EXPECT_EQ(second.back(), "%%EOF");
}

TEST(Page, BlackPageSwapsTheColours) {
  enter_scratch_folder();
  ConsoleCapture con;
  Select_Paper(792.0, 612.0);
  Black_Background(true);
  DDefine_Margins(14.0, 14.0, 14.0, 14.0);
  // The swap is made by the set-up calls, before a page exists. White foreground shows as red 255
  // and black background as black 1.0, so the two fields use different scales.
  EXPECT_EQ(ai_page().ai_foreground.red, 255);
  EXPECT_EQ(ai_page().ai_background.black, 1.0);
  bool model_ok = false, new_ok = false;
  DBegin_Page(fixture("model7.ai"), model_ok, "t.ai", new_ok, true, false, false, false);
  DEnd_Page();
  std::vector<std::string> lines = ai_lines("t.ai");
  EXPECT_EQ(lines[5], "%%CMYKCustomColor: 0.00 0.00 0.00 1.00 (background)");
  EXPECT_EQ(lines[6], "%%+ 0.00 0.00 0.00 0.00 (foreground)");
  EXPECT_EQ(lines[14], "0.00 0.00 0.00 1.00 (background) 0 x");
}

// One row of inputs with the window edges expected from them, given in the order DSet_Map_Window
// takes them.
struct WindowCase {
  double margin_top, margin_right;   // left and bottom margins are 14
  bool titles, right, bottom;
  double left, right_edge, bottom_edge, top;
};

TEST(Page, MapWindowFollowsTheReservations) {
  // With no strip reserved, the window lies 11.5 inside the printable box at left, right and
  // bottom and 13 inside at the top: 14 + 11.5 = 25.5, 781 - 11.5 = 769.5, 596 - 13 = 583. Titles
  // lower the top by 28, the right legend moves the right edge in by 72, and the bottom legend
  // raises the bottom by 50. Each reservation moves only its own edge.
  const WindowCase cases[] = {
      {16, 11, false, false, false, 25.5, 769.5, 25.5, 583.0},
      {16, 11, true, true, true, 25.5, 697.5, 75.5, 555.0},
      {16, 11, true, false, false, 25.5, 769.5, 25.5, 555.0},
      {16, 11, false, true, false, 25.5, 697.5, 25.5, 583.0},
      {16, 11, false, false, true, 25.5, 769.5, 75.5, 583.0},
      {14, 14, false, false, false, 25.5, 766.5, 25.5, 585.0},
      {14, 14, true, true, true, 25.5, 694.5, 75.5, 557.0},
  };
  enter_scratch_folder();
  ConsoleCapture con;
  int n = 0;
  for (const WindowCase& c : cases) {
    // Each case needs a name of its own, since a begin on an existing file is refused.
    const std::string name = "w" + std::to_string(n++) + ".ai";
    Select_Paper(792.0, 612.0);
    Black_Background(false);
    DDefine_Margins(c.margin_top, 14.0, c.margin_right, 14.0);
    EXPECT_EQ(ai_page().ai_printable_right, 792.0 - c.margin_right);
    EXPECT_EQ(ai_page().ai_printable_top, 612.0 - c.margin_top);
    bool model_ok = false, new_ok = false;
    DBegin_Page(fixture("model7.ai"), model_ok, name, new_ok, true, c.titles, c.right, c.bottom);
    ASSERT_TRUE(model_ok && new_ok);
    const ai_Page& p = ai_page();
    // Exact comparison of doubles works here because the edges are whole or half points and the
    // centres at most quarters, which binary holds without rounding.
    EXPECT_EQ(p.ai_window_left, c.left) << name;
    EXPECT_EQ(p.ai_window_right, c.right_edge) << name;
    EXPECT_EQ(p.ai_window_bottom, c.bottom_edge) << name;
    EXPECT_EQ(p.ai_window_top, c.top) << name;
    EXPECT_EQ(p.ai_window_x_center, (c.left + c.right_edge) / 2) << name;
    EXPECT_EQ(p.ai_window_y_center, (c.bottom_edge + c.top) / 2) << name;
    EXPECT_EQ(p.ai_toptitles_reserved, c.titles);
    EXPECT_EQ(p.ai_rightlegend_reserved, c.right);
    EXPECT_EQ(p.ai_bottomlegend_reserved, c.bottom);
    DEnd_Page();
    // The window and reservations outlive the page.
    EXPECT_EQ(ai_page().ai_window_right, c.right_edge);
    EXPECT_EQ(ai_page().ai_rightlegend_reserved, c.right);
  }
}

// The left edge 10 is larger than the right edge 5, yet the values are neither swapped nor
// refused; the centre is still the plain mean, (10 + 5) / 2 = 7.5.
TEST(Page, SetMapWindowTakesTheEdgesAsGiven) {
  DSet_Map_Window(10.0, 5.0, 1.0, 2.0);
  EXPECT_EQ(ai_page().ai_window_left, 10.0);
  EXPECT_EQ(ai_page().ai_window_x_center, 7.5);
  EXPECT_EQ(ai_page().ai_window_y_center, 1.5);
}

// Together with the refused width of 71.9 in the table below, this fixes the limit as inclusive.
TEST(Page, PaperOfSeventyTwoPointsIsAccepted) {
  Select_Paper(72.0, 72.0);
  EXPECT_TRUE(ai_page().ai_paper_selected);
  EXPECT_EQ(ai_page().ai_paper_width, 72.0);
}

// A stop to provoke: the calls that lead to it and the first message line. The message begins with
// a blank, which expect_error cuts off before it compares. The calls are plain function pointers,
// so the lambdas cannot capture anything.
struct Refusal {
  const char* name;
  void (*calls)();
  const char* message;
};

// In a row with several calls, the ones before the last must succeed so that the last one causes
// the stop. Rows that call too early, such as background before paper, need a state with nothing
// selected yet. The row with a NaN height matters because NaN makes a plain "less than 72" test
// false.
const Refusal refusals[] = {
    {"small paper", [] { Select_Paper(71.9, 500.0); }, " ERROR: Minimum paper size is 72.0 points."},
    {"paper not a number", [] { Select_Paper(500.0, std::nan("")); }, " ERROR: Minimum paper size is 72.0 points."},
    {"background first", [] { Black_Background(false); }, " ERROR: must Select_Paper before Black_Background."},
    {"margins first", [] { DDefine_Margins(1, 1, 1, 1); }, " ERROR: must Select_Paper before DDefine_Margins."},
    {"margins before background",
     [] {
       Select_Paper(792, 612);
       DDefine_Margins(1, 1, 1, 1);
     },
     " ERROR: Must Set_Background before DDefine_Margins."},
    {"negative margin",
     [] {
       Select_Paper(792, 612);
       Black_Background(false);
       DDefine_Margins(1, 1, -1, 1);
     },
     " ERROR: Negative margins not allowed."},
    {"top and bottom meet",
     [] {
       Select_Paper(792, 612);
       Black_Background(false);
       // 300 + 312 = 612 uses up the whole height, so margins that merely touch already count as
       // overlapping.
       DDefine_Margins(300, 1, 1, 312);
     },
     " ERROR: Top and bottom margins overlap."},
    {"left and right meet",
     [] {
       Select_Paper(792, 612);
       Black_Background(false);
       // Likewise for the width: 400 + 392 = 792.
       DDefine_Margins(1, 400, 392, 1);
     },
     " ERROR: Left and right margins overlap."},
    {"page before margins",
     [] {
       bool a, b;
       // The model m.ai is not in the folder, yet the message is about margins: the order of calls
       // is checked before the model is looked at.
       DBegin_Page("m.ai", a, "n.ai", b, true, false, false, false);
     },
     " ERROR: Must DDefine_Margins before DBegin_Page."},
    {"no room for the map",
     [] {
       // The printable box runs from 30 to 114. The window would start at 30 + 11.5 = 41.5, but
       // its right edge would be 114 - 11.5 - 72 = 30.5, left of the start.
       Select_Paper(144, 144);
       Black_Background(false);
       DDefine_Margins(30, 30, 30, 30);
       bool a, b;
       DBegin_Page(fixture("model7.ai"), a, "n.ai", b, true, false, true, false);
     },
     " ERROR: Margins and reserved strips leave no room for the map window in DBegin_Page."},
    {"two pages at once",
     [] {
       begin_letter_page("a.ai");
       bool a, b;
       // The second page has a different file name, so the stop cannot come from the name being
       // taken.
       DBegin_Page(fixture("model7.ai"), a, "b.ai", b, true, false, false, false);
     },
     " ERROR: Must DEnd_Page before another DBegin_Page."},
    {"end without page", [] { DEnd_Page(); }, " ERROR: Cannot DEnd_Page when no page open."},
    {"end with a group open",
     [] {
       begin_letter_page("a.ai");
       // Two groups are opened so that the message has to show a real count.
       DBegin_Group();
       DBegin_Group();
       DEnd_Page();
     },
     " ERROR: Cannot DEnd_Page with  2 groups still open."},
    {"end with a path open",
     [] {
       begin_letter_page("a.ai");
       // A path that has only its start point already counts as open.
       DNew_L12_Path(1, 1.0, 1.0);
       DEnd_Page();
     },
     " ERROR: Cannot DEnd_Page with a path still open."},
    {"end with a compound path open",
     [] {
       begin_letter_page("a.ai");
       DBegin_Compound_Path();
       DEnd_Page();
     },
     " ERROR: Cannot DEnd_Page with  1 compound paths still open."},
    {"prefix too long", [] { DAI_Pack_Ints_Left("x", 200, 1.0); },
     " ERROR: Prefix length  200 is too large compared to max_line of  200"},
    {"first value beyond the line",
     [] {
       begin_letter_page("a.ai");
       // 199 characters plus the two digits of 12 make 201, one more than the line holds. The
       // message for a first value names the routine without the leading D, which tells this check
       // from the next one.
       DAI_Pack_Ints_Left(std::string(199, 'x'), 199, 12.0);
     },
     " ERROR: Increase max_line in AI_Pack_Ints_Left"},
    {"later value beyond the line",
     [] {
       begin_letter_page("a.ai");
       // The first value fits, 198 + 1 = 199, but a blank and the 2 bring the line to 201.
       DAI_Pack_Ints_Left(std::string(198, 'x'), 198, 1.0, 2.0);
     },
     " ERROR: Increase max_line in DAI_Pack_Ints_Left"},
};

// Google Test finds this function through the parameter's type and then shows the case name in its
// output instead of the raw bytes of the struct.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

class PageRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PageRefusal, StopsWithItsMessage) {
  // Several rows begin a page as a.ai, which works only while no such file exists.
  enter_scratch_folder();
  ConsoleCapture quiet;
  expect_error(GetParam().calls, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Page, PageRefusal, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           // Test names may hold only letters, digits and underscores, so the rest
                           // is dropped: "small paper" becomes "smallpaper". Names must stay
                           // distinct after that, since duplicate test names are rejected.
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             // The cast keeps the argument in the range isalnum is defined for,
                             // where char is signed.
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

TEST(Page, PackedIntegersAreRoundedAndLeftAdjusted) {
  enter_scratch_folder();
  ConsoleCapture con;
  begin_letter_page();
  // Halves round away from zero, 2.5 to 3 and -2.5 to -3, and -0.4 gives 0 without a minus sign.
  DAI_Pack_Ints_Left("%%Test:", 7, 2.5, -2.5, 1234567.4, -0.4);
  // Only the first 6 characters of the prefix are used, so "xyz" is cut off; with length 0 below,
  // the line starts with the number itself.
  DAI_Pack_Ints_Left("%%Cut:xyz", 6, 7.0);
  DAI_Pack_Ints_Left("ignored", 0, 3.0);
  DAI_Pack_Ints_Left(std::string(197, 'x'), 197, 123.0);   // ends at character 200
  // 197 characters and "1 2" fill exactly 200, the longest line allowed.
  DAI_Pack_Ints_Left(std::string(197, 'x'), 197, 1.0, 2.0);
  DEnd_Page();
  std::vector<std::string> all = ai_lines("t.ai");
  // The five packed lines come just before the three trailer lines, so they are counted from the
  // end, n - 8 to n - 4.
  const std::size_t n = all.size();
  ASSERT_GE(n, 8u);
  EXPECT_EQ(all[n - 8], "%%Test:3 -3 1234567 0");
  EXPECT_EQ(all[n - 7], "%%Cut:7");
  EXPECT_EQ(all[n - 6], "3");
  EXPECT_EQ(all[n - 5], std::string(197, 'x') + "123");
  EXPECT_EQ(all[n - 4], std::string(197, 'x') + "1 2");
}

TEST(Page, VersionFourModelEndsWithTheNote) {
  enter_scratch_folder();
  ConsoleCapture con;
  // The version comes from the model's Creator line, so changing that line is enough to bring out
  // the longer closing note.
  const std::string model = model_variant("(TM) 7.0", "(TM) 4.0");
  set_up_letter();
  bool model_ok = false, new_ok = false;
  DBegin_Page(model, model_ok, "t.ai", new_ok, true, false, false, false);
  ASSERT_TRUE(model_ok && new_ok);
  EXPECT_EQ(ai_page().ai_version, 4);
  DEnd_Page();
  EXPECT_EQ(con.text(), open_banner +
                            "\n"
                            "\n------------------------------------------------------"
                            "\nSUCCESS! .AI graphic file completed."
                            "\nNote: When opened in Adobe Illustrator, the file"
                            "\n      will be correctly placed on the page."
                            "\n      However, if you Print/Setup in Adobe Illustrator"
                            "\n      version 4 for Windows 3.1, it will jump!"
                            "\n      Use the Page tool to realign before printing"
                            "\n      or saving the file."
                            "\n------------------------------------------------------");
}

TEST(Page, TwoDigitVersionReadsAsZero) {
  enter_scratch_folder();
  ConsoleCapture con;
  const std::string model = model_variant("(TM) 7.0", "(TM) 10.0   ");
  set_up_letter();
  bool model_ok = false, new_ok = false;
  DBegin_Page(model, model_ok, "t.ai", new_ok, true, false, false, false);
  // Version 10.0 is stored as 0, not 10, and the page is still written.
  EXPECT_EQ(ai_page().ai_version, 0);
  DEnd_Page();
  // The blanks added after 10.0 in the model are gone: trailing blanks are not copied.
  EXPECT_EQ(ai_lines("t.ai")[1], "%%Creator: Adobe Illustrator(TM) 10.0");
}

TEST(Page, ModelWithoutCreatorKeepsTheVersion) {
  enter_scratch_folder();
  ConsoleCapture con;
  const std::string model = model_variant("%%Creator: Adobe Illustrator(TM) 7.0", "");
  set_up_letter();
  bool model_ok = false, new_ok = false;
  DBegin_Page(model, model_ok, "t.ai", new_ok, true, false, false, false);
  EXPECT_TRUE(model_ok && new_ok);
  // No line of this model gives a version, so 4 is the value held before the begin.
  EXPECT_EQ(ai_page().ai_version, 4);
}

TEST(Page, UnreadableVersionIsARunTimeError) {
  enter_scratch_folder();
  ConsoleCapture con;
  const std::string model = model_variant("(TM) 7.0", "(TM) x.y");
  set_up_letter();
  bool model_ok = false, new_ok = false;
  rt::RunStop stop = expect_stop([&] { DBegin_Page(model, model_ok, "t.ai", new_ok, true, false, false, false); });
  // Status 2 marks a run-time error; the deliberate stops checked by expect_error end with status
  // 0.
  EXPECT_EQ(stop.status, 2);
  EXPECT_NE(con.err.str().find("Adobe Illustrator version"), std::string::npos) << con.err.str();
}

// A model without its trailer is refused before the new file is made; an
// existing file of the new name is not touched either.
TEST(Page, ModelWithoutPageTrailerCreatesNothing) {
  enter_scratch_folder();
  ConsoleCapture con;
  const std::string model = model_variant("%%PageTrailer", "%%NoTrailer");
  write_file("old.ai", "precious\n");
  set_up_letter();
  for (const char* name : {"t.ai", "old.ai"}) {
    // Both flags start as the opposite of what is expected, so a begin that never set them would
    // be noticed.
    bool model_ok = true, new_ok = false;
    DBegin_Page(model, model_ok, name, new_ok, true, false, false, false);
    EXPECT_FALSE(model_ok) << name;
    // True even for old.ai, which exists: once the model has failed, the new name is not reported
    // as taken.
    EXPECT_TRUE(new_ok) << name;
    EXPECT_FALSE(ai_page().ai_page_open);
  }
  EXPECT_FALSE(file_exists("t.ai"));
  EXPECT_EQ(file_bytes("old.ai"), "precious\n");
  EXPECT_EQ(con.text(), "");
}

TEST(Page, MissingOrEmptyModelCreatesNothing) {
  enter_scratch_folder();
  ConsoleCapture con;
  write_file("empty.ai", "");
  set_up_letter();
  // A model that is absent and one with no content get the same answer, and neither stops the run.
  for (const char* model : {"absent.ai", "empty.ai"}) {
    bool model_ok = true, new_ok = false;
    DBegin_Page(model, model_ok, "t.ai", new_ok, true, false, false, false);
    EXPECT_FALSE(model_ok) << model;
    EXPECT_TRUE(new_ok) << model;
    EXPECT_FALSE(ai_page().ai_page_open);
    EXPECT_FALSE(file_exists("t.ai"));
  }
  EXPECT_EQ(con.text(), "");
}

TEST(Page, ExistingNewFileIsLeftUntouched) {
  enter_scratch_folder();
  ConsoleCapture con;
  write_file("t.ai", "precious\n");
  // A mark set beforehand: if the refused begin reset the style state, it would be lost.
  ai_style().ai_written_stroke = "red_______";
  set_up_letter();
  bool model_ok = false, new_ok = true;
  // The name carries two trailing blanks and still has to match the existing t.ai.
  DBegin_Page(fixture("model7.ai"), model_ok, "t.ai  ", new_ok, true, false, false, false);
  EXPECT_TRUE(model_ok);
  EXPECT_FALSE(new_ok);
  EXPECT_FALSE(ai_page().ai_page_open);
  EXPECT_EQ(file_bytes("t.ai"), "precious\n");
  EXPECT_EQ(ai_style().ai_written_stroke, "red_______");   // reset only for a created file
  EXPECT_EQ(con.text(), "");
}

TEST(Page, LongModelLinesAreCopiedWhole) {
  enter_scratch_folder();
  ConsoleCapture con;
  const std::string procset(450, 'p');
  // The 450 characters go well past the 200 allowed for a packed line, so copied lines are not
  // bound by that limit. The three blanks at the end are dropped from the copy.
  const std::string model = model_variant("keep-me    ", procset + "   ");
  set_up_letter();
  bool model_ok = false, new_ok = false;
  DBegin_Page(model, model_ok, "t.ai", new_ok, true, false, false, false);
  DEnd_Page();
  EXPECT_EQ(ai_lines("t.ai")[11], procset);
}

}  // namespace
