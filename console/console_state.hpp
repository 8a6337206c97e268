// The console library's whole run state in one record: where the console
// reads and writes, the beeps counted, the output kept on disk at stops and
// the prompters' flash-by state.  The accessors rt::console() and
// ck_flashby_state() hand out its parts.
#pragma once

#include <atomic>

#include "console/prompters.hpp"
#include "console/runtime.hpp"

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
