// The console library's whole run state in one record: where the console
// reads and writes, the beeps counted, the output kept on disk at stops and
// the prompters' flash-by state.  The accessors rt::console() and
// ck_flashby_state() hand out its parts; the routines that use them are in
// runtime.hpp and prompters.hpp.
#pragma once

#include <atomic>
#include <cstdint>
#include <iosfwd>

namespace rt {

// The console's streams (see runtime.hpp).
struct Console {
  std::istream* in;
  std::ostream* out;
  std::ostream* err;       // run-time support reports
  bool out_is_terminal;    // a beep is sounded only on a real terminal
  long beep_count;         // beeps requested (test seam)
};
Console& console();

}  // namespace rt

// The prompters' state (see prompters.hpp).
struct ck_Flashby_State {
  bool ck_flashby = false;             // answer every prompt with its default
  std::int32_t ck_flashby_count = 0;   // prompts so answered; only the prompters change it
  std::int32_t ck_flashby_limit = 100; // never changed
};
ck_Flashby_State& ck_flashby_state();

struct ck_Console_State {
  rt::Console console;
  // What rt::keep_on_disk_at_stop registered (none: nullptr); read by the
  // signal handlers, hence atomic.
  std::atomic<void (*)()> keep_on_disk{nullptr};
  ck_Flashby_State flashby;
};

// Built at its first use; rt::set_fp_mode and rt::catch_interrupts use it
// before they install a handler that reads it.
ck_Console_State& ck_console_state();

// Back to the state before any call: the console on the standard streams,
// no beep counted, nothing kept on disk at stops, manual answering.
void Reset_Console_State();
