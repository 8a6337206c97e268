/*
 * Writes carriage-control records, reads console lines and ends runs through one shared Console.
 * Stops and run-time errors first call the registered disk flush, then throw a RunStop that
 * carries the status and closing line to whoever catches it. A floating-point trap does not
 * unwind: its handler writes straight to descriptor 2, calls the same flush and leaves with _exit,
 * so no destructors run.
 */
#include "console/runtime.hpp"

#include <cfenv>
#include <csignal>
#include <cstring>
#include <iostream>
#include <xmmintrin.h>
#include <pmmintrin.h>
#include <unistd.h>

namespace rt {

Console& console() {
  // The terminal test is made once, at the first call; redirect_console clears the flag by hand.
  static Console c{&std::cin, &std::cout, &std::cerr, static_cast<bool>(isatty(1)), 0};
  return c;
}

Console redirect_console(std::istream& in, std::ostream& out, std::ostream& err) {
  Console saved = console();
  console().in = &in;
  console().out = &out;
  console().err = &err;
  console().out_is_terminal = false;
  return saved;
}

// The whole struct is copied back, so beeps counted during a redirection drop out of beep_count
// too.
void restore_console(const Console& saved) { console() = saved; }

// The line break comes before the text: " A" puts "\nA" and leaves the line open, so a later "+B"
// can return to its start. An empty record acts like a single blank.
void write_record(std::string_view record) {
  std::ostream& out = *console().out;
  if (!record.empty() && record.front() == '+') {
    out.put('\r');
  } else {
    out.put('\n');
  }
  if (!record.empty()) out.write(record.data() + 1, static_cast<std::streamsize>(record.size() - 1));
}

void write_prompt(std::string_view record) {
  write_record(record);
  console().out->flush();
}

void end_console() {
  console().out->put('\n');
  console().out->flush();
}

std::string read_console_line() {
  std::string line;
  console().out->flush();
  if (!std::getline(*console().in, line)) {
    runtime_error("End of file on the console input (standard input).");
  }
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

void beep(int, int) {
  ++console().beep_count;
  if (console().out_is_terminal) {
    console().out->put('\a');
    console().out->flush();
  }
}

namespace {

// What keep_on_disk_at_stop registered; read by the trap report too.
void (*disk_flush)() = nullptr;

void flush_to_disk() {
  if (disk_flush != nullptr) disk_flush();
}

}  // namespace

void keep_on_disk_at_stop(void (*flush)()) { disk_flush = flush; }

[[noreturn]] void stop_terminated() {
  flush_to_disk();
  throw RunStop{0, "Stop - Program terminated.", true};
}

[[noreturn]] void stop_silently() {
  flush_to_disk();
  throw RunStop{0, "", true};
}

[[noreturn]] void runtime_error(std::string_view what) {
  flush_to_disk();
  // Pending console output goes out first, so that the report follows it when both streams reach
  // one device.
  console().out->flush();
  std::ostream& err = *console().err;
  err << " RUNTIME ERROR: " << what << '\n';
  err.flush();
  throw RunStop{2, "", false};
}

[[noreturn]] void out_of_memory(std::string_view what) {
  runtime_error("Not enough memory for " + std::string(what) + ".");
}

void write_stop(const RunStop& stop) {
  if (stop.write_closing) write_record(" " + stop.closing);
}

namespace {

// Stops at 255 bytes, so the 256-byte buffer cannot overflow. No terminating null is added; len is
// what write needs.
void append(char* buf, std::size_t& len, const char* text) {
  while (*text && len < 255) buf[len++] = *text++;
}

extern "C" void report_fp_trap(int, siginfo_t* info, void*) {
  // Async-signal-safe: fixed texts, write(2) and _exit only.
  char buf[256];
  std::size_t len = 0;
  append(buf, len, "\n RUNTIME ERROR: floating-point exception: ");
  const char* what = "arithmetic fault";
  switch (info ? info->si_code : 0) {
    case FPE_FLTDIV: what = "division by zero"; break;
    case FPE_FLTOVF: what = "overflow"; break;
    case FPE_FLTINV: what = "invalid operation"; break;
    case FPE_INTDIV: what = "integer division by zero"; break;
    case FPE_INTOVF: what = "integer overflow"; break;
    default: break;
  }
  append(buf, len, what);
  append(buf, len, ".\n");
  ssize_t ignored = write(2, buf, len);
  (void)ignored;
  flush_to_disk();
  _exit(2);
}

}  // namespace

void set_fp_mode() {
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
  // Flags raised earlier are cleared before the traps are enabled, so an old exception cannot set
  // one off.
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = report_fp_trap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

}  // namespace rt
