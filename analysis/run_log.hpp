// The run log Resid_Triage_log.txt, the banner, the main routine's pause and
// its error stop.  Messages of the analysis go to both: the console record
// first, then the same text without its control character to the log.
#pragma once

#include <ctime>
#include <functional>
#include <ostream>
#include <string>
#include <string_view>

// " Press [Enter]..." without a line advance; one console line, ignored.
void Pause_Until_Enter();

namespace triage {

inline constexpr const char* log_file_name = "Resid_Triage_log.txt";

// Opens (creates or replaces) the log in the current folder and locks it
// until the process ends, so that a second run in the folder is refused
// before it touches the log; a log that cannot be created, or one that
// another run holds, is a run-time error.
void open_run_log();
// Sends the log to another stream (tests); the file is not touched.
void redirect_run_log(std::ostream& out);
// Closes the log (a failed close is a write error of the log); later log
// lines are dropped.  Every line is written to the file when it is logged; a
// failed write is the run-time error " RUNTIME ERROR: Write error on
// Resid_Triage_log.txt.".
void close_run_log();
// Back to the state before any call: no log (an open log file is closed), the
// system clock.
void reset_run_log();

void log_line(std::string_view text);                 // one log line
void both(std::string_view record);                   // console record, then its text to the log
void both(std::string_view record, std::string_view log_text);   // forms that differ
void both_empty();                                    // an empty line on both

// The main routine's error stop: the pause, then "Stop - Program terminated.".
[[noreturn]] void error_stop();

// The log's first line for a local date and time.
std::string log_header_line(int year, int month, int day, int hour, int minute, int second);

// The local time the header is stamped with; tests may fix it.
using Clock = std::function<std::tm()>;
void set_clock_for_tests(Clock clock);
std::tm local_time_now();

// The header line, the console banner with its three pauses, and its log copy.
void write_header_and_banner();

}  // namespace triage
