// The process entry: the floating-point mode first, then the run; every
// designed stop unwinds to here.  Memory that cannot be had is a run-time
// error like any other: the same unwinding, its report and status 2.
#include <new>
#include <stdexcept>

#include "analysis/resid_triage.hpp"
#include "console/runtime.hpp"

int main() {
  rt::set_fp_mode();
  int status = 0;
  try {
    try {
      Resid_Triage();
    } catch (const std::bad_alloc&) {
      rt::out_of_memory("the data of the run");
    } catch (const std::length_error&) {
      rt::out_of_memory("the data of the run");
    }
  } catch (const rt::RunStop& stop) {
    rt::write_stop(stop);
    status = stop.status;
  }
  rt::end_console();
  return status;
}
