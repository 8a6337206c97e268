// The error stop, the pause and the TAB check that every subsystem shares.
// Where one waits for a console line, end of console input is a run-time
// error (status 2).
#pragma once

#include <string_view>

#include "console/text_file.hpp"

// The fatal-error stop: a fixed notice, one line of input, and the end of
// the run with an empty stop line and status 0.
[[noreturn]] void Traceback();

// A routine's error message (one console record, control character first),
// then Traceback.
[[noreturn]] void Traceback_With(std::string_view record);

// " Press [Enter]..." and one line of input.
void Press_Enter();

// Returns only when the file holds no TAB within the first 512 characters of
// any line; the file is then positioned at its first line again.  A TAB is
// reported with its line and byte, then Press_Enter and "Stop - Program
// terminated."; a read error of the file is a run-time error.
void Check_for_TABs(rt::TextFile& unit);
