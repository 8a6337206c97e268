/*
 * Builds a random but repeatable run with four known perturbations and checks properties that the
 * results must have, not stored numbers. The generated covariance and misfits go through the eigen
 * step, the classification and the amplitude reports, in that order, all working on the same
 * Triage_Run. The checks then cover the split of the misfit, the least-squares fit, the number of
 * modes in each class and the closing message.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <sstream>

#include "analysis/classes.hpp"
#include "analysis/covariance.hpp"
#include "analysis/reports.hpp"
#include "analysis/run_log.hpp"
#include "tests/support/console_capture.hpp"

// A generated run: a correlated base covariance plus the outer products of
// four perturbations (two of each class), misfits from their combination
// plus noise; then the analysis from the eigen step to the ellipse table.
TEST(GeneratedRun, SplitNormalEquationsAndClassCounts) {
  const std::size_t M = 40, n = 2 * M, P = 4;
  std::mt19937_64 gen(7);
  std::normal_distribution<double> g(0.0, 1.0);
  Triage_Run run;
  run.n_bench = static_cast<std::int32_t>(M);
  run.Elon.resize(M);
  run.Nlat.resize(M);
  run.sitename.resize(M);
  for (std::size_t i = 0; i < M; ++i) {
    run.Elon[i] = 20 + 0.25 * static_cast<double>(i);
    run.Nlat[i] = 38 + 0.1 * static_cast<double>(i % 7);
    run.sitename[i] = "S" + std::to_string(i + 1);
  }
  run.of_class(3).vEsig.assign(M, 1.0);
  run.of_class(3).vNsig.assign(M, 1.0);
  run.of_class(3).corre.assign(M, 0.0);
  run.n_perturb = static_cast<std::int32_t>(P);
  run.pert_kind = {"REFERENCE-FRAME", "VOLCANO        ", "REFERENCE-FRAME", "EXTRA          "};
  run.pert_class = {1, 2, 1, 2};
  run.pert_text1.assign(P, "text 1");
  run.pert_text2.assign(P, "text 2");
  run.pert_vectors.assign(n * P, 0.0);
  for (std::size_t p = 0; p < P; ++p) {
    for (std::size_t r = 0; r < n; ++r) {
      const bool local = run.pert_class[p] == 2;
      // Vectors are stored one after another, with components 2i and 2i+1 for benchmark i. A local
      // perturbation touches only every tenth benchmark: p = 1 moves benchmarks 1, 11, 21 and 31,
      // so 8 of its 80 components are non-zero.
      if (!local || (r / 2) % 10 == p) run.pert_vectors[p * n + r] = (local ? 3.0 : 1.5) * g(gen);
    }
  }
  // C = B B^T / n + I + sum of v v^T.
  std::vector<double> B(n * n), C(n * n, 0.0);
  for (double& b : B) b = 0.3 * g(gen);
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) {
      // The identity keeps every eigenvalue at 1 or more, as the other terms cannot lower one. The
      // perturbations stand far above that: their expected squared lengths are 80 * 1.5^2 = 180
      // for class 1 and 8 * 3^2 = 72 for class 2, which gives four dominant modes.
      double s = i == j ? 1.0 : 0.0;
      for (std::size_t k = 0; k < n; ++k) s += B[k * n + i] * B[k * n + j] / static_cast<double>(n);
      for (std::size_t p = 0; p < P; ++p) s += run.pert_vectors[p * n + i] * run.pert_vectors[p * n + j];
      C[j * n + i] = s;
    }
  run.internal_GP2.assign(C.begin(), C.end());
  run.err_E.resize(M);
  run.err_N.resize(M);
  const double amp[P] = {0.7, -1.1, 0.4, 0.9};
  for (std::size_t i = 0; i < M; ++i) {
    double e = 0.5 * g(gen), u = 0.5 * g(gen);
    for (std::size_t p = 0; p < P; ++p) {
      e += amp[p] * run.pert_vectors[p * n + 2 * i];
      u += amp[p] * run.pert_vectors[p * n + 2 * i + 1];
    }
    run.err_E[i] = -e;
    run.err_N[i] = -u;
  }

  ConsoleCapture con(std::string(10, '\n'));
  std::ostringstream log;
  triage::redirect_run_log(log);
  triage::Eigen_Analysis(run);
  triage::Classify_Modes(run);
  triage::Amplitudes_and_Reports(run);

  for (std::size_t r = 0; r < n; ++r) EXPECT_NEAR(run.misfit_12[r] + run.of_class(3).misfit[r], run.misfit[r], 1e-12);
  // Normal equations U^T (U a - misfit_12) = 0.
  for (std::size_t q = 0; q < P; ++q) {
    double s = 0;
    for (std::size_t r = 0; r < n; ++r) {
      double fit = -run.misfit_12[r];
      for (std::size_t p = 0; p < P; ++p) fit += run.pert_unit[p * n + r] * run.amplitudes[p];
      s += run.pert_unit[q * n + r] * fit;
    }
    // A residual orthogonal to each unit vector shows that the amplitudes are the least-squares
    // solution. They are not compared with amp, because the noise shifts them.
    EXPECT_LT(std::fabs(s), 1e-10);
  }
  std::size_t counts[4] = {};
  for (std::int32_t c : run.eigen_class) ++counts[c];
  EXPECT_EQ(counts[1], 2u);
  EXPECT_EQ(counts[2], 2u);
  // The remaining 80 - 4 = 76 modes belong to neither kind of perturbation.
  EXPECT_EQ(counts[3], n - P);
  for (std::size_t r = 0; r < n; ++r) {
    double s = 0;
    for (std::size_t p = 0; p < P; ++p) s += run.amplitudes[p] * run.pert_unit[p * n + r];
    EXPECT_NEAR(run.of_class(1).misfit[r] + run.of_class(2).misfit[r], s, 1e-12);
  }
  EXPECT_NE(con.text().find("\nLinear-algebra section completed.\nPress [Enter]..."), std::string::npos);
  // The log ends with the message itself, 36 characters with its line ends; the pause prompt goes
  // to the console only.
  EXPECT_EQ(log.str().substr(log.str().size() - 36), "\n\nLinear-algebra section completed.\n");
}
