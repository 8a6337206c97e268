/*
 * Checks grouping calls by the lines they put in a drawing, and style calls by the shared state
 * they leave or the message they stop with. A grouping case opens a page, runs its calls, closes
 * the page and compares the file's drawing lines with a table entry. Style setters need no page:
 * they write to the state behind ai_style(), which lasts from one call to the next, so several
 * tests set a value first and then check whether a later call keeps or replaces it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "illustrator/ai_write.hpp"
#include "tests/illustrator/page_fixture.hpp"

namespace {

using namespace ai_test;

using Lines = std::vector<std::string>;

// A short stroked level-1 path: its lines are "  10.0   10.0 m", "  20.0   10.0 l", "S"
// after the first stroke's colour line.
void short_path() {
  DNew_L12_Path(1, 10.0, 10.0);
  DLine_To_L12(20.0, 10.0);
  DEnd_L12_Path(false, true, false);
}

// The calls are a plain function pointer, so the lambdas in the table cannot capture anything;
// each case must be complete in itself.
struct Sequence {
  const char* name;
  void (*calls)();
  Lines lines;   // what the new file receives between the background and the trailer
};

// Must stay defined above the sequences table: with_path reads it while that table is being
// initialised, and objects in one source file are initialised in order of definition. The colour
// line belongs to the first stroke only, so a case can use this list for just one short_path.
const Lines path_lines = {"0.00 0.00 0.00 1.00 (foreground) 0 X", "  10.0   10.0 m", "  20.0   10.0 l", "S"};

// Puts the openers ahead of the colour line too: {"u"} and {"U"} give u, colour, m, l, S, U.
Lines with_path(Lines before, Lines after) {
  before.insert(before.end(), path_lines.begin(), path_lines.end());
  before.insert(before.end(), after.begin(), after.end());
  return before;
}

// An opener is held back until something is drawn or set, so a pair with nothing in it leaves no
// lines. A pair that held only another empty pair differs by kind: two nested groups still write
// the outer "u", "U", and so does a group around an empty compound path, while two nested compound
// paths vanish altogether. After a path, an empty inner pair disappears without disturbing the
// outer one.
const Sequence sequences[] = {
    {"empty group", [] { DBegin_Group(); DEnd_Group(); }, {}},
    {"group with a join", [] { DBegin_Group(); Set_Join_to_Round(); DEnd_Group(); }, {"u", "1 j", "U"}},
    {"nested empty compound paths",
     [] { DBegin_Compound_Path(); DBegin_Compound_Path(); DEnd_Compound_Path(); DEnd_Compound_Path(); },
     {}},
    {"nested empty groups", [] { DBegin_Group(); DBegin_Group(); DEnd_Group(); DEnd_Group(); }, {"u", "U"}},
    {"empty compound path after a path inside a compound path",
     [] {
       DBegin_Compound_Path();
       short_path();
       DBegin_Compound_Path();
       DEnd_Compound_Path();
       DEnd_Compound_Path();
     },
     with_path({"*u"}, {"*U"})},
    {"path inside nested compound paths",
     [] {
       DBegin_Compound_Path();
       DBegin_Compound_Path();
       short_path();
       DEnd_Compound_Path();
       DEnd_Compound_Path();
     },
     with_path({"*u", "*u"}, {"*U", "*U"})},
    {"empty compound path inside an empty group",
     [] { DBegin_Group(); DBegin_Compound_Path(); DEnd_Compound_Path(); DEnd_Group(); }, {"u", "U"}},
    {"empty group inside an empty compound path",
     [] { DBegin_Compound_Path(); DBegin_Group(); DEnd_Group(); DEnd_Compound_Path(); }, {"*u", "*U"}},
    {"joins", [] { Set_Join_to_Mitre(); Set_Join_to_Round(); Set_Join_to_Bevel(); }, {"0 j", "1 j", "2 j"}},
    {"group holding a path then an empty group",
     [] {
       DBegin_Group();
       short_path();
       DBegin_Group();
       DEnd_Group();
       DEnd_Group();
     },
     with_path({"u"}, {"U"})},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Sequence; without it a failure would print the struct as raw bytes.
void PrintTo(const Sequence& s, std::ostream* os) { *os << s.name; }

class GroupSequence : public ::testing::TestWithParam<Sequence> {};

TEST_P(GroupSequence, WritesExactlyItsLines) {
  enter_scratch_folder();
  ConsoleCapture con;
  begin_letter_page();
  GetParam().calls();
  // Read before DEnd_Page, so the zeros show that the calls themselves balanced the depths.
  EXPECT_EQ(ai_grouping().ai_group_depth, 0);
  EXPECT_EQ(ai_grouping().ai_compound_depth, 0);
  DEnd_Page();
  EXPECT_EQ(drawing_lines("t.ai"), GetParam().lines);
}

// GoogleTest accepts only letters, digits and underscores in a parameter name and needs each to be
// unique in its suite. Blanks are dropped, so "Gray blank 5" becomes "Grayblank5"; two table names
// that differ only in blanks or punctuation would collide.
std::string test_name(const char* text) {
  std::string name;
  for (const char* c = text; *c; ++c) {
    if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
  }
  return name;
}

INSTANTIATE_TEST_SUITE_P(Groups, GroupSequence, ::testing::ValuesIn(sequences),
                         [](const ::testing::TestParamInfo<Sequence>& info) { return test_name(info.param.name); });

TEST(Groups, JustBegunFlagsFollowTheLastLine) {
  enter_scratch_folder();
  ConsoleCapture con;
  begin_letter_page();
  // A reference to the live state, not a copy, so each check below sees the effect of the call
  // just before it.
  const ai_Grouping& g = ai_grouping();
  DBegin_Group();
  EXPECT_TRUE(g.ai_group_just_begun);
  // Beginning the compound path counts as something following the group: it clears the group's
  // flag and raises its own, which the join line then clears in turn.
  DBegin_Compound_Path();
  EXPECT_FALSE(g.ai_group_just_begun);
  EXPECT_TRUE(g.ai_compound_just_begun);
  Set_Join_to_Round();
  EXPECT_FALSE(g.ai_compound_just_begun);
  DEnd_Compound_Path();
  DEnd_Group();
  DEnd_Page();
  EXPECT_EQ(drawing_lines("t.ai"), (Lines{"u", "*u", "1 j", "*U", "U"}));
}

struct Refusal {
  const char* name;
  void (*calls)();
  const char* message;
};

void PrintTo(const Refusal& r, std::ostream* os) { *os << r.name; }

// Many entries sit just outside a limit. Gray numbers run from 0 to 13, so Gray14 fails, as does
// any spelling with a sign, inner blank or leading zero. A dash of 99.95 is refused for passing
// 99.9, whereas a line width that large is capped instead. Dashed with a dash length but no gap
// counts as having no lengths. The not-a-number cases matter because every ordered comparison with
// NaN is false: a check written only as "less than 0" would let them through.
const Refusal refusals[] = {
    {"red padded with blanks", [] { DSet_Stroke_Color("red       "); },
     " ERROR: Invalid 10-byte color name: red       "},
    {"fill colour missing", [] { DSet_Fill_or_Pattern(false); },
     " ERROR: Missing color_name argument to DSet_Fill_or_Pattern."},
    {"fill colour unknown", [] { DSet_Fill_or_Pattern(false, "purple____"); },
     " ERROR: Invalid 10-byte color name: purple____"},
    {"pattern missing", [] { DSet_Fill_or_Pattern(true, "red_______"); },
     " ERROR: Missing pattern argument to DSet_Fill_or_Pattern."},
    {"Gray14", [] { DSet_Fill_or_Pattern(true, std::nullopt, "Gray14"); },
     " ERROR: Invalid 10-byte pattern name: Gray14"},
    {"Grey5", [] { DSet_Fill_or_Pattern(true, std::nullopt, "Grey5"); },
     " ERROR: Invalid 10-byte pattern name: Grey5"},
    {"Gray blank 5", [] { DSet_Fill_or_Pattern(true, std::nullopt, "Gray 5"); },
     " ERROR: Invalid 10-byte pattern name: Gray 5"},
    {"Gray05", [] { DSet_Fill_or_Pattern(true, std::nullopt, "Gray05"); },
     " ERROR: Invalid 10-byte pattern name: Gray05"},
    {"Gray plus 5", [] { DSet_Fill_or_Pattern(true, std::nullopt, "Gray+5"); },
     " ERROR: Invalid 10-byte pattern name: Gray+5"},
    {"Gray alone", [] { DSet_Fill_or_Pattern(true, std::nullopt, "Gray"); },
     " ERROR: Invalid 10-byte pattern name: Gray"},
    {"GrayX", [] { DSet_Fill_or_Pattern(true, std::nullopt, "GrayX"); },
     " ERROR: Invalid 10-byte pattern name: GrayX"},
    {"colour name as pattern", [] { DSet_Fill_or_Pattern(true, std::nullopt, "red_______"); },
     " ERROR: Invalid 10-byte pattern name: red_______"},
    {"dashed without lengths", [] { DSet_Line_Style(1.0, true, 3.0); },
     " ERROR: CALL DSet_Line_Style w/ dashed = T but no spec.s."},
    {"negative width", [] { DSet_Line_Style(-1.0, false); },
     " ERROR: Line width in DSet_Line_Style must be 0 or more."},
    {"width not a number", [] { DSet_Line_Style(std::nan(""), false); },
     " ERROR: Line width in DSet_Line_Style must be 0 or more."},
    {"negative gap", [] { DSet_Line_Style(1.0, true, 3.0, -0.5); },
     " ERROR: Dash and gap lengths in DSet_Line_Style must lie from 0 to 99.9."},
    {"dash too long to write", [] { DSet_Line_Style(1.0, true, 99.95, 1.0); },
     " ERROR: Dash and gap lengths in DSet_Line_Style must lie from 0 to 99.9."},
    {"CMYK above one", [] { DSet_Fill_CMYK(0.1, 1.5, 0.0, 0.0); },
     " ERROR: CMYK fractions in DSet_Fill_CMYK must lie from 0 to 1."},
    {"CMYK negative", [] { DSet_Fill_CMYK(0.1, 0.0, 0.0, -0.01); },
     " ERROR: CMYK fractions in DSet_Fill_CMYK must lie from 0 to 1."},
    {"CMYK not a number", [] { DSet_Fill_CMYK(std::nan(""), 0.0, 0.0, 0.0); },
     " ERROR: CMYK fractions in DSet_Fill_CMYK must lie from 0 to 1."},
    {"join without page", [] { Set_Join_to_Mitre(); }, " ERROR: Must Begin_Page before Set_Join_to_Mitre."},
    {"round join without page", [] { Set_Join_to_Round(); }, " ERROR: Must Begin_Page before Set_Join_to_Round."},
    {"bevel join without page", [] { Set_Join_to_Bevel(); }, " ERROR: Must Begin_Page before Set_Join_to_Bevel."},
    {"group without page", [] { DBegin_Group(); }, " ERROR: Must DBegin_Page before DBegin_Group."},
    {"compound path without page", [] { DBegin_Compound_Path(); },
     " ERROR: Must DBegin_Page before DBegin_Compound_Paath."},
    {"end group too often", [] { DEnd_Group(); }, " ERROR: More calls to DEnd_Group than DBegin_Group."},
    {"end compound path too often", [] { DEnd_Compound_Path(); },
     " ERROR: More calls to DEnd_Compund_Path than DBegin_Compound_Path."},
    {"end group with a path open",
     [] {
       // StopsWithItsMessage opens no page, so a case that must get past the page check opens its
       // own. The path is left unfinished on purpose.
       begin_letter_page();
       DBegin_Group();
       DNew_L12_Path(1, 1.0, 1.0);
       DEnd_Group();
     },
     " ERROR: Cannot DEnd_Group with a path still open."},
    {"end compound path with a path open",
     [] {
       begin_letter_page();
       DBegin_Compound_Path();
       DNew_L12_Path(1, 1.0, 1.0);
       DEnd_Compound_Path();
     },
     " ERROR: Cannot DEnd_Compound_Path with a path still open."},
};

class StyleRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(StyleRefusal, StopsWithItsMessage) {
  enter_scratch_folder();
  ConsoleCapture quiet;
  expect_error(GetParam().calls, GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Style, StyleRefusal, ::testing::ValuesIn(refusals),
                         [](const ::testing::TestParamInfo<Refusal>& info) { return test_name(info.param.name); });

// A name must match in all ten bytes, case included, with underscores as padding. "customCMYK" has
// the right length and is what DSet_Fill_CMYK stores as the fill colour, yet it is not a name a
// caller may pass.
TEST(Style, ValidColourNames) {
  for (const ai_Color& c : ai_color_table) EXPECT_TRUE(DValid_Color_Name(c.name)) << c.name;
  for (const char* name : {"foreground", "background"}) EXPECT_TRUE(DValid_Color_Name(name)) << name;
  for (const char* name : {"red", "red       ", "customCMYK", "undefined_", "Gray5", "RED_______", ""}) {
    EXPECT_FALSE(DValid_Color_Name(name)) << name;
  }
}

// The fractions are floats widened to double: 0.1f becomes 0.10000000149011612, so a table built
// from the double 0.1 would fail these exact comparisons. The entries are also checked by
// position, so reordering the table breaks the test.
TEST(Style, PaletteHoldsSinglePrecisionFractions) {
  EXPECT_EQ(ai_color_table.front().name, "off_white_");
  EXPECT_EQ(ai_color_table.front().black, 0.10000000149011612);
  EXPECT_EQ(ai_color_table[2].name, "red_______");
  EXPECT_EQ(ai_color_table[2].yellow, static_cast<double>(0.6f));
  EXPECT_EQ(ai_color_table[2].green, 2);
  EXPECT_EQ(ai_color_table.back().name, "white_____");
}

struct FillCase {
  const char* pattern;
  const char* fill;
  bool is_pattern;
};

// Only Gray1 to Gray12 stay patterns. The two ends become solid fills, Gray0 as off_white_ and
// Gray13 as gray______, and a few colour names are accepted as solid fills as well. Trailing
// blanks are trimmed before the name is stored.
TEST(Style, PatternNames) {
  const FillCase cases[] = {
      {"Gray1", "Gray1", true},           {"Gray12", "Gray12", true},
      {"Gray5     ", "Gray5", true},      {"Gray0", "off_white_", false},
      {"Gray13", "gray______", false},    {"black_____", "black_____", false},
      {"white_____", "white_____", false}, {"off_white_", "off_white_", false},
      {"gray______", "gray______", false}, {"foreground", "foreground", false},
      {"background", "background", false},
  };
  for (const FillCase& c : cases) {
    DSet_Fill_or_Pattern(true, std::nullopt, c.pattern);
    EXPECT_EQ(ai_style().ai_fill_color, c.fill) << c.pattern;
    EXPECT_EQ(ai_style().ai_fill_pattern, c.is_pattern) << c.pattern;
  }
  DSet_Fill_or_Pattern(false, "sky_blue__");
  EXPECT_EQ(ai_style().ai_fill_color, "sky_blue__");
  EXPECT_FALSE(ai_style().ai_fill_pattern);
}

// The second call caps 150 at 99.9 and turns dashing off, but leaves the 3.0 and 2.0 of the first
// call in place. A width of exactly 0 is valid.
TEST(Style, LineStyleCapsTheWidthAndKeepsTheDashes) {
  DSet_Line_Style(2.0, true, 3.0, 2.0);
  DSet_Line_Style(150.0, false);
  const ai_Style& s = ai_style();
  EXPECT_EQ(s.ai_line_width, 99.9);
  EXPECT_FALSE(s.ai_dashed);
  EXPECT_EQ(s.ai_dash_length, 3.0);
  EXPECT_EQ(s.ai_gap_length, 2.0);
  DSet_Line_Style(0.0, false, -5.0, -5.0);   // lengths unused when not dashed
  EXPECT_EQ(s.ai_line_width, 0.0);
  EXPECT_EQ(s.ai_dash_length, 3.0);
}

TEST(Style, CustomCmykReplacesAPattern) {
  // Set first so that the CMYK call has a pattern flag to clear.
  DSet_Fill_or_Pattern(true, std::nullopt, "Gray5");
  DSet_Fill_CMYK(0.1, 0.2, 0.3, 1.0);
  const ai_Style& s = ai_style();
  EXPECT_EQ(s.ai_fill_color, "customCMYK");
  EXPECT_FALSE(s.ai_fill_pattern);
  EXPECT_EQ(s.ai_custom_cmyk[3], 1.0);
}

}  // namespace
