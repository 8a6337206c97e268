// Points the console at string streams for one test and restores it after.
#pragma once

#include <sstream>
#include <string>

#include "console/runtime.hpp"

// What Traceback writes before it waits (the stop itself adds the empty line).
inline const std::string kTracebackNotice =
    "\n-----------------------------------------------------"
    "\nTraceback was called to execute an intentional error:"
    "\n"
    "\nAfter you read this notice, press [Enter]"
    "\nto stop the program (no other option): ";

struct ConsoleCapture {
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;
  rt::Console saved;

  explicit ConsoleCapture(const std::string& input = "")
      : in(input), saved(rt::redirect_console(in, out, err)) {}
  ~ConsoleCapture() { rt::restore_console(saved); }

  std::string text() const { return out.str(); }

  // The first record written, with its control character (' ' for "\n").
  std::string first_record() const {
    std::string t = out.str();
    if (t.empty() || t[0] != '\n') return "?" + t;
    std::size_t end = t.find('\n', 1);
    return " " + t.substr(1, end == std::string::npos ? std::string::npos : end - 1);
  }
};

// Runs f and returns the stop it ended with; fails the test when it returns.
template <class F>
rt::RunStop expect_stop(F&& f) {
  try {
    f();
  } catch (const rt::RunStop& stop) {
    return stop;
  }
  ADD_FAILURE() << "expected the run to stop";
  return rt::RunStop{-1, "", false};
}
