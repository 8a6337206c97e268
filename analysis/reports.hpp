// Least-squares amplitudes of the perturbations, the class components, the
// class-1 and class-2 ellipses, the reports and the end of the analysis.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/run_data.hpp"

namespace triage {

// The index (1-based) of the first negligible diagonal of the p x p upper
// triangle R (leading dimension ld) at tolerance n * epsilon, or, when the
// condition estimate rcond is below that tolerance, of its smallest diagonal;
// 0 when R is of full rank.
std::int32_t rank_defect(const std::vector<double>& r, std::size_t ld, std::size_t p, std::size_t n,
                         double rcond);

// The ellipse of one class at each benchmark from the perturbation vectors of
// that class: standard deviations and correlation, all 0 unless both sums of
// squares are positive.
void class_ellipses(const Triage_Run& run, std::int32_t cls, std::vector<double>& vEsig,
                    std::vector<double>& vNsig, std::vector<double>& corre);

// The amplitudes, the per-perturbation report, the second table, the ellipse
// table, the end of the log and the closing message.
void Amplitudes_and_Reports(Triage_Run& run);

}  // namespace triage
