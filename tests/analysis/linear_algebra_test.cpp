/*
 * Runs the LAPACK wrappers on small matrices whose answers are known in closed form, then the
 * eigenvalue step that projects the misfits of a run. The wrappers work in place: the matrix comes
 * back as eigenvectors or as a factor, and the right-hand side as the solution, so each check
 * reads the arrays that were passed in. The eigenvalue tests redirect the run log to a local
 * stream and close it before that stream goes out of scope.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis/classes.hpp"
#include "analysis/covariance.hpp"
#include "analysis/lapack.hpp"
#include "analysis/reports.hpp"
#include "analysis/run_log.hpp"
#include "tests/support/console_capture.hpp"

// These run with the floating-point traps on, as the program does.

TEST(Lapack, EigenSolutionOfWellAndNearlySingularMatrices) {
  // The tolerance of 1e-14 is absolute, so for eps = 1e-13 the smallest eigenvalue may be off by a
  // tenth of itself at most.
  for (double eps : {1.0, 1e-13}) {
    // [[2, 1, 0], [1, 2, 0], [0, 0, eps]]: eigenvalues eps, 1, 3.
    std::vector<double> a = {2, 1, 0, 1, 2, 0, 0, 0, eps}, w;
    // The matrix is stored by columns; the call replaces it with the eigenvectors and fills w in
    // ascending order.
    ASSERT_EQ(triage::dsyevd_upper(3, a, w), 0);
    std::vector<double> expect = {eps, 1, 3};
    if (eps == 1.0) expect = {1, 1, 3};
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(w[k], expect[k], 1e-14);
    // Columns orthonormal.
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        double s = 0;
        // Element a[i * 3 + r] is component r of eigenvector i. For eps = 1 the eigenvalue 1 is
        // double and its vectors are not unique, so the test asks for orthonormality and not for
        // fixed components.
        for (int r = 0; r < 3; ++r) s += a[i * 3 + r] * a[j * 3 + r];
        EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-14);
      }
  }
}

TEST(Lapack, LargerEigenSolutionWithTraps) {
  const std::size_t n = 300;
  std::vector<double> a(n * n), w;
  for (std::size_t j = 0; j < n; ++j)
    for (std::size_t i = 0; i < n; ++i) a[j * n + i] = (i == j ? 2.0 : 0.0) + 1.0 / (1.0 + i + j);
  ASSERT_EQ(triage::dsyevd_upper(static_cast<std::int64_t>(n), a, w), 0);
  for (std::size_t k = 1; k < n; ++k) EXPECT_LE(w[k - 1], w[k]);
  // The added 1 / (1 + i + j) is a Hilbert matrix, which is positive definite, so with 2 on the
  // diagonal the exact eigenvalues all exceed 2.
  EXPECT_GT(w[0], 0);
}

TEST(Lapack, WorkSizesStayInsideTheLapackInteger) {
  const std::int64_t m = triage::dsyevd_max_order();
  EXPECT_LE(triage::dsyevd_lwork(m), triage::lapack_int_max);
  EXPECT_GT(triage::dsyevd_lwork(m + 1), triage::lapack_int_max);
  // A workspace that grows as 2 n^2 reaches 2^31 at n = 32768, one more than a 32-bit integer
  // holds.
  EXPECT_LT(m, 32768);
}

TEST(Lapack, LeastSquaresAndTheRankTest) {
  // Two orthonormal columns: the solution is the projection.
  std::vector<double> a = {1, 0, 0, 0, 1, 0}, b = {3, -2, 7};
  double rcond = 0;
  // The columns are (1, 0, 0) and (0, 1, 0). The solution replaces the first two elements of b;
  // the 7 is orthogonal to both columns and does not enter it.
  ASSERT_EQ(triage::dgels_solve(3, 2, a, b, rcond), 0);
  EXPECT_NEAR(b[0], 3, 1e-15);
  EXPECT_NEAR(b[1], -2, 1e-15);
  EXPECT_EQ(triage::rank_defect(a, 3, 2, 3, rcond), 0);
  // Two equal unit columns: rank 1, found at column 2.
  const double s = 1 / std::sqrt(3.0);
  std::vector<double> a2 = {s, s, s, s, s, s}, b2 = {1, 2, 3};
  // The solve itself reports success for equal columns; the lost rank shows when the factor left
  // in a2 is examined, and the result is the column counted from 1.
  ASSERT_EQ(triage::dgels_solve(3, 2, a2, b2, rcond), 0);
  EXPECT_EQ(triage::rank_defect(a2, 3, 2, 3, rcond), 2);
}

namespace {

// The run data of M benchmarks with a covariance, for the eigen step.
Triage_Run small_run(std::int32_t M, const std::vector<double>& cov) {
  // The covariance must hold (2M)^2 values, four for M = 1.
  Triage_Run run;
  run.n_bench = M;
  run.internal_GP2.assign(cov.begin(), cov.end());
  run.err_E.assign(static_cast<std::size_t>(M), 0.5);
  run.err_N.assign(static_cast<std::size_t>(M), -0.25);
  return run;
}

}  // namespace

TEST(EigenAnalysis, NonPositiveEigenvalueListing) {
  ConsoleCapture con("\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run = small_run(1, {1, 2, 2, 1});   // eigenvalues -1 and 3
  rt::RunStop stop = expect_stop([&] { triage::Eigen_Analysis(run); });
  EXPECT_EQ(stop.status, 0);
  const std::string out = con.text();
  const std::string head =
      "\n\nAttempting eigenvector/eigenvalue analysis of the covariance matrix.\n"
      "\n\nERROR: Eigenanalysis of internal_GP2 returned non-positive eigenvalue(s):"
      "\nnegative:      1, zero:      0, positive:      1"
      "\nPress [Enter]..."
      "\n         1  -1.000000E+00"
      "\n         2   3.000000E+00"
      "\nFirst (most-negative) eigenvalue has this eigenvector:\n";
  EXPECT_EQ(out.substr(0, head.size()), head);
  const std::string rest = out.substr(head.size());
  // An eigenvector is fixed up to its sign, so both (1, -1) and (-1, 1) over the square root of 2
  // are accepted.
  EXPECT_TRUE(rest == "         1   7.071068E-01\n         2  -7.071068E-01" ||
              rest == "         1  -7.071068E-01\n         2   7.071068E-01")
      << rest;
  const std::string log_head =
            "\nAttempting eigenvector/eigenvalue analysis of the covariance matrix.\n"
            "\nERROR: Eigenanalysis of internal_GP2 returned non-positive eigenvalue(s):\n"
            "negative:      1, zero:      0, positive:      1\n"
            "         1  -1.000000E+00\n";
  EXPECT_EQ(log.str().substr(0, log_head.size()), log_head);
  triage::close_run_log();
}

TEST(EigenAnalysis, MisfitIsNegatedAndProjected) {
  ConsoleCapture con;
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run = small_run(1, {4, 0, 0, 1});
  triage::Eigen_Analysis(run);
  EXPECT_EQ(run.misfit, (std::vector<double>{-0.5, 0.25}));
  // Ascending order puts the variance of 1 (north) before that of 4 (east), so the coefficients
  // are 0.25 and then 0.5. Their signs follow the eigenvectors and are dropped.
  EXPECT_DOUBLE_EQ(run.eigenvalues[0], 1);
  EXPECT_DOUBLE_EQ(std::fabs(run.misfit_coef[0]), 0.25);
  EXPECT_DOUBLE_EQ(std::fabs(run.misfit_coef[1]), 0.5);
  EXPECT_NE(con.text().find("\n\nEigenanalysis finished and succeeded."), std::string::npos);
  triage::close_run_log();
}
