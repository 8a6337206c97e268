/*
 * Checks how paths are kept in numbered slots, how points join them, and where a wrong call stops
 * the run. Some tests work on the store directly, while those on the page fixture go through the
 * drawing calls, which need an open page and share the one store behind ai_paths(). There a path
 * is opened, takes lines and curves, and on ending is written to the page and gives its slot back,
 * so some tests compare the finished file. A table near the end runs calls made out of order or
 * with bad arguments and compares the messages.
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

using Lines = std::vector<std::string>;

// Starts a test with a page open and both colours black, so a path can be drawn at once and its
// style lines are just "0 G" for a stroke and "0 g" for a fill.
class Store : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder comes first: the page's file has the relative name t.ai, and a new file is never
    // created over an existing one.
    enter_scratch_folder();
    begin_letter_page();
    DSet_Stroke_Color("black_____");
    DSet_Fill_or_Pattern(false, "black_____");
  }
  // The open path's slot.
  std::int32_t slot() const { return ai_paths().open_slot(); }
  std::int32_t count() const { return ai_paths().point_count(slot()); }
  bool curve(std::int32_t k) const { return ai_paths().curve(slot(), k); }
  // The page must be ended before the file is read, since drawing_lines takes the lines up to the
  // page trailer.
  Lines finish() {
    DEnd_Page();
    return drawing_lines("t.ai");
  }
  // As a member it is built before SetUp runs, so console output is captured from the start of the
  // page on.
  ConsoleCapture con;
};

// The rows run in order on one store, so their numbers are running totals. A working slot has
// level -1 and counts as in use, but for none of the levels 1 to 7. Moving slot 3 from level 7 to
// 5 takes one from the first count and adds one to the other, while the slots in use stay at 2.
TEST(SlotKeeping, CountsFollowEveryClaimMoveAndRelease) {
  // Each step: the call, then the slot's level, the count of levels 1 to 7
  // and the slots in use.
  ai_Paths a;
  struct Step {
    const char* what;
    // Lambdas without captures convert to plain function pointers, so the store has to come in as
    // the argument.
    void (*call)(ai_Paths&);
    std::int32_t level3, level5, level7, in_use;
  };
  const Step steps[] = {
      {"a level-7 path in slot 3", [](ai_Paths& p) { p.claim_slot(3, 7); }, 0, 0, 1, 1},
      {"a working slot 4", [](ai_Paths& p) { p.claim_slot(4, -1); }, 0, 0, 1, 2},
      {"slot 3 to level 5", [](ai_Paths& p) { p.move_slot(3, 5); }, 0, 1, 0, 2},
      {"a level-3 path in slot 1", [](ai_Paths& p) { p.claim_slot(1, 3); }, 1, 1, 0, 3},
      {"the working slot freed", [](ai_Paths& p) { p.release_slot(4); }, 1, 1, 0, 2},
      {"slot 3 freed", [](ai_Paths& p) { p.release_slot(3); }, 1, 0, 0, 1},
      {"slot 1 freed", [](ai_Paths& p) { p.release_slot(1); }, 0, 0, 0, 0},
  };
  for (const Step& step : steps) {
    step.call(a);
    EXPECT_EQ(a.level_count(3), step.level3) << step.what;
    EXPECT_EQ(a.level_count(5), step.level5) << step.what;
    EXPECT_EQ(a.level_count(7), step.level7) << step.what;
    EXPECT_EQ(a.paths_in_use(), step.in_use) << step.what;
  }
  // Level 0 marks a free slot, so after the last release no slot may still carry a level.
  for (std::int32_t s = 1; s <= ai_Paths::ai_max_paths; ++s) EXPECT_EQ(a.path_level(s), 0) << s;
  for (std::int32_t level = 1; level <= 7; ++level) EXPECT_EQ(a.level_count(level), 0) << level;
}

TEST(StoreMethods, OpenAppendAndEndOnEveryLevel) {
  // Points are stored as given (a repeat too); the last point is kept on
  // levels 1 and 2 only; an ended path keeps its slot and level.
  const std::array<double, 6> start{1, 2, 3, 0, 0, 0}, line{4, 5, 6, 0, 0, 0}, bend{7, 8, 9, 10, 11, 12};
  for (std::int32_t level = 1; level <= 7; ++level) {
    const bool page = level <= 2;
    ai_Paths a;
    // Slot 1 is held by a working path so that the path under test lands in slot 2; a mix-up of
    // slot and level would pass unseen if both were 1 throughout.
    a.claim_slot(1, -1);
    EXPECT_EQ(a.open_path(level, start), 2) << level;
    EXPECT_TRUE(a.path_open());
    EXPECT_EQ(a.open_level(), level);
    EXPECT_EQ(a.open_slot(), 2);
    EXPECT_EQ(a.path_level(2), level);
    EXPECT_EQ(a.level_count(level), 1);
    EXPECT_EQ(a.paths_in_use(), 2);
    EXPECT_EQ(a.point(2, 0), start);
    // -9999 is what the last point reads when none is kept.
    EXPECT_EQ(a.last_x(), page ? 1.0 : -9999.0) << level;
    a.append_point(line, false);
    a.append_point(bend, true);
    // After a curve the last point is its end, the fifth and sixth numbers (11, 12), not a control
    // point.
    EXPECT_EQ(a.last_x(), page ? 11.0 : -9999.0) << level;
    EXPECT_EQ(a.last_y(), page ? 12.0 : -9999.0) << level;
    a.append_point(line, false);
    EXPECT_EQ(a.last_y(), page ? 5.0 : -9999.0) << level;
    // The start sits at index 0 and is not counted: three points appended give a count of 3 and
    // the indices 1 to 3.
    ASSERT_EQ(a.point_count(2), 3);
    EXPECT_EQ(a.point(2, 1), line);
    EXPECT_EQ(a.point(2, 2), bend);
    EXPECT_EQ(a.point(2, 3), line);
    EXPECT_FALSE(a.curve(2, 1));
    EXPECT_TRUE(a.curve(2, 2));
    EXPECT_FALSE(a.curve(2, 3));
    // The flags are closed, stroke and fill in that order; a false in the middle shows up a stroke
    // flag swapped with either neighbour.
    a.end_path(true, false, true);
    EXPECT_FALSE(a.path_open());
    EXPECT_TRUE(a.path_closed(2));
    EXPECT_FALSE(a.path_stroke(2));
    EXPECT_TRUE(a.path_fill(2));
    EXPECT_EQ(a.path_level(2), level);
    // The slot and level still read as before once the path has ended, so path_open() is what
    // tells whether a path can take points.
    EXPECT_EQ(a.open_slot(), 2);
    EXPECT_EQ(a.open_level(), level);
    EXPECT_EQ(a.last_x(), -9999.0);
    // The slot taken again starts a path of its own.
    a.release_slot(2);
    EXPECT_EQ(a.open_path(level, line), 2);
    EXPECT_EQ(a.point_count(2), 0);
    EXPECT_EQ(a.point(2, 0), line);
  }
}

// Runs on the shared store and counts on finding it empty: the source path must get slot 1 and the
// working copy slot 2.
TEST(StoreMethods, AWorkingSlotHasItsSourcesFlagsAndItsOwnLimit) {
  ai_Paths& a = ai_paths();
  a.open_path(2, {0, 0, 0, 0, 0, 0});
  a.append_point({1, 0, 0, 0, 0, 0}, false);
  a.end_path(true, false, true);
  // The copy takes the closed, stroke and fill flags of slot 1 but none of its points; it begins
  // at the start point given here.
  const std::int32_t w = a.take_working_slot(1, {5, 6, 7, 0, 0, 0});
  EXPECT_EQ(w, 2);
  EXPECT_EQ(a.path_level(w), -1);
  EXPECT_EQ(a.paths_in_use(), 2);
  EXPECT_EQ(a.level_count(2), 1);
  EXPECT_TRUE(a.path_closed(w));
  EXPECT_FALSE(a.path_stroke(w));
  EXPECT_TRUE(a.path_fill(w));
  EXPECT_EQ(a.point(w, 0), (std::array<double, 6>{5, 6, 7, 0, 0, 0}));
  EXPECT_EQ(a.point_count(w), 0);
  // Even points are curves, so the last one, number 100000, must read back as a curve; this checks
  // the flag right at the limit.
  for (std::int32_t k = 1; k <= ai_Paths::ai_longest; ++k) a.append_working_point(w, {k * 1.0, 0, 0, 0, 0, 0}, k % 2 == 0);
  EXPECT_EQ(a.point_count(w), ai_Paths::ai_longest);
  EXPECT_TRUE(a.curve(w, ai_Paths::ai_longest));
  EXPECT_EQ(a.point_count(1), 1);
  expect_error([&] { a.append_working_point(w, {0, 0, 0, 0, 0, 0}, false); },
               " ERROR: Path length > ai_longest =100000");
}

TEST_F(Store, NewPathTakesTheLowestFreeSlot) {
  const ai_Paths& a = ai_paths();
  DNew_L12_Path(2, 30.0, 40.0);
  EXPECT_TRUE(a.path_open());
  EXPECT_EQ(a.open_level(), 2);
  EXPECT_EQ(slot(), 1);
  EXPECT_EQ(a.path_level(1), 2);
  EXPECT_EQ(a.level_count(2), 1);
  EXPECT_EQ(a.paths_in_use(), 1);
  EXPECT_EQ(count(), 0);
  EXPECT_EQ(a.point(1, 0), (std::array<double, 6>{30.0, 40.0, 0, 0, 0, 0}));
  EXPECT_EQ(a.last_x(), 30.0);
  EXPECT_EQ(a.last_y(), 40.0);
  // Unlike end_path on the store, which keeps slot and level, this call also frees the slot, so
  // the counts and the level return to 0.
  DEnd_L12_Path(false, true, false);
  EXPECT_FALSE(a.path_open());
  EXPECT_EQ(a.last_x(), -9999.0);
  EXPECT_EQ(a.last_y(), -9999.0);
  EXPECT_EQ(a.paths_in_use(), 0);
  EXPECT_EQ(a.level_count(2), 0);
  EXPECT_EQ(a.path_level(1), 0);
}

// A line is dropped only if it ends exactly on the last point. The next double above 1.0 is about
// 2.2e-16 away and still counts as a new point; the same value once more is dropped.
TEST_F(Store, RepeatedPointsAreDroppedExactly) {
  DNew_L12_Path(1, 1.0, 2.0);
  DLine_To_L12(1.0, 2.0);
  EXPECT_EQ(count(), 0);
  DLine_To_L12(std::nextafter(1.0, 2.0), 2.0);
  EXPECT_EQ(count(), 1);
  DLine_To_L12(std::nextafter(1.0, 2.0), 2.0);
  EXPECT_EQ(count(), 1);
  DCurve_To_L12(5.0, 5.0, 6.0, 6.0, std::nextafter(1.0, 2.0), 2.0);   // a curve is never dropped
  EXPECT_EQ(count(), 2);
  EXPECT_TRUE(curve(2));
  EXPECT_EQ(ai_paths().point(slot(), 2), (std::array<double, 6>{5, 5, 6, 6, std::nextafter(1.0, 2.0), 2.0}));
}

// A curve becomes a line when neither control point is more than 0.5 off the line through its
// ends; 0.5 itself still gives a line, and the side does not matter.
TEST_F(Store, NearlyStraightCurvesBecomeLines) {
  struct Case {
    double off;
    bool curve;
  };
  for (const Case& c : {Case{0.4, false}, Case{0.5, false}, Case{0.6, true}, Case{-0.6, true}}) {
    DNew_L12_Path(1, 0.0, 0.0);
    // Control points beyond the ends of the chord count by their distance
    // from its line, not from the chord itself.
    DCurve_To_L12(-3.0, c.off, 13.0, 0.0, 10.0, 0.0);
    // The count is 1 in either case: a straightened curve is stored as a line to its end point,
    // not dropped.
    EXPECT_EQ(count(), 1) << c.off;
    EXPECT_EQ(curve(1), c.curve) << c.off;
    EXPECT_EQ(ai_paths().last_x(), 10.0);
    DEnd_L12_Path(false, true, false);
  }
  // A diagonal chord: 0.4 and 0.6 points off it, on either side.
  const double d = std::sqrt(0.5);
  // The control points are shifted at right angles to the chord, to opposite sides. For 0.4 the
  // shift is 0.4 * 0.7071 = 0.283 in x and y, which takes (3, 3) to (2.717, 3.283).
  for (const Case& c : {Case{0.4, false}, Case{0.6, true}}) {
    DNew_L12_Path(1, 0.0, 0.0);
    DCurve_To_L12(3.0 - c.off * d, 3.0 + c.off * d, 7.0 + c.off * d, 7.0 - c.off * d, 10.0, 10.0);
    EXPECT_EQ(curve(1), c.curve) << c.off;
    DEnd_L12_Path(false, true, false);
  }
}

TEST_F(Store, CurveBackToItsStartStaysACurve) {
  DNew_L12_Path(1, 0.0, 0.0);
  DCurve_To_L12(0.1, 0.0, 0.2, 0.0, 0.0, 0.0);
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(curve(1));
  DEnd_L12_Path(false, true, false);
}

TEST_F(Store, NonFiniteCurveIsStoredForTheWriterToRefuse) {
  DNew_L12_Path(1, 0.0, 0.0);
  DCurve_To_L12(HUGE_VAL, 0.0, 1.0, std::nan(""), 10.0, 1e300);
  // Adding the point does not stop the run; the message comes when the path is ended and its
  // points are written.
  EXPECT_EQ(count(), 1);
  EXPECT_TRUE(curve(1));
  expect_error([] { DEnd_L12_Path(false, true, false); }, " ERROR: x or y too large for format in DWrite_L1_Paths.");
}

TEST_F(Store, ClosedLevelTwoPathGainsItsStartPoint) {
  // The same open triangle on both levels: on level 2 a line back to the start is added, on level
  // 1 the points stay as given.
  for (int level : {2, 1}) {
    DNew_L12_Path(level, 100.0, 100.0);
    DLine_To_L12(200.0, 100.0);
    DLine_To_L12(150.0, 200.0);
    DEnd_L12_Path(true, true, false);
  }
  DNew_L12_Path(2, 100.0, 100.0);   // already back at its start: nothing added
  DLine_To_L12(200.0, 100.0);
  DLine_To_L12(100.0, 100.0);
  DEnd_L12_Path(true, true, false);
  const std::string a = " 100.0  100.0 m", b = " 200.0  100.0 l", c = " 150.0  200.0 l", back = " 100.0  100.0 l";
  // The colour line appears once, as the style does not change between the three paths. Only the
  // first path has gained a line.
  EXPECT_EQ(finish(), (Lines{"0 G", a, b, c, back, "s", a, b, c, "s", a, b, back, "s"}));
}

TEST_F(Store, LongestPathStopsAtItsLimit) {
  DNew_L12_Path(1, 0.0, 0.0);
  // Steps of 0.001 keep neighbouring points different, so none is dropped as a repeat and the
  // count reaches the limit.
  for (std::int32_t i = 1; i <= ai_Paths::ai_longest; ++i) DLine_To_L12(i * 0.001, 0.0);
  EXPECT_EQ(count(), ai_Paths::ai_longest);
  const double last = ai_paths().last_x();
  // This point repeats the last one and would otherwise be dropped; it stops the run all the same,
  // so the limit is tested before the repeat.
  expect_error([&] { DLine_To_L12(last, 0.0); }, " ERROR: Increase ai_longest from current 100000");
}

TEST_F(Store, LongestPathStopsCurvesToo) {
  DNew_L12_Path(1, 0.0, 0.0);
  for (std::int32_t i = 1; i <= ai_Paths::ai_longest; ++i) DLine_To_L12(i * 0.001, 0.0);
  expect_error([] { DCurve_To_L12(1, 2, 3, 4, 5, 6); }, " ERROR: Increase ai_longest from current 100000");
}

TEST_F(Store, SlotsKeepTheirCapacity) {
  DNew_L12_Path(1, 0.0, 0.0);
  for (int i = 1; i <= 5000; ++i) DLine_To_L12(i * 0.01, 0.0);
  const std::size_t grown = ai_paths().room(1);
  // The start point needs room too: 5000 lines make 5001 points.
  EXPECT_GE(grown, 5001u);
  DEnd_L12_Path(false, true, false);
  DNew_L12_Path(1, 0.0, 0.0);
  EXPECT_EQ(slot(), 1);
  // Freeing a slot and taking it again keeps its memory, so a later path of the same length need
  // not grow it anew.
  EXPECT_EQ(ai_paths().room(1), grown);
  DEnd_L12_Path(false, true, false);
}

TEST_F(Store, FullStoreStopsANewPath) {
  ai_Paths& a = ai_paths();
  // Working slots fill the store as well as paths do: the limit goes by slots in use, whatever
  // their level.
  for (std::int32_t s = 1; s <= ai_Paths::ai_max_paths; ++s) a.claim_slot(s, -1);
  expect_error([] { DNew_L12_Path(1, 0.0, 0.0); }, " ERROR: Increase ai_max_paths over current  100");
}

// Slot 3 is left as a gap below slot 4, so the free slot must be found by searching from the
// bottom. Level 3 is held by slots 1 and 4, and the lower one wins; -1 finds a working slot.
TEST_F(Store, SlotFinders) {
  ai_Paths& a = ai_paths();
  a.claim_slot(1, 3);
  a.claim_slot(2, -1);
  a.claim_slot(4, 3);
  EXPECT_EQ(DFind_Free_Slot(), 3);
  EXPECT_EQ(DFind_Path_at_Level(3), 1);
  EXPECT_EQ(DFind_Path_at_Level(-1), 2);
  expect_error([] { DFind_Path_at_Level(5); }, " ERROR: No path found at requested level  5");
}

TEST_F(Store, NoFreeSlotAlthoughCountedFree) {
  // A slot released twice leaves the slots in use counted one short.
  ai_Paths& a = ai_paths();
  a.claim_slot(1, 4);
  a.release_slot(1);
  a.release_slot(1);
  for (std::int32_t s = 1; s <= ai_Paths::ai_max_paths; ++s) a.claim_slot(s, 4);
  // The second release took the count to -1, so 100 claims bring it to 99: the count promises a
  // free slot, but the search finds none.
  ASSERT_EQ(a.paths_in_use(), ai_Paths::ai_max_paths - 1);
  expect_error([] { DFind_Free_Slot(); }, " ERROR: Inconsistent state variables.");
}

TEST_F(Store, CirclesOfFourArcs) {
  // Radii below 0.1, and one that is not a number, draw nothing and leave no slot taken.
  for (double r : {0.05, 0.0, std::nan(""), 0.0999}) DCircle_on_L12(1, 300.0, 300.0, r, true, false);
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
  DCircle_on_L12(1, 300.0, 300.0, 10.0, true, true);
  DCircle_on_L12(2, 300.0, 300.0, 1.0, true, false);   // control offset 0.39: a diamond
  // For radius 10 the control points lie about 0.552 * 10 = 5.5 from the arc ends, hence 305.5 and
  // 294.5. For radius 1 they are 0.552 * 0.707 = 0.39 off the chord, under the 0.5 limit, so the
  // four arcs turn into lines.
  EXPECT_EQ(finish(), (Lines{"0 G", "0 g", " 310.0  300.0 m", " 310.0  305.5  305.5  310.0  300.0  310.0 c",
                             " 294.5  310.0  290.0  305.5  290.0  300.0 c",
                             " 290.0  294.5  294.5  290.0  300.0  290.0 c",
                             " 305.5  290.0  310.0  294.5  310.0  300.0 c", "b", " 301.0  300.0 m",
                             " 300.0  301.0 l", " 299.0  300.0 l", " 300.0  299.0 l", " 301.0  300.0 l", "s"}));
}

// One refused use: the calls that lead up to it and the message line, whose leading blank
// expect_error strips before comparing.
struct Refusal {
  const char* name;
  void (*calls)();
  const char* message;
};

// GoogleTest finds this by its argument type and prints the row's name instead of the bytes of its
// pointers.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Goes straight to the store because DNew_L12_Path refuses levels other than 1 and 2; it needs no
// page either.
void open_level(std::int32_t level) { ai_paths().open_path(level, {}); }

// A row sets up just what its own check needs. The first has no page open and still gets the level
// message, so the level is tested before the page. Messages are compared to the letter, padding
// included.
const Refusal refusals[] = {
    {"level 3", [] { DNew_L12_Path(3, 0, 0); }, " ERROR: Level  3 not allowed in DNew_L12_Path."},
    {"no page", [] { DNew_L12_Path(1, 0, 0); }, " ERROR: Cannot DNew_L12_Path before DBegin_Page."},
    {"path open",
     [] {
       begin_letter_page();
       DNew_L12_Path(1, 0, 0);
       DNew_L12_Path(2, 0, 0);
     },
     " ERROR: Cannot DNew_L12_Path with a path open."},
    {"line without path", [] { DLine_To_L12(0, 0); }, " ERROR: Cannot DLine_To_L1 before DNew_L1_Path."},
    {"line on level 3",
     [] {
       open_level(3);
       DLine_To_L12(0, 0);
     },
     " ERROR: Cannot DLine_To_L12 in path on level  3"},
    {"curve without path", [] { DCurve_To_L12(0, 0, 0, 0, 0, 0); },
     " ERROR: Cannot DCurve_To_L12 before DNew_L1_Path."},
    {"curve on level 5",
     [] {
       open_level(5);
       DCurve_To_L12(0, 0, 0, 0, 0, 0);
     },
     " ERROR: Cannot DCurve_To_L12 in path on level  5"},
    {"end without path", [] { DEnd_L12_Path(false, true, false); },
     " ERROR: Cannot DEnd_L12_Path when path not open."},
    {"end on level 4",
     [] {
       open_level(4);
       DEnd_L12_Path(false, true, false);
     },
     " ERROR: Cannot DEnd_L12_path when other level open."},
    {"end neither stroked nor filled",
     [] {
       begin_letter_page();
       DNew_L12_Path(1, 0, 0);
       DEnd_L12_Path(true, false, false);
     },
     " ERROR: DEnd_L12_path with neither fill nor stroke."},
    {"circle without page", [] { DCircle_on_L12(1, 0, 0, 1, true, false); },
     " ERROR: Cannot DCircle_on_L12 before DBegin_Page."},
    {"circle with a path open",
     [] {
       begin_letter_page();
       DNew_L12_Path(1, 0, 0);
       DCircle_on_L12(1, 0, 0, 1, true, false);
     },
     " ERROR: Cannot DCircle_on_L12 with another path already open."},
    {"circle on level 3",
     [] {
       begin_letter_page();
       DCircle_on_L12(3, 0, 0, 1, true, false);
     },
     " ERROR: Illegal level to DCircle_on_L12:    3"},
    {"negative radius",
     [] {
       begin_letter_page();
       DCircle_on_L12(1, 0, 0, -1, true, false);
     },
     " ERROR: Negative radius to Circle_on_L12: -1.00E+00"},
};

// Opens no page of its own, since several rows must run without one.
class PathRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(PathRefusal, StopsWithItsMessage) {
  enter_scratch_folder();
  ConsoleCapture quiet;
  expect_error(GetParam().calls, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Paths, PathRefusal, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c; ++c) {
                             // Test names may hold only letters, digits and underscores, so blanks
                             // go: "path open" becomes "pathopen". Names that differ in blanks
                             // alone would clash. The cast is needed because isalnum is undefined
                             // for negative values.
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           }
                           return name;
                         });

}  // namespace
