#include "console/prompters.hpp"

#include "console/format.hpp"
#include "console/free_format.hpp"
#include "console/label_text.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"

void Flashby_Off() { ck_flashby_state().ck_flashby = false; }

namespace {

constexpr std::size_t number_width = ck_number_answer_width;
constexpr std::size_t text_width = ck_text_answer_width;
constexpr std::size_t number_wrap = 52;    // prompt pieces of the real and integer prompters
constexpr std::size_t text_wrap = 70;      // prompt pieces of the yes/no and text prompters

// After more than ck_flashby_limit automatic answers the user answers again.
void return_to_manual() {
  ck_Flashby_State& s = ck_flashby_state();
  if (s.ck_flashby_count > s.ck_flashby_limit) {
    rt::write_record("");
    rt::write_record(" ck_flashby_count > ck_flashby_limit = " + ff::I(s.ck_flashby_limit, 4) +
                     "; returning to manual.");
    s.ck_flashby = false;
    s.ck_flashby_count = 0;
  }
}

// Writes the prompt in pieces of at most `width` characters, each cut after
// its last blank (when that blank is not the piece's first character), and
// returns what is left for the record that shows the default.
std::string_view write_wrapped(std::string_view prompt, std::size_t width) {
  std::string_view rest = rt::trim_right(prompt);
  while (rest.size() > width) {
    std::size_t cut = width;
    const std::size_t blank = rest.substr(0, width).find_last_of(' ');
    if (blank != std::string_view::npos && blank >= 1) cut = blank + 1;
    rt::write_record(" " + std::string(rest.substr(0, cut)));
    rest.remove_prefix(cut);
  }
  return rest;
}

// The answer: the first `width` characters of a console line, blank-padded.
// In flash-by mode nothing is read (the buffer stays empty) and the
// automatic answer is counted; `end_line` then ends the prompt's line.
std::string read_or_skip(std::size_t width, bool end_line) {
  ck_Flashby_State& s = ck_flashby_state();
  if (s.ck_flashby) {
    ++s.ck_flashby_count;
    if (end_line) rt::write_record("");
    return {};
  }
  return rt::pad_cut(rt::read_console_line(), width);
}

bool all_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// A lone apostrophe, followed by blanks only, turns on flash-by answering.
void check_apostrophe(std::string_view buffer) {
  if (!buffer.empty() && buffer.front() == '\'' && all_blank(buffer.substr(1))) {
    ck_flashby_state().ck_flashby = true;
  }
}

std::string left_adjusted(std::string_view s) {
  const std::size_t first = s.find_first_not_of(' ');
  return first == std::string_view::npos ? std::string() : std::string(rt::trim_right(s.substr(first)));
}

// The default of a real as shown: the label text, with a point added when it
// has neither a point nor an exponent (100 shows as "100.").
std::string real_default_text(double def) {
  std::string t = left_adjusted(DReal_To_Text10(def));
  if (t.find_first_of(".EeDd") == std::string::npos) t += '.';
  return t;
}

void not_recognized(std::string_view buffer, std::string_view hint) {
  rt::write_record(" ERROR: Your response (" + std::string(rt::trim_right(buffer)) + ") was not recognized.");
  rt::write_record(hint);
  rt::write_record("        Please try again:");
}

// The real and integer prompters: one free-format value of the first 11
// characters of the answer.
template <class T>
void prompt_number(std::string_view prompt, const T& def, T& answer, const std::string& shown,
                   std::string_view hint) {
  for (;;) {
    const std::string_view rest = write_wrapped(prompt, number_wrap);
    rt::write_prompt(" " + std::string(rest) + " [" + shown + "]: ");
    const std::string buffer = read_or_skip(number_width, true);
    check_apostrophe(buffer);
    if (ck_flashby_state().ck_flashby || all_blank(buffer)) {
      answer = def;
      return;
    }
    // A lone "," or "/" assigns nothing: the default stands.
    T value = def;
    if (rt::read_free(buffer, {value}) == rt::FreeStatus::Ok) {
      answer = value;
      return;
    }
    not_recognized(buffer, hint);
  }
}

}  // namespace

void Prompt_Real(std::string_view prompt, const double& def, double& answer) {
  return_to_manual();
  const std::string shown = real_default_text(def);
  prompt_number(prompt, def, answer, shown,
                "        Enter an real number using 11 characters (or less).");
}

void Prompt_Integer(std::string_view prompt, const std::int32_t& def, std::int32_t& answer) {
  return_to_manual();
  const std::string shown = left_adjusted(ff::I(def, 11));
  prompt_number(prompt, def, answer, shown, "        Enter an integer of 9 digits or less.");
}

void Prompt_Logical(std::string_view prompt, const bool& def, bool& answer) {
  return_to_manual();
  const std::string shown = def ? "Yes" : "No";
  for (;;) {
    const std::string_view rest = write_wrapped(prompt, text_wrap);
    rt::write_prompt(" " + std::string(rest) + " [" + shown + "]: ");
    const std::string buffer = read_or_skip(1, true);
    if (!buffer.empty() && buffer.front() == '\'') ck_flashby_state().ck_flashby = true;
    if (ck_flashby_state().ck_flashby || all_blank(buffer)) {
      answer = def;
      return;
    }
    switch (buffer.front()) {
      case 'Y': case 'y': case 'T': case 't': case 'R': case 'r': case 'O': case 'o':
        answer = true;
        return;
      case 'N': case 'n': case 'F': case 'f': case 'W': case 'w':
        answer = false;
        return;
      default:
        break;
    }
    rt::write_record(" ERROR: Your response (" + buffer + ") was not recognized.");
    rt::write_record("       (Only the first letter of your answer is used.)");
    rt::write_record("        To agree, enter Y, y, T, t, O, o, R, or r.");
    rt::write_record("        To disagree, enter N, n, F, f, W, or w.");
    rt::write_record("        Please try again:");
  }
}

void Prompt_Character(std::string_view prompt, const std::string& def, std::string& answer) {
  return_to_manual();
  const std::string shown(rt::trim_right(def));
  const std::string_view rest = write_wrapped(prompt, text_wrap);
  if (shown.size() + rest.size() <= 75) {
    rt::write_record(" " + std::string(rest) + " [" + shown + "]");
  } else {
    rt::write_record(" " + std::string(rest));
    rt::write_record(" [" + shown + "]");
  }
  rt::write_prompt(" ?: ");
  const std::string buffer = read_or_skip(text_width, false);
  check_apostrophe(buffer);
  if (ck_flashby_state().ck_flashby || all_blank(buffer)) {
    answer = shown;
    return;
  }
  answer = std::string(rt::trim_right(buffer));
}
