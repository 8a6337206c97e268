/*
 * Runs the four prompters against a scripted console and compares the exact bytes written, the
 * answer returned and the automatic-answer state left behind. Small runners turn each answer into
 * text, so one table can cover reals, integers, yes/no and character prompts. The later tests
 * follow that state through its life: an apostrophe turns it on, prompts then take their defaults
 * without reading, and a count above the limit returns to manual input. The state is shared by all
 * prompters, so tests that loop over cases reset it before each one.
 */
#include "console/prompters.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "console/runtime.hpp"
#include "tests/support/console_capture.hpp"

namespace {

// Each runner calls its prompter with one variable as default and answer, the
// usual call, and returns the answer as text.
std::string real(std::string_view prompt, double def) {
  double v = def;
  Prompt_Real(prompt, v, v);
  char buf[40];
  // 17 significant digits tell any two doubles apart, so a default that came back slightly changed
  // would show. That is why the row with default 1e-6 expects 9.9999999999999995e-07.
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

std::string integer(std::string_view prompt, std::int32_t def) {
  std::int32_t v = def;
  Prompt_Integer(prompt, v, v);
  return std::to_string(v);
}

std::string logical(std::string_view prompt, bool def) {
  bool v = def;
  Prompt_Logical(prompt, v, v);
  return v ? "true" : "false";
}

std::string text(std::string_view prompt, const std::string& def) {
  std::string v = def;
  Prompt_Character(prompt, v, v);
  // The brackets make leading and trailing blanks visible in the expected values, such as the kept
  // leading blanks in "[  my file.txt]".
  return "[" + v + "]";
}

// One console session: the runner makes the call, input holds the lines typed, and out and value
// are what must come of it. A re-asked prompt needs a further line in input, or the read runs into
// the end of the input.
struct Row {
  const char* what;
  std::function<std::string()> run;
  std::string input;
  std::string out;     // exact console bytes
  std::string value;
};

// Written after an answer that cannot be read; the whole prompt then follows again, as the rows
// that use this text show. The wording is compared byte for byte, so it must match the prompter's
// own text exactly.
const std::string real_again =
    "\nERROR: Your response (abc) was not recognized."
    "\n       Enter an real number using 11 characters (or less)."
    "\n       Please try again:";

// The yes/no counterpart, for the answer "x". It lists the accepted first letters in both cases;
// the "Oui" row relies on O meaning yes.
const std::string yes_no_again =
    "\nERROR: Your response (x) was not recognized."
    "\n      (Only the first letter of your answer is used.)"
    "\n       To agree, enter Y, y, T, t, O, o, R, or r."
    "\n       To disagree, enter N, n, F, f, W, or w."
    "\n       Please try again:";

// The three pieces make a 120-character prompt for a line width of 52. The first 52 characters
// hold the 47 letters, a blank and 4 of the next word, so the line breaks after that blank. The
// next 52 break after the blank behind the 29 letters, and the last 42 characters fit on one line.
const std::string s47 = std::string(47, 'a') + " ";
const std::string s29 = std::string(29, 'b') + " ";
const std::string s42(42, 'c');
// With no blank to break at, the text is cut at the full width: 52 + 52 + 16 = 120.
const std::string x120(120, 'x');
// Used with the two defaults below to find where a default moves to its own line. Prompt, blank
// and bracketed default take 60 + 1 + 17 = 78 characters with the 15-character default and stay
// together; the 16-character one makes 79 and moves down.
const std::string p60(60, 'p');
const std::string d16 = "sixteen_chars_16";
const std::string d15 = "fifteen_chars15";

// Expected transcripts by kind of prompt, then line wrapping. The real reader looks at the first
// 11 characters only, so 11 blanks followed by 5 count as an empty answer and give the default,
// and "12345678901234" is read as 12345678901. A leading blank matters too: " n" leaves a yes/no
// default in place, and an apostrophe after a blank does not turn on automatic answering.
std::vector<Row> rows() {
  return {
      // real
      {"empty answer", [] { return real("Scale?", 100); }, "\n", "\nScale? [100.]: ", "100"},
      {"exponent", [] { return real("Scale?", 100); }, "1.5e3\n", "\nScale? [100.]: ", "1500"},
      {"D exponent", [] { return real("Scale?", 100); }, "-2.5D-1\n", "\nScale? [100.]: ", "-0.25"},
      {"comma ends the value", [] { return real("Scale?", 100); }, "1,5\n", "\nScale? [100.]: ", "1"},
      {"lone comma", [] { return real("Scale?", 100); }, ",\n", "\nScale? [100.]: ", "100"},
      {"lone slash", [] { return real("Scale?", 100); }, "/\n", "\nScale? [100.]: ", "100"},
      {"number after column 11", [] { return real("Scale?", 100); }, "           5\n",
       "\nScale? [100.]: ", "100"},
      {"11-character window", [] { return real("Scale?", 100); }, "12345678901234\n",
       "\nScale? [100.]: ", "12345678901"},
      {"trailing blanks of the prompt", [] { return real("Scale?    ", 0); }, "\n", "\nScale? [0.]: ", "0"},
      {"default -3", [] { return real("X?", -3); }, "\n", "\nX? [-3.]: ", "-3"},
      {"default 2.5", [] { return real("X?", 2.5); }, "\n", "\nX? [2.5]: ", "2.5"},
      {"default 1e-6", [] { return real("X?", 1e-6); }, "\n", "\nX? [1E-6]: ", "9.9999999999999995e-07"},
      {"default 1e9", [] { return real("X?", 1e9); }, "\n", "\nX? [1E9]: ", "1000000000"},
      {"unreadable, then 7", [] { return real("Scale?", 100); }, "abc\n7\n",
       "\nScale? [100.]: " + real_again + "\nScale? [100.]: ", "7"},
      {"out of range", [] { return real("Scale?", 100); }, "1e400\n\n",
       "\nScale? [100.]: \nERROR: Your response (1e400) was not recognized."
       "\n       Enter an real number using 11 characters (or less).\n       Please try again:"
       "\nScale? [100.]: ",
       "100"},
      {"blank then apostrophe is no apostrophe", [] { return real("Scale?", 100); }, " '\n\n",
       "\nScale? [100.]: \nERROR: Your response ( ') was not recognized."
       "\n       Enter an real number using 11 characters (or less).\n       Please try again:"
       "\nScale? [100.]: ",
       "100"},
      // integer
      {"integer 12 34", [] { return integer("Count?", 3); }, "12 34\n", "\nCount? [3]: ", "12"},
      {"integer default -5", [] { return integer("Count?", -5); }, "\n", "\nCount? [-5]: ", "-5"},
      {"integer overflow, then empty", [] { return integer("Count?", 2010); }, "99999999999\n\n",
       "\nCount? [2010]: \nERROR: Your response (99999999999) was not recognized."
       "\n       Enter an integer of 9 digits or less.\n       Please try again:"
       "\nCount? [2010]: ",
       "2010"},
      {"integer 12.5, then 4", [] { return integer("Count?", 1); }, "12.5\n4\n",
       "\nCount? [1]: \nERROR: Your response (12.5) was not recognized."
       "\n       Enter an integer of 9 digits or less.\n       Please try again:"
       "\nCount? [1]: ",
       "4"},
      {"integer lone comma", [] { return integer("Count?", 6); }, ",\n", "\nCount? [6]: ", "6"},
      // yes/no
      {"yes/no empty", [] { return logical("Go on?", true); }, "\n", "\nGo on? [Yes]: ", "true"},
      {"yes/no blank first", [] { return logical("Go on?", true); }, " n\n", "\nGo on? [Yes]: ", "true"},
      {"yes/no nope", [] { return logical("Go on?", true); }, "nope\n", "\nGo on? [Yes]: ", "false"},
      {"yes/no Oui", [] { return logical("Go on?", false); }, "Oui\n", "\nGo on? [No]: ", "true"},
      {"yes/no x then y", [] { return logical("Go on?", false); }, "x\ny\n",
       "\nGo on? [No]: " + yes_no_again + "\nGo on? [No]: ", "true"},
      // text
      {"text empty", [] { return text("File name?", "abc   "); }, "\n", "\nFile name? [abc]\n?: ", "[abc]"},
      {"text typed", [] { return text("File name?", "abc"); }, "  my file.txt  \n",
       "\nFile name? [abc]\n?: ", "[  my file.txt]"},
      {"text blank apostrophe", [] { return text("File name?", "abc"); }, " '\n",
       "\nFile name? [abc]\n?: ", "[ ']"},
      {"text cut at 80", [] { return text("Title?", "t"); }, std::string(85, 'z') + "\n",
       "\nTitle? [t]\n?: ", "[" + std::string(80, 'z') + "]"},
      {"text default on one line", [] { return text(p60, d15); }, "\n",
       "\n" + p60 + " [" + d15 + "]\n?: ", "[" + d15 + "]"},
      {"text default on its own line", [] { return text(p60, d16); }, "\n",
       "\n" + p60 + "\n[" + d16 + "]\n?: ", "[" + d16 + "]"},
      // wrapping
      {"wrap at the last blank", [] { return real(s47 + s29 + s42, 1); }, "\n",
       "\n" + s47 + "\n" + s29 + "\n" + s42 + " [1.]: ", "1"},
      {"wrap without blanks", [] { return real(x120, 1); }, "\n",
       "\n" + x120.substr(0, 52) + "\n" + x120.substr(0, 52) + "\n" + x120.substr(0, 16) + " [1.]: ", "1"},
      {"a blank only in the first position", [] { return integer(" " + std::string(60, 'y'), 1); }, "\n",
       "\n " + std::string(51, 'y') + "\n" + std::string(9, 'y') + " [1]: ", "1"},
      {"yes/no wraps at 70", [] { return logical(std::string(80, 'q'), true); }, "\n",
       "\n" + std::string(70, 'q') + "\n" + std::string(10, 'q') + " [Yes]: ", "true"},
      {"text wraps at 70", [] { return text(std::string(69, 'r') + " " + std::string(20, 'r'), "d"); }, "\n",
       "\n" + std::string(69, 'r') + " \n" + std::string(20, 'r') + " [d]\n?: ", "[d]"},
  };
}

TEST(Prompters, Transcripts) {
  for (const Row& row : rows()) {
    // Each row starts from manual mode and a zero count, so a row that failed cannot change the
    // transcripts of the rows after it.
    ck_flashby_state() = ck_Flashby_State{};
    // Must exist before the runner is called, since it supplies the typed lines and collects what
    // is written.
    ConsoleCapture con(row.input);
    std::string value = row.run();
    EXPECT_EQ(con.text(), row.out) << row.what;
    EXPECT_EQ(value, row.value) << row.what;
    // No row types an apostrophe in the first column, so automatic answering must still be off.
    EXPECT_FALSE(ck_flashby_state().ck_flashby) << row.what;
  }
}

// The runners pass one variable for both arguments; here they are separate, to show that the typed
// 2 goes to the answer and the default stays 100.
TEST(Prompters, TheDefaultIsNotChangedWhenItIsAnotherVariable) {
  ConsoleCapture con("2\n");
  const double def = 100;
  double answer = 0;
  Prompt_Real("Scale?", def, answer);
  EXPECT_EQ(def, 100);
  EXPECT_EQ(answer, 2);
}

TEST(Prompters, AnApostropheAnswersWithTheDefaultAndTurnsOnFlashBy) {
  // The order matters: the index picks the expected default further down, and index 2 is the
  // yes/no prompter.
  const std::vector<std::function<std::string()>> prompters = {
      [] { return real("R?", 4); }, [] { return integer("I?", 5); },
      [] { return logical("L?", true); }, [] { return text("T?", "dflt"); }};
  const std::vector<std::string> answers = {"'", "'   ", "'abc"};
  for (std::size_t p = 0; p < prompters.size(); ++p) {
    for (const std::string& a : answers) {
      if (a == "'abc" && p != 2) continue;   // only the yes/no prompter looks at one character
      ck_flashby_state() = ck_Flashby_State{};
      // The second line is a sentinel: if the prompter read more than its own answer, the last
      // check of the loop would not find it.
      ConsoleCapture con(a + "\nleft over\n");
      const std::string value = prompters[p]();
      EXPECT_EQ(value, (std::vector<std::string>{"4", "5", "true", "[dflt]"}[p])) << p << a;
      EXPECT_TRUE(ck_flashby_state().ck_flashby) << p << a;
      // The apostrophe itself is a typed answer, so it turns the mode on without adding to the
      // count.
      EXPECT_EQ(ck_flashby_state().ck_flashby_count, 0) << p << a;
      EXPECT_EQ(rt::read_console_line(), "left over");
    }
  }
}

TEST(Prompters, FlashByAnswersWithoutReading) {
  // Turned on directly instead of by an apostrophe, so that no input line is used up before the
  // prompts under test.
  ck_flashby_state().ck_flashby = true;
  ConsoleCapture con("left over\n");
  EXPECT_EQ(real("Scale?", 100), "100");
  EXPECT_EQ(integer("Count?", 7), "7");
  EXPECT_EQ(logical("Go on?", false), "false");
  // The default taken automatically is trimmed like one taken by an empty answer, so the trailing
  // blanks of "a.txt  " are gone.
  EXPECT_EQ(text("File name?", "a.txt  "), "[a.txt]");
  EXPECT_EQ(real("Again?", 1), "1");
  // The text prompter ends no line: the next record does.
  EXPECT_EQ(con.text(),
            "\nScale? [100.]: \n\nCount? [7]: \n\nGo on? [No]: \n\nFile name? [a.txt]\n?: "
            "\nAgain? [1.]: \n");
  // Five prompts, each adding one, whatever its kind: the count is common to all four prompters.
  EXPECT_EQ(ck_flashby_state().ck_flashby_count, 5);
  EXPECT_EQ(rt::read_console_line(), "left over");
}

// The text has no line end of its own; the prompt that follows starts with one.
const std::string notice = "\n\nck_flashby_count > ck_flashby_limit =  100; returning to manual.";

// The limit is 100, yet 101 answers are given, because the count is compared before it is raised.
// At the 101st prompt it is 100, which is not above the limit, so the default is taken and the
// count becomes 101. The next prompt finds 101 > 100, writes the notice and reads from the
// console.
TEST(Prompters, FlashByReturnsToManualAfter101AutomaticAnswers) {
  ConsoleCapture con("'\n7\n");
  EXPECT_EQ(real("A?", 1), "1");
  for (int k = 0; k < 101; ++k) EXPECT_EQ(integer("B?", 2), "2");
  EXPECT_EQ(ck_flashby_state().ck_flashby_count, 101);
  EXPECT_TRUE(ck_flashby_state().ck_flashby);
  // Answers 7 from the input rather than the default 3, which shows that this prompt already waits
  // for a typed answer.
  EXPECT_EQ(real("C?", 3), "7");
  std::string expected = "\nA? [1.]: ";
  // An automatic answer is followed by a line end, which takes the place of the one a user would
  // have typed.
  for (int k = 0; k < 101; ++k) expected += "\nB? [2]: \n";
  expected += notice + "\nC? [3.]: ";
  EXPECT_EQ(con.text(), expected);
  EXPECT_FALSE(ck_flashby_state().ck_flashby);
  EXPECT_EQ(ck_flashby_state().ck_flashby_count, 0);
  // Returning to manual clears the count but keeps the limit, so a later spell gets its full 101
  // answers again.
  EXPECT_EQ(ck_flashby_state().ck_flashby_limit, 100);
}

// Turning the mode off by hand does not clear the count. The 50 answers before Flashby_Off and the
// 51 after the second apostrophe add up to 101, so the next prompt gives the notice although
// neither spell reached the limit alone.
TEST(Prompters, TheCountCarriesOverBetweenSpells) {
  ConsoleCapture con("'\n'\n9\n");
  real("A?", 1);
  for (int k = 0; k < 50; ++k) logical("B?", true);
  Flashby_Off();                           // as the main program does before a hand answer
  text("C?", "c");                         // the second apostrophe
  for (int k = 0; k < 51; ++k) integer("D?", 2);
  EXPECT_EQ(ck_flashby_state().ck_flashby_count, 101);
  // Marks the end of the output so far, so that the last check sees just the notice and the prompt
  // that follows it.
  const std::size_t before = con.text().size();
  EXPECT_EQ(integer("E?", 4), "9");
  EXPECT_EQ(con.text().substr(before), notice + "\nE? [4]: ");
}

TEST(Prompters, TheNoticeIsAlsoWrittenInManualMode) {
  // Sets a count above the limit while the mode stays off. The check depends on the count alone,
  // so the notice still appears, the count returns to 0 and the typed "y" is read as usual.
  ck_flashby_state().ck_flashby_count = 101;
  ConsoleCapture con("y\n");
  EXPECT_EQ(logical("Go on?", false), "true");
  EXPECT_EQ(con.text(), notice + "\nGo on? [No]: ");
  EXPECT_EQ(ck_flashby_state().ck_flashby_count, 0);
}

// When the input runs out, a prompter must stop the run with status 2 instead of falling back on
// its default, which would hide that nobody answered.
TEST(Prompters, EndOfConsoleInputIsARunTimeError) {
  const std::vector<std::function<void()>> prompters = {
      [] { real("R?", 4); }, [] { integer("I?", 5); }, [] { logical("L?", true); },
      [] { text("T?", "d"); }, [] { real("R?", 4); }};
  for (std::size_t p = 0; p < prompters.size(); ++p) {
    ck_flashby_state() = ck_Flashby_State{};
    // The last case ends after an unreadable answer: no endless re-asking.
    ConsoleCapture con(p == 4 ? "abc\n" : "");
    // The prompter does not return here; expect_stop hands back the stop that ended it, so its
    // status can be checked.
    rt::RunStop stop = expect_stop(prompters[p]);
    EXPECT_EQ(stop.status, 2) << p;
    EXPECT_EQ(con.err.str(), " RUNTIME ERROR: End of file on the console input (standard input).\n") << p;
  }
}

}  // namespace
