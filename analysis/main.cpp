// The process entry: the floating-point mode first, then the run; every
// designed stop unwinds to here.
#include "analysis/resid_triage.hpp"
#include "console/runtime.hpp"

int main() {
  rt::set_fp_mode();
  int status = 0;
  try {
    Resid_Triage();
  } catch (const rt::RunStop& stop) {
    rt::write_stop(stop);
    status = stop.status;
  }
  rt::end_console();
  return status;
}
