// Null perturbations, the assignment of eigen-modes to perturbations, the
// classes of the modes, the split of the misfit and the amplitude measures.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/run_data.hpp"

struct Measures {
  double m1 = 0;   // mean speed across benchmarks, mm/a
  double m2 = 0;   // RMS speed
  double m3 = 0;   // peak speed
};

// Mean, RMS and peak of the per-benchmark speed of v (east, north per benchmark).
Measures Amplitude_Measures(const std::vector<double>& v);

namespace triage {

// The measures line and the rule, on the console and then in the log.
void print_measures(const Measures& m);

// The greedy assignment: for each perturbation in order, the free mode whose
// 1-sigma form (either sign) is nearest to its vector; ties go to the lower
// mode, and for one mode the minus form is tried first.  pert_vectors is n x P,
// V the n x n eigenvectors.  Returns the 1-based mode of each perturbation.
// Needs P <= n.
std::vector<std::int32_t> assign_modes(const std::vector<double>& pert_vectors, std::size_t P,
                                       std::span<const double> V, const std::vector<double>& eigenvalues);

// The part of the misfit carried by the modes of the given classes:
// sum over those k of coef(k) * V(:, k), k in order.
std::vector<double> modal_sum(std::span<const double> V, const std::vector<double>& coef,
                              const std::vector<std::int32_t>& eigen_class, bool classes_1_and_2);

// Stops the run when there are more perturbations than eigen-modes: each
// perturbation needs a mode of its own.
void Refuse_More_Perturbations_Than_Modes(std::size_t P, std::size_t n);

// Null perturbations dropped, the assignment, the classes, the split and the
// first table of measures.
void Classify_Modes(Triage_Run& run);

}  // namespace triage
