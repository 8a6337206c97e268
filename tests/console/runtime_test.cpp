// The process around the run: console write errors, the run's ending, the
// standard streams, interrupts.
#include "console/runtime.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>
#include <sstream>
#include <functional>
#include <iostream>
#include <streambuf>
#include <string>
#include <thread>
#include <vector>

#include "console/console_state.hpp"
#include "tests/support/console_capture.hpp"

namespace {

// The complete error output expected after a failed console write; comparing the whole text also
// catches a report written twice.
const std::string kConsoleWriteError = " RUNTIME ERROR: Write error on the console (standard output).\n";

// A device that takes nothing, as on a full disk: every write fails, or,
// buffered, every flush.
struct Full_Device : std::streambuf {
  // Unbuffered, the stream has no put area and a write fails at once. Buffered, short texts fit in
  // the 4096 bytes and appear to succeed, and the failure shows when the stream is flushed.
  explicit Full_Device(bool buffered) {
    if (buffered) setp(buffer, buffer + sizeof buffer);
  }
  int_type overflow(int_type) override { return traits_type::eof(); }
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    // A null pbase means no put area was set, so 0 characters are taken and the stream goes bad.
    // Otherwise the base class copies into the buffer and calls overflow once that is full.
    return pbase() == nullptr ? 0 : std::streambuf::xsputn(s, n);
  }
  int sync() override { return -1; }
  char buffer[4096];
};

// Puts the failing device in place of the console for the lifetime of the object. Member order
// matters: out needs the device, and the redirection in saved needs all three streams, so it comes
// last. The destructor body runs before the members are destroyed, so the console is put back
// while the streams it pointed to still exist.
struct Full_Console {
  explicit Full_Console(bool buffered = false) : device(buffered) {}
  Full_Device device;
  std::ostream out{&device};
  std::istringstream in{"typed\n"};
  std::ostringstream err;
  rt::Console saved = rt::redirect_console(in, out, err);
  ~Full_Console() { rt::restore_console(saved); }
};

TEST(Console, AWriteThatFailsIsARunTimeError) {
  struct Case {
    const char* what;
    bool buffered;
    std::function<void()> write;
  };
  // A prompt has to reach the terminal before the answer is awaited, so it must notice a device
  // that fails at the flush. The last case checks that a buffered record which could not be
  // written is reported by the time input is read.
  const std::vector<Case> cases = {
      {"record", false, [] { rt::write_record(" text"); }},
      {"overwriting record", false, [] { rt::write_record("+text"); }},
      {"prompt", true, [] { rt::write_prompt(" Which?"); }},
      {"read after a record", true, [] {
         rt::write_record(" text");
         (void)rt::read_console_line();
       }},
  };
  for (const Case& c : cases) {
    // A new console for each case, because a stream that has failed stays in its failed state and
    // would make the next case fail for the wrong reason.
    Full_Console console(c.buffered);
    const rt::RunStop stop = expect_stop(c.write);
    EXPECT_EQ(stop.status, 2) << c.what;
    EXPECT_FALSE(stop.write_closing) << c.what;
    EXPECT_EQ(console.err.str(), kConsoleWriteError) << c.what;
  }
  for (bool buffered : {false, true}) {
    Full_Console console(buffered);
    // Ending the console reports failure through its result instead of a stop, even when nothing
    // was written before.
    EXPECT_FALSE(rt::end_console()) << buffered;
  }
}

// The console's record as the reset leaves it (before every test, too): the
// standard streams, no beep, nothing kept on disk at stops, manual answering.
void expect_state_before_any_call(const char* when) {
  const ck_Console_State& s = ck_console_state();
  EXPECT_EQ(s.console.in, &std::cin) << when;
  EXPECT_EQ(s.console.out, &std::cout) << when;
  EXPECT_EQ(s.console.err, &std::cerr) << when;
  // Compared with a fresh isatty call, so the check holds whether the tests run in a terminal or
  // with their output piped.
  EXPECT_EQ(s.console.out_is_terminal, isatty(1) != 0) << when;
  EXPECT_EQ(s.console.beep_count, 0) << when;
  EXPECT_EQ(s.keep_on_disk.load(), nullptr) << when;
  EXPECT_FALSE(s.flashby.ck_flashby) << when;
  EXPECT_EQ(s.flashby.ck_flashby_count, 0) << when;
  EXPECT_EQ(s.flashby.ck_flashby_limit, 100) << when;
}

// At namespace scope so that the callback, a lambda without captures, can set it.
bool kept_at_stop = false;

// Changes the streams, the beep count, the stop callback and the answering mode, then expects one
// reset to undo them all. The state is checked at the start too, so something left over from an
// earlier test is not blamed on the reset.
TEST(ConsoleState, TheResetPutsBackTheStateBeforeAnyCall) {
  expect_state_before_any_call("at the start of a test");
  std::istringstream in;
  std::ostringstream out, err;
  rt::redirect_console(in, out, err);   // not restored
  rt::beep(440, 250);
  rt::keep_on_disk_at_stop([] { kept_at_stop = true; });
  ck_flashby_state().ck_flashby = true;
  ck_flashby_state().ck_flashby_count = 7;
  Reset_Console_State();
  expect_state_before_any_call("after the reset");
  kept_at_stop = false;
  // Checking the pointer is not enough: a real stop after the reset must not call the callback
  // registered before it.
  expect_stop([] { rt::stop_silently(); });
  EXPECT_FALSE(kept_at_stop);
  // Neither the beep nor the stop after the reset may have written to the stream that was
  // redirected.
  EXPECT_TRUE(out.str().empty());
}

// What the bodies of the run below did, and what they do.
struct Run_Steps {
  // Static, because run_program is given the plain functions body and finish, which have no object
  // to keep state in. Tests therefore clear done before a run and remove the hooks afterwards.
  static inline std::vector<std::string> done;
  static inline std::function<void()> body_does, finish_does;
  static void body() {
    // Noted before the hook is called, since a hook that stops the run does not come back.
    done.push_back("body");
    // Calling an empty std::function throws, so a case without a hook has to be skipped here.
    if (body_does) body_does();
  }
  static void finish() {
    done.push_back("finish");
    if (finish_does) finish_does();
  }
};

// Finish runs after a whole body and after a designed stop, both giving status 0, but not after a
// run-time error in the body. An error in finish turns either good ending into status 2, while
// what the stop has already written remains.
TEST(RunProgram, EndsEachWayWithItsStatusAndOneReport) {
  struct Case {
    const char* name;
    std::function<void()> body, finish;
    int status;
    std::vector<std::string> done;
    std::string out, err;
  };
  const auto fail = [] { rt::runtime_error("It failed."); };
  const std::vector<Case> cases = {
      {"a whole run", nullptr, nullptr, 0, {"body", "finish"}, "\n", ""},
      {"a designed stop", [] { rt::stop_terminated(); }, nullptr, 0, {"body", "finish"},
       "\nStop - Program terminated.\n", ""},
      {"the stop of Traceback", [] { rt::stop_silently(); }, nullptr, 0, {"body", "finish"}, "\n\n", ""},
      {"a run-time error: the rest is left to the destructors", fail, nullptr, 2, {"body"}, "\n",
       " RUNTIME ERROR: It failed.\n"},
      {"finish fails after a whole run", nullptr, fail, 2, {"body", "finish"}, "\n", " RUNTIME ERROR: It failed.\n"},
      {"finish fails after a stop", [] { rt::stop_terminated(); }, fail, 2, {"body", "finish"},
       "\nStop - Program terminated.\n", " RUNTIME ERROR: It failed.\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture con;
    Run_Steps::done.clear();
    Run_Steps::body_does = c.body;
    Run_Steps::finish_does = c.finish;
    EXPECT_EQ(rt::run_program(Run_Steps::body, Run_Steps::finish), c.status) << c.name;
    EXPECT_EQ(Run_Steps::done, c.done) << c.name;
    EXPECT_EQ(con.text(), c.out) << c.name;
    EXPECT_EQ(con.err.str(), c.err) << c.name;
  }
  // The hooks outlive the test, so they are emptied to keep the last case out of later runs.
  Run_Steps::body_does = Run_Steps::finish_does = nullptr;
}

TEST(RunProgram, AConsoleThatFailsEndsWithStatus2AndOneReport) {
  // Without a stop the body writes nothing, so the failure is met when the run ends; with one, the
  // stop's own message cannot be written. Both must give status 2, even though a designed stop
  // would otherwise end with 0.
  for (bool stops : {false, true}) {
    Full_Console console;
    Run_Steps::done.clear();
    Run_Steps::body_does = [stops] {
      if (stops) rt::stop_terminated();
    };
    EXPECT_EQ(rt::run_program(Run_Steps::body, Run_Steps::finish), 2);
    EXPECT_EQ(console.err.str(), kConsoleWriteError) << stops;
    Run_Steps::body_does = nullptr;
  }
  // Failing in the body already, the report is not repeated at the end.
  Full_Console console;
  Run_Steps::body_does = [] { rt::write_record(" lost"); };
  EXPECT_EQ(rt::run_program(Run_Steps::body, Run_Steps::finish), 2);
  EXPECT_EQ(console.err.str(), kConsoleWriteError);
  Run_Steps::body_does = nullptr;
}

// For a character device st_rdev identifies the device itself, so equal numbers mean the same
// device. A closed descriptor makes fstat fail and gives false.
bool is_dev_null(int fd) {
  struct stat a, b;
  return fstat(fd, &a) == 0 && stat("/dev/null", &b) == 0 && S_ISCHR(a.st_mode) && a.st_rdev == b.st_rdev;
}

TEST(StandardStreamsDeathTest, ClosedOnesAreOpenedOnDevNull) {
  for (int closed : {0, 1, 2}) {
    // The statement runs in a child process, so closing a standard stream does not harm the test
    // runner. Exit code 3 marks a failed check, as 0 is the expected result.
    EXPECT_EXIT(
        {
          ::close(closed);
          const bool ok = rt::open_standard_streams();
          // The next file opened does not take the closed descriptor.
          const int next = ::open("/dev/null", O_RDONLY);
          _exit(ok && is_dev_null(closed) && next > 2 ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "")
        << closed;
  }
  // With all three closed, open hands out the lowest free descriptor each time, so the streams
  // have to be filled without leaving a gap.
  EXPECT_EXIT(
      {
        ::close(0);
        ::close(1);
        ::close(2);
        const bool ok = rt::open_standard_streams();
        _exit(ok && is_dev_null(0) && is_dev_null(1) && is_dev_null(2) ? 0 : 3);
      },
      ::testing::ExitedWithCode(0), "");
}

// What the run keeps on disk at a stop, standing for the open map: here a
// line on standard error, written with write(2) as the handler may.
void write_kept() {
  // The size leaves out the terminating null, which would otherwise end up in the output and break
  // the match.
  const char text[] = "kept\n";
  ssize_t ignored = write(2, text, sizeof text - 1);
  (void)ignored;
}

// Goes straight to the descriptor like write_kept, so the order of the lines on standard error is
// the order in which things happened.
void say(const char* text) {
  ssize_t ignored = write(2, text, std::strlen(text));
  (void)ignored;
}

TEST(InterruptsDeathTest, EachWritesWhatIsKeptAndEndsTheProcessByItself) {
  for (int sig : {SIGINT, SIGTERM, SIGHUP}) {
    // The child must die of the signal itself, not exit with a code, so that its parent can see
    // why it ended. The anchored pattern allows one "kept" and nothing else, so "not ended" must
    // never be reached.
    EXPECT_EXIT(
        {
          rt::keep_on_disk_at_stop(write_kept);
          rt::catch_interrupts();
          raise(sig);
          say("not ended\n");
          _exit(0);
        },
        ::testing::KilledBySignal(sig), "^kept\n$")
        << sig;
  }
}

TEST(InterruptsDeathTest, HeldBackUntilTheHoldEnds) {
  // Inside the hold, raise returns and "held" is written. The pending signal is handled when the
  // hold's scope closes, so "kept" comes second and "not ended" is not written.
  EXPECT_EXIT(
      {
        rt::keep_on_disk_at_stop(write_kept);
        rt::catch_interrupts();
        {
          rt::Interrupts_Held held;
          raise(SIGTERM);
          say("held\n");
        }
        say("not ended\n");
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^held\nkept\n$");
}

// A signal that another thread receives (a worker of the linear-algebra
// library) is handled by the run's own thread, which may be holding it back.
TEST(InterruptsDeathTest, ReceivedByAnotherThreadItIsHandledByTheRunsOwn) {
  // The worker is joined inside the hold, so its signal has been raised before the hold ends. With
  // "worker done" ahead of "kept", the pattern shows that the handling waited for the main thread,
  // although the worker itself was not holding anything back.
  EXPECT_EXIT(
      {
        rt::keep_on_disk_at_stop(write_kept);
        rt::catch_interrupts();
        std::atomic<bool> go{false};
        // Started before the hold, whose mask it would take over.
        std::thread worker([&go] {
          while (!go.load()) std::this_thread::yield();
          // In a threaded process raise sends the signal to the calling thread, which makes the
          // worker the one that receives it.
          raise(SIGINT);
        });
        {
          rt::Interrupts_Held held;
          go.store(true);
          worker.join();
          say("worker done\n");
        }
        say("not ended\n");
        _exit(0);
      },
      ::testing::KilledBySignal(SIGINT), "^worker done\nkept\n$");
}

TEST(TestPointDeathTest, SendsTheArmedSignalOnceAtTheFirstMatchingRecord) {
  // The variable gives a signal number and, after the colon, the text to wait for. "Not this one"
  // does not match and the child goes on to write "passed"; the record about volcanoes matches and
  // ends it. The record goes to the captured console, while "kept" is written directly to
  // descriptor 2 and so still reaches the pattern. Setting the variable in the child keeps it out
  // of the other tests.
  EXPECT_EXIT(
      {
        setenv("RESID_TRIAGE_TEST_SIGNAL", "15:Working on", 1);
        rt::keep_on_disk_at_stop(write_kept);
        rt::catch_interrupts();
        rt::test_point("Not this one");
        say("passed\n");
        ConsoleCapture con;
        rt::write_record(" Working on volcanoes....");
        say("not ended\n");
        _exit(0);
      },
      ::testing::KilledBySignal(SIGTERM), "^passed\nkept\n$");
}

}  // namespace
