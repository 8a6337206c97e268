// The work area of the call in progress of a one-element contouring routine.
// Each call owns its work area; the scope makes it the one the routine's
// helpers reach, from the start of the call until it returns or stops.
#pragma once

#include <utility>

template <class Work>
class ck_Work_Scope {
 public:
  explicit ck_Work_Scope(Work& work) : outer_(std::exchange(current_, &work)) {}
  ~ck_Work_Scope() { current_ = outer_; }
  ck_Work_Scope(const ck_Work_Scope&) = delete;
  ck_Work_Scope& operator=(const ck_Work_Scope&) = delete;

  // Valid only during a call.
  static Work& current() { return *current_; }

 private:
  Work* outer_;
  static inline Work* current_ = nullptr;
};
