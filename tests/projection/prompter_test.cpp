#include "projection/prompter.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console/prompters.hpp"
#include "illustrator/ai_page.hpp"
#include "projection/chart_kit_ini.hpp"
#include "projection/mp_state.hpp"
#include "tests/illustrator/page_fixture.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/test_models.hpp"

namespace {

using ai_test::enter_scratch_folder;
using ai_test::file_bytes;
using ai_test::file_exists;
using ai_test::write_file;

std::string data(const char* name) { return std::string(RT_TEST_DATA) + "/" + name; }
// Read again after the tests have changed into their scratch folders, so the path has to stay good
// from any current folder.
const std::string model_fixture = rt_test::copy_model_ai();

// Has to stay above default_dialogue, which is built from it: globals of one source file are
// initialised in the order they are written.
const std::string dashes = std::string(70, '-');

// Runs the dialogue; a stop is reported with the transcript so far.
#define RUN_DIALOGUE(con, call)                                                   \
  do {                                                                            \
    try {                                                                         \
      call;                                                                       \
    } catch (const rt::RunStop& stop) {                                           \
      FAIL() << "stopped with status " << stop.status << ":\n" << (con).text()  \
             << (con).err.str();                                                  \
    }                                                                             \
  } while (false)

// A fresh folder holding the test model under the given name.
void folder_with_model(const char* name = "AI7Frame.ai") {
  enter_scratch_folder();
  write_file(name, file_bytes(model_fixture));
}

std::string ini_line(int n) {
  std::string bytes = file_bytes("Chart_Kit.ini");
  std::size_t begin = 0;
  for (int i = 1; i < n; ++i) begin = bytes.find('\n', begin) + 1;
  return bytes.substr(begin, bytes.find('\n', begin) - begin);
}

// The transcript from the first prompt through the acceptance of both
// summaries, with the built-in defaults.
const std::string default_dialogue =
    "\n"
    "\nNew __.ai (output map) filename? [map.ai]"
    "\n?: "
    "\n"
    "\n" + dashes +
    "\n                       PAGE-DEFINITION SETTINGS"
    "\nPage-definition entries are in units of: inches     "
    "\nPaper width is:     11.00 inches     "
    "\nPaper height is:     8.50 inches     "
    "\nBasic format is: black marks on white background"
    "\nUnprintable margins are:"
    "\n              top    margin:     1.22 inches     "
    "\nleft margin:     0.21 inches         right margin:     0.25 inches     "
    "\n              bottom margin:     0.25 inches     "
    "\nReserve space for title lines at top?: Yes"
    "\nReserve space for legend lines at right?: No"
    "\nReserve space for legend at bottom?: Yes"
    "\nUse COLOR in this figure?: Yes"
    "\nModel .ai (input)  filename: AI7Frame.ai"
    "\nNew   .ai (output) filename: map.ai"
    "\n" + dashes +
    "\nARE THESE SETTINGS ACCEPTABLE? [Yes]: "
    "\n"
    "\n" + dashes +
    "\n                            MAP PROJECTION"
    "\nYOUR INPUT FILES ARE ALL IN ROUND-EARTH (lon,lat) FORMAT."
    "\n(The alternative would be some or all in flat-Earth (x,y) format.)"
    "\nMap scale for new .ai plot (at center) is 1: 1.534D+08"
    "\nIn new .ai plot, North will be rotated:    0.0 degrees"
    "\n   counterclockwise with respect to the usual straight-up direction."
    "\nMap projection for new .ai plot: Mercator"
    "\nRadius of planet, in meters:  6.371D+06"
    "\nLongitude at center of new .ai plot (degrees, East  = +):  180.000"
    "\nLatitude  at center of new .ai plot (degrees, North = +):    0.000"
    "\nAzimuth (in degrees, clockwise from North) of the circle"
    "\n   of tangency, at the projection point:   90.000"
    "\n" + dashes +
    "\nARE THESE SETTINGS ACCEPTABLE? [Yes]: ";

const std::string open_banner =
    "\n"
    "\n---------------------------------------------------------"
    "\nOPENING model .ai (input) file and new .ai (output) file,"
    "\n   and copying standard boiler-plate PostScript of the"
    "\n   Adobe Illustrator dialect from one to the other."
    "\n---------------------------------------------------------";

// What follows the acceptance of both summaries, up to the opening banner.
std::string recovery(const std::string& text) {
  // The same question ends the page summary and the projection summary, and comes once more after
  // a round of corrections, so the search runs from the end to find the last one.
  const std::size_t from = text.rfind("ARE THESE SETTINGS ACCEPTABLE? [Yes]: ");
  const std::size_t to = text.find(open_banner);
  if (from == std::string::npos) return "(no acceptance)";
  const std::size_t begin = from + std::string("ARE THESE SETTINGS ACCEPTABLE? [Yes]: ").size();
  // Without a banner the rest of the transcript is returned, so a failed comparison shows where
  // the dialogue went instead.
  return text.substr(begin, to == std::string::npos ? std::string::npos : to - begin);
}

TEST(Prompter, DefaultsWithoutSettingsFile) {
  folder_with_model();
  // One Enter for the file name, one for the page summary and one for the projection summary.
  ConsoleCapture con("\n\n\n");
  std::string path;
  // Starts as the opposite of the expected result, so the check below shows that the dialogue
  // wrote it.
  bool any_xy = true;
  RUN_DIALOGUE(con, DPrompter(true, true, path, any_xy));
  EXPECT_EQ(con.text(), default_dialogue + open_banner);
  EXPECT_FALSE(any_xy);
  // The dialogue writes the settings file even though there was none and no default was changed.
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_default.ini")));
  EXPECT_TRUE(ai_page().ai_page_open);
  EXPECT_TRUE(file_exists("map.ai"));
  EXPECT_EQ(ai_page().ai_paper_width, 792.0);
  // Lengths are held in points, 72 to the inch: the paper is 11 x 8.5 inches, or 792 x 612 points,
  // and the top margin shown as 1.22 inches is 88 points, which leaves the printable top at 524.
  EXPECT_EQ(ai_page().ai_printable_top, 612.0 - 88.0);
  EXPECT_TRUE(ai_page().ai_toptitles_reserved);
  const mp_State& mp = mp_state();
  EXPECT_TRUE(mp.mp_zoom_set);
  EXPECT_EQ(mp.mp_scale_denominator, 1.534e8);
  EXPECT_EQ(mp.mp_projection_number, mp_Projection::mercator);
  EXPECT_TRUE(mp.mp_xy_frame_used);
  EXPECT_EQ(mp.mp_x_projpoint_meters, 0.0);
}

// Stored answers become the defaults, and a second run writes them back.
TEST(Prompter, DefaultsFromTheSettingsFile) {
  enter_scratch_folder();
  // The stored model name is models/AI7Frame.ai, so the model has to lie in that subfolder for the
  // defaults to work.
  std::filesystem::create_directory("models");
  write_file("models/AI7Frame.ai", file_bytes(model_fixture));
  write_file("Chart_Kit.ini", file_bytes(data("Chart_Kit_custom.ini")));
  ConsoleCapture con("\n\n\n");
  bool any_xy = false;
  RUN_DIALOGUE(con, DPrompter(true, true, any_xy));
  const std::string& t = con.text();
  // The pieces are looked up one by one, so their order among each other is not checked. The
  // flat-Earth summary is a single string and has to appear unbroken, with its rows in this order.
  for (const char* line : {
           "\nNew __.ai (output map) filename? [coast.ai]\n",
           "\nPage-definition entries are in units of: millimeters\n",
           "\nPaper width is:    297.00 millimeters\n",
           "\nBasic format is: white marks on black background\n",
           "\nleft margin:     5.00 millimeters    right margin:     5.00 millimeters\n",
           "\nReserve space for title lines at top?: No\n",
           "\nReserve space for legend at right?: Yes\n",
           "\nUse COLOR in this figure?: No\n",
           "\nModel .ai (input)  filename: models/AI7Frame.ai\n",
           "\nSOME OR ALL OF YOUR INPUT FILES ARE IN FLAT-EARTH (x,y) FORMAT."
           "\n(The alternative would be all in round-Earth (lon,lat) format.)"
           "\nYour digitised (x,y) data are in units of: kilometers"
           "\nThe x value you want at the center of new .ai plot is:  1.200E+02 kilometers    "
           "\nThe y value you want at the center of new .ai plot is: -4.500E+01 kilometers    "
           "\nIn new .ai plot, the +x axis will be rotated:   30.0 degrees"
           "\n   counterclockwise with respect to the horizontal/right direction."
           "\nMap projection used to create (x,y) data: Stereographic"
           "\nMap scale for new .ai plot (at projection point) is 1: 2.500D+06"
           "\nRadius of planet, in meters:  6.378D+06"
           "\nLongitude of projection point (degrees, East  = +):  -75.500"
           "\nLatitude  of projection point (degrees, North = +):   40.250"
           "\nAt the projection point, your (x,y) system has x =  5.000E+02 kilometers    "
           "\nAt the projection point, your (x,y) system has y =  2.000E+02 kilometers    "
           "\nAt the projection point, the azimuth of your +y axis is:    5.7 degrees\n",
       }) {
    EXPECT_NE(t.find(line), std::string::npos) << line << "\n---- in ----\n" << t;
  }
  EXPECT_TRUE(any_xy);
  EXPECT_EQ(ck_xy_meters_per_unit(), 1000.0);
  EXPECT_TRUE(file_exists("coast.ai"));
  // Byte for byte the same: reading, converting units for display and writing back must not change
  // a digit or a blank.
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_custom.ini")));
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::stereographic);
  // The state is in metres whatever unit the summary uses: 500 kilometers at the projection point
  // become 5e5, and the centre value of 120 kilometers becomes 1.2e5.
  EXPECT_EQ(mp_state().mp_x_projpoint_meters, 5e5);
  EXPECT_EQ(mp_state().mp_x_center_meters, 1.2e5);
  EXPECT_TRUE(ai_page().ai_black_background);
}

// A stored unit outside the list gives no factor to show lengths with; the
// stored points are written back unchanged.
TEST(Prompter, StoredUnitOutsideTheList) {
  folder_with_model();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  // The first 12 characters are the value field of the unit setting. Replacing them with 12 others
  // keeps the label and the lines after it in their columns.
  bytes.replace(0, 12, "           7");
  write_file("Chart_Kit.ini", bytes);
  ConsoleCapture con("\n\n\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  // The unit name comes out blank and the width as eight asterisks, the fixed-width form for a
  // number that cannot be shown.
  EXPECT_NE(con.text().find("\nPage-definition entries are in units of:            "
                            "\nPaper width is:  ******** " + std::string(11, ' ') + "\n"),
            std::string::npos)
      << con.text();
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), bytes);
}

TEST(Prompter, ProjectionNames) {
  // Numbers outside 0 to 10 must leave the caller's string alone, so it starts with a text that is
  // no projection name.
  std::string name = "kept";
  DProjection_Name(11, name);
  EXPECT_EQ(name, "kept");
  DProjection_Name(-1, name);
  EXPECT_EQ(name, "kept");
  DProjection_Name(7, name);
  EXPECT_EQ(name, "Lambert Azimuthal Equal-Area");
  DProjection_Name(0, name);
  // The length of "None; to plot (x,y) data without conversion", the text the summary shows for
  // projection 0. It comes back without padding.
  EXPECT_EQ(name.size(), 43u);
}

TEST(Prompter, UnreadableSettingsFileEndsTheRun) {
  enter_scratch_folder();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  // Twelve characters of a paper width give way to three letters, so the line no longer starts
  // with a number. No model is put in the folder, as the run ends before one is needed.
  bytes.replace(bytes.find("   792.00000"), 12, "abc");
  write_file("Chart_Kit.ini", bytes);
  ConsoleCapture con("\n");
  const rt::RunStop stop = expect_stop([] { DPrompter(true, true); });
  // These error stops end with status 0, so the transcript is what tells them from a normal end.
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.closing, "");
  EXPECT_EQ(con.text(),
            "\n"
            "\nERROR: Bad data, bad format, or missing lines in Chart_Kit.ini."
            "\nThe easiest way to recover from this is to:"
            "\n(1) Print out Chart_Kit.ini"
            "\n(2) Delete Chart_Kit.ini"
            "\n(3) Restart this program, and enter your choices manually."
            "\nPress [Enter]...");
  // A file that cannot be read is left for the user to print and mend, not replaced by defaults.
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), bytes);
}

TEST(Prompter, RefusesNeitherKindOfData) {
  ConsoleCapture con("\n");
  const rt::RunStop stop = expect_stop([] { DPrompter(false, false); });
  EXPECT_EQ(stop.status, 0);
  // Compares the message, which is 51 characters with its newlines, and the first dash of what
  // follows it.
  EXPECT_EQ(con.text().substr(0, 52), "\nERROR: CALL DPrompter(.FALSE.,FALSE.) is illegal.\n-");
}

// A model that is missing, or that opens but has no trailer, is named with
// what is wrong; no partial new file is left, and the next model makes the
// map under the name asked for.
TEST(Prompter, MissingOrUnusableModelFile) {
  struct Case {
    const char* what;
    const char* trailer;   // the trailer line of AI7Frame.ai; none: no such file
    const char* message;
  };
  for (const Case& c : {Case{"missing", nullptr, "was not found (in this directory)."},
                        Case{"no trailer", "%%PageEnd",
                             "is not a usable model file: \"%%PageTrailer\" was not found."}}) {
    SCOPED_TRACE(c.what);
    // The good model goes in under another name than the default AI7Frame.ai, so accepting the
    // defaults leads to a model that is absent or, in the second case, unusable.
    folder_with_model("AI4Frame.ai");
    if (c.trailer != nullptr) {
      std::string model = file_bytes(model_fixture);
      // The 13 characters of the trailer mark are replaced, so the file still exists and opens and
      // fails for want of the mark alone.
      model.replace(model.find("%%PageTrailer"), 13, c.trailer);
      write_file("AI7Frame.ai", model);
    }
    // Three Enters accept the defaults, and the fourth accepts the name offered after the error.
    // That name is AI4Frame.ai, the usable model in the folder, and no longer the one that failed.
    ConsoleCapture con("\n\n\n\n");
    RUN_DIALOGUE(con, DPrompter(true, true));
    EXPECT_EQ(recovery(con.text()), std::string("\n"
                                                "\nERROR: Model .ai file named: AI7Frame.ai"
                                                "\n       ") +
                                        c.message +
                                        "\nModel .ai (input) file [path\\]name? [AI4Frame.ai]"
                                        "\n?: ");
    // The settings file must name the model that was used in the end, or the next run would meet
    // the same error.
    EXPECT_EQ(ini_line(13), "AI4Frame.ai");
    ASSERT_TRUE(ai_page().ai_page_open);
    // The page has to be ended before the map is read back: the start of the finished file is what
    // gets compared.
    DEnd_Page();
    EXPECT_EQ(file_bytes("map.ai").substr(0, 4), "%!PS");
  }
}

TEST(Prompter, ExistingOutputFileOverwritten) {
  folder_with_model();
  write_file("map.ai", "old map\n");
  // The fourth answer is the overwrite question. Its default is No, so a plain Enter would not do
  // here.
  ConsoleCapture con("\n\n\ny\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  EXPECT_EQ(recovery(con.text()),
            "\n"
            "\nWARNING: An .ai file named: map.ai already exists."
            "\nDo you want to overwrite it? [No]: ");
  EXPECT_TRUE(ai_page().ai_page_open);
  DEnd_Page();
  EXPECT_EQ(file_bytes("map.ai").substr(0, 4), "%!PS");
}

// An existing output file is kept unless the answer is a typed yes: a typed
// no, the default, and flash-by (which never answers this question) all ask
// for another name.
TEST(Prompter, ExistingOutputFileKeptAndANewNameAsked) {
  // The part the three cases have in common. They differ in the line breaks before it and in what
  // follows, so those are added in the table.
  const std::string warning =
      "\nWARNING: An .ai file named: map.ai already exists."
      "\nDo you want to overwrite it? [No]: "
      "\nNew .ai (output) file name? []"
      "\n?: ";
  struct Case {
    const char* what;
    std::string answers;
    std::string recovery;
  };
  // After a typed no, an empty name is refused because this prompt has no default, and other.ai is
  // taken on the second try. In the second case the fourth Enter is itself the No. In the third
  // the apostrophe answers the earlier prompts, and the Enter after it is read by the overwrite
  // question.
  for (const Case& c : {
           Case{"typed no", "\n\n\nno\n\nother.ai\n",
                "\n" + warning + "\nERROR: You must supply a non-blank name.\nNew .ai (output) file name? []\n?: "},
           Case{"the default", "\n\n\n\nother.ai\n", "\n" + warning},
           Case{"flash-by", "'\n\nother.ai\n", "\n\n" + warning},
       }) {
    SCOPED_TRACE(c.what);
    folder_with_model();
    write_file("map.ai", "old map\n");
    ConsoleCapture con(c.answers);
    RUN_DIALOGUE(con, DPrompter(true, true));
    EXPECT_EQ(recovery(con.text()), c.recovery);
    // The old contents must survive the whole dialogue, not just the question.
    EXPECT_EQ(file_bytes("map.ai"), "old map\n");
    EXPECT_TRUE(file_exists("other.ai"));
    EXPECT_EQ(ini_line(14), "other.ai");
    // Flash-by has to be off once a question needs a real answer, otherwise the request for a new
    // name would be passed over too.
    EXPECT_FALSE(ck_flashby_state().ck_flashby);
    DEnd_Page();
  }
}

// Neither the model nor the settings file is ever offered for overwriting.
TEST(Prompter, OutputNamedLikeTheModelOrTheSettings) {
  struct Case {
    const char* name;
    // Whether a Chart_Kit.ini is there before the dialogue starts. The name is refused in both
    // cases, so the refusal cannot rest on the file being found.
    bool settings_exist;
  };
  // The last case names the settings file through ./, so comparing the names as typed would not be
  // enough.
  for (const Case c : {Case{"AI7Frame.ai", true}, Case{"Chart_Kit.ini", true}, Case{"Chart_Kit.ini", false},
                       Case{"./Chart_Kit.ini", false}}) {
    const char* name = c.name;
    SCOPED_TRACE(name);
    folder_with_model();
    // Settings as the type's own initial values give them; what matters here is that the file
    // exists.
    if (c.settings_exist) Write_Chart_Kit_Ini(ck_Settings{});
    // The refused name is typed at the first prompt, but the refusal comes after both summaries
    // are accepted, which is why new.ai is the fourth answer.
    ConsoleCapture con(std::string(name) + "\n\n\nnew.ai\n");
    RUN_DIALOGUE(con, DPrompter(true, true));
    EXPECT_EQ(recovery(con.text()),
              "\n"
              "\nERROR: The new .ai file may not replace the model .ai file or Chart_Kit.ini."
              "\nNew .ai (output) file name? []"
              "\n?: ");
    EXPECT_EQ(file_bytes("AI7Frame.ai"), file_bytes(model_fixture));
    EXPECT_TRUE(file_exists("new.ai"));
    EXPECT_EQ(ini_line(14), "new.ai");
    DEnd_Page();
  }
}

// The folder takes files, so the name is at fault; a file named like the
// probe is left as it was.
TEST(Prompter, IllegalFileName) {
  folder_with_model();
  // The dialogue tries out a folder by making a file of this name in it. One that belongs to the
  // user must keep its contents, so a marker text is put in it first.
  write_file("t9375", "not a probe");
  // The folder nosuch does not exist, but it was typed as part of the file name while the path is
  // empty. The current folder passes its test, so the message blames the name.
  ConsoleCapture con("nosuch/map.ai\n\n\ngood.ai\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  EXPECT_EQ(recovery(con.text()),
            "\n"
            "\nApparently, the file name you requested: nosuch/map.ai is illegal."
            "\nNew .ai (output) file name? []"
            "\n?: ");
  EXPECT_EQ(file_bytes("t9375"), "not a probe");
  EXPECT_TRUE(file_exists("good.ai"));
}

TEST(Prompter, TheProbeFileDoesNotStay) {
  folder_with_model();
  ConsoleCapture con("nosuch/map.ai\n\n\ngood.ai\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  // Here no file of that name was there before, so the one made for the test has to be gone
  // afterwards.
  EXPECT_FALSE(file_exists("t9375"));
}

TEST(Prompter, IllegalFolderIsAskedAgain) {
  folder_with_model();
  std::filesystem::create_directory("maps");
  ConsoleCapture con("\n\n\nmaps/\n");
  // The path goes in front of the file name as it is, hence the slash at its end.
  std::string path = "nosuchdir/";
  RUN_DIALOGUE(con, DPrompter(true, true, path));
  EXPECT_EQ(recovery(con.text()),
            "\n"
            "\nApparently, the [Drive:][\\path\\] you requested, "
            "\nnosuchdir/"
            "\nis illegal.  Please look for typos."
            "\nRevised [Drive:][\\path\\]? []"
            "\n?: ");
  // The caller's string is replaced by the folder that worked, so later files can go to the same
  // place.
  EXPECT_EQ(path, "maps/");
  EXPECT_TRUE(file_exists("maps/map.ai"));
  // The settings keep the bare file name; the folder is not part of it.
  EXPECT_EQ(ini_line(14), "map.ai");
}

// A folder that takes no files cannot take the rewritten settings either:
// that is said before the first question, and nothing is created.
TEST(Prompter, FolderRefusingFilesEndsTheRunBeforeAnyQuestion) {
  const std::string dir = enter_scratch_folder();
  // Entering a folder and then removing it leaves a current folder in which no file can be made.
  // Unlike taking away write permission, this also works when the tests run as root.
  std::filesystem::create_directory("gone");
  ASSERT_EQ(chdir("gone"), 0);
  std::filesystem::remove(dir + "/gone");
  ConsoleCapture con("\n");
  const rt::RunStop stop = expect_stop([] { DPrompter(true, true); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(stop.closing, "");
  EXPECT_EQ(con.text(),
            "\n"
            "\nERROR: Chart_Kit.ini cannot be rewritten in the current folder: No such file or directory."
            "\nMake the folder writable, then restart this program."
            "\nPress [Enter]...");
  EXPECT_FALSE(ai_page().ai_page_open);
  // Back to a folder that exists, or relative names in whatever runs next would fail too.
  ASSERT_EQ(chdir(dir.c_str()), 0);
}

// Every page question, with the refusals of units, sizes, formats and margins.
TEST(Prompter, PageQuestions) {
  folder_with_model();
  // Refusing the page summary leads through the page questions in a fixed order and then to the
  // summary again. A refused answer is asked for at once, so it takes up one more line here. A
  // line too many or too few shifts the answers after it to the wrong questions.
  ConsoleCapture con(
      "\n"        // new file name
      "n\n"       // page settings not acceptable
      "4\n3\n"    // unit 4 refused, then points
      "100\n\n"   // width 100 points refused, then the default 792
      "612\n"     // height
      "3\n2\n"    // format 3 refused, then white on black
      "-1\n\n"    // top margin -1 refused, then the default 0
      "10\n10\n10\n"
      "n\ny\nn\nn\n"
      "\nout.ai\n"
      "\n\n");    // accept both summaries
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  // One unbroken string, so the order of the questions is checked with their wording. The defaults
  // in brackets are in the chosen unit: with points the width reads 792. and the top margin 88. A
  // refused margin of -1 changes its default to 0., while the refused width leaves 792. in place.
  const std::string questions =
      "\nARE THESE SETTINGS ACCEPTABLE? [Yes]: "
      "\nAvailable unit selections are:"
      "\n   1 :: millimeters"
      "\n   2 :: inches"
      "\n   3 :: points"
      "\nWhich code do you wish? [2]: "
      "\nERROR: Choose an integer from the list above."
      "\nAvailable unit selections are:"
      "\n   1 :: millimeters"
      "\n   2 :: inches"
      "\n   3 :: points"
      "\nWhich code do you wish? [2]: "
      "\nWidth of paper? [792.]: "
      "\nERROR: Unreasonably small paper width."
      "\n   (Compose slides as normal-sized pages.)"
      "\nWidth of paper? [792.]: "
      "\nHeight of paper? [612.]: "
      "\nAvailable basic formats are:"
      "\n   1 :: black marks on white background (for paper)"
      "\n   2 :: white marks on black background (for slides?)"
      "\nWhich format do you wish? [1]: "
      "\nERROR: Choose an integer from the list above."
      "\nAvailable basic formats are:"
      "\n   1 :: black marks on white background (for paper)"
      "\n   2 :: white marks on black background (for slides?)"
      "\nWhich format do you wish? [1]: "
      "\nTop margin? [88.]: "
      "\nERROR: Negative margins not allowed."
      "\nTop margin? [0.]: "
      "\nLeft margin? [15.]: "
      "\nRight margin? [18.]: "
      "\nBottom margin? [18.]: "
      "\nReserve space for title lines at top? [Yes]: "
      "\nReserve space for legend at right? [No]: "
      "\nReserve space for legend at bottom? [Yes]: "
      "\nUse COLOR in this figure? [Yes]: "
      "\nModel .ai  (input) filename? [AI7Frame.ai]"
      "\n?: "
      "\nNew   .ai (output) filename? [map.ai]"
      "\n?: "
      "\n"
      "\n" + dashes +
      "\n                       PAGE-DEFINITION SETTINGS"
      "\nPage-definition entries are in units of: points     "
      "\nPaper width is:    792.00 points     "
      "\nPaper height is:   612.00 points     "
      "\nBasic format is: white marks on black background"
      "\nUnprintable margins are:"
      "\n              top    margin:     0.00 points     "
      "\nleft margin:    10.00 points         right margin:    10.00 points     "
      "\n              bottom margin:    10.00 points     "
      "\nReserve space for title lines at top?: No"
      "\nReserve space for legend at right?: Yes"
      "\nReserve space for legend at bottom?: No"
      "\nUse COLOR in this figure?: No"
      "\nModel .ai (input)  filename: AI7Frame.ai"
      "\nNew   .ai (output) filename: out.ai"
      "\n" + dashes + "\n";
  EXPECT_NE(t.find(questions), std::string::npos) << t;
  EXPECT_EQ(ini_line(1), "           3 = unit_choice");
  EXPECT_EQ(ini_line(4), "           T = black");
  // The top margin of 0 comes from the default that replaced 88 after the negative answer, taken
  // with a plain Enter.
  EXPECT_EQ(ini_line(5), "     0.00000 = top_margin_points");
  EXPECT_EQ(ini_line(10), "           T = plan_rightlegend");
  EXPECT_EQ(ini_line(12), "           F = using_color");
  EXPECT_EQ(ini_line(14), "out.ai");
  EXPECT_TRUE(file_exists("out.ai"));
  // Comes to 698.5 points: both the new right margin of 10 and the space reserved for a legend at
  // right must have taken effect.
  EXPECT_EQ(ai_page().ai_window_right, 792.0 - 10.0 - 1.5 - 10.0 - 72.0);
}

// Margins that overlap, or that with the reserved strips leave the map window
// no room, are refused where they are typed and asked again; the bound given
// is the largest margin (or strip) the page then takes.
TEST(Prompter, MarginsAndStripsLeavingNoMapWindowAreAskedAgain) {
  folder_with_model();
  ConsoleCapture con(
      "\n"         // new file name
      "n\n"        // page settings not acceptable
      "\n\n\n\n"  // inches, 11 by 8.5, black on white
      "5\n"        // top margin 5 inches
      "6\n5.5\n\n" // left 6 and right 5.5 overlap; the right margin's old 0.25
      "4\n3.16\n2.5\n" // bottom 4 overlaps the top, 3.16 leaves no window, 2.5 does
      "\n\n\n\n"  // titles (room), no right legend, bottom legend refused, then No
      "\n\n\n"     // colour, file names
      "\n\n");      // accept both summaries
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  const std::string questions =
      "\nTop margin? [1.222]: "
      "\nLeft margin? [0.2083]: "
      "\nRight margin? [0.25]: "
      "\nERROR: Left and right margins overlap; the right margin must be less than 4.68 inches; try again:"
      "\nRight margin? [0.25]: "
      "\nBottom margin? [0.25]: "
      "\nERROR: Top and bottom margins overlap; the bottom margin must be less than 3.15 inches; try again:"
      "\nBottom margin? [0.25]: "
      "\nERROR: No room would be left for the map window; the bottom margin must be less than 3.15 inches; try"
      " again:"
      "\nBottom margin? [0.25]: "
      "\nReserve space for title lines at top? [Yes]: "
      "\nReserve space for legend at right? [No]: "
      "\nReserve space for legend at bottom? [Yes]: "
      "\nERROR: The margins leave no room for the legend at bottom and the map window; try again:"
      "\nReserve space for legend at bottom? [No]: "
      "\nUse COLOR in this figure? [Yes]: ";
  EXPECT_NE(t.find(questions), std::string::npos) << t;
  EXPECT_EQ(ini_line(5), "   360.00000 = top_margin_points");
  EXPECT_EQ(ini_line(6), "   432.00000 = left_margin_points");
  EXPECT_EQ(ini_line(7), "    18.00000 = right_margin_points");
  EXPECT_EQ(ini_line(8), "   180.00000 = bottom_margin_points");
  EXPECT_EQ(ini_line(9), "           T = plan_toptitles");
  EXPECT_EQ(ini_line(11), "           F = plan_bottomlegend");
  EXPECT_TRUE(ai_page().ai_page_open);
  EXPECT_EQ(ai_page().ai_window_top - ai_page().ai_window_bottom, 612.0 - 360.0 - 13.0 - 28.0 - 180.0 - 11.5);
}

// Stored settings whose margins and strips leave no map window: accepting
// them, by hand or by flash-by, is refused, flash-by goes off and the page
// questions follow.
TEST(Prompter, StoredPageWithoutRoomForTheMapIsRefusedAtTheSummary) {
  folder_with_model();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  bytes.replace(bytes.find("    88.00000 = top"), 12, "   300.00000");
  bytes.replace(bytes.find("    18.00000 = bottom"), 12, "   280.00000");
  write_file("Chart_Kit.ini", bytes);
  ConsoleCapture con(
      "'\n"           // flash-by from the first question on
      "\n\n\n\n"     // inches, 11 by 8.5, black on white
      "1\n\n\n\n"     // top margin 1 inch, the others as they were
      "\n\n\n\n\n\n" // strips, colour, file names
      "\n\n");         // accept both summaries
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  // The flash-by answer to the summary, then the refusal and the questions.
  EXPECT_NE(t.find("\nARE THESE SETTINGS ACCEPTABLE? [Yes]: \n"
                   "\nERROR: The margins and reserved strips leave no room for the map window; change them:"
                   "\nAvailable unit selections are:"),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\nBottom margin? [3.889]: \nReserve space"), std::string::npos) << t;
  EXPECT_EQ(ini_line(5), "    72.00000 = top_margin_points");
  EXPECT_TRUE(ai_page().ai_page_open);
}

// Flash-by through the page questions stops at the first answer refused: a
// stored title strip that leaves no room for the map window.
TEST(Prompter, FlashByStopsAtAStripWithoutRoom) {
  folder_with_model();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  bytes.replace(bytes.find("    88.00000 = top"), 12, "   300.00000");
  bytes.replace(bytes.find("    18.00000 = bottom"), 12, "   280.00000");
  write_file("Chart_Kit.ini", bytes);
  ConsoleCapture con(
      "\nn\n"        // name, page not acceptable
      "'\n"          // flash-by from the unit question on
      "y\nn\n"       // titles refused, flash-by off: titles again refused, then none
      "\n\n\n"      // no right legend; the bottom legend refused, then none
      "\n\n\n"      // colour, names
      "\n\n");       // accept both summaries
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  const std::string refusal =
      "\nERROR: The margins leave no room for the title lines and the map window; try again:";
  EXPECT_NE(t.find("\nReserve space for title lines at top? [Yes]: \n" + refusal +
                   "\nReserve space for title lines at top? [No]: " + refusal +
                   "\nReserve space for title lines at top? [No]: "
                   "\nReserve space for legend at right? [No]: "
                   "\nReserve space for legend at bottom? [Yes]: "
                   "\nERROR: The margins leave no room for the legend at bottom and the map window; try again:"
                   "\nReserve space for legend at bottom? [No]: "
                   "\nUse COLOR in this figure? [Yes]: "),
            std::string::npos)
      << t;
  EXPECT_EQ(ini_line(9), "           F = plan_toptitles");
  EXPECT_EQ(ini_line(11), "           F = plan_bottomlegend");
  EXPECT_TRUE(ai_page().ai_page_open);
}

// Widths in inches: exactly 2 inches is accepted, 1.99 refused.
TEST(Prompter, PaperOfTwoInches) {
  folder_with_model();
  // Name, page summary refused, unit left at inches, then the two widths. The remaining Enters
  // take the defaults.
  ConsoleCapture con("\nn\n\n1.99\n2\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  EXPECT_NE(t.find("\nWidth of paper? [11.]: "
                   "\nERROR: Unreasonably small paper width."
                   "\n   (Compose slides as normal-sized pages.)"
                   "\nWidth of paper? [11.]: "
                   "\nHeight of paper? [8.5]: "
                   "\nAvailable basic formats are:"),
            std::string::npos)
      << t;
  // 2 inches are 144 points and must pass, while 1.99 inches are 143.28 points and must not. The
  // limit itself belongs to the accepted widths.
  EXPECT_EQ(ini_line(2), "   144.00000 = paper_width_points");
  EXPECT_EQ(ini_line(3), "   612.00000 = paper_height_points");
}

// Flat-Earth data for a caller that also takes (lon,lat) files: projection 0
// is listed but refused, with Mercator as the new default.
TEST(Prompter, FlatEarthProjectionZeroRefusedWhenLonLatDataAreAllowed) {
  folder_with_model();
  // Refusing the projection summary first asks for the kind of data. Saying no to round-Earth
  // turns it to flat-Earth, which is then put to the user for confirmation, so the kind takes two
  // answers.
  ConsoleCapture con(
      "\n\n"           // name, page accepted
      "n\n"            // projection summary not acceptable
      "n\n"            // not all round-Earth
      "\n"             // flat-Earth: correct
      "9\n3\n"         // unit 9 refused, then kilometers
      "12.5\n-3\n"     // centre
      "90\n"           // rotation
      "0.5\n\n"        // scale 0.5 refused, then the default 2.0E7
      "0\n6\n"         // projection 0 refused, then stereographic
      "\n\n\n\n\n\n"    // radius, point, (x,y) of the point, azimuth
      "\n");           // accepted
  bool any_xy = false;
  RUN_DIALOGUE(con, DPrompter(true, true, any_xy));
  const std::string& t = con.text();
  // Unbroken from the refused summary to the second projection list. The refused scale of 0.5 also
  // changes the default from 153400000. to 20000000., which the next Enter accepts.
  const std::string questions =
      "\nARE THESE SETTINGS ACCEPTABLE? [Yes]: "
      "\n"
      "\nYOUR INPUT FILES ARE ALL IN ROUND-EARTH (lon,lat) FORMAT."
      "\n(The alternative would be some or all in flat-Earth (x,y) format.)"
      "\nIS THIS CORRECT? [Yes]: "
      "\n"
      "\nSOME INPUT FILES ARE IN FLAT-EARTH (x,y) FORMAT."
      "\n(The alternative would be all in round-Earth (lon,lat) format.)"
      "\nIS THIS CORRECT? [Yes]: "
      "\n"
      "\nAre your digitised (x,y) data in:"
      "\n   1 :: meters"
      "\n   2 :: centimeters"
      "\n   3 :: kilometers"
      "\n   4 :: statute miles"
      "\n   5 :: nautical miles"
      "\n   6 :: feet"
      "\nWhich integer code describes your data? [1]: "
      "\nERROR: Enter an integer from the table; try again:"
      "\n"
      "\nAre your digitised (x,y) data in:"
      "\n   1 :: meters"
      "\n   2 :: centimeters"
      "\n   3 :: kilometers"
      "\n   4 :: statute miles"
      "\n   5 :: nautical miles"
      "\n   6 :: feet"
      "\nWhich integer code describes your data? [1]: "
      "\n"
      "\nYour answers to the next two questions should be in units of kilometers:"
      "\nWhat x value do you want at the center of new .ai "
      "\nplot? [0.]: "
      "\nWhat y value do you want at the center of new .ai "
      "\nplot? [0.]: "
      "\n"
      "\nYou can cause your (x,y) axes to appear at any angle in new .ai plot."
      "\nHow many degrees should +x be rotated "
      "\ncounterclockwise from right? [0.]: "
      "\n"
      "\nMap scale for new .ai plot (at projection point) is "
      "\n1: [153400000.]: "
      "\nERROR: Enter a scale denominator of 1. or more; usually 24000. to 4.D7!"
      "\nMap scale for new .ai plot (at projection point) is "
      "\n1: [20000000.]: "
      "\n"
      "\nAvailable map projections are:"
      "\n   0 :: None; to plot (x,y) data without conversion"
      "\n   1 :: Mercator"
      "\n   2 :: Lambert Conformal Conic"
      "\n   3 :: Albers Equal-Area Conic"
      "\n   4 :: Polyconic"
      "\n   5 :: Geometric Conic"
      "\n   6 :: Stereographic"
      "\n   7 :: Lambert Azimuthal Equal-Area"
      "\n   8 :: Azimuthal Equidistant"
      "\n   9 :: Orthographic"
      "\n  10 :: Gnomonic"
      "\nWhich projection type do you want? [1]: "
      "\nERROR: Projection 0 cannot place (lon,lat) data on the map; choose 1 to 10."
      "\n"
      "\nAvailable map projections are:"
      "\n   0 :: None; to plot (x,y) data without conversion";
  EXPECT_NE(t.find(questions), std::string::npos) << t;
  // After the second list the answer 6 is accepted, so the radius question follows directly.
  EXPECT_NE(t.find("\nWhich projection type do you want? [1]: \n\nRadius of planet"), std::string::npos) << t;
  EXPECT_TRUE(any_xy);
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::stereographic);
  // Answers in kilometers are stored in metres: 12.5 becomes 12500.
  EXPECT_EQ(mp_state().mp_x_center_meters, 12500.0);
  EXPECT_EQ(mp_state().mp_scale_denominator, 2e7);
  // Despite its label this line reads F for flat-Earth data and T for round-Earth data, as the
  // round-Earth tests show.
  EXPECT_EQ(ini_line(16), "           F = default_xy");
  EXPECT_EQ(ini_line(17), "           3 = xy_choice");
  EXPECT_EQ(ini_line(18), " 1.25000E+04 = x_center_meters");
  EXPECT_EQ(ini_line(20), "     1.57080 = xy_wrt_page_radians");
  EXPECT_EQ(ini_line(21), "           6 = projection_choice");
}

// Projection 0 stored by an (x,y) run is refused when accepted for a caller
// that takes (lon,lat) files: flash-by is turned off and the questions follow.
TEST(Prompter, StoredProjectionZeroRefusedWhenLonLatDataAreAllowed) {
  folder_with_model();
  std::string bytes = file_bytes(data("Chart_Kit_default.ini"));
  // Both settings have to change. Projection 0 with round-Earth data counts as a bad settings file
  // and would end the run before the first question. The replacements are as wide as the
  // 12-character value fields, so the columns stay in place.
  bytes.replace(bytes.find("           T = default_xy"), 12, "           F");
  bytes.replace(bytes.find("           1 = projection_choice"), 12, "           0");
  write_file("Chart_Kit.ini", bytes);
  // The apostrophe turns flash-by on, which accepts both summaries. Once projection 0 is refused,
  // the questions are read from the input again, and the 30 Enters answer them with their
  // defaults.
  ConsoleCapture con("'\n" + std::string(30, '\n'));
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  EXPECT_NE(t.find("\nMap projection used to create (x,y) data: None; to plot (x,y) data without conversion"
                   "\nMap scale for new .ai plot (at projection point) is 1: 1.534D+08"
                   "\n" + dashes +
                   "\nARE THESE SETTINGS ACCEPTABLE? [Yes]: "
                   "\n"
                   "\nERROR: Projection 0 cannot place (lon,lat) data on the map; choose 1 to 10."
                   "\n"
                   "\nSOME INPUT FILES ARE IN FLAT-EARTH (x,y) FORMAT."
                   "\n(The alternative would be all in round-Earth (lon,lat) format.)"
                   "\nIS THIS CORRECT? [Yes]: "
                   "\n"),
            std::string::npos)
      << t;
  EXPECT_FALSE(ck_flashby_state().ck_flashby);
  // The refusal replaces the default 0 by 1, so plain Enters lead to Mercator and not back to the
  // same error.
  EXPECT_EQ(ini_line(21), "           1 = projection_choice");
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::mercator);
}

// Round-Earth questions of a cone: latitude clamps, the gap check, and the
// projection set up from the answers.
TEST(Prompter, RoundEarthConeQuestions) {
  folder_with_model();
  // Four answers are refused on the way: projection 0, latitude 95, cone latitude 100 and gap -1.
  // Round-Earth data go through a list of projections that starts at 1, so 0 gets the ordinary
  // message for a number outside the list.
  ConsoleCapture con(
      "\n\n"        // name, page accepted
      "n\n"         // projection summary not acceptable
      "\n"          // round-Earth: correct
      "5e6\n"       // scale
      "0\n2\n"      // projection 0 refused for round-Earth data, then 2
      "\n"          // radius
      "10\n95\n40\n" // lon, latitude 95 refused, then 40
      "\n"          // rotation
      "\n100\n\n"   // cone lon, cone latitude 100 refused, then the default 90
      "-1\n20\n"    // gap -1 refused, then 20
      "\n");        // accepted
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  // Each string has to appear unbroken. The latitude prompts show the clamp: after 95 is refused
  // the default changes from 0. to 90., the nearest latitude allowed. A refused cone latitude of
  // 100 ends at 90. in the same way, and a refused gap keeps its default of 30.
  for (const char* part : {
           "\nWhich projection type do you want? [1]: "
           "\nERROR: Please select an integer from list; try again:"
           "\n"
           "\nAvailable map projections are:"
           "\n   1 :: Mercator",
           "\nRadius of planet, in meters? [6371000.]: "
           "\n"
           "\n        *** About Choosing the Projection Point: ***"
           "\nIf your data is all in (lon,lat) form, you only need to choose",
           "\n    between the principal parallels."
           "\nLongitude at center of new .ai plot (degrees, East  "
           "\n= +)? [180.]: "
           "\nLatitude  at center of new .ai plot (degrees, North "
           "\n= +)? [0.]: "
           "\nERROR: -90.0 <= latitude <= +90.0; try again:"
           "\nLatitude  at center of new .ai plot (degrees, North "
           "\n= +)? [90.]: "
           "\n"
           "\nYou can cause the North direction to appear at any angle in new .ai plot.",
           "\nLongitude of axis of cone (East  = +)? [0.]: "
           "\nLatitude  of axis of cone (North = +)? [90.]: "
           "\nERROR: -90.0 <= latitude <= +90.0; try again:"
           "\nLatitude  of axis of cone (North = +)? [90.]: "
           "\n"
           "\nGap between 2 standard parallels (degrees)? [30.]: "
           "\nERROR: Enter a positive number."
           "\n"
           "\nGap between 2 standard parallels (degrees)? [30.]: ",
           "\nMap projection for new .ai plot: Lambert Conformal Conic"
           "\nRadius of planet, in meters:  6.371D+06"
           "\nLongitude at center of new .ai plot (degrees, East  = +):   10.000"
           "\nLatitude  at center of new .ai plot (degrees, North = +):   40.000"
           "\nLongitude of axis of cone (East  = +):    0.000"
           "\nLatitude  of axis of cone (North = +):   90.000"
           "\nGap between 2 standard parallels:   20.000 degrees",
       }) {
    EXPECT_NE(t.find(part), std::string::npos) << part << "\n---- in ----\n" << t;
  }
  EXPECT_EQ(ini_line(15), " 5.00000E+06 = scale_denominator");
  EXPECT_EQ(ini_line(21), "           2 = projection_choice");
  EXPECT_EQ(ini_line(24), "    40.00000 = lat");
  EXPECT_EQ(ini_line(27), "    90.00000 = cone_lat");
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::lambert_conformal_conic);
  // The question is in degrees and the file in radians: 20 degrees are 0.349065850.
  EXPECT_EQ(ini_line(28), " 0.349065850 = standard_parallel_gap_radians");
}

// When the caller refuses (x,y) data the kind is never asked.
TEST(Prompter, RoundEarthOnly) {
  folder_with_model();
  // These settings come from a flat-Earth run with a centre, offsets and an azimuth of its own, so
  // the zeros checked below cannot be left over from defaults.
  write_file("Chart_Kit.ini", file_bytes(data("Chart_Kit_custom.ini")));
  std::filesystem::create_directory("models");
  write_file("models/AI7Frame.ai", file_bytes(model_fixture));
  ConsoleCapture con("\n\nn\n\n\n\n\n\n\n\n");
  RUN_DIALOGUE(con, DPrompter(false, true));
  const std::string& t = con.text();
  EXPECT_NE(t.find("\nYOUR INPUT FILES ARE ALL IN ROUND-EARTH (lon,lat) FORMAT."
                   "\n(If you have (x,y) data files, use REMAPPER to convert them.)"),
            std::string::npos)
      << t;
  // With a single kind of data allowed there is nothing to confirm. The projection questions start
  // with the scale, and an answer meant for the kind would be read as a scale.
  EXPECT_EQ(t.find("IS THIS CORRECT?"), std::string::npos) << t;
  EXPECT_NE(t.find("\nARE THESE SETTINGS ACCEPTABLE? [Yes]: "
                   "\n"
                   "\nMap scale for new .ai plot (at center) is 1: [2500000.]: "),
            std::string::npos)
      << t;
  // Round-Earth data: the map centre and the projection-point offsets are 0.
  EXPECT_EQ(ini_line(16), "           T = default_xy");
  // The stored file had 1.2e5 here. A flat-Earth centre carried over would shift a round-Earth map
  // away from its projection point.
  EXPECT_EQ(ini_line(18), " 0.00000E+00 = x_center_meters");
  EXPECT_EQ(ini_line(29), " 0.00000E+00 = x_projpoint_meters");
  EXPECT_EQ(ini_line(31), "     0.00000 = y_azimuth_radians");
  // The stored projection is still offered and taken; what is cleared belongs to the (x,y) system.
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::stereographic);
}

// Answers that no unit conversion could carry, and a planet without size
// or smaller than a metre, are asked again.
TEST(Prompter, HugeAndZeroAnswersAreAskedAgain) {
  folder_with_model();
  // 1e301 is beyond the limit of 1.0E300 on typed numbers and is refused before any conversion to
  // points. Radius 0 fails as not positive; 1e-300 is positive and gets the other message, for a
  // radius under one metre.
  ConsoleCapture con(
      "\nn\n\n"          // name, page not acceptable, unit
      "1e301\n\n"         // width beyond 1E300 refused, then the default
      "\n\n\n\n\n\n\n\n\n\n\n\n"
      "\n"                 // page accepted
      "n\n\n\n\n"          // projection not acceptable; round-Earth, scale, Mercator
      "0\n1e-300\n\n"      // radius 0 and one below a metre refused, then the default
      "\n\n\n\n"            // lon, lat, rotation, belt
      "\n");               // accepted
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  EXPECT_NE(t.find("\nWidth of paper? [11.]: "
                   "\nERROR: Enter a number of magnitude 1.0E300 or less."
                   "\nWidth of paper? [11.]: "
                   "\nHeight of paper? [8.5]: "),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\nRadius of planet, in meters? [6371000.]: "
                   "\nERROR: Enter a positive number."
                   "\n"
                   "\nRadius of planet, in meters? [6371000.]: "
                   "\nERROR: Enter a radius of at least 1 meter."
                   "\n"
                   "\nRadius of planet, in meters? [6371000.]: "),
            std::string::npos)
      << t;
  // Refused numbers leave no trace: with a default taken after each of them, the file equals that
  // of an untouched run.
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_default.ini")));
}

// When the caller refuses (lon,lat) data the data are flat-Earth, and
// projection 0 is offered; choosing it clears the projection of the map
// before.
TEST(Prompter, FlatEarthOnly) {
  folder_with_model();
  {
    // Leaves a Mercator projection in the global state. The inner block ends this capture before
    // the next one starts, and the page has to be ended before a second map is opened.
    ConsoleCapture first("\n\n\n");
    RUN_DIALOGUE(first, DPrompter(true, true));
    DEnd_Page();
  }
  ASSERT_EQ(mp_state().mp_projection_number, mp_Projection::mercator);
  // The first run left map.ai behind, so a new name avoids the overwrite question. After the
  // refused projection summary five Enters take unit, x, y, rotation and scale, and 0 answers the
  // projection question.
  ConsoleCapture con("flat.ai\n\nn\n\n\n\n\n\n0\n\n");
  bool any_xy = false;
  RUN_DIALOGUE(con, DPrompter(true, false, any_xy));
  const std::string& t = con.text();
  EXPECT_NE(t.find("\nSOME OR ALL OF YOUR INPUT FILES ARE IN FLAT-EARTH (x,y) FORMAT."
                   "\n(If you have (lon,lat) data files, use REMAPPER to convert them.)"
                   "\nYour digitised (x,y) data are in units of: meters"),
            std::string::npos)
      << t;
  EXPECT_EQ(t.find("IS THIS CORRECT?"), std::string::npos) << t;
  EXPECT_TRUE(any_xy);
  EXPECT_FALSE(mp_state().mp_projection_set);
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::none);
  // Thirty blanks, not the word the name starts out with: the old projection is cleared, while the
  // width of the name is kept.
  EXPECT_EQ(mp_state().mp_projection_name, std::string(30, ' '));
  EXPECT_EQ(ini_line(16), "           F = default_xy");
  EXPECT_EQ(ini_line(21), "           0 = projection_choice");
}

// A folder that carries the new file's name is no file to overwrite.
TEST(Prompter, OutputNamedLikeAFolder) {
  folder_with_model();
  std::filesystem::create_directory("map.ai");
  // The fourth answer is read as a new name. Had the folder been offered for overwriting, it would
  // have been taken as the reply to a yes or no question.
  ConsoleCapture con("\n\n\nmap2.ai\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  EXPECT_EQ(recovery(con.text()),
            "\n"
            "\nApparently, the file name you requested: map.ai is illegal."
            "\nNew .ai (output) file name? []"
            "\n?: ");
  EXPECT_TRUE(std::filesystem::is_directory("map.ai"));
  EXPECT_TRUE(file_exists("map2.ai"));
}

// Flash-by answers every question with its default.
TEST(Prompter, FlashByRunsThroughTheDefaults) {
  folder_with_model();
  // One apostrophe at the first prompt is the whole input. No file named map.ai is in the way, so
  // no question needs a typed answer.
  ConsoleCapture con("'\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  EXPECT_EQ(file_bytes("Chart_Kit.ini"), file_bytes(data("Chart_Kit_default.ini")));
  EXPECT_TRUE(file_exists("map.ai"));
}

// Longitudes are kept in (-180, 180] and direction angles modulo 360
// degrees; numbers Chart_Kit.ini cannot hold are asked again.  The file
// written then reads back.
TEST(Prompter, AnswersAreKeptInTheFormTheFileHolds) {
  folder_with_model();
  ConsoleCapture con(
      "\nn\n\n"            // name, page not acceptable, unit
      "1e9\n\n"             // width of 1E9 inches refused, then the default
      "\n\n"                // height, format
      "2e6\n\n\n\n\n"       // top margin of 2E6 inches refused (larger than the paper), then the defaults
      "\n\n\n\n\n\n"        // reservations, colour, names
      "\n"                   // page accepted
      "n\n\n\n"             // projection not acceptable; round-Earth, scale
      "2\n\n"               // Lambert, radius
      "1234567\n40\n1e8\n"   // longitude, latitude, rotation
      "-190\n\n"            // cone longitude, latitude
      "9000\n40\n"          // gap of 9000 degrees refused, then 40
      "\n");                 // accepted
  RUN_DIALOGUE(con, DPrompter(true, true));
  const std::string& t = con.text();
  const std::string refusal = "\nERROR: Chart_Kit.ini cannot hold a number this large; try again:";
  EXPECT_NE(t.find("\nWidth of paper? [11.]: " + refusal + "\nWidth of paper? [11.]: "), std::string::npos) << t;
  EXPECT_NE(t.find("\nTop margin? [1.222]: "
                   "\nERROR: Top and bottom margins overlap; the top margin must be less than 8.15 inches; try again:"
                   "\nTop margin? [1.222]: "),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\nGap between 2 standard parallels (degrees)? [30.]: " + refusal +
                   "\n\nGap between 2 standard parallels (degrees)? [30.]: "),
            std::string::npos)
      << t;
  EXPECT_NE(t.find("\nIn new .ai plot, North will be rotated:  280.0 degrees"), std::string::npos) << t;
  EXPECT_NE(t.find("\nLongitude at center of new .ai plot (degrees, East  = +):  127.000"), std::string::npos) << t;
  EXPECT_NE(t.find("\nLongitude of axis of cone (East  = +):  170.000"), std::string::npos) << t;
  EXPECT_EQ(ini_line(2), "   792.00000 = paper_width_points");
  EXPECT_EQ(ini_line(5), "    88.00000 = top_margin_points");
  EXPECT_EQ(ini_line(20), "     4.88692 = xy_wrt_page_radians");
  EXPECT_EQ(ini_line(23), "   127.00000 = lon");
  EXPECT_EQ(ini_line(26), "   170.00000 = cone_lon");
  EXPECT_EQ(ini_line(28), " 0.698131701 = standard_parallel_gap_radians");
  ck_Settings back;
  EXPECT_EQ(Read_Chart_Kit_Ini(back), ck_Ini_Status::Ok);
}

// An (x,y) value within 1E300 in its unit may exceed it in metres.
TEST(Prompter, FlatEarthValuesBeyondTheFileInMetresAreAskedAgain) {
  folder_with_model();
  // Unit 5 is nautical miles, of 1852 metres. 1e300 just passes the limit on typed numbers but
  // would be 1.852e303 metres, so it is refused at the next step, and 10 is taken instead.
  ConsoleCapture con("\n\nn\n5\n1e300\n10\n\n\n\n\n" + std::string(8, '\n'));
  RUN_DIALOGUE(con, DPrompter(true, false));
  EXPECT_NE(con.text().find("\nplot? [0.]: "
                            "\nERROR: Chart_Kit.ini cannot hold a number this large; try again:"
                            "\nWhat x value do you want at the center of new .ai "
                            "\nplot? [0.]: "),
            std::string::npos)
      << con.text();
  // 10 nautical miles are 18520 metres.
  EXPECT_EQ(ini_line(18), " 1.85200E+04 = x_center_meters");
  ck_Settings back;
  EXPECT_EQ(Read_Chart_Kit_Ini(back), ck_Ini_Status::Ok);
}

// A Mercator belt azimuth of 9000 degrees is kept as 0.
TEST(Prompter, BeltAzimuthModulo360) {
  folder_with_model();
  ConsoleCapture con("\n\nn\n\n\n\n\n\n\n\n9000\n\n");
  RUN_DIALOGUE(con, DPrompter(true, true));
  // 9000 degrees are exactly 25 turns. As a direction the azimuth is reduced, whereas the same
  // number given as a gap between parallels is refused. The default is 90 degrees, so the 0 has to
  // come from the answer.
  EXPECT_EQ(ini_line(25), " 0.000000000 = belt_azimuth_radians");
}

// Settings the set-up cannot use end the run with the advice before any
// .ai file is made, as an unreadable file does.
TEST(Prompter, OutOfRangeSettingsEndTheRunBeforeAnyFile) {
  const std::string good = file_bytes(data("Chart_Kit_default.ini"));
  // Finds a line by its value and label together, since several settings can hold the same number,
  // and overwrites as many characters as the new value has. The new values are 12 characters wide,
  // the width of the field, so the label stays where it was and the number itself is the fault.
  auto with = [&](const char* from, const char* to) {
    std::string b = good;
    b.replace(b.find(from), std::string(to).size(), to);
    return b;
  };
  // Projection 11 does not exist, and 0 does not go with the round-Earth data of this file. The
  // latitudes lie just outside 90 degrees, and the cone latitude counts although the stored
  // projection is Mercator, which has no cone. A top margin of 600 leaves no room on a page 612
  // points high with 18 at the bottom.
  for (const std::string& bytes : {
           with("           1 = projection_choice", "          11"),
           with("           1 = projection_choice", "           0"),
           with("     0.00000 = lat", "    -90.5000"),
           with("    90.00000 = cone_lat", "    90.00100"),
           with("   792.00000 = paper_width_points", "    71.00000"),
           with("    18.00000 = right_margin_points", "    -1.00000"),
           with("    88.00000 = top_margin_points", "   600.00000"),
       }) {
    folder_with_model();
    write_file("Chart_Kit.ini", bytes);
    ConsoleCapture con("\n");
    const rt::RunStop stop = expect_stop([] { DPrompter(true, true); });
    EXPECT_EQ(stop.status, 0);
    // Covers the two leading newlines and the first message line with its end; the advice after it
    // is compared in full by the test for an unreadable file.
    EXPECT_EQ(con.text().substr(0, 66), "\n\nERROR: Bad data, bad format, or missing lines in Chart_Kit.ini.\n")
        << bytes;
    EXPECT_FALSE(file_exists("map.ai"));
    EXPECT_EQ(file_bytes("Chart_Kit.ini"), bytes);
    EXPECT_FALSE(ai_page().ai_page_open);
  }
}

// A settings name that leads to a link to an endless device, a pipe or a
// folder is reported at once, before anything is asked or created.
TEST(Prompter, SettingsThatAreNoRegularFileEndTheRunAtOnce) {
  // Reading /dev/zero never comes to an end, and opening a pipe for reading waits until something
  // opens it for writing. The file type therefore has to be looked at before the file is opened or
  // read, and through the link, not at the link itself.
  for (int kind = 0; kind < 3; ++kind) {
    folder_with_model();
    if (kind == 0) {
      ASSERT_EQ(symlink("/dev/zero", "Chart_Kit.ini"), 0);
    } else if (kind == 1) {
      ASSERT_EQ(mkfifo("Chart_Kit.ini", 0600), 0);
    } else {
      std::filesystem::create_directory("Chart_Kit.ini");
    }
    // The time is taken after the folder is prepared, so it covers the dialogue alone. The steady
    // clock is not affected when the system time is changed.
    const auto started = std::chrono::steady_clock::now();
    ConsoleCapture con("\n");
    const rt::RunStop stop = expect_stop([] { DPrompter(true, true); });
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << kind;
    EXPECT_EQ(stop.status, 0);
    EXPECT_EQ(con.text(),
              "\n"
              "\nERROR: Chart_Kit.ini is not a regular file (it is a folder, a device or a pipe)."
              "\nRemove or rename it, then restart this program."
              "\nPress [Enter]...")
        << kind;
    EXPECT_FALSE(file_exists("map.ai"));
  }
}

}  // namespace
