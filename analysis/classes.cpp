/*
 * Gives each velocity perturbation an eigen-mode of its own and uses the classes of those modes to
 * split the misfit into two parts, whose sizes it reports. Classify_Modes drives the work on the
 * shared Triage_Run: it condenses the perturbations, has assign_modes pick the modes, and has
 * modal_sum rebuild each part of the misfit. The eigenvalues, eigenvectors, misfit and misfit_coef
 * must already be there, as Eigen_Analysis leaves them. Vectors hold east and north in turn for
 * each benchmark, and matrices are stored column by column.
 */
#include "analysis/classes.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/runtime.hpp"

// Takes the values in pairs and forms a speed from each. For (3, 4, 0, 0) the speeds are 5 and 0,
// so m1 = 2.5, m2 = 3.54 and m3 = 5. An empty vector leaves all three at 0, since the divisions
// are skipped.
Measures Amplitude_Measures(const std::vector<double>& v) {
  Measures m;
  const std::size_t M = v.size() / 2;
  double sum = 0, sum2 = 0;
  for (std::size_t i = 0; i < M; ++i) {
    const double s = std::sqrt(v[2 * i] * v[2 * i] + v[2 * i + 1] * v[2 * i + 1]);
    sum += s;
    sum2 += s * s;
    if (s > m.m3) m.m3 = s;
  }
  if (M > 0) {
    m.m1 = sum / static_cast<double>(M);
    m.m2 = std::sqrt(sum2 / static_cast<double>(M));
  }
  return m;
}

namespace triage {

namespace {
// With the blank put in front on the console, a rule fills 80 columns.
const std::string dashes(79, '-');
}

void print_measures(const Measures& m) {
  const std::string line =
      ff::format("('m1 = ',F7.3,' mm/a, m2 = ',F7.3,' mm/a, m3 = ',F7.3,' mm/a')", {m.m1, m.m2, m.m3});
  rt::write_record(" " + line);
  rt::write_record(" " + dashes);
  log_line(line);
  log_line(dashes);
}

// Works in chunks of perturbations, but taken spans all of them, so the size of a chunk affects
// speed and memory and not the choice. The eigenvalues must not be negative, because their square
// roots scale the modes.
std::vector<std::int32_t> assign_modes(const std::vector<double>& pert_vectors, std::size_t P,
                                       std::span<const double> V, const std::vector<double>& eigenvalues) {
  const std::size_t n = eigenvalues.size();
  std::vector<std::int32_t> pert_eigen(P, 0);
  std::vector<char> taken(n, 0);
  // The distances do not depend on which modes are taken, so they are formed
  // for a chunk of perturbations in one pass over the eigenvectors; the
  // greedy pick then runs over the table.  Each distance is the same
  // sequential sum over r as a direct loop, so the result is identical.
  constexpr std::size_t chunk = 32;
  std::vector<double> sigma(n);
  for (std::size_t p0 = 0; p0 < P; p0 += chunk) {
    // The last chunk may be smaller: 70 perturbations are handled as 32, 32 and 6.
    const std::size_t pc = std::min(chunk, P - p0);
    // The chunk's vectors row by row: row r holds component r of each.
    std::vector<double> rows(n * pc);
    // Turned round so that the innermost loop below runs along adjacent memory, one component of
    // all the vectors in the chunk at a time.
    for (std::size_t q = 0; q < pc; ++q) {
      const double* col = pert_vectors.data() + (p0 + q) * n;
      for (std::size_t r = 0; r < n; ++r) rows[r * pc + q] = col[r];
    }
    std::vector<double> dminus(pc * n), dplus(pc * n);
    std::vector<double> am(pc), ap(pc);
    for (std::size_t k = 0; k < n; ++k) {
      const double root = std::sqrt(eigenvalues[k]);
      const double* vk = V.data() + k * n;
      // The 1-sigma form of mode k is its eigenvector times the root of its eigenvalue.
      for (std::size_t r = 0; r < n; ++r) sigma[r] = vk[r] * root;
      std::fill(am.begin(), am.end(), 0.0);
      std::fill(ap.begin(), ap.end(), 0.0);
      for (std::size_t r = 0; r < n; ++r) {
        const double s = sigma[r];
        const double* row = rows.data() + r * pc;
        for (std::size_t q = 0; q < pc; ++q) {
          // An eigenvector has no natural sign, so both are measured: a is the difference from the
          // form as it stands, b from its negative. For a vector (1.9, 0) and a form (-2, 0) the
          // sums are 15.21 and 0.01, and the mode counts as near. Squares are enough, as a root
          // would not change the order.
          const double a = row[q] - s;
          const double b = row[q] + s;
          am[q] += a * a;
          ap[q] += b * b;
        }
      }
      for (std::size_t q = 0; q < pc; ++q) {
        dminus[q * n + k] = am[q];
        dplus[q * n + k] = ap[q];
      }
    }
    for (std::size_t q = 0; q < pc; ++q) {
      std::size_t best = 0;
      double dmin = 9.999e101;
      const double* dm = dminus.data() + q * n;
      const double* dp = dplus.data() + q * n;
      for (std::size_t k = 0; k < n; ++k) {
        if (taken[k]) continue;
        // The strict comparison is what settles ties for the lower mode and for the minus form.
        if (dm[k] < dmin) {
          // Stored 1-based, so that 0 can mean that nothing has been chosen yet.
          best = k + 1;
          dmin = dm[k];
        }
        if (dp[k] < dmin) {
          best = k + 1;
          dmin = dp[k];
        }
      }
      // With P <= n a free mode always remains; best = 0 only when every
      // distance is beyond 9.999e101, and then the first free mode is taken.
      if (best == 0) {
        for (std::size_t k = 0; k < n && best == 0; ++k) {
          if (!taken[k]) best = k + 1;
        }
      }
      pert_eigen[p0 + q] = static_cast<std::int32_t>(best);
      // Reserves the mode against all later perturbations. With P > n no free mode would be left,
      // best would stay 0 and the index would fall outside the array, hence the condition on P.
      taken[best - 1] = 1;
    }
  }
  return pert_eigen;
}

std::vector<double> modal_sum(std::span<const double> V, const std::vector<double>& coef,
                              const std::vector<std::int32_t>& eigen_class, bool classes_1_and_2) {
  const std::size_t n = coef.size();
  std::vector<double> sum(n, 0.0);
  for (std::size_t k = 0; k < n; ++k) {
    // Skips a mode when its side of the split is not the one asked for: class 2 is kept with the
    // flag true, class 3 with it false. A mode therefore goes into exactly one of the two sums,
    // and together they give back the misfit, apart from rounding.
    if ((eigen_class[k] != 3) != classes_1_and_2) continue;
    const double c = coef[k];
    const double* vk = V.data() + k * n;
    for (std::size_t r = 0; r < n; ++r) sum[r] += c * vk[r];
  }
  return sum;
}

namespace {

void measures_header() {
  both_empty();
  both(" Amplitude measures of various classes of");
  both(" actual post-Tessadyn unfit-velocity residuals:");
  both("     m1 = mean velocity magnitude across benchmarks, mm/a");
  both("     m2 = RMS  velocity magnitude across benchmarks, mm/a");
  both("     m3 = peak velocity magnitude across benchmarks, mm/a");
}

}  // namespace

void Refuse_More_Perturbations_Than_Modes(std::size_t P, std::size_t n) {
  if (P <= n) return;
  both(" ERROR: There are " + std::to_string(P) + " perturbations but only n = " + std::to_string(n) +
       " eigen-modes;");
  both("        each perturbation needs an eigen-mode of its own.",
       "       each perturbation needs an eigen-mode of its own.");
  error_stop();
}

// Replaces the perturbation arrays of the run by condensed ones, then fills pert_eigen,
// eigen_class and the two misfit parts. The steps build on each other and must stay in this order.
void Classify_Modes(Triage_Run& run) {
  const std::size_t n = run.n();
  std::size_t P = static_cast<std::size_t>(run.n_perturb);

  // Norms, unit vectors and the null count.
  run.pert_norm.assign(P, 0.0);
  run.pert_unit.assign(n * P, 0.0);
  long n_null = 0;
  for (std::size_t p = 0; p < P; ++p) {
    const double* v = run.pert_vectors.data() + p * n;
    double s = 0;
    for (std::size_t r = 0; r < n; ++r) s += v[r] * v[r];
    run.pert_norm[p] = std::sqrt(s);
    // A null vector has no direction; leaving its unit vector at zero avoids dividing 0 by 0.
    if (run.pert_norm[p] == 0) {
      ++n_null;
      continue;
    }
    double* u = run.pert_unit.data() + p * n;
    for (std::size_t r = 0; r < n; ++r) u[r] = v[r] / run.pert_norm[p];
  }
  const long remaining = static_cast<long>(P) - n_null;
  if (n_null == 1) {
    both_empty();
    rt::write_record(" Actually, ONE perturbation was null; after condensing this out,");
    rt::write_record(ff::format("(' perturbations = ',I6)", {remaining}));
    log_line(ff::format("('Actually, ONE perturbation was null; after condensing this out, perturbations = ',I6)",
                        {remaining}));
    Pause_Until_Enter();
  } else if (n_null >= 2) {
    both_empty();
    rt::write_record(ff::format("(' Actually, ',I6,' perturbations were null; after condensing them out,')", {n_null}));
    rt::write_record(ff::format("(' perturbations = ',I6)", {remaining}));
    log_line(ff::format("('Actually, ',I6,' perturbations were null; after condensing them out, perturbations = ',I6)",
                        {n_null, remaining}));
    Pause_Until_Enter();
  }
  // Condenses in place. Since kept never exceeds p, a slot is overwritten only after it has been
  // read. Norms of 2, 0 and 5 move the third perturbation into the second slot and leave P = 2.
  if (n_null > 0) {
    std::size_t kept = 0;
    for (std::size_t p = 0; p < P; ++p) {
      if (run.pert_norm[p] == 0) continue;
      if (kept != p) {
        // These arrays run in parallel by perturbation, so each has to be moved here and cut
        // below, or kinds, texts and vectors would no longer belong together.
        run.pert_kind[kept] = run.pert_kind[p];
        run.pert_class[kept] = run.pert_class[p];
        run.pert_text1[kept] = run.pert_text1[p];
        run.pert_text2[kept] = run.pert_text2[p];
        run.pert_norm[kept] = run.pert_norm[p];
        std::copy_n(run.pert_vectors.begin() + static_cast<std::ptrdiff_t>(p * n), n,
                    run.pert_vectors.begin() + static_cast<std::ptrdiff_t>(kept * n));
        std::copy_n(run.pert_unit.begin() + static_cast<std::ptrdiff_t>(p * n), n,
                    run.pert_unit.begin() + static_cast<std::ptrdiff_t>(kept * n));
      }
      ++kept;
    }
    P = kept;
    run.pert_kind.resize(P);
    run.pert_class.resize(P);
    run.pert_text1.resize(P);
    run.pert_text2.resize(P);
    run.pert_norm.resize(P);
    run.pert_vectors.resize(n * P);
    run.pert_unit.resize(n * P);
    run.n_perturb = static_cast<std::int32_t>(P);
  }
  if (P == 0) {
    both(" ERROR: NO velocity-perturbation vectors reamin.", "ERROR: NO velocity-perturbation vectors remain.");
    both(" If this IS the right log-file, then you cannot use Resid_Triage.");
    error_stop();
  }
  // Checked after the null vectors are gone, because dropping them may bring P down to n, and
  // before assign_modes, which depends on it.
  Refuse_More_Perturbations_Than_Modes(P, n);

  run.pert_eigen = assign_modes(run.pert_vectors, P, run.eigenvectors, run.eigenvalues);
  // A mode that no perturbation claims stays in class 3. No mode is claimed twice, so the loop
  // can't overwrite a class it has just set.
  run.eigen_class.assign(n, 3);
  for (std::size_t p = 0; p < P; ++p) {
    run.eigen_class[static_cast<std::size_t>(run.pert_eigen[p] - 1)] = run.pert_class[p];
  }
  run.misfit_12 = modal_sum(run.eigenvectors, run.misfit_coef, run.eigen_class, true);
  run.of_class(3).misfit = modal_sum(run.eigenvectors, run.misfit_coef, run.eigen_class, false);

  measures_header();
  rt::write_record(" " + dashes);
  log_line(" " + dashes);
  both(" Classes 1 & 2 = Frame-loosening residuals & local noise residuals:");
  print_measures(Amplitude_Measures(run.misfit_12));
  both(" Class 3 = Residuals controlled by original .GPS uncertainties:");
  print_measures(Amplitude_Measures(run.of_class(3).misfit));
  both(" Total unfit velocity residuals (Classes 1, 2, & 3):");
  // Measured on the whole misfit; the measures of the two parts do not simply add up to these.
  print_measures(Amplitude_Measures(run.misfit));
  Pause_Until_Enter();
}

}  // namespace triage
