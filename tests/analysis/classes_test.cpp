/*
 * Holds the classification step to known answers: the mode each perturbation is assigned to, the
 * amplitude measures, and the treatment of null perturbations. Assignments are compared with a
 * slow reference loop, on hand-made vectors and on generated ones. The later tests build a run in
 * memory and pass it to Classify_Modes, which rewrites it in place. They redirect the run log to a
 * string and close it before they end, because the log is shared between tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "analysis/classes.hpp"
#include "analysis/reports.hpp"
#include "analysis/run_log.hpp"
#include "tests/support/console_capture.hpp"

namespace {

// The direct loop the assignment stands for.
std::vector<std::int32_t> naive_assign(const std::vector<double>& pv, std::size_t P, const std::vector<double>& V,
                                       const std::vector<double>& w) {
  const std::size_t n = w.size();
  // A mode given to one vector is skipped for the later ones, so the order of the vectors matters.
  // P must not exceed n: with every mode taken, best would stay 0 and best - 1 would index outside
  // the array.
  std::vector<char> taken(n, 0);
  std::vector<std::int32_t> out(P);
  for (std::size_t p = 0; p < P; ++p) {
    std::size_t best = 0;
    double dmin = 9.999e101;
    for (std::size_t k = 0; k < n; ++k) {
      if (taken[k]) continue;
      double dm = 0, dp = 0;
      for (std::size_t r = 0; r < n; ++r) dm += (pv[p * n + r] - V[k * n + r] * std::sqrt(w[k])) *
                                                (pv[p * n + r] - V[k * n + r] * std::sqrt(w[k]));
      // The strict comparison leaves a tie with the lower mode number. The stored number is
      // 1-based.
      if (dm < dmin) best = k + 1, dmin = dm;
      // Squared distance to the mode with its sign reversed, so a vector pointing against a mode
      // fits it as well as one along it.
      for (std::size_t r = 0; r < n; ++r) dp += (pv[p * n + r] + V[k * n + r] * std::sqrt(w[k])) *
                                                (pv[p * n + r] + V[k * n + r] * std::sqrt(w[k]));
      if (dp < dmin) best = k + 1, dmin = dp;
    }
    out[p] = static_cast<std::int32_t>(best);
    taken[best - 1] = 1;
  }
  return out;
}

}  // namespace

TEST(Assignment, ToyCases) {
  // Two benchmarks, identity modes scaled by sqrt(eigenvalues) = 2, 2, 3, 4.
  std::vector<double> V(16, 0.0);
  for (int k = 0; k < 4; ++k) V[k * 4 + k] = 1;
  const std::vector<double> w = {4, 4, 9, 16};
  struct Case {
    const char* name;
    std::vector<double> pv;
    std::vector<std::int32_t> expect;
  };
  // In the second case the first vector is 0.01 from mode 2 and takes it; the second is equally
  // close but must settle for mode 1 at 4 + 3.61 = 7.61. In the third, mode 1 reversed and mode 2
  // both give 1 + 1 = 2.
  const std::vector<Case> cases = {
      {"minus a mode", {0, 0, -3, 0}, {3}},
      {"both best at one mode: the earlier gets it", {0, 2.1, 0, 0, 0, 1.9, 0, 0}, {2, 1}},
      {"plus of mode 1 ties minus of mode 2: the lower", {-1, 1, 0, 0}, {1}},
      {"minus and plus tie on one mode", {0, 0, 0, 0}, {1}},
  };
  for (const Case& c : cases) {
    const std::size_t P = c.pv.size() / 4;
    EXPECT_EQ(triage::assign_modes(c.pv, P, V, w), c.expect) << c.name;
    EXPECT_EQ(naive_assign(c.pv, P, V, w), c.expect) << c.name;
  }
}

TEST(Assignment, TableMatchesTheDirectLoopOnARandomRun) {
  const std::size_t n = 40, P = 37;
  std::vector<double> V(n * n), w(n), pv(n * P);
  unsigned s = 12345;
  // Unsigned overflow wraps, so the fixed seed repeats the same sequence. The results run from
  // -0.5 up to, but not including, 0.5.
  auto rnd = [&] { s = s * 1103515245u + 12345u; return static_cast<double>((s >> 8) & 0xffff) / 65536.0 - 0.5; };
  for (double& x : V) x = rnd();
  // Keeps w at 0.1 or more, since its square root is taken.
  for (double& x : w) x = 0.1 + rnd() + 0.5;
  for (double& x : pv) x = rnd() * 2;
  EXPECT_EQ(triage::assign_modes(pv, P, V, w), naive_assign(pv, P, V, w));
}

TEST(Measures, MeanRmsPeak) {
  // The six values are three pairs with lengths 5, 0 and 1: the mean is 6 / 3, the root mean
  // square comes from 26 / 3, and the peak is 5.
  const Measures m = Amplitude_Measures({3, 4, 0, 0, 0, -1});
  EXPECT_DOUBLE_EQ(m.m1, 2.0);
  EXPECT_DOUBLE_EQ(m.m2, std::sqrt(26.0 / 3.0));
  EXPECT_DOUBLE_EQ(m.m3, 5.0);
  ConsoleCapture con;
  std::ostringstream log;
  triage::redirect_run_log(log);
  // The fields are seven wide with three decimals: 1234.500 needs eight characters and turns into
  // asterisks, while -0.0001 rounds to zero but keeps its minus sign.
  triage::print_measures({1.00051, 1234.5, -0.0001});
  EXPECT_EQ(con.text(), "\nm1 =   1.001 mm/a, m2 = ******* mm/a, m3 =  -0.000 mm/a\n" + std::string(79, '-'));
  EXPECT_EQ(log.str(), "m1 =   1.001 mm/a, m2 = ******* mm/a, m3 =  -0.000 mm/a\n" + std::string(79, '-') + "\n");
  triage::close_run_log();
}

namespace {

// A run of M benchmarks with identity modes and P perturbations, ready for
// the classification step.
Triage_Run identity_run(std::size_t M, std::size_t P) {
  Triage_Run run;
  run.n_bench = static_cast<std::int32_t>(M);
  const std::size_t n = 2 * M;
  run.eigenvectors.assign(n * n, 0.0);
  for (std::size_t k = 0; k < n; ++k) run.eigenvectors[k * n + k] = 1;
  run.eigenvalues.assign(n, 1.0);
  run.misfit.assign(n, 1.0);
  run.misfit_coef.assign(n, 1.0);
  run.n_perturb = static_cast<std::int32_t>(P);
  run.pert_kind.assign(P, "VOLCANO        ");
  run.pert_class.assign(P, 2);
  run.pert_text1.assign(P, "t1");
  run.pert_text2.assign(P, "t2");
  // Every perturbation starts out null; a test makes one live by writing into its stretch of n
  // values.
  run.pert_vectors.assign(n * P, 0.0);
  return run;
}

}  // namespace

TEST(NullPerturbations, MessagesAndCondensing) {
  struct Case {
    std::size_t P;
    std::vector<std::size_t> live;
    std::string console, log;
  };
  const std::vector<Case> cases = {
      {3, {0, 2},
       "\n\nActually, ONE perturbation was null; after condensing this out,\nperturbations =      2\nPress [Enter]...",
       "\nActually, ONE perturbation was null; after condensing this out, perturbations =      2\n"},
      {10, {0, 1, 2, 4, 5, 7, 9},
       "\n\nActually,      3 perturbations were null; after condensing them out,\nperturbations =      7\nPress [Enter]...",
       "\nActually,      3 perturbations were null; after condensing them out, perturbations =      7\n"},
  };
  for (const Case& c : cases) {
    ConsoleCapture con("\n\n");
    std::ostringstream log;
    triage::redirect_run_log(log);
    Triage_Run run = identity_run(6, c.P);
    for (std::size_t q = 0; q < c.live.size(); ++q) {
      // The q-th live perturbation gets one nonzero component, at q, so its norm, unit vector and
      // mode are known beforehand. With live[3] = 4 the value 5 goes to 4 * 12 + 3, and after
      // condensing it is slot 3 with norm 5 and mode 4.
      run.pert_vectors[c.live[q] * 12 + q] = 1.0 + static_cast<double>(c.live[q]);
      run.pert_text1[c.live[q]] = "kept " + std::to_string(c.live[q]);
    }
    triage::Classify_Modes(run);
    EXPECT_EQ(con.text().substr(0, c.console.size()), c.console);
    EXPECT_EQ(log.str().substr(0, c.log.size()), c.log);
    ASSERT_EQ(run.n_perturb, static_cast<std::int32_t>(c.live.size()));
    for (std::size_t q = 0; q < c.live.size(); ++q) {
      EXPECT_EQ(run.pert_text1[q], "kept " + std::to_string(c.live[q]));
      EXPECT_EQ(run.pert_norm[q], 1.0 + static_cast<double>(c.live[q]));
      EXPECT_EQ(run.pert_unit[q * 12 + q], 1.0);
      EXPECT_EQ(run.pert_eigen[q], static_cast<std::int32_t>(q + 1));
    }
    triage::close_run_log();
  }
}

TEST(NullPerturbations, AllNullStops) {
  ConsoleCapture con("\n\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  Triage_Run run = identity_run(2, 2);
  expect_stop([&] { triage::Classify_Modes(run); });
  EXPECT_EQ(con.text(),
            "\n\nActually,      2 perturbations were null; after condensing them out,\nperturbations =      0\n"
            "Press [Enter]...\nERROR: NO velocity-perturbation vectors reamin.\n"
            "If this IS the right log-file, then you cannot use Resid_Triage.\nPress [Enter]...");
  EXPECT_EQ(log.str(),
            "\nActually,      2 perturbations were null; after condensing them out, perturbations =      0\n"
            "ERROR: NO velocity-perturbation vectors remain.\n"
            "If this IS the right log-file, then you cannot use Resid_Triage.\n");
  triage::close_run_log();
}

TEST(NullPerturbations, MorePerturbationsThanModesStops) {
  ConsoleCapture con("\n");
  std::ostringstream log;
  triage::redirect_run_log(log);
  // One benchmark gives two modes, so three live perturbations cannot each have their own.
  Triage_Run run = identity_run(1, 3);
  for (std::size_t p = 0; p < 3; ++p) run.pert_vectors[p * 2] = 1;
  expect_stop([&] { triage::Classify_Modes(run); });
  EXPECT_NE(log.str().find("3 perturbations but only n = 2"), std::string::npos);
  triage::close_run_log();
}
