// The error stop, the pause and the TAB check that every subsystem shares.
#pragma once

#include "console/text_file.hpp"

// The fatal-error stop: a fixed notice, one line of input, and the end of the run.
[[noreturn]] void Traceback();

// " Press [Enter]..." and one line of input.
void Press_Enter();

// Returns only when the file holds no TAB within the first 512 characters of
// any line; the file is then positioned at its first line again.
void Check_for_TABs(rt::TextFile& unit);
