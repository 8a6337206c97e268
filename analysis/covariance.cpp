/*
 * Pairs the benchmarks of the run with those of the .GPS file, cuts the covariance down to the
 * run, and solves for its eigenvalues and eigenvectors. Match_and_Reduce has to come first, as it
 * fills internal_GP2, which Eigen_Analysis then uses up. Both work on the shared Triage_Run and
 * stop the run on bad input instead of returning an error. The last result is the misfit expressed
 * as one coefficient per eigen-mode.
 */
#include "analysis/covariance.hpp"

#include <cmath>
#include <cstddef>
#include <new>
#include <string>

#include "analysis/lapack.hpp"
#include "analysis/run_log.hpp"
#include "console/format.hpp"
#include "console/runtime.hpp"

namespace triage {

// Makes longitudes counted 0 to 360 comparable with those counted -180 to 180: 359.8 becomes -0.2,
// and 725 becomes 5 in two steps. Values within 900 either way end in range; 180 and -180 are both
// left as they are.
double fold_longitude(double dlon) {
  if (dlon > 180.0) dlon -= 360.0;
  if (dlon > 180.0) dlon -= 360.0;
  if (dlon < -180.0) dlon += 360.0;
  if (dlon < -180.0) dlon += 360.0;
  return dlon;
}

std::int32_t nearest_GPS(double lon, double lat, const std::vector<double>& GPS_Elon,
                         const std::vector<double>& GPS_Nlat, const std::vector<char>* free) {
  std::int32_t best = 0;
  // Far above any squared distance between real positions, which is at most 64800, so the first
  // candidate is accepted.
  double dmin = 9.999e11;
  for (std::size_t k = 0; k < GPS_Elon.size(); ++k) {
    if (free && !(*free)[k]) continue;
    const double dlon = fold_longitude(GPS_Elon[k] - lon);
    const double dlat = GPS_Nlat[k] - lat;
    const double d = dlon * dlon + dlat * dlat;
    if (d < dmin) {
      best = static_cast<std::int32_t>(k + 1);
      dmin = d;
    }
  }
  return best;
}

void pair_benchmarks(const std::vector<double>& Elon, const std::vector<double>& Nlat,
                     const std::vector<double>& GPS_Elon, const std::vector<double>& GPS_Nlat,
                     std::vector<std::int32_t>& bench_to_GPS, std::vector<std::int32_t>& GPS_to_bench) {
  const std::size_t M = Elon.size(), N = GPS_Elon.size();
  bench_to_GPS.assign(M, 0);
  GPS_to_bench.assign(N, 0);
  // With equal counts the pairing goes by position in the two lists and the coordinates are not
  // compared.
  if (M == N) {
    for (std::size_t i = 0; i < M; ++i) {
      bench_to_GPS[i] = static_cast<std::int32_t>(i + 1);
      GPS_to_bench[i] = static_cast<std::int32_t>(i + 1);
    }
    return;
  }
  std::vector<char> unused(N, 1);
  // Run order matters, since an earlier benchmark may take the one a later benchmark lies nearest
  // to. With .GPS longitudes 0, 1 and 2 on one latitude, benchmarks at 0.6 and 0.9 get numbers 2
  // and 1, and the third keeps 0 for unpaired.
  for (std::size_t i = 0; i < M; ++i) {
    const std::int32_t best = nearest_GPS(Elon[i], Nlat[i], GPS_Elon, GPS_Nlat, &unused);
    if (best == 0) continue;   // only when M > N, which the caller refuses
    bench_to_GPS[i] = best;
    GPS_to_bench[static_cast<std::size_t>(best - 1)] = static_cast<std::int32_t>(i + 1);
    unused[static_cast<std::size_t>(best - 1)] = 0;
  }
}

// Copies columns and rows by the same pairing, so variances stay on the diagonal. With
// bench_to_GPS = (3, 1), the block for benchmarks 1 and 2 comes from .GPS benchmarks 3 and 1.
// Entries must be at least 1, as 1 is subtracted before indexing.
Matrix reduce_covariance(std::span<const double> full, std::int32_t n_GPS,
                         const std::vector<std::int32_t>& bench_to_GPS) {
  const std::size_t M = bench_to_GPS.size();
  const std::size_t n = 2 * M;
  const std::size_t nf = 2 * static_cast<std::size_t>(n_GPS);
  Matrix reduced(n * n);
  for (std::size_t j = 0; j < M; ++j) {
    const std::size_t h = static_cast<std::size_t>(bench_to_GPS[j] - 1);
    for (std::size_t c = 0; c < 2; ++c) {
      const double* src = full.data() + (2 * h + c) * nf;
      double* dst = reduced.data() + (2 * j + c) * n;
      for (std::size_t i = 0; i < M; ++i) {
        const std::size_t g = static_cast<std::size_t>(bench_to_GPS[i] - 1);
        dst[2 * i] = src[2 * g];
        dst[2 * i + 1] = src[2 * g + 1];
      }
    }
  }
  return reduced;
}

void project_on_modes(std::span<const double> V, const std::vector<double>& v, std::vector<double>& coef) {
  const std::size_t n = v.size();
  coef.assign(n, 0.0);
  // Eight columns at a time for speed; each sum still runs over r in order.
  constexpr std::size_t B = 8;
  std::size_t k = 0;
  // For n = 20 two blocks cover columns 0 to 15, and the loop after this one takes the last four
  // singly.
  for (; k + B <= n; k += B) {
    double acc[B] = {};
    const double* col = V.data() + k * n;
    for (std::size_t r = 0; r < n; ++r) {
      const double vr = v[r];
      for (std::size_t b = 0; b < B; ++b) acc[b] += vr * col[b * n + r];
    }
    for (std::size_t b = 0; b < B; ++b) coef[k + b] = acc[b];
  }
  for (; k < n; ++k) {
    double acc = 0;
    const double* col = V.data() + k * n;
    for (std::size_t r = 0; r < n; ++r) acc += v[r] * col[r];
    coef[k] = acc;
  }
}

namespace {

[[noreturn]] void out_of_memory(const std::string& what) {
  both(" ERROR: not enough memory for " + what + ".");
  error_stop();
}

}  // namespace

void Match_and_Reduce(Triage_Run& run) {
  const std::int32_t M = run.n_bench, N = run.n_GPS;
  if (M > N || (N == 0 && M >= 1)) {
    both(" ERROR: The run lists " + std::to_string(M) + " benchmarks, but the .GPS file only " +
         std::to_string(N) + ";");
    both("        every benchmark of the run needs a .GPS benchmark of its own.",
         "       every benchmark of the run needs a .GPS benchmark of its own.");
    error_stop();
  }
  pair_benchmarks(run.Elon, run.Nlat, run.GPS_Elon, run.GPS_Nlat, run.bench_to_GPS, run.GPS_to_bench);
  if (M == N) {
    // The pairing is the identity here, so the full matrix is already in the right order and can
    // be moved instead of copied.
    run.internal_GP2 = std::move(run.full_GP2);
  } else {
    try {
      run.internal_GP2 = reduce_covariance(run.full_GP2, N, run.bench_to_GPS);
    } catch (const std::bad_alloc&) {
      out_of_memory("the covariance of the " + std::to_string(M) + " benchmarks of the run");
    }
  }
  // Needed on both paths: it leaves a moved-from matrix plainly empty, and gives back the memory
  // of a reduced one before the eigen-analysis asks for more.
  run.full_GP2.clear();
  run.full_GP2.shrink_to_fit();
}

void Eigen_Analysis(Triage_Run& run) {
  const std::size_t n = run.n();
  both_empty();
  both(" Attempting eigenvector/eigenvalue analysis of the covariance matrix.");
  rt::write_record(" ");

  const std::int64_t limit = dsyevd_max_order();
  if (static_cast<std::int64_t>(n) > limit) {
    both(" ERROR: The covariance of the run has n = " + std::to_string(n) +
         " components; LAPACK here takes at most " + std::to_string(limit) + ".");
    error_stop();
  }
  int info = 0;
  try {
    // The solver works in place: the covariance goes in under this name and its eigenvectors come
    // out, so the covariance itself is gone afterwards.
    run.eigenvectors = std::move(run.internal_GP2);
    run.internal_GP2 = {};
    info = dsyevd_upper(static_cast<std::int64_t>(n), run.eigenvectors, run.eigenvalues);
  } catch (const std::bad_alloc&) {
    out_of_memory("the eigen-analysis of n = " + std::to_string(n) + " components");
  }
  if (info != 0) {
    both(" ERROR: dsyevd of LAPACK could not solve eigenvalues/vectors of internal_GP2");
    const std::string line = ff::format("(' info = ',I12)", {info});
    both(line, line);
    error_stop();
  }

  // A usable covariance has only positive eigenvalues, and assign_modes takes their square roots.
  // A NaN fails both comparisons, lands in the zero count and so also stops the run.
  long negative = 0, zero = 0, positive = 0;
  for (double e : run.eigenvalues) {
    if (e > 0) {
      ++positive;
    } else if (e < 0) {
      ++negative;
    } else {
      ++zero;
    }
  }
  if (positive != static_cast<long>(n)) {
    both_empty();
    both(" ERROR: Eigenanalysis of internal_GP2 returned non-positive eigenvalue(s):");
    both(" " + ff::format("('negative: ',I6,', zero: ',I6,', positive: ',I6)", {negative, zero, positive}));
    Pause_Until_Enter();
    for (std::size_t k = 0; k < n; ++k) {
      both(" " + ff::format("(I10,ES15.6)", {static_cast<long>(k + 1), run.eigenvalues[k]}));
    }
    both(" First (most-negative) eigenvalue has this eigenvector:");
    // LAPACK returns the eigenvalues in ascending order, so the first n entries are the column
    // that belongs to the smallest one.
    for (std::size_t r = 0; r < n; ++r) {
      both(" " + ff::format("(I10,ES15.6)", {static_cast<long>(r + 1), run.eigenvectors[r]}));
    }
    rt::stop_terminated();
  }
  both_empty();
  both(" Eigenanalysis finished and succeeded.");

  // The misfit is the error with its sign reversed, east and north interleaved: errors of 1.5 and
  // -0.4 are stored as -1.5 and 0.4.
  run.misfit.assign(n, 0.0);
  for (std::size_t i = 0; i < static_cast<std::size_t>(run.n_bench); ++i) {
    run.misfit[2 * i] = -run.err_E[i];
    run.misfit[2 * i + 1] = -run.err_N[i];
  }
  // Classify_Modes later adds up these coefficients times their eigenvectors, so both must come
  // from the same solution.
  project_on_modes(run.eigenvectors, run.misfit, run.misfit_coef);
}

}  // namespace triage
