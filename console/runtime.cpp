#include "console/runtime.hpp"

#include <fcntl.h>
#include <pmmintrin.h>
#include <pthread.h>
#include <unistd.h>
#include <xmmintrin.h>

#include <atomic>
#include <cerrno>
#include <cfenv>
#include <charconv>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

namespace rt {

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

namespace {

[[noreturn]] void console_write_error() { runtime_error("Write error on the console (standard output)."); }

void check_console() {
  if (!*console().out) console_write_error();
}

}  // namespace

void write_record(std::string_view record) {
  test_point(record.empty() ? record : record.substr(1));
  std::ostream& out = *console().out;
  if (!record.empty() && record.front() == '+') {
    out.put('\r');
  } else {
    out.put('\n');
  }
  if (!record.empty()) out.write(record.data() + 1, static_cast<std::streamsize>(record.size() - 1));
  check_console();
}

void write_prompt(std::string_view record) {
  write_record(record);
  console().out->flush();
  check_console();
}

bool end_console() {
  console().out->put('\n');
  console().out->flush();
  return static_cast<bool>(*console().out);
}

std::string read_console_line() {
  std::string line;
  console().out->flush();
  check_console();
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
    check_console();
  }
}

namespace {

void flush_to_disk() {
  if (void (*flush)() = ck_console_state().keep_on_disk.load()) flush();
}

}  // namespace

void keep_on_disk_at_stop(void (*flush)()) { ck_console_state().keep_on_disk = flush; }

[[noreturn]] void stop_terminated() {
  flush_to_disk();
  throw RunStop{0, "Stop - Program terminated.", true};
}

[[noreturn]] void stop_silently() {
  flush_to_disk();
  throw RunStop{0, "", true};
}

namespace {

void report_runtime_error(std::string_view what) {
  std::ostream& err = *console().err;
  err << " RUNTIME ERROR: " << what << '\n';
  err.flush();
}

}  // namespace

[[noreturn]] void runtime_error(std::string_view what) {
  flush_to_disk();
  console().out->flush();
  report_runtime_error(what);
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
  ck_console_state();   // built now: the trap report reads it
  _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
  _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
  std::feclearexcept(FE_ALL_EXCEPT);
  feenableexcept(FE_INVALID | FE_DIVBYZERO | FE_OVERFLOW);
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_sigaction = report_fp_trap;
  action.sa_flags = SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  sigaction(SIGFPE, &action, nullptr);
}

bool write_all(int fd, std::string_view bytes) noexcept {
  const char* data = bytes.data();
  std::size_t size = bytes.size();
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// ------------------------------------------------------------ the process --

bool open_standard_streams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lower descriptors are open, so this one is the lowest free.
    const int got = ::open("/dev/null", O_RDWR);
    if (got == fd) continue;
    if (got >= 0) ::close(got);
    const char report[] = " RUNTIME ERROR: A closed standard stream cannot be opened on /dev/null.\n";
    ssize_t ignored = write(2, report, sizeof report - 1);
    (void)ignored;
    return false;
  }
  return true;
}

namespace {

constexpr int interrupts[] = {SIGINT, SIGTERM, SIGHUP};

sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : interrupts) sigaddset(&set, sig);
  return set;
}

// The thread whose files the handler writes: the one that installed it.
std::atomic<pid_t> handling_thread{0};

extern "C" void on_interrupt(int sig) {
  // Async-signal-safe: write(2) of the kept output, sigaction, the signal
  // mask and raise only.
  const pid_t handler = handling_thread.load();
  if (gettid() != handler) {
    // Another thread (a BLAS worker) took it: the run's own thread, which
    // may be holding interrupts back, gets it in turn.
    const int saved = errno;
    tgkill(getpid(), handler, sig);
    errno = saved;
    return;
  }
  flush_to_disk();
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(sig, &action, nullptr);
  sigset_t self;
  sigemptyset(&self);
  sigaddset(&self, sig);
  pthread_sigmask(SIG_UNBLOCK, &self, nullptr);
  raise(sig);
  _exit(128 + sig);
}

// The armed test point: the signal and the text; 0 when none is armed.
int test_signal = 0;
std::string test_text;

}  // namespace

void catch_interrupts() {
  ck_console_state();   // built now: the handler reads it
  handling_thread.store(gettid());
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = on_interrupt;
  action.sa_mask = interrupt_set();   // one interrupt at a time
  for (int sig : interrupts) sigaction(sig, &action, nullptr);

  if (const char* armed = std::getenv("RESID_TRIAGE_TEST_SIGNAL")) {
    const std::string_view setting(armed);
    const std::size_t colon = setting.find(':');
    int sig = 0;
    if (colon != std::string_view::npos &&
        std::from_chars(setting.data(), setting.data() + colon, sig).ptr == setting.data() + colon && sig > 0) {
      test_signal = sig;
      test_text = std::string(setting.substr(colon + 1));
    }
  }
}

Interrupts_Held::Interrupts_Held() {
  const sigset_t set = interrupt_set();
  pthread_sigmask(SIG_BLOCK, &set, &saved_);
}

Interrupts_Held::~Interrupts_Held() { pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

void test_point(std::string_view name) {
  if (test_signal == 0 || !name.starts_with(test_text)) return;
  const int sig = test_signal;
  test_signal = 0;
  raise(sig);
}

int run_program(void (*body)(), void (*finish)()) {
  int status = 0;
  bool reported = false;   // a run-time error report is written: one is enough
  const auto stopped = [&](const RunStop& stop) {
    status = stop.status;
    reported = reported || !stop.write_closing;
  };
  try {
    body();
  } catch (const RunStop& stop) {
    stopped(stop);
    try {
      write_stop(stop);
    } catch (const RunStop& failed) {
      stopped(failed);
    }
  }
  if (!reported) {
    try {
      finish();
    } catch (const RunStop& failed) {
      stopped(failed);
    }
  }
  if (!end_console() && !reported) {
    report_runtime_error("Write error on the console (standard output).");
    status = 2;
  }
  return status;
}

}  // namespace rt
