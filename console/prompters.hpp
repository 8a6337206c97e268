// The four console prompters.  Each shows its prompt with the default in
// brackets, reads one console line and returns the default for an empty
// answer; an unreadable answer is explained and asked again.  A lone
// apostrophe turns on flash-by answering: later prompts are shown and answered
// with their defaults without reading, until other code turns it off or more
// than ck_flashby_limit prompts have been answered that way.  The default and
// the answer may be one and the same variable.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

struct ck_Flashby_State {
  bool ck_flashby = false;             // answer every prompt with its default
  std::int32_t ck_flashby_count = 0;   // prompts so answered; only the prompters change it
  std::int32_t ck_flashby_limit = 100; // never changed
};
ck_Flashby_State& ck_flashby_state();
// Back to the state before any call.
void Reset_Console_State();

// Characters of an answer a prompter reads: a longer answer is cut to this
// many before it is used (a file name typed at a text prompt included).
constexpr std::size_t ck_number_answer_width = 11;
constexpr std::size_t ck_text_answer_width = 80;

void Prompt_Real(std::string_view prompt, const double& def, double& answer);
void Prompt_Logical(std::string_view prompt, const bool& def, bool& answer);
void Prompt_Character(std::string_view prompt, const std::string& def, std::string& answer);
void Prompt_Integer(std::string_view prompt, const std::int32_t& def, std::int32_t& answer);
