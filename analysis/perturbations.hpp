// The log of Sigma_Inflater: its header and footer blocks shown and its
// perturbations counted (pass 1), the user's confirmation, and each
// perturbation's kind, descriptions and vectors at the run's benchmarks
// (pass 2).
#pragma once

#include <string_view>

#include "analysis/run_data.hpp"

namespace triage {

// The class of a kind line: 1 REFERENCE-FRAME, 2 VOLCANO, POST-SEISMIC,
// OPENING CRACK or EXTRA (each at column 1, compared over its own length),
// 0 for any other line.
int kind_line_class(std::string_view line);

void Read_Perturbation_Log(Triage_Run& run);

}  // namespace triage
