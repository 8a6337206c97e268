// The four console prompters.  Each shows its prompt with the default in
// brackets, reads one console line and returns the default for an empty
// answer; an unreadable answer is explained and asked again, as often as
// needed, so a prompter returns only with a valid answer.  A lone
// apostrophe turns on flash-by answering: later prompts are shown and
// answered with their defaults without reading, until Flashby_Off or more
// than ck_flashby_limit prompts have been answered that way.  The default
// and the answer may be one and the same variable.
//
// The prompt may be of any length (trailing blanks are ignored); a long one
// is shown over several lines.  Prompts and answers go to the console only,
// never to the run log.  The only stops: end of console input, or a console
// that cannot be written, is a run-time error (status 2).  Their state,
// ck_Flashby_State reached through ck_flashby_state(), is part of the
// console library's state record (console/console_state.hpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/console_state.hpp"

// Ends flash-by answering: the next prompt waits for the user.  The count of
// automatic answers is kept, so a later flash-by spell returns to manual
// answering sooner.
void Flashby_Off();

// Characters of an answer a prompter reads: a longer answer is cut to this
// many before it is used (a file name typed at a text prompt included).
constexpr std::size_t ck_number_answer_width = 11;
constexpr std::size_t ck_text_answer_width = 80;

// A real: one free-format number in the first ck_number_answer_width
// characters ("1.5e3", "-2", "100."); what follows it is ignored.
void Prompt_Real(std::string_view prompt, const double& def, double& answer);
// Yes or no from the first character alone: Y, T, R, O (either case) are
// yes, N, F, W no; any other character is asked again.
void Prompt_Logical(std::string_view prompt, const bool& def, bool& answer);
// A text: the first ck_text_answer_width characters of the line without
// their trailing blanks, unchecked; the default is returned without its
// trailing blanks.
void Prompt_Character(std::string_view prompt, const std::string& def, std::string& answer);
// A 32-bit integer: one free-format integer in the first
// ck_number_answer_width characters; what follows it is ignored.
void Prompt_Integer(std::string_view prompt, const std::int32_t& def, std::int32_t& answer);
