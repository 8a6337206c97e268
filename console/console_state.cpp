/*
 * Keeps the console, the keep_on_disk pointer and the flashby state in one static object built on
 * first use. The accessors return references into it, so a reset also changes what references
 * taken earlier see.
 */
#include "console/console_state.hpp"

#include <unistd.h>

#include <iostream>

namespace {

rt::Console standard_console() { return {&std::cin, &std::cout, &std::cerr, isatty(1) != 0, 0}; }

}  // namespace

ck_Console_State& ck_console_state() {
  static ck_Console_State state{standard_console(), nullptr, ck_Flashby_State{}};
  return state;
}

void Reset_Console_State() {
  ck_Console_State& s = ck_console_state();
  s.console = standard_console();
  s.keep_on_disk = nullptr;
  s.flashby = ck_Flashby_State{};
}

rt::Console& rt::console() { return ck_console_state().console; }
ck_Flashby_State& ck_flashby_state() { return ck_console_state().flashby; }
