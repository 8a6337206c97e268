/*
 * Runs the whole analysis by passing one Triage_Run through the steps in a fixed order. The log is
 * opened first because lines logged without a stream are dropped, and the graphics come last,
 * after the reports have closed it.
 */
#include "analysis/resid_triage.hpp"

#include "analysis/classes.hpp"
#include "analysis/covariance.hpp"
#include "analysis/graphics.hpp"
#include "analysis/input_readers.hpp"
#include "analysis/perturbations.hpp"
#include "analysis/reports.hpp"
#include "analysis/run_data.hpp"
#include "analysis/run_log.hpp"
#include "console/runtime.hpp"

void Resid_Triage() {
  // The floating-point mode is set by the process entry before this runs.
  Triage_Run run;
  triage::open_run_log();
  triage::write_header_and_banner();
  triage::Read_Parameter_File(run);
  triage::Read_GPS_File(run);
  triage::Read_GP2_File(run);
  triage::Read_tdo_File(run);
  triage::Match_and_Reduce(run);
  triage::Eigen_Analysis(run);
  triage::Read_Perturbation_Log(run);
  triage::Classify_Modes(run);
  triage::Amplitudes_and_Reports(run);
  triage::Graphics_Section(run);
}
