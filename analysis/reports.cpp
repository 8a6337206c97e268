/*
 * Fits an amplitude to each perturbation by least squares against misfit_12, then turns the
 * amplitudes into tables and class components. The triangle left by the solver goes through a rank
 * check, and a defect ends the run just as a solver error does. The amplitudes scale the columns
 * of pert_unit, whose sums by class become the misfit of classes 1 and 2; the class 3 component
 * must already be filled. The ellipses of classes 1 and 2 come from pert_vectors and do not depend
 * on the amplitudes. The last step closes the run log, so everything meant for it must be written
 * before that.
 */
#include "analysis/reports.hpp"

#include <cmath>
#include <limits>
#include <new>
#include <string>

#include "analysis/classes.hpp"
#include "analysis/lapack.hpp"
#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/text_file.hpp"

namespace triage {

namespace {

const std::string dashes(79, '-');

void m_lines() {
  both("     m1 = mean velocity magnitude across benchmarks, mm/a");
  both("     m2 = RMS  velocity magnitude across benchmarks, mm/a");
  both("     m3 = peak velocity magnitude across benchmarks, mm/a");
  both(" " + dashes);
}

// Takes either a nonzero info from the solver or the 1-based diagonal index from rank_defect, so
// both failures print alike and end the run.
[[noreturn]] void dgels_error(int info) {
  both(" ERROR: dgels of LAPACK could not solve overdetermined amplitudes problem by least-squares.");
  const std::string line = ff::format("(' info = ',I12)", {info});
  // The text starts with a blank that the one-argument form would strip from the log; passing it
  // twice keeps it there.
  both(line, line);
  error_stop();
}

}  // namespace

std::int32_t rank_defect(const std::vector<double>& r, std::size_t ld, std::size_t p, std::size_t n,
                         double rcond) {
  // dgels itself reports a diagonal only when it is exactly zero, so nearly dependent columns need
  // this tolerance; n = 200 gives about 4.4e-14, applied relative to the largest diagonal.
  const double tol = static_cast<double>(n) * std::numeric_limits<double>::epsilon();
  double biggest = 0;
  for (std::size_t i = 0; i < p; ++i) biggest = std::max(biggest, std::fabs(r[i * ld + i]));
  for (std::size_t i = 0; i < p; ++i) {
    // The negated comparison also catches a NaN diagonal, and a triangle of zeros returns 1
    // because 0 > 0 is false.
    if (!(std::fabs(r[i * ld + i]) > tol * biggest)) return static_cast<std::int32_t>(i + 1);
  }
  // A triangle can be close to singular without a tiny diagonal, so the condition estimate is
  // tested as well, again negated so that NaN counts as a defect.
  if (!(rcond >= tol)) {
    std::size_t smallest = 0;
    for (std::size_t i = 1; i < p; ++i) {
      if (std::fabs(r[i * ld + i]) < std::fabs(r[smallest * ld + smallest])) smallest = i;
    }
    return static_cast<std::int32_t>(smallest + 1);
  }
  return 0;
}

// Sums squares and products over the perturbations of the class at each benchmark. Vectors (3, 4)
// and (3, -4) give standard deviations 4.24 and 5.66 with correlation 0; (3, 4) alone gives 3, 4
// and correlation 1.
void class_ellipses(const Triage_Run& run, std::int32_t cls, Class_Component& component) {
  std::vector<double>& vEsig = component.vEsig;
  std::vector<double>& vNsig = component.vNsig;
  std::vector<double>& corre = component.corre;
  const std::size_t M = static_cast<std::size_t>(run.n_bench), n = run.n();
  const std::size_t P = static_cast<std::size_t>(run.n_perturb);
  vEsig.assign(M, 0.0);
  vNsig.assign(M, 0.0);
  corre.assign(M, 0.0);
  for (std::size_t i = 0; i < M; ++i) {
    double sEE = 0, sEN = 0, sNN = 0;
    for (std::size_t p = 0; p < P; ++p) {
      if (run.pert_class[p] != cls) continue;
      const double e = run.pert_vectors[p * n + 2 * i];
      const double u = run.pert_vectors[p * n + 2 * i + 1];
      sEE += e * e;
      sEN += e * u;
      sNN += u * u;
    }
    // Without a contribution in both directions the correlation would divide by zero, so purely
    // east or purely north motion leaves all three values at 0.
    if (sEE > 0 && sNN > 0) {
      vEsig[i] = std::sqrt(sEE);
      vNsig[i] = std::sqrt(sNN);
      corre[i] = sEN / (vEsig[i] * vNsig[i]);
    }
  }
}

void Amplitudes_and_Reports(Triage_Run& run) {
  const std::size_t n = run.n();
  const std::size_t P = static_cast<std::size_t>(run.n_perturb);

  both_empty();
  both(ff::format("(' Attempting to solve over-determined linear system for amplitudes of ',I4,' perturbations.')",
                  {static_cast<long>(P)}));
  int info = 0;
  std::int32_t defect = 0;
  std::vector<double> b;
  try {
    // dgels overwrites both the matrix and the right-hand side, so it gets copies; pert_unit is
    // needed again below to build the components.
    std::vector<double> a = run.pert_unit;
    b = run.misfit_12;
    double rcond = 0;
    info = dgels_solve(static_cast<std::int64_t>(n), static_cast<std::int64_t>(P), a, b, rcond);
    // After success the upper triangle of a holds R, stored with leading dimension n. This layout
    // relies on P not exceeding n, which is checked when the perturbation log is read.
    if (info == 0) defect = rank_defect(a, n, P, n, rcond);
  } catch (const std::bad_alloc&) {
    both(" ERROR: not enough memory for the least-squares problem of " + std::to_string(P) + " perturbations.");
    error_stop();
  }
  if (info != 0) dgels_error(info);
  if (defect != 0) dgels_error(defect);
  // The solution occupies the first P entries of b, which has n entries on input.
  run.amplitudes.assign(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(P));

  // Report per perturbation.
  both_empty();
  both(" Amplitude measures of each perturbation added by Sigma_Inflater");
  both(" in actual post-Tessadyn unfit-velocity residuals:");
  m_lines();
  std::vector<double> pert_component(n);
  for (std::size_t p = 0; p < P; ++p) {
    const std::string kind = rt::pad_cut(run.pert_kind[p], 15);
    both(" " + kind);
    const std::string& text = kind.compare(0, 5, "EXTRA") == 0 ? run.pert_text1[p] : run.pert_text2[p];
    both(" " + std::string(rt::trim_right(text)));
    const double* u = run.pert_unit.data() + p * n;
    for (std::size_t r = 0; r < n; ++r) pert_component[r] = run.amplitudes[p] * u[r];
    const Measures m = Amplitude_Measures(pert_component);
    both(ff::format("(' m1 = ',F7.3,' mm/a, m2 = ',F7.3,' mm/a, m3 = ',F7.3,' mm/a')", {m.m1, m.m2, m.m3}));
    both(ff::format("(' Amplitude of this perturbation = ',F7.3,' mm/a')", {run.amplitudes[p]}));
    // An amplitude of 6 mm/a with a pert_norm of 3 prints as 2.000.
    both(ff::format("(' Amplitude in units of sigma (dimensionless) = ',F7.3)",
                    {run.amplitudes[p] / run.pert_norm[p]}));
    both(" " + dashes);
  }
  Pause_Until_Enter();

  // Class components and the second table.
  run.of_class(1).misfit.assign(n, 0.0);
  run.of_class(2).misfit.assign(n, 0.0);
  for (std::size_t p = 0; p < P; ++p) {
    std::vector<double>& target = run.of_class(run.pert_class[p] == 1 ? 1 : 2).misfit;
    const double* u = run.pert_unit.data() + p * n;
    for (std::size_t r = 0; r < n; ++r) target[r] += run.amplitudes[p] * u[r];
  }
  both_empty();
  both(" Amplitude measures of various classes of");
  both(" actual post-Tessadyn unfit-velocity residuals:");
  m_lines();
  both(" Class 1 = Unfit velocity residuals attributed to reference frame error:");
  print_measures(Amplitude_Measures(run.of_class(1).misfit));
  both(" Class 2 = Unfit velocity residuals attributed to local noise sources:");
  print_measures(Amplitude_Measures(run.of_class(2).misfit));
  both(" Class 3 = Residuals controlled by original .GPS uncertainties:");
  print_measures(Amplitude_Measures(run.of_class(3).misfit));
  both(" Total unfit GPS velocity residuals (Classes 1, 2, & 3):");
  print_measures(Amplitude_Measures(run.misfit));
  Pause_Until_Enter();

  // Ellipses and their table.
  class_ellipses(run, 1, run.of_class(1));
  class_ellipses(run, 2, run.of_class(2));
  both_empty();
  both(" Parameters of uncertainty ellipses for internal benchmarks, by misfit class:");
  both("                 CLASS-1:          CLASS-2:          CLASS-3:              ",
       "                CLASS-1:          CLASS-2:          CLASS-3:              ");
  both("    Elon   Nlat  vEsig vNsig corre vEsig vNsig corre vEsig vNsig corre SITE",
       "   Elon   Nlat  vEsig vNsig corre vEsig vNsig corre vEsig vNsig corre SITE");
  const Class_Component &c1 = run.of_class(1), &c2 = run.of_class(2), &c3 = run.of_class(3);
  for (std::size_t i = 0; i < static_cast<std::size_t>(run.n_bench); ++i) {
    const std::string row = ff::format(
        "(F8.3,F7.3,9F6.2,' ',A)",
        {run.Elon[i], run.Nlat[i], c1.vEsig[i], c1.vNsig[i], c1.corre[i], c2.vEsig[i], c2.vNsig[i],
         c2.corre[i], c3.vEsig[i], c3.vNsig[i], c3.corre[i], std::string(rt::trim_right(run.sitename[i]))});
    both(" " + row);
  }
  log_line("");
  log_line("Linear-algebra section completed.");
  // After this, log_line drops its text, so the closing message is sent to the console separately.
  close_run_log();
  rt::write_record(" ");
  rt::write_record(" Linear-algebra section completed.");
  Pause_Until_Enter();
}

}  // namespace triage
