// The process entry: the standard streams and the floating-point mode first,
// then the run; every designed stop unwinds to here.  Memory that cannot be
// had is a run-time error like any other: the same unwinding, its report and
// status 2.
#include <new>
#include <stdexcept>

#include "analysis/resid_triage.hpp"
#include "analysis/run_log.hpp"
#include "console/runtime.hpp"

namespace {

void run() {
  try {
    Resid_Triage();
  } catch (const std::bad_alloc&) {
    rt::out_of_memory("the data of the run");
  } catch (const std::length_error&) {
    rt::out_of_memory("the data of the run");
  }
}

}  // namespace

int main() {
  if (!rt::open_standard_streams()) return 2;
  rt::set_fp_mode();
  rt::catch_interrupts();
  // After a stop the log is closed here, so that a failed last write of it
  // is reported.
  return rt::run_program(run, triage::close_run_log);
}
