// The data of one run of the analysis, filled step by step from the input
// files to the ellipse table and held until the end of the run.  Benchmark
// numbers stored in arrays are 1-based (0 = none), as the messages show them;
// velocity vectors hold east at 2i-2 and north at 2i-1 (0-based) for run
// benchmark i.  Matrices are dense and column-major; the n x n ones are on
// huge pages where the system gives them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "analysis/huge_pages.hpp"

// One misfit class of the run's benchmarks: the class's part of the misfit
// (mm/a, laid out as the misfit) and its 1-sigma ellipse per benchmark (east
// and north standard deviations and their correlation).
struct Class_Component {
  std::vector<double> misfit;
  std::vector<double> vEsig, vNsig, corre;
};

struct Triage_Run {
  // Parameter file.
  std::string parameter_file;
  std::string name_token;
  std::string title_token;
  std::string GPS_file;
  std::string GP2_file;
  std::string run_fault_file;
  std::string run_grid_file;
  std::string tdo_file;

  // .GPS benchmarks (N) and their covariance (2N x 2N, released once reduced).
  std::int32_t n_GPS = 0;
  std::vector<double> GPS_Elon, GPS_Nlat;
  std::vector<std::string> GPS_site;          // 80 characters, as read
  triage::Matrix full_GP2;

  // Benchmarks of the run (M), from the .tdo file.
  std::int32_t n_bench = 0;
  std::vector<double> Elon, Nlat;
  std::vector<std::string> sitename;          // left-adjusted, trailing blanks removed
  std::vector<double> err_E, err_N;

  // Pairing of run and .GPS benchmarks.
  std::vector<std::int32_t> bench_to_GPS;     // M entries
  std::vector<std::int32_t> GPS_to_bench;     // N entries, 0 = not in the run

  // Eigen-decomposition of the run's covariance (n = 2M).  The reduced
  // covariance is decomposed in place: `eigenvectors` is what was
  // internal_GP2.  The 1-sigma mode k is eigenvectors(:, k) * sqrt(eigenvalues(k)),
  // formed where it is used.
  triage::Matrix internal_GP2;
  std::vector<double> eigenvalues;
  triage::Matrix eigenvectors;
  std::vector<double> misfit;
  std::vector<double> misfit_coef;

  // Perturbations of the Sigma_Inflater log (P).
  std::string inflater_log_file;
  std::int32_t n_perturb = 0;
  bool any_frame_pert = false;
  bool any_local_pert = false;
  std::vector<std::string> pert_kind;         // 15 characters
  std::vector<std::int32_t> pert_class;       // 1 or 2
  std::vector<std::string> pert_text1, pert_text2;
  std::vector<double> pert_vectors;           // n x P
  std::vector<double> pert_norm;
  std::vector<double> pert_unit;              // n x P

  // Classes of the eigen-modes and the split of the misfit.
  std::vector<std::int32_t> pert_eigen;       // 1-based mode of each perturbation
  std::vector<std::int32_t> eigen_class;      // n entries: 1, 2 or 3
  std::vector<double> misfit_12;

  // Least-squares amplitudes.
  std::vector<double> amplitudes;

  // Per misfit class 1 to 3: the class component of the misfit (classes 1
  // and 2 from the amplitudes, class 3 from the split) and its ellipses
  // (class 3 read from the .tdo file).
  std::array<Class_Component, 3> classes;
  Class_Component& of_class(std::int32_t c) { return classes[static_cast<std::size_t>(c - 1)]; }
  const Class_Component& of_class(std::int32_t c) const { return classes[static_cast<std::size_t>(c - 1)]; }

  std::size_t n() const { return 2 * static_cast<std::size_t>(n_bench); }
};
