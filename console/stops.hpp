// The error stop, the pause and the TAB check that every subsystem shares.
#pragma once

#include <string_view>

#include "console/text_file.hpp"

// The fatal-error stop: a fixed notice, one line of input, and the end of the run.
[[noreturn]] void Traceback();

// A routine's error message (one console record, control character first),
// then Traceback.
[[noreturn]] void Traceback_With(std::string_view record);

// " Press [Enter]..." and one line of input.
void Press_Enter();

// Returns only when the file holds no TAB within the first 512 characters of
// any line; the file is then positioned at its first line again.
void Check_for_TABs(rt::TextFile& unit);
