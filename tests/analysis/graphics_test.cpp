/*
 * Drives the steps of the map section through scripted console answers and checks the prompts, the
 * kept settings and the page that results. ConsoleCapture supplies the answers line by line and
 * collects the printed text, so each script must match the order of the questions exactly: one
 * question more or less shifts every later answer. Map_Page opens a page for the steps that draw
 * on one, and finish() ends it. The page, the projection, the flash-by switch and the console are
 * reached through global accessors, so tests set the values they depend on. The title, legend and
 * histogram helpers are tested directly, without a script.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "analysis/graphics.hpp"
#include "analysis/map_layers.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "projection/mp_state.hpp"
#include "tests/analysis/graphics_support.hpp"
#include "tests/support/console_capture.hpp"

using namespace triage;
using gfx_test::count_lines;
using gfx_test::count_of;
using gfx_test::Map_Page;
using gfx_test::Reserve;

TEST(ClassMap, FreshStateAndOutputName) {
  const Class_Map map = New_Class_Map(2);
  EXPECT_EQ(map.map_ai_name, "g_unfit_residuals-class2.ai");
  EXPECT_EQ(map.n_title_options, 0);
  EXPECT_TRUE(map.first_layer_pending);
  EXPECT_TRUE(map.use_run_files);
  EXPECT_EQ(map.right_legend_used, 0.0);
  EXPECT_EQ(map.bottom_legend_used, 0.0);
}

// Suggestions are trimmed before they are compared, blanks are dropped, and case counts, so
// "Volcanoes" and "volcanoes" are two entries. A title is cut to 132 characters.
TEST(TitleSuggestions, BlanksRepeatsCaseAndTheTwentiethSlot) {
  Class_Map map = New_Class_Map(3);
  Add_Title_Suggestion(map, "   ");
  Add_Title_Suggestion(map, "");
  EXPECT_EQ(map.n_title_options, 0);
  Add_Title_Suggestion(map, "  Volcanoes  ");
  Add_Title_Suggestion(map, "Volcanoes");
  Add_Title_Suggestion(map, "volcanoes");
  ASSERT_EQ(map.n_title_options, 2);
  EXPECT_EQ(map.title_options[0], "Volcanoes");
  EXPECT_EQ(map.title_options[1], "volcanoes");
  Add_Title_Suggestion(map, std::string(140, 'x'));
  EXPECT_EQ(map.title_options[2], std::string(132, 'x'));
  // Three entries are there already, so options 4 to 20 fill the list exactly. From then on a new
  // title overwrites the twentieth slot: 21 goes in, 22 replaces it, and slot 19 keeps option 19.
  for (int k = 4; k <= 20; ++k) Add_Title_Suggestion(map, "option " + std::to_string(k));
  ASSERT_EQ(map.n_title_options, 20);
  Add_Title_Suggestion(map, "option 21");
  Add_Title_Suggestion(map, "option 22");
  EXPECT_EQ(map.n_title_options, 20);
  EXPECT_EQ(map.title_options[19], "option 22");
  EXPECT_EQ(map.title_options[18], "option 19");
  // A repeat has to be recognised before the last slot is overwritten, or "option 5" would push
  // out "option 22".
  Add_Title_Suggestion(map, "option 5");   // already listed
  EXPECT_EQ(map.title_options[19], "option 22");
}

TEST(LegendSide, ReservedStripsAndTheRoomLeft) {
  // Map window 100..700 x 100..500: the bottom strip is 696 wide (from the
  // printable left 14 to 710), the right strip 420 high (90..510).
  ai_Page& p = ai_page();
  p.ai_printable_left = 14.0;
  p.ai_printable_right = 781.0;
  p.ai_printable_bottom = 14.0;
  p.ai_window_left = 100.0;
  p.ai_window_right = 700.0;
  p.ai_window_bottom = 100.0;
  p.ai_window_top = 500.0;
  // The used lengths are subtracted from the strips' 696 and 420 points, and the strip with more
  // room left wins. When one strip alone is reserved it is taken, and with none both answers are
  // false.
  struct Case {
    bool bottom, right;
    double bottom_used, right_used;
    bool want_bottom, want_right;
  };
  const Case cases[] = {
      {false, false, 0, 0, false, false},
      {true, false, 0, 0, true, false},
      {false, true, 0, 0, false, true},
      {true, true, 0, 0, true, false},       // 696 > 420
      {true, true, 276, 0, false, true},     // 420 <= 420: a tie goes right
      {true, true, 275, 0, true, false},
      {true, true, 0, 300, true, false},
      {true, true, 600, 300, false, true},   // 96 <= 120
  };
  for (const Case& c : cases) {
    p.ai_bottomlegend_reserved = c.bottom;
    p.ai_rightlegend_reserved = c.right;
    Class_Map map = New_Class_Map(3);
    map.bottom_legend_used = c.bottom_used;
    map.right_legend_used = c.right_used;
    // Both flags start as the opposite of what is wanted, so the case fails if Choose_Legend_Side
    // leaves either one unset.
    bool use_bottom = !c.want_bottom, use_right = !c.want_right;
    Choose_Legend_Side(map, use_bottom, use_right);
    EXPECT_EQ(use_bottom, c.want_bottom) << c.bottom << c.right << " " << c.bottom_used << " " << c.right_used;
    EXPECT_EQ(use_right, c.want_right) << c.bottom << c.right << " " << c.bottom_used << " " << c.right_used;
  }
}

// Without speeds there is neither a range nor a tallest bin to scale by, so not even the axis is
// printed.
TEST(SpeedHistogram, NothingVisiblePrintsNothing) { EXPECT_TRUE(Speed_Histogram({}).empty()); }

// Equal speeds give a range of zero, which cannot be divided into bins; all of them go to column 1
// at full height. The 17 lines are 15 rows from the top down, the rule and the labels. Each line
// has a leading blank and up to 70 columns, with no trailing blanks on the rows.
TEST(SpeedHistogram, EqualSpeedsFillTheFirstColumn) {
  const std::vector<std::string> lines = Speed_Histogram({2.5, 2.5, 2.5});
  ASSERT_EQ(lines.size(), 17u);
  for (int r = 0; r < 15; ++r) EXPECT_EQ(lines[static_cast<std::size_t>(r)], " *");
  EXPECT_EQ(lines[15], " " + std::string(70, '-'));
  EXPECT_EQ(lines[16], " 2.5" + std::string(64, ' ') + "2.5");
}

TEST(SpeedHistogram, ASmallBinNextToATallOneShowsADot) {
  std::vector<double> speeds(100, 0.0);
  speeds.push_back(69.0);   // bin width 1: bin 70
  speeds.push_back(1.0);    // bin 2, height nint(0.15) = 0
  const std::vector<std::string> lines = Speed_Histogram(speeds);
  ASSERT_EQ(lines.size(), 17u);
  EXPECT_EQ(lines[0], " *");
  EXPECT_EQ(lines[14], " *." + std::string(67, ' ') + ".");
  EXPECT_EQ(lines[16], " 0" + std::string(67, ' ') + "69");
}

TEST(SpeedHistogram, RoundedHeightsAndTheTopRow) {
  // Counts 2 and 1: heights 15 and nint(7.5) = 8.
  const std::vector<std::string> lines = Speed_Histogram({0.0, 0.0, 69.0});
  EXPECT_EQ(lines[0], " *");
  EXPECT_EQ(lines[6], " *");
  EXPECT_EQ(lines[7], " *" + std::string(68, ' ') + "*");
}

TEST(GraticuleStep, SpacingBelowOneIsAskedAgainWithFlashByOff) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The 0 is refused, the blank line answers the pause after the error, and 30 is taken at the
  // second asking.
  ConsoleCapture con("0\n\n30\n");
  Graphics_Settings settings;
  ck_flashby_state().ck_flashby = false;
  Graticule_Step(settings);
  EXPECT_EQ(settings.graticule_minutes, 30);
  EXPECT_EQ(count_of(con.text(), "How many minutes apart should parallels and"), 2u) << con.text();
  EXPECT_EQ(count_of(con.text(), "\nERROR: This value must be an integer >= 1\n"), 1u);
  EXPECT_EQ(count_of(con.text(), "Press [Enter]..."), 1u);
  page.finish();
}

// A kept size the page of a later map cannot hold is not taken by flash-by:
// the answer is asked again from the console.
TEST(SymbolSizes, SizeBeyondTheShorterSideIsAskedAgainWithFlashByOff) {
  ai_page().ai_paper_width = 300.0;
  ai_page().ai_paper_height = 200.0;
  // Three values are tried: the kept 250 is refused and switches flash-by off, the typed 0 is
  // refused, and 200 passes because the limit itself is allowed. That makes two errors, and
  // neither pauses for a key.
  ConsoleCapture con("0\n200\n");
  ck_flashby_state().ck_flashby = true;
  double points = 250.0;
  Prompt_Symbol_Points("How many points high shall symbols be?", points, false);
  EXPECT_EQ(points, 200.0);
  EXPECT_FALSE(ck_flashby_state().ck_flashby);
  EXPECT_EQ(count_of(con.text(), "\nERROR: Enter a number greater than 0 and at most 200.0 points.\n"), 2u)
      << con.text();
  // Zero where it draws nothing, negative never.
  ConsoleCapture zero("-1\n0\n");
  // The last argument now lets zero through, so only -1 is refused. Flash-by is off by this point,
  // which is why the answers are read although 6.0 would be a valid kept size.
  points = 6.0;
  Prompt_Symbol_Points("How large are the dip ticks (in points)?", points, true);
  EXPECT_EQ(points, 0.0);
  EXPECT_EQ(count_of(zero.text(), "\nERROR: Enter a number from 0 to 200.0 points.\n"), 1u) << zero.text();
}

TEST(GraticuleStep, MapsOfPlaneDataAskForKilometres) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  mp_state().mp_projection_number = mp_Projection::none;
  ConsoleCapture con("\n");
  Graphics_Settings settings;
  // The kept spacing is offered in brackets as the default.
  settings.fiducial_km = 50;
  Graticule_Step(settings);
  EXPECT_NE(con.text().find("How many kilometers apart"), std::string::npos) << con.text();
  EXPECT_NE(con.text().find("[50]"), std::string::npos);
  page.finish();
}

// The script is empty and so must the output be: without a band for titles the step returns before
// its first question.
TEST(TitleStep, NotAskedWithoutATitleBand) {
  Map_Page page(Reserve{.titles = false});
  ASSERT_TRUE(page.ok());
  ConsoleCapture con;
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Title_Step(settings, map);
  EXPECT_EQ(con.text(), "");
  page.finish();
}

TEST(TitleStep, AnOptionOutOfRangeAsksBothLinesAgain) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The first blank answers the title question. Then 0 announces a typed title, "My title", and 25
  // is refused for the second line. The step starts over with both lines: 2 picks the top title
  // from the list, and 0 with a blank gives an empty sub-title.
  ConsoleCapture con("\n0\nMy title\n25\n2\n0\n \n");
  Graphics_Settings settings;
  settings.last_subtitle = "Old sub-title";
  Class_Map map = New_Class_Map(3);
  // This becomes entry 1; the sub-title kept in the settings joins the list as entry 2, which the
  // script picks later.
  Add_Title_Suggestion(map, "First");
  ck_flashby_state().ck_flashby = true;   // the title question is always asked
  Title_Step(settings, map);
  const std::string text = con.text();
  EXPECT_EQ(count_of(text, "SOME SUGGESTED TITLE OPTIONS"), 2u) << text;
  EXPECT_EQ(count_of(text, "\nERROR: Please choose a number from the list.\n"), 1u);
  EXPECT_NE(text.find("\n   1 :: First\n   2 :: Old sub-title\n"), std::string::npos) << text;
  EXPECT_EQ(map.top_title, "Old sub-title");
  // Picking from the list does not change the kept typed title.
  EXPECT_EQ(settings.last_top_title, "My title");     // typed before the error
  EXPECT_EQ(rt::trim_right(settings.last_subtitle), "");
  const std::string file = page.finish();
  EXPECT_EQ(count_lines(file, "(Old sub-title) Tx"), 1u);
  EXPECT_EQ(count_of(file, ") Tx"), 1u);   // the blank sub-title is not drawn
}

TEST(OverlayLoop, FirstPassDrawsTheMisfitLayerThenTheMenuComesAfterYes) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // Misfit layer (two defaults), more overlays yes, menu: 3 (error, pause),
  // then no overlay after all.
  ConsoleCapture con("\n\n\n\n3\n\nn\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  const Triage_Run run = gfx_test::three_benchmarks();
  Overlay_Loop(run, settings, map);
  const std::string text = con.text();
  EXPECT_EQ(rt::console().beep_count, 1);   // none before the test
  EXPECT_FALSE(map.first_layer_pending);
  EXPECT_EQ(map.overlay_type, 3);
  // The menu is shown again after the refused number, but the question about additional overlays
  // is not repeated.
  EXPECT_EQ(count_of(text, "LINE AND SYMBOL OVERLAY LAYERS AVAILABLE:"), 2u) << text;
  EXPECT_EQ(count_of(text, "\nERROR: Please select an integer from the list above!\n"), 1u);
  EXPECT_EQ(count_of(text, "Do you want additional overlays?"), 1u);
  page.finish();
}

TEST(OverlayLoop, NoMoreOverlaysGoesStraightOn) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // Two defaults for the misfit layer, then no to more overlays, so the menu never appears.
  ConsoleCapture con("\n\nn\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(1);
  Overlay_Loop(gfx_test::three_benchmarks(), settings, map);
  EXPECT_EQ(count_of(con.text(), "LINE AND SYMBOL OVERLAY LAYERS AVAILABLE:"), 0u);
  EXPECT_NE(con.text().find("Class 1 of unfit GPS velocity residuals have been plotted."), std::string::npos);
  page.finish();
}

// Class 3 is mapped in every case; class 1 is added by any_frame_pert and class 2 by
// any_local_pert. The number of name notices shows that no other map was begun.
TEST(GraphicsSection, OnlyTheClassesTheLogListed) {
  struct Case {
    bool frame, local;
    std::vector<int> maps;
  };
  const Case cases[] = {{false, false, {3}}, {false, true, {2, 3}}, {true, false, {1, 3}}};
  for (const Case& c : cases) {
    const std::filesystem::path dir = gfx_test::scratch();
    const std::filesystem::path old = std::filesystem::current_path();
    std::filesystem::copy_file(std::string(RT_TEMPLATES_DIR) + "/AI7Frame.ai", dir / "AI7Frame.ai");
    // The section is run from a scratch folder holding its own copy of the model file, because the
    // map names typed below are relative and must land there.
    std::filesystem::current_path(dir);
    Triage_Run run = gfx_test::three_benchmarks();
    run.any_frame_pert = c.frame;
    run.any_local_pert = c.local;
    // Per map: the name notice, the new name, both summaries accepted, the
    // two layer questions, no overlays, the graticule, no title.
    std::string answers = "\n";
    for (int k : c.maps) answers += "\nmap" + std::to_string(k) + ".ai\n\n\n\n\nn\n\nn\n";
    // The last blank answers the closing pause, whose prompt has to be the very end of the output.
    answers += "\n";
    {
      ConsoleCapture con(answers);
      Graphics_Section(run);
      const std::string text = con.text();
      EXPECT_EQ(count_of(text, "In next question, CHANGE the output .AI filename to"), c.maps.size()) << text;
      for (int k : c.maps) {
        EXPECT_NE(text.find("filename to g_unfit_residuals-class" + std::to_string(k) + ".ai\n"), std::string::npos);
        EXPECT_TRUE(std::filesystem::exists(dir / ("map" + std::to_string(k) + ".ai")));
      }
      EXPECT_TRUE(text.ends_with("\n\nGraphics section completed.\nPress [Enter]...")) << text;
      EXPECT_FALSE(ai_page().ai_page_open);
    }
    // The old folder is restored first, so that the process is not left working in a folder that
    // is being deleted.
    std::filesystem::current_path(old);
    std::filesystem::remove_all(dir);
  }
}

// The copies must equal the template byte for byte, so a change to one has to be made in all
// three. The check for an empty model comes first, since otherwise empty files would count as a
// match.
TEST(ModelFiles, CopiesBesideTheRunsMatchTheTemplate) {
  const std::filesystem::path templates(RT_TEMPLATES_DIR);
  const std::string model = gfx_test::read_all(templates / "AI7Frame.ai");
  ASSERT_FALSE(model.empty());
  for (const char* copy : {"../examples/AI7Frame.ai", "../tests/e2e/cases/analytic/input/AI7Frame.ai"})
    EXPECT_EQ(gfx_test::read_all(templates / copy), model) << copy;
}
