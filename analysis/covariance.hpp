// Pairing of the run's benchmarks with the .GPS benchmarks, reduction of the
// covariance to the run, and its eigen-decomposition.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "analysis/run_data.hpp"

namespace triage {

// A longitude difference folded toward -180..180 by at most two steps of 360
// each way.
double fold_longitude(double dlon);

// The nearest .GPS benchmark (1-based) to (lon, lat) in plain degrees squared,
// among those with free[k] true (all when free is null); the first wins ties.
// 0 when none is offered.
std::int32_t nearest_GPS(double lon, double lat, const std::vector<double>& GPS_Elon,
                         const std::vector<double>& GPS_Nlat, const std::vector<char>* free);

// bench_to_GPS (M) and GPS_to_bench (N): the identity when M = N, otherwise a
// greedy nearest pairing in run order.  Needs M <= N.
void pair_benchmarks(const std::vector<double>& Elon, const std::vector<double>& Nlat,
                     const std::vector<double>& GPS_Elon, const std::vector<double>& GPS_Nlat,
                     std::vector<std::int32_t>& bench_to_GPS, std::vector<std::int32_t>& GPS_to_bench);

// The 2M x 2M covariance of the run from the 2N x 2N one, in 2 x 2 blocks.
Matrix reduce_covariance(std::span<const double> full, std::int32_t n_GPS,
                         const std::vector<std::int32_t>& bench_to_GPS);

// coef(k) = sum over r of v(r) * V(r, k), r in order, for the n x n V.
void project_on_modes(std::span<const double> V, const std::vector<double>& v, std::vector<double>& coef);

// The matching and reduction step of the run (M > N, or N = 0 with M >= 1,
// is refused with the error stop).  full_GP2 is released.
void Match_and_Reduce(Triage_Run& run);

// DSYEVD in place on internal_GP2, the INFO and sign checks with their
// listings, misfit and misfit_coef.
void Eigen_Analysis(Triage_Run& run);

}  // namespace triage
