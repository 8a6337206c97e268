#include "analysis/run_log.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "console/format.hpp"
#include "console/runtime.hpp"

namespace {

struct Log_State {
  int fd = -1;                      // the log file, written line by line
  int lock = -1;                    // holds the folder's lock for the rest of the run
  std::ostream* redirect = nullptr; // tests: the log goes here instead
  triage::Clock clock;
};

Log_State& log_state() {
  static Log_State state;
  return state;
}

// The part of a console record that the log shows.
std::string_view without_control(std::string_view record) {
  // substr(1) on an empty view would throw, hence the test.
  return record.empty() ? record : record.substr(1);
}

void close_quietly(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

[[noreturn]] void write_error() {
  close_quietly(log_state().fd);
  rt::runtime_error(std::string("Write error on ") + triage::log_file_name + ".");
}

[[noreturn]] void cannot_open(int& fd) {
  close_quietly(fd);
  rt::runtime_error(std::string("Cannot open ") + triage::log_file_name + " for writing.");
}

}  // namespace

// Prompts on the console only, so pauses leave no trace in the log; whatever is typed is
// discarded.
void Pause_Until_Enter() {
  rt::write_prompt(" Press [Enter]...");
  (void)rt::read_console_line();
}

namespace triage {

void open_run_log() {
  Log_State& s = log_state();
  close_quietly(s.fd);
  close_quietly(s.lock);
  s.redirect = nullptr;
  // Not truncated before the lock is had, so that a run refused here leaves
  // the log of the run that holds it whole; a FIFO does not make it wait.
  int fd = ::open(log_file_name, O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  if (fd < 0) cannot_open(fd);
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) cannot_open(fd);
  // One run per folder: two would write one log.  A file system without
  // such locks is used without one.
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
    close_quietly(fd);
    rt::runtime_error(std::string(log_file_name) + " is in use by another run of Resid_Triage in this folder.");
  }
  if (ftruncate(fd, 0) != 0 || fcntl(fd, F_SETFL, 0) != 0) cannot_open(fd);
  // A second descriptor of the same open file keeps the lock after the log
  // is closed, until the process ends.
  s.lock = fcntl(fd, F_DUPFD_CLOEXEC, 3);
  s.fd = fd;
}

void redirect_run_log(std::ostream& out) { log_state().redirect = &out; }

void reset_run_log() {
  Log_State& s = log_state();
  close_quietly(s.fd);
  close_quietly(s.lock);
  s = Log_State{};
}

void close_run_log() {
  Log_State& s = log_state();
  if (s.redirect) s.redirect->flush();
  s.redirect = nullptr;
  if (s.fd >= 0) {
    const int fd = s.fd;
    s.fd = -1;
    if (::close(fd) != 0) write_error();
  }
}

void log_line(std::string_view text) {
  Log_State& s = log_state();
  if (s.redirect) {
    s.redirect->write(text.data(), static_cast<std::streamsize>(text.size()));
    s.redirect->put('\n');
    if (!*s.redirect) write_error();
    return;
  }
  if (s.fd < 0) return;
  // Each line goes to the file at once, so that however the run ends, every
  // line written is on disk.
  std::string line;
  line.reserve(text.size() + 1);
  line.append(text);
  line.push_back('\n');
  if (!rt::write_all(s.fd, line)) write_error();
}

void both(std::string_view record) {
  rt::write_record(record);
  log_line(without_control(record));
}

// For records whose log text is not simply the record without its first character; log_text is
// written unchanged.
void both(std::string_view record, std::string_view log_text) {
  rt::write_record(record);
  log_line(log_text);
}

void both_empty() { both(" ", ""); }

// Waits for Enter before stopping, so the error message can be read first.
[[noreturn]] void error_stop() {
  Pause_Until_Enter();
  rt::stop_terminated();
}

// I2 pads with a blank, not a zero, so minute 5 appears as a blank followed by 5.
std::string log_header_line(int year, int month, int day, int hour, int minute, int second) {
  return ff::format("('Resid_Triage_log.txt, produced on ',I4,'.',I2,'.',I2,' at ',I2,':',I2,':',I2)",
                    {year, month, day, hour, minute, second});
}

void set_clock_for_tests(Clock clock) { log_state().clock = std::move(clock); }

std::tm local_time_now() {
  if (log_state().clock) return log_state().clock();
  std::time_t now = std::time(nullptr);
  std::tm local{};
  // The _r form fills the caller's own struct instead of a shared static one.
  localtime_r(&now, &local);
  return local;
}

namespace {

// The banner: "" is an empty line; "|" marks a pause (console only), which
// comes with an empty line on the console before and after it and one empty
// line in the log; "$" is the last pause, with no empty line after it.
const std::vector<std::string_view> banner = {
    "",
    "PROGRAM Resid_Triage:",
    "",
    "Utility program to classify residual geodetic velocity misfits",
    "in a relatively-successful neotectonic model computed with",
    "Tessadyn in which an augmented .GP2 matrix created by",
    "Sigma_Inflater was used (see the documentation of Sigma_Inflater).",
    "",
    "It reloads the same .GPS and .GP2 data files used by Tessadyn.",
    "Then, it looks at benchmarks still present in the g_{token}.tdo",
    "file output from Tessadyn, and shrinks the .GP2 matrix to",
    "eliminate any benchmarks that were left out of the solution",
    "(either because they fell outside the .FEG area, or because the",
    "user was told to remove them, using Prune_Sites).",
    "|",
    "Then, uses LAPACK to perform an eigenvector/eigenvalue analysis",
    "on this shrunken (reduced-rank) .GP2 matrix.",
    "",
    "Reads the Sigma_Inflater_log.txt file (saved from the original",
    "run of Sigma_Inflater that created the augmented .GP2 file),",
    "and uses this info to assign each eigenvector to one of 3 groups:",
    "(1) Reference-frame loosening (usually 3 eigenvectors);",
    "(2) Local noise sources (volcano swelling, postseismic fault afterslip,",
    "    hydrologic opening of mode-1 cracks, very slow landslides, ...);",
    "(3) Other velocity misfits that are not understood or wanted.",
    "",
    "Divides the geodetic velocity misfits reported in the g_{token}.tdo",
    "file (from Tessadyn) into 3 vector components of misfit, at",
    "each benchmark, that sum to the total velocity misfit.",
    "|",
    "Finally, uses methods similar to those of Tessamap to produce",
    "a set of 3 related Adobe Illustrator (.AI) files, showing these",
    "3 components of the unfit residual geodetic velocities,",
    "relative to the relevant uncertainty ellipses.",
    "",
    "Resid_Triage is part of the Tessadyn family of modelling utilities.",
    "$",
};

}  // namespace

void write_header_and_banner() {
  // Taken before the banner pauses, so the header shows when the run began rather than when the
  // user finished reading. The struct tm counts years from 1900 and months from 0, hence the
  // offsets.
  std::tm t = local_time_now();
  log_line(log_header_line(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday, t.tm_hour, t.tm_min, t.tm_sec));
  for (std::string_view line : banner) {
    if (line == "|" || line == "$") {
      rt::write_record(" ");
      Pause_Until_Enter();
      if (line == "|") rt::write_record(" ");
    } else {
      rt::write_record(std::string(" ") + std::string(line));
    }
  }
  // The log gets the banner in a second pass, after the last pause, with each pause mark turned
  // into one empty line.
  for (std::string_view line : banner) log_line(line == "|" || line == "$" ? std::string_view() : line);
}

}  // namespace triage
