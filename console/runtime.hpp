// Run-time support shared by every subsystem: the console record layer,
// the designed stops, the run-time error report and the floating-point mode.
#pragma once

#include <csignal>
#include <iosfwd>
#include <string>
#include <string_view>

#include "console/console_state.hpp"

namespace rt {

// ---------------------------------------------------------------- console --
// The console is a carriage-control device: every record starts with a control
// character that is not shown.  A ' ' record starts a new line ("\n" + text), a
// '+' record overwrites the current line ("\r" + text).  A prompt record is a
// ' ' record followed by a flush, leaving the cursor after its text.  One final
// "\n" is written when the run ends.  Its streams, rt::Console reached
// through rt::console(), are part of the console library's state record
// (console/console_state.hpp).

// Points the console at other streams (tests, end-to-end runs); returns the
// old set.  Reset_Console_State points it at the standard streams again.
Console redirect_console(std::istream& in, std::ostream& out, std::ostream& err);
void restore_console(const Console& saved);

// A console record that cannot be written (a full disk, a closed device) is
// a run-time error.
void write_record(std::string_view record);   // record[0] is the control character
void write_prompt(std::string_view record);   // same, then flush
// The final "\n" at exit; false when the console could not take it.
bool end_console();
// Reads one console line, trailing CR removed.  End of input is a run-time error.
std::string read_console_line();
// A tone of the given frequency and duration: BEL on a terminal, nothing otherwise.
void beep(int frequency_hz, int duration_ms);

// ------------------------------------------------------------------ stops --
// Every designed stop unwinds to main, which writes the closing line, lets the
// destructors flush and close the files, and returns the status.
struct RunStop {
  int status;             // 0 for designed stops, 2 for run-time errors
  std::string closing;    // the stop line written by main ("" writes an empty line)
  bool write_closing;     // false when the report was already written
};

[[noreturn]] void stop_terminated();   // "Stop - Program terminated.", status 0
[[noreturn]] void stop_silently();     // an empty stop line, status 0 (Traceback)
// Run-time support failure: writes " RUNTIME ERROR: " + what and stops with status 2.
[[noreturn]] void runtime_error(std::string_view what);
// Memory that cannot be allocated: " RUNTIME ERROR: Not enough memory for "
// + what + ".", status 2.
[[noreturn]] void out_of_memory(std::string_view what);

// Writes the closing of a stop to the console; used by main and by tests.
void write_stop(const RunStop& stop);

// Output that must reach the disk however the run ends (the new .ai file):
// the function given is called before every stop and run-time error unwinds,
// and by the floating-point trap report and the interrupt handler before the
// process ends, so it may use nothing but write(2).  One function is kept; a
// later call replaces it, Reset_Console_State forgets it.
void keep_on_disk_at_stop(void (*flush)());

// All of the bytes to the descriptor, retrying short and interrupted
// writes; false on an error (errno tells which; EIO when nothing could be
// written).  Async-signal-safe.
bool write_all(int fd, std::string_view bytes) noexcept;

// ------------------------------------------------------- floating point --
// Flush-to-zero, denormals-are-zero, traps on invalid, divide-by-zero and
// overflow; a trap writes a report and ends the process with status 2.
void set_fp_mode();

// ------------------------------------------------------------ the process --
// Descriptors 0, 1 and 2 that are not open are opened on /dev/null, so that
// no file the run opens takes their place and console or error text never
// lands in a data file; false when that cannot be done.
bool open_standard_streams();

// SIGINT, SIGTERM and SIGHUP: the output kept on disk at stops is written,
// then the process ends by the same signal with its default action.  Only
// the thread that calls this handles them; another thread that receives one
// passes it on to it.
void catch_interrupts();

// While one lives, SIGINT, SIGTERM and SIGHUP wait in the calling thread; they
// are delivered when it ends.  For the short stretches in which the run
// leaves a file behind that must not outlive it.
class Interrupts_Held {
 public:
  Interrupts_Held();
  ~Interrupts_Held();
  Interrupts_Held(const Interrupts_Held&) = delete;
  Interrupts_Held& operator=(const Interrupts_Held&) = delete;

 private:
  sigset_t saved_;
};

// The whole run: the body, the closing line of a stop, `finish` (unless a
// run-time error was reported: what it would close is left to the
// destructors) and the final line of the console.  A run-time error in any of
// them is reported once and gives status 2.  Returns the exit status.
int run_program(void (*body)(), void (*finish)());

// Test seam.  With RESID_TRIAGE_TEST_SIGNAL set to "<signal number>:<text>"
// (read by catch_interrupts), the run sends itself that signal, once, at the
// first console record whose text (without its control character) begins
// with <text>, or at the first named point of that name.
void test_point(std::string_view name);

}  // namespace rt
