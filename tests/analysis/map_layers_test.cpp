/*
 * Draws single layers of a class map on a page and checks what they leave behind: console text,
 * the map and settings fields, and the drawing commands in the page file. A test usually opens a
 * Map_Page, scripts the answers in a ConsoleCapture, calls the layer with fresh settings and a new
 * Class_Map, and calls finish() to get the file text to search. Input files go into the page's
 * folder and are named to the program without a path. The legend cursors in Class_Map,
 * right_legend_used and bottom_legend_used, are shared by the layers and tell how much of a strip
 * is taken. Further tests cover the helpers that read volcano lines, classify faults, guess the
 * type of .dig files and build grid outlines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <sstream>
#include <vector>
#include <string>
#include <vector>

#include "analysis/graphics.hpp"
#include "analysis/map_layers.hpp"
#include "console/prompters.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "overlays/legends.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/uvec.hpp"
#include "tests/analysis/graphics_support.hpp"
#include "tests/support/ai_lines.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/render_ai.hpp"

using namespace triage;
using gfx_test::count_lines;
using gfx_test::count_of;
using gfx_test::Map_Page;
using gfx_test::read_all;
using gfx_test::Reserve;
using gfx_test::write_all;

namespace {

// Runs the misfit-vector layer of the class with the answers for its two
// questions and returns the map state.
Class_Map misfit_layer(std::int32_t map_class, const std::string& answers, std::string* console = nullptr,
                       long* beeps = nullptr) {
  // The capture lives as long as this call, so the console text has to be copied out before the
  // return.
  ConsoleCapture con(answers);
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(map_class);
  // Beeps are counted as a difference, which keeps those made before the layer out of the result.
  const long before = rt::console().beep_count;
  Misfit_Vector_Layer(gfx_test::three_benchmarks(), settings, map);
  if (console != nullptr) *console = con.text();
  if (beeps != nullptr) *beeps = rt::console().beep_count - before;
  return map;
}

}  // namespace

// ------------------------------------------------------------ misfit layer --

TEST(MisfitLayer, ConsoleLinesSuggestionsAndTheBottomLegend) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  std::string text;
  long beeps = 0;
  // Two blank answers accept the suggested projection time and triangle size.
  const Class_Map map = misfit_layer(3, "\n\n", &text, &beeps);
  EXPECT_EQ(beeps, 1);
  EXPECT_NE(text.find("\n\nHere is the distribution of visible misfit velocities (in mm/a):\n"), std::string::npos);
  EXPECT_NE(text.find("\n\nWorking on benchmark velocity vectors....\rWorking on benchmark velocity vectors....DONE.\n\n" +
                      std::string(73, '-') + "\nClass 3 of unfit GPS velocity residuals have been plotted.\n" +
                      std::string(73, '-')),
            std::string::npos)
      << text;
  ASSERT_EQ(map.n_title_options, 2);
  EXPECT_EQ(map.title_options[0], "Unfit GPS Velocities (data-model residuals) in model test_run");
  EXPECT_EQ(map.title_options[1], "Class 3: Remaining unexplained (and undesirable) residuals");
  // The cursor starts at 0, so its value here is the whole width of the velocity legend, 108
  // points. The right cursor must not move when the legend goes into the bottom strip.
  EXPECT_EQ(map.bottom_legend_used, 72.0 + 36.0);
  EXPECT_EQ(map.right_legend_used, 0.0);
  const std::string file = page.finish();
  // Speed of a 1 cm arrow at 1:3,000,000 over 10 Ma: 3 mm/a.
  EXPECT_EQ(count_lines(file, "(3 mm/a) Tx"), 1u);
  // Parentheses inside a PostScript string are escaped, so the file holds a backslash before each
  // of them.
  EXPECT_EQ(count_lines(file, "(\\(x 10 Ma\\):) Tx"), 1u);
  EXPECT_EQ(count_lines(file, "(95%-c.) Tx"), 1u);
  // Site labels: the first four characters, a short name padded.
  EXPECT_EQ(count_lines(file, "(SITE) Tx"), 2u);
  // Either form of the short name is accepted, with its padding or without, but it must be drawn
  // once in all.
  EXPECT_EQ(count_lines(file, "(SB  ) Tx") + count_lines(file, "(SB) Tx"), 1u);
}

TEST(MisfitLayer, TheProjectionTimeIsBoundByThePageAndTheData) {
  // 1:3,000,000 (1058.33 metres a point) on letter paper (a diagonal of
  // 1000.88 points); the shortest class-3 misfit is 1.581 mm/a: over 669.94
  // Ma it would be as long as the diagonal.  Times beyond that draw every
  // vector longer than the page, so they are refused with the bound and why;
  // so are negative times and positive times too short for the legend's
  // speed to be a number.
  struct Case {
    // Misfits and sigmas are scaled together, so the ellipses keep their size relative to the
    // arrows.
    double scale;     // misfits and sigmas of the three benchmarks scaled by this
    std::string answers;
    // Expected in this order, and no other error line may appear.
    std::vector<std::string> refusals;
    // Empty when no speed may be drawn.
    std::string legend;   // the speed label drawn
  };
  // Opens the explanation that follows the first value that is too long. A negative answer gets
  // the range without the reason.
  const std::string page_bound = "669.9 Ma; a longer time would draw even the shortest misfit vector (";
  // A 1 cm arrow is 30 km on the ground, so the label is 30 / time in mm/a: 30 / 669.9 = 0.045 and
  // 30 / 1e6 = 0.00003. For 1e-300 Ma it would be 3e301; at the lower bound of 3.001E-299 it is
  // just under 1e300. The first case answers with the printed bound itself, which must be
  // accepted, so it may not be rounded up from 669.94. The last blank line of each script is the
  // triangle size.
  const Case cases[] = {
      {1.0, "5000\n-1\n669.9\n\n",
       {"\nERROR: Enter a number from 0 to " + page_bound + "1.581 mm/a) longer than the page.\n",
        "\nERROR: Enter a number from 0 to 669.9 Ma.\n"},
       "(0.045 mm/a) Tx"},
      // Sub-mm/a residuals may be exaggerated far beyond the age of the Earth.
      {1e-4, "7e6\n1e6\n\n",
       {"\nERROR: Enter a number from 0 to 6699000 Ma; a longer time would draw even the shortest misfit vector"
        " (0.0001581 mm/a) longer than the page.\n"},
       "(0.00003 mm/a) Tx"},
      {1.0, "1e-300\n0\n\n",
       {"\nERROR: Enter 0 or a number from 3.001E-299 to 669.9 Ma; a shorter time would overflow the arithmetic of"
        " the velocity legend.\n"},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers);
    Map_Page page;
    ASSERT_TRUE(page.ok());
    Triage_Run run = gfx_test::three_benchmarks();
    for (double& v : run.of_class(3).misfit) v *= c.scale;
    for (double& v : run.of_class(3).vEsig) v *= c.scale;
    for (double& v : run.of_class(3).vNsig) v *= c.scale;
    ConsoleCapture con(c.answers);
    Graphics_Settings settings;
    Class_Map map = New_Class_Map(3);
    Misfit_Vector_Layer(run, settings, map);
    std::size_t at = 0;
    for (const std::string& r : c.refusals) {
      // Each search starts where the one before it matched, which checks the order. After a miss
      // the position is npos and the later searches miss too, so the first failure reported is the
      // one to look at.
      at = con.text().find(r, at);
      EXPECT_NE(at, std::string::npos) << r << "\n" << con.text();
    }
    EXPECT_EQ(count_of(con.text(), "\nERROR:"), c.refusals.size()) << con.text();
    const std::string file = page.finish();
    if (c.legend.empty()) {
      EXPECT_EQ(count_of(file, "mm/a) Tx"), 0u);
    } else {
      EXPECT_EQ(count_lines(file, c.legend), 1u) << c.legend;
    }
  }
}

TEST(MisfitLayer, TheLongestSymbolBoundsTheProjectionTimeWhereTheShortestCannot) {
  // A vector of 1.4E-200 mm/a would allow 1E+200 Ma on the page; the one of
  // 1.4E+20 mm/a must keep its ground length (1E+20 x 1000 m a Ma) below
  // 1E+150 metres: at most about 7E+126 Ma, and drawn without a trap there.
  Map_Page page;
  ASSERT_TRUE(page.ok());
  Triage_Run run = gfx_test::three_benchmarks();
  // East and north components alternate, so the three speeds are 1.4E-200, 1.4E+20 and 1.4 mm/a.
  run.of_class(3).misfit = {1e-200, 1e-200, 1e20, 1e20, 1.0, 1.0};
  // 1e300 is refused and 1e126, a little below the bound of about 7E+126, is taken; the blank line
  // answers the triangle size.
  ConsoleCapture con("1e300\n1e126\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Misfit_Vector_Layer(run, settings, map);
  const std::size_t at = con.text().find("\nERROR: Enter a number from 0 to ");
  ASSERT_NE(at, std::string::npos) << con.text();
  // The match begins with a newline, so the end of the line is looked for one character later.
  const std::string refusal = con.text().substr(at, con.text().find('\n', at + 1) - at);
  // Only the exponent of the bound is compared, not its leading digits.
  EXPECT_NE(refusal.find("E+126 Ma; a longer time would overflow the arithmetic of the misfit symbols."),
            std::string::npos)
      << refusal;
  EXPECT_EQ(count_of(con.text(), "\nERROR:"), 1u) << con.text();
  EXPECT_EQ(settings.projection_Ma, 1e126);
  page.finish();
  // Once the page is finished, no path may be left open or held by the layer.
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
}

TEST(MisfitLayer, RightStripAndNoProjectionTime) {
  {
    Map_Page page(Reserve{.right = true, .bottom = false});
    ASSERT_TRUE(page.ok());
    // The 24 points beyond the 74 belong to the ellipse part of the legend; the block below, with
    // a time of 0, gets 74 alone.
    EXPECT_EQ(misfit_layer(3, "\n\n").right_legend_used, 74.0 + 24.0);
    const std::string file = page.finish();
    EXPECT_EQ(count_lines(file, "(ellipse\\)) Tx"), 1u);
  }
  {
    // Each page has a block of its own, so the first is gone before the second opens.
    Map_Page page(Reserve{.right = true, .bottom = false});
    ASSERT_TRUE(page.ok());
    // No projection time: no ellipses, no arrows, no speed in the legend.
    const Class_Map map = misfit_layer(3, "0\n\n");
    EXPECT_EQ(map.right_legend_used, 74.0);
    const std::string file = page.finish();
    // With 0 Ma the speed would be a division by zero, so the legend leaves it out and still
    // states the time.
    EXPECT_EQ(count_of(file, "mm/a) Tx"), 0u);
    EXPECT_EQ(count_lines(file, "(\\(x 0 Ma\\):) Tx"), 1u);
  }
}

TEST(MisfitLayer, NoLegendWithoutAStripAndNoTrianglesOfSizeZero) {
  // With neither strip reserved the layer must still draw its vectors, skip the legend and leave
  // both cursors at 0.
  Map_Page page(Reserve{.titles = false, .right = false, .bottom = false});
  ASSERT_TRUE(page.ok());
  // The first answer accepts the suggested time, the second sets the triangle size to 0.
  const Class_Map map = misfit_layer(2, "\n0\n");
  EXPECT_EQ(map.bottom_legend_used, 0.0);
  EXPECT_EQ(map.right_legend_used, 0.0);
  const std::string file = page.finish();
  EXPECT_EQ(count_of(file, "velocity) Tx"), 0u);
}

TEST(MisfitLayer, DegenerateEllipsesAreDrawnAsLines) {
  // Class 1: correlation 1 at every benchmark, so each ellipse is flat.
  Map_Page page;
  ASSERT_TRUE(page.ok());
  const Class_Map map = misfit_layer(1, "\n\n");
  // A flat ellipse does not change the legend: it takes the same 108 points as for class 3.
  EXPECT_EQ(map.bottom_legend_used, 108.0);
  page.finish();
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
}

TEST(MisfitLayer, RendersWithBenchmarksWhereTheyBelong) {
  RT_REQUIRE_GHOSTSCRIPT();
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The second answer makes the triangles 8 points high, large enough to leave dark pixels in the
  // box tested below.
  misfit_layer(3, "\n8\n");
  // The page must be finished before it is rendered, since the renderer reads the file from disk.
  page.finish();
  const rt_test::Rendered image = rt_test::render_ai(page.file());
  ASSERT_TRUE(rt_test::rendered_cleanly(image)) << image.err;
  // The middle benchmark sits at the map centre: its triangle (8 points high)
  // and the circle of its ellipse are drawn there, the corners stay white.
  const ai_Page& p = ai_page();
  const double xc = p.ai_window_x_center, yc = p.ai_window_y_center;
  auto dark = [](const rt_test::Rgb& c) { return c.r < 128 && c.g < 128 && c.b < 128; };
  EXPECT_GT(image.count(xc - 6, yc - 6, xc + 6, yc + 6, dark), 5);
  // The corner square starts 5 points inside the window, so lines along the window's edge are not
  // counted.
  EXPECT_EQ(image.count(p.ai_window_left + 5, p.ai_window_bottom + 5, p.ai_window_left + 40,
                        p.ai_window_bottom + 40, dark),
            0);
}

// --------------------------------------------------------------- volcanoes --

namespace {

// Builds an 80-column line with the numbers set flush right, the latitude ending in column 67 and
// the longitude in column 77. For example, "40.8" fills columns 64 to 67. The texts may be at most
// 6 and 7 characters long, or they would run into the columns to their left.
std::string volcano_line(const std::string& lat, char ns, const std::string& lon, char ew) {
  std::string s(80, ' ');
  s.replace(0, 10, "Some place");
  s.replace(61 + 6 - lat.size(), lat.size(), lat);
  s[68] = ns;
  s.replace(70 + 7 - lon.size(), lon.size(), lon);
  s[78] = ew;
  return s;
}

}  // namespace

TEST(VolcanoList, FixedColumnsImpliedDecimalsAndHemispheres) {
  struct Case {
    std::string lat;
    char ns;
    std::string lon;
    char ew;
    double want_lon, want_lat;
  };
  // A number without a decimal point has three implied decimals: 10500 is 10.5. Blanks inside the
  // field are skipped, so "  1 5 " reads as 15 and gives 0.015, negative for S. A blank field is
  // 0, and a letter other than a capital S or W leaves the sign alone.
  const Case cases[] = {
      {"10.500", 'N', "120.250", 'E', 120.25, 10.5},
      {"10500", 'N', "120250", 'E', 120.25, 10.5},
      {"  1 5 ", 'S', "   7", 'W', -0.007, -0.015},
      {"40.8", 's', "14.4", 'w', 14.4, 40.8},   // only capitals count
      {"", ' ', "", ' ', 0.0, 0.0},
  };
  for (const Case& c : cases) {
    // Starting from 99 shows that both values are set, even where the result is 0.
    double lon = 99.0, lat = 99.0;
    ASSERT_TRUE(Volcano_Position(volcano_line(c.lat, c.ns, c.lon, c.ew), lon, lat)) << c.lat;
    EXPECT_DOUBLE_EQ(lon, c.want_lon) << c.lon;
    EXPECT_DOUBLE_EQ(lat, c.want_lat) << c.lat;
  }
  double lon = 0.0, lat = 0.0;
  EXPECT_TRUE(Volcano_Position("", lon, lat));   // an empty line is a volcano at (0, 0)
  // A letter in the number or a second decimal point makes the line unreadable, which is reported
  // by the return value.
  EXPECT_FALSE(Volcano_Position(volcano_line("4x.5", 'N', "1.0", 'E'), lon, lat));
  EXPECT_FALSE(Volcano_Position(volcano_line("4.5", 'N', "1..0", 'E'), lon, lat));
}

TEST(VolcanoOverlay, MissingFileAskedAgainThenKeyAndSuggestions) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "Volcanoes.dat",
            volcano_line("40.800", 'N', "14.400", 'E') + "\n" + volcano_line("39.500", 'N', "12.250", 'E') + "\n");
  // The answers are a file that does not exist, Enter for the pause after the error, the right
  // name, and a blank for the suggested symbol size.
  ConsoleCapture con("none.dat\n\nVolcanoes.dat\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(2);
  // A cursor that starts at 10 shows that the key is added to what earlier legends have taken: 10
  // + 60 = 70.
  map.bottom_legend_used = 10.0;
  Volcano_Overlay(settings, map);
  const std::string text = con.text();
  EXPECT_EQ(count_of(text, "\nERROR: File not found.\n"), 1u) << text;
  EXPECT_EQ(count_of(text, "Which file has the volcano locations?"), 2u);
  EXPECT_NE(text.find("Working on volcanoes....\rWorking on volcanoes....DONE."), std::string::npos);
  EXPECT_EQ(rt::console().beep_count, 1);   // none before the test
  ASSERT_EQ(map.n_title_options, 2);
  EXPECT_EQ(map.title_options[0], "Volcanoes");
  // The source is offered as a title for this exact file name; the next test uses a lower-case
  // name and gets one suggestion.
  EXPECT_EQ(map.title_options[1], "Smithsonian Institution, Global Volcanism Project");
  // The key centred 37 points from the cursor reaches half of "volcano"
  // (0.5 x 12 x 7 / 2 = 21 points) beyond its centre, within the 60 points.
  EXPECT_EQ(map.bottom_legend_used, 70.0);
  const std::string file = page.finish();
  EXPECT_EQ(count_lines(file, "(Recent) Tx"), 1u);
  EXPECT_EQ(count_lines(file, "(volcano) Tx"), 1u);
}

TEST(VolcanoOverlay, OtherFileNamesAddNoSourceAndTheRightKeyTakesItsHeight) {
  Map_Page page(Reserve{.right = true, .bottom = false});
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "volcanoes.dat", volcano_line("40.0", 'N', "11.0", 'E') + "\n");
  ConsoleCapture con("volcanoes.dat\n5\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Volcano_Overlay(settings, map);
  EXPECT_EQ(map.n_title_options, 1);
  // The height is the 5 points of the symbol plus 38 for its spacing and text.
  EXPECT_EQ(map.right_legend_used, 43.0);
  EXPECT_EQ(settings.volcano_points, 5.0);
  page.finish();
}

TEST(VolcanoOverlay, ABadLineStopsWithoutAPause) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The good first line shows that reading goes on until the bad one. The three extra blanks after
  // the bad line must not appear in the message.
  write_all(page.dir() / "Volcanoes.dat", volcano_line("40.0", 'N', "11.0", 'E') + "\n" +
                                              volcano_line("4x.0", 'N', "11.0", 'E') + "   \n");
  ConsoleCapture con("\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  const rt::RunStop stop = expect_stop([&] { Volcano_Overlay(settings, map); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.closing, "Stop - Program terminated.");
  const std::string text = con.text();
  const std::string tail = "\n\nERROR: Bad line of data in file Volcanoes.dat:\n" +
                           std::string(rt::trim_right(volcano_line("4x.0", 'N', "11.0", 'E')));
  // The console text ends with the bad line itself, so no prompt to press Enter follows it.
  EXPECT_TRUE(text.ends_with(tail)) << text;
}

// The symbol on the map: a triangle volcano_points high, apex up, with its
// centroid on the volcano (on a conformal map about the volcano's latitude the
// sphere's equilateral triangle stays equilateral to the map's small change
// of scale across it).
TEST(VolcanoOverlay, TheSymbolIsAnUprightEquilateralTriangleCentredOnTheVolcano) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "Volcanoes.dat", volcano_line("40.500", 'N', "11.000", 'E') + "\n");
  // At 40 points the symbol is large beside the rounding of coordinates in the file, so its shape
  // can be measured.
  ConsoleCapture con("Volcanoes.dat\n40\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(2);
  Volcano_Overlay(settings, map);
  Uvec u;
  DLonLat_to_Uvec(11.0, 40.5, u);
  double x3 = 0.0, y3 = 0.0, px = 0.0, py = 0.0;
  // The expected position goes through the same projection as the layer: longitude and latitude to
  // a unit vector, to the map plane, to points on the page.
  DUvec_to_L3(u, x3, y3);
  DL3_to_Page(x3, y3, px, py);
  const std::string file = page.finish();

  // The closed path of three corners whose centroid is nearest the volcano.
  std::vector<std::vector<rt_test::Path_Step>> paths;
  std::istringstream in(file);
  for (std::string line; std::getline(in, line);) {
    // Lines in the page file end in CR LF and getline leaves the CR in place.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::optional<rt_test::Path_Step> step = rt_test::path_step(line);
    if (!step) continue;
    // A move starts a new path; steps before the first move belong to none and are dropped.
    if (step->op == 'm') paths.emplace_back();
    if (!paths.empty()) paths.back().push_back(*step);
  }
  // Points into paths, which must not grow from here on.
  const std::vector<rt_test::Path_Step>* triangle = nullptr;
  double nearest = 1e9;
  for (const auto& path : paths) {
    // A triangle has three steps, or four if the last one returns to the first corner.
    if (path.size() < 3 || path.size() > 4) continue;
    const double cx = (path[0].end_x() + path[1].end_x() + path[2].end_x()) / 3.0;
    const double cy = (path[0].end_y() + path[1].end_y() + path[2].end_y()) / 3.0;
    const double d = std::hypot(cx - px, cy - py);
    if (d < nearest) nearest = d, triangle = &path;
  }
  ASSERT_NE(triangle, nullptr) << file;
  // First make sure that the path found is the volcano's symbol and not some other small triangle.
  EXPECT_LT(nearest, 0.2);
  const auto& t = *triangle;
  const double apex_x = t[0].end_x(), apex_y = t[0].end_y();
  const double left_x = t[1].end_x(), left_y = t[1].end_y();
  const double right_x = t[2].end_x(), right_y = t[2].end_y();
  EXPECT_LT(left_x, right_x);                         // from the apex down to the left, then right
  EXPECT_NEAR(left_y, right_y, 0.11);                 // a level base
  EXPECT_NEAR(apex_x, (left_x + right_x) / 2, 0.11);  // the apex above its middle
  EXPECT_NEAR(apex_y - left_y, 40.0, 0.6);            // as high as asked
  // An equilateral triangle of height h has sides of 2h / sqrt(3), here 46.19 points.
  EXPECT_NEAR(right_x - left_x, 40.0 * 2.0 / std::sqrt(3.0), 0.7);  // equilateral
}

// ------------------------------------------------------------ fault traces --

TEST(FaultKinds, ColoursAndSymbolsByLetterAndDip) {
  struct Case {
    char letter;
    bool dip_known;
    double dip;
    const char* color;
    char symbol;
  };
  // Case does not matter. N and D give the detachment symbol D up to a known dip of 45 degrees,
  // and N above that or without a dip. T, P and S give T when the dip is known and above 45
  // degrees, otherwise P. L and R do not depend on the dip, and any other letter is drawn in the
  // foreground colour without a symbol. Colour names are padded with underscores to ten
  // characters.
  const Case cases[] = {
      {'N', true, 30.0, "red_______", 'D'},  {'N', false, 30.0, "bronze____", 'N'},
      {'d', true, 45.0, "red_______", 'D'},  {'D', true, 45.1, "bronze____", 'N'},
      {'T', true, 60.0, "mid_blue__", 'T'},  {'t', false, 60.0, "dark_blue_", 'P'},
      {'S', true, 45.0, "dark_blue_", 'P'},  {'p', true, 46.0, "mid_blue__", 'T'},
      {'L', false, 0.0, "brown_____", 'L'},  {'r', false, 0.0, "green_____", 'R'},
      {' ', false, 0.0, "foreground", ' '},  {'X', true, 10.0, "foreground", ' '},
  };
  for (const Case& c : cases) {
    std::string color;
    char symbol = '?';
    Fault_Kind_of(c.letter, c.dip_known, c.dip, color, symbol);
    EXPECT_EQ(color, c.color) << c.letter << " " << c.dip;
    EXPECT_EQ(symbol, c.symbol) << c.letter << " " << c.dip;
  }
}

TEST(FaultKeys, RightKeyStepsAndBottomKeyWidth) {
  Map_Page page(Reserve{.right = true, .bottom = true});
  ASSERT_TRUE(page.ok());
  ConsoleCapture con;
  // The right key takes the cursor itself by reference, while the bottom key takes the whole map
  // and moves the cursor inside it.
  double used = 10.0;
  Fault_Key_Right(used, 6.0);
  // 14 + 10 down to the key, then 4.8 + 24 + 36 + 30 + 30 + 36 + 36 to the
  // last sample line, and half a point.
  EXPECT_NEAR(used, 14.0 + 10.0 + 196.8 + 0.5, 1e-9);
  Class_Map map = New_Class_Map(3);
  map.bottom_legend_used = 20.0;
  Fault_Key_Bottom(map, 9.0);
  // The last column, 355 points from the cursor, reaches half of
  // "detachment:" (0.5 x 12 x 11 / 2 = 33 points) beyond its centre.
  EXPECT_EQ(map.bottom_legend_used, 20.0 + 388.0);
  const std::string file = page.finish();
  // Both keys are on this page, so each heading appears twice.
  EXPECT_EQ(count_lines(file, "(detachment:) Tx"), 2u);
  EXPECT_EQ(count_lines(file, "(Dextral:) Tx"), 2u);
}

TEST(FaultKeys, AStripNotReservedStopsThroughTraceback) {
  Map_Page page(Reserve{.right = false, .bottom = false});
  ASSERT_TRUE(page.ok());
  {
    // The one Enter answers the pause before the program stops.
    ConsoleCapture con("\n");
    double used = 0.0;
    expect_stop([&] { Fault_Key_Right(used, 6.0); });
    EXPECT_EQ(con.first_record(), " Error: Fault_Key_Right requires ai_rightlegend_reserved = T");
  }
  {
    ConsoleCapture con("\n");
    Class_Map map = New_Class_Map(3);
    expect_stop([&] { Fault_Key_Bottom(map, 6.0); });
    EXPECT_EQ(con.first_record(), " Error: Fault_Key_Bottom requires ai_bottomlegend_reserved = T");
  }
}

TEST(FaultTraces, WhichTracesAreDrawnNumberedAndTicked) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // Of these traces, the first after the header F0007T is drawn with the number 7, written without
  // its leading zeros. The closed trace of F0009 is drawn without a number. The points after it
  // have no header of their own and take over number 9.
  write_all(page.dir() / "faults.trc",
            " 10.0 40.0\n 10.5 40.2\n*** before any header\n"   // no header yet: not drawn
            "F0007T \ndip_degrees 60\n 10.2 39.8\n 11.0 40.1\n 11.8 40.3\n***\n"
            "F0008L\n 11.0 39.4\n***\n"                          // one point: not drawn
            "F0009  \n 10.0 41.0\n 10.8 41.2\n 10.0 41.0\n***\n" // closed: no number
            " 12.0 41.0\n 12.3 41.2\n*** follows 9 without a header\n"
            " 12.5 40.0\n 12.9 40.5\n");                         // no end line: not drawn
  ConsoleCapture con;
  Graphics_Settings settings;
  // The name is set directly, since this function asks no question.
  settings.fault_file = "faults.trc";
  Plot_Fault_Traces(settings);
  EXPECT_EQ(con.text(), "");   // no warning from the tick symbols
  const std::string file = page.finish();
  // Two texts in the whole file: a number on any other trace would raise the count.
  EXPECT_EQ(count_of(file, ") Tx"), 2u) << file;
  EXPECT_EQ(count_lines(file, "(7) Tx"), 1u);
  EXPECT_EQ(count_lines(file, "(9) Tx"), 1u);   // of the trace after 9, which keeps its header
}

TEST(FaultTraceOverlay, RunFileFirstThenAskedAfterAFailedOpen) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "mine.trc", "F0001R\n 10.0 40.0\n 11.0 40.0\n***\n");
  Triage_Run run = gfx_test::three_benchmarks();
  run.run_fault_file = "missing.trc";
  // The first Enter answers the pause after the failed open, then comes the name of an existing
  // file; the last line leaves the remaining question at its default.
  ConsoleCapture con("\nmine.trc\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Fault_Trace_Overlay(run, settings, map);
  const std::string text = con.text();
  EXPECT_NE(text.find("\nERROR: File not found.\nPress any key to continue..."), std::string::npos) << text;
  // The run's own file is tried without asking, so the question appears once, after the failure.
  EXPECT_EQ(count_of(text, "Which file should be plotted?"), 1u);
  // After one failed open the map no longer relies on the file names of the run.
  EXPECT_FALSE(map.use_run_files);
  EXPECT_EQ(settings.fault_file, "mine.trc");
  ASSERT_EQ(map.n_title_options, 2);
  EXPECT_EQ(map.title_options[0], "Fault Traces");
  EXPECT_EQ(map.title_options[1], "mine.trc");
  EXPECT_EQ(map.bottom_legend_used, 388.0);
  page.finish();
}

TEST(MissingInputFile, WithAndWithoutAName) {
  {
    ConsoleCapture con("\n");
    // Trailing blanks of the name are dropped in the message.
    const rt::RunStop stop = expect_stop([] { Missing_Input_File("gone.dig   "); });
    EXPECT_EQ(stop.closing, "Stop - Program terminated.");
    EXPECT_EQ(con.text(), "\nERROR: Could not find a necessary input file:\ngone.dig\nPress [Enter]...");
  }
  {
    ConsoleCapture con("\n");
    // Without a name the message has neither the colon nor the line for the name.
    expect_stop([] { Missing_Input_File(); });
    EXPECT_EQ(con.text(), "\nERROR: Could not find a necessary input file\nPress [Enter]...");
  }
}

// ----------------------------------------------------- basemap and outline --

TEST(DigType, GuessesFromSignedPointLinesAndTitles) {
  struct Case {
    const char* text;
    bool lonlat, titles;
  };
  // Points count as longitude and latitude while the second number stays within the limit: 90.9
  // passes, while 91.0 and -91.0 do not. In the fifth case 400.0 has no sign, so the line is taken
  // for a title and its value is not tested. A file without points keeps the answers true and
  // false.
  const Case cases[] = {
      {" +10.0 +40.0\n +11.0 +90.9\n***\n", true, false},
      {" +10.0 +40.0\n +11.0 +91.0\n***\n", false, false},
      {" +10.0 -91.0\n***\n", false, false},
      {"A title\n +10.0 +40.0\n*** end of line segment ***\n", true, true},
      {" 12.5 40.1\n 13.0 400.0\n***\n", true, true},   // unsigned points count as titles
      {"***\n", true, false},                           // no point at all
      {" +5000.0 +3000.0\n +6000.0 +2000.0\n", false, false},
  };
  for (const Case& c : cases) {
    const std::filesystem::path dir = gfx_test::scratch();
    write_all(dir / "t.dig", c.text);
    ConsoleCapture con;
    // Both flags start at the opposite of the expected value, so one that is left unset fails the
    // test.
    bool lonlat = !c.lonlat, titles = !c.titles;
    Dig_Type((dir / "t.dig").string(), 21, lonlat, titles);
    EXPECT_EQ(lonlat, c.lonlat) << c.text;
    EXPECT_EQ(titles, c.titles) << c.text;
    EXPECT_EQ(con.text(), "\n\nScanning through .dig file...\rScanning through .dig file...DONE");
    std::filesystem::remove_all(dir);
  }
}

TEST(BasemapOverlay, TitlesAlignmentAndSuggestions) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "coast.dig", "Coast\n +10.0 +40.0\n +11.0 +40.5\n***\n");
  // File, (lon,lat) yes, include titles yes, alignment 3 (refused) then 2.
  ConsoleCapture con("coast.dig\n\ny\n3\n2\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  map.any_xy = false;
  Basemap_Overlay(settings, map);
  const std::string text = con.text();
  // The refused 3 prints one error and the question is put again; the 2 is then kept in the
  // settings.
  EXPECT_EQ(count_of(text, "\nERROR: Illegal choice of method.\n"), 1u) << text;
  EXPECT_TRUE(settings.include_dig_titles);
  EXPECT_EQ(settings.dig_title_alignment, 2);
  ASSERT_EQ(map.n_title_options, 2);
  // The file name is suggested first, then the title line found in the file.
  EXPECT_EQ(map.title_options[0], "coast.dig");
  EXPECT_EQ(map.title_options[1], "Coast");
  const std::string file = page.finish();
  EXPECT_EQ(count_lines(file, "(Coast) Tx"), 1u);
}

TEST(BasemapOverlay, PlaneDataOnALonLatMapEndTheRun) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The second coordinates, 3000 and 2000, are far outside the range of latitudes, so the file is
  // guessed to hold plane coordinates.
  write_all(page.dir() / "plane.dig", " +5000.0 +3000.0\n +6000.0 +2000.0\n***\n");
  ConsoleCapture con("plane.dig\n\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  const rt::RunStop stop = expect_stop([&] { Basemap_Overlay(settings, map); });
  EXPECT_EQ(stop.status, 0);
  // This stop has an empty closing text, unlike those that end with "Program terminated."; the
  // advice on the console is all the user gets.
  EXPECT_EQ(stop.closing, "");
  EXPECT_NE(con.text().find("\nERROR: Start Resid_Triage over again and define the (x,y) coordinates.\nPress [Enter]..."),
            std::string::npos)
      << con.text();
}

// A basemap that does not open (a blank name, a typo) is asked for again by
// hand; the map goes on.
TEST(BasemapOverlay, AFileThatDoesNotOpenIsAskedAgainWithFlashByOff) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "coast.dig", " +10.0 +40.0\n +11.0 +40.5\n***\n");
  // On some systems a directory can be opened for reading like a file, so it needs a case of its
  // own.
  std::filesystem::create_directory(page.dir() / "folder.dig");
  // Flash-by answers the blank default; then the pause, a typo, a folder,
  // and the file.
  ck_flashby_state().ck_flashby = true;
  // The three failures are the blank name, the typo and the folder, each followed by an Enter for
  // the pause. The last blank line answers the question about the coordinates of coast.dig.
  ConsoleCapture con("\ncaost.dig\n\nfolder.dig\n\ncoast.dig\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Basemap_Overlay(settings, map);
  const std::string text = con.text();
  EXPECT_EQ(count_of(text, "\nERROR: File not found.\nPress [Enter]...\nWhich file should be plotted?"), 3u) << text;
  // Left on, flash-by would answer the repeated question with the same blank default again.
  EXPECT_FALSE(ck_flashby_state().ck_flashby);
  EXPECT_EQ(settings.basemap_file, "coast.dig");
  EXPECT_EQ(map.title_options[0], "coast.dig");
  page.finish();
}

TEST(GridOutline, OutlineFileNames) {
  struct Case {
    const char* path;
    const char* grid;
    const char* outline;
  };
  // The path is used when the grid name has no folder, with its trailing blanks removed. A folder
  // in the grid name, relative or absolute, takes its place, and the prefix goes between the
  // folder and the file name.
  for (const Case& c : {Case{"", "Earth.feg", "outline_of_Earth.feg.dig"},
                        Case{"maps/   ", "Earth.feg", "maps/outline_of_Earth.feg.dig"},
                        Case{"", "sub/grid.feg", "sub/outline_of_grid.feg.dig"},
                        Case{"maps/", "sub/deeper/grid.feg", "sub/deeper/outline_of_grid.feg.dig"},
                        Case{"maps/", "/data/grid.feg", "/data/outline_of_grid.feg.dig"}}) {
    EXPECT_EQ(Outline_File_Name(c.path, c.grid), c.outline) << c.grid;
  }
}

TEST(GridOutline, PointLineLayout) {
  // Each number has a sign, even zero, and five decimals with a two-digit exponent. The line
  // starts with a blank and has no blank after the comma.
  EXPECT_EQ(Outline_Point_Line(-118.25, 34.052), " -1.18250E+02,+3.40520E+01");
  EXPECT_EQ(Outline_Point_Line(0.0, -5.0), " +0.00000E+00,-5.00000E+00");
}

namespace {

// Runs the grid-outline overlay on the grid text, named by the run as
// `folder` + "g.feg", and returns the outline file, which goes beside it.
std::string outline_of(const std::string& grid, std::string* console = nullptr, const std::string& folder = "") {
  Map_Page page;
  // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
  // string.
  EXPECT_TRUE(page.ok());
  if (!folder.empty()) std::filesystem::create_directory(page.dir() / folder);
  write_all(page.dir() / folder / "g.feg", grid);
  Triage_Run run = gfx_test::three_benchmarks();
  // The folder must end in a slash, since the name is simply joined to it.
  run.run_grid_file = folder + "g.feg";
  ConsoleCapture con;
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Grid_Outline_Overlay(run, settings, map);
  EXPECT_EQ(map.title_options[0], "Outline of Finite Element Grid");
  if (console != nullptr) *console = con.text();
  page.finish();
  // The outline is read before the page object, and with it the use of its folder, comes to an
  // end.
  return read_all(page.dir() / folder / "outline_of_g.feg.dig");
}

}  // namespace

// A grid named with its folder gets its outline beside it.
TEST(GridOutline, AGridInAFolder) {
  // The grid text is a title, the node count, the nodes with longitude and latitude, the element
  // count, the elements with three nodes each, and the number of fault elements.
  const std::string outline = outline_of("One triangle\n3\n1 10 40\n2 12 40\n3 11 41\n1\n1 1 2 3\n0\n", nullptr, "sub/");
  EXPECT_EQ(outline.substr(0, outline.find('\n')), "outline of sub/g.feg");
  // Six lines: the title, four points (the first repeated to close the loop) and the end mark.
  EXPECT_EQ(count_of(outline, "\n"), 6u);
}

TEST(GridOutline, OneTriangle) {
  std::string text;
  // The three sides are walked in the order of the nodes, 1, 2, 3 and back to 1.
  const std::string outline = outline_of("One triangle\n3\n1 10 40\n2 12 40\n3 11 41\n1\n1 1 2 3\n0\n", &text);
  EXPECT_EQ(outline,
            "outline of g.feg\n"
            " +1.00000E+01,+4.00000E+01\n"
            " +1.20000E+01,+4.00000E+01\n"
            " +1.10000E+01,+4.10000E+01\n"
            " +1.00000E+01,+4.00000E+01\n"
            "*** end of line segment ***\n");
  EXPECT_NE(text.find("\n\nWorking on outline of grid....\rWorking on outline of grid....DONE."), std::string::npos);
}

TEST(GridOutline, OnlyTheLoopOfTheFirstBoundarySide) {
  // Two separate triangles: six boundary sides, the walk stays on the first
  // triangle and repeats its start point.
  const std::string outline =
      outline_of("Two islands\n6\n1 10 40\n2 11 40\n3 10 41\n4 12 40\n5 13 40\n6 12 41\n2\n1 1 2 3\n2 4 5 6\n0\n");
  const std::string start = " +1.00000E+01,+4.00000E+01\n";
  // The start point appears at the beginning, when the loop closes after three sides, and once for
  // each of the three sides that remain: 1 + 1 + 3 = 5.
  EXPECT_EQ(count_of(outline, start), 5u) << outline;
  // No node of the second triangle at longitude 12 may appear in the outline.
  EXPECT_EQ(count_of(outline, "+1.20000E+01"), 0u);
}

TEST(GridOutline, FaultElementsAreRefusedOverThreeScreens) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The last line gives one fault element; the rest is the grid that the other tests accept.
  write_all(page.dir() / "f.feg", "Faulted\n3\n1 10 40\n2 12 40\n3 11 41\n1\n1 1 2 3\n1\n");
  Triage_Run run;
  run.run_grid_file = "f.feg";
  // One Enter for each of the three screens.
  ConsoleCapture con("\n\n\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  const rt::RunStop stop = expect_stop([&] { Grid_Outline_Overlay(run, settings, map); });
  EXPECT_EQ(stop.closing, "Stop - Program terminated.");
  const std::string text = con.text();
  EXPECT_EQ(count_of(text, "Press [Enter]..."), 3u);
  EXPECT_NE(text.find("\n\nThis .feg (finite element grid) file contains fault elements!\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n         new .feg grid with no fault elements.\nPress [Enter]...")) << text;
  // A refused grid must not leave an outline file behind.
  EXPECT_FALSE(std::filesystem::exists(page.dir() / "outline_of_f.feg.dig"));
}

TEST(GridOutline, ANodeNumberOutsideTheGridIsARunTimeError) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  // The element refers to node 4, but the grid has three nodes.
  write_all(page.dir() / "b.feg", "Bad\n3\n1 10 40\n2 12 40\n3 11 41\n1\n1 1 2 4\n0\n");
  Triage_Run run;
  run.run_grid_file = "b.feg";
  ConsoleCapture con;
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  const rt::RunStop stop = expect_stop([&] { Grid_Outline_Overlay(run, settings, map); });
  // Status 2 sets this error apart from the stops that explain themselves and end with status 0.
  EXPECT_EQ(stop.status, 2);
}

TEST(GridOutline, AMissingGridIsAskedForWithFlashByOff) {
  Map_Page page;
  ASSERT_TRUE(page.ok());
  write_all(page.dir() / "ok.feg", "Fine\n3\n1 10 40\n2 12 40\n3 11 41\n1\n1 1 2 3\n0\n");
  Triage_Run run;
  run.run_grid_file = "none.feg";
  // Enter for the pause after the error, then the name of a grid that exists.
  ConsoleCapture con("\nok.feg\n");
  Graphics_Settings settings;
  Class_Map map = New_Class_Map(3);
  Grid_Outline_Overlay(run, settings, map);
  EXPECT_FALSE(map.use_run_files);
  EXPECT_EQ(settings.grid_file, "ok.feg");
  EXPECT_EQ(count_of(con.text(), "\nERROR: File not found.\nPress [Enter]..."), 1u) << con.text();
  page.finish();
  // The outline is named after the grid that was actually read, not after the one given by the
  // run.
  EXPECT_TRUE(std::filesystem::exists(page.dir() / "outline_of_ok.feg.dig"));
}
