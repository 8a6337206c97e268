// The LAPACK routines the analysis calls, with sizes checked in 64 bits
// against the 32-bit LAPACK integer of this build.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace triage {

inline constexpr std::int64_t lapack_int_max = 2147483647;

// Work sizes of the eigen-solution of an n x n symmetric matrix.
inline std::int64_t dsyevd_lwork(std::int64_t n) { return 1 + 6 * n + 2 * n * n; }
inline std::int64_t dsyevd_liwork(std::int64_t n) { return 3 + 5 * n; }
// The largest order whose work sizes fit the LAPACK integer.
std::int64_t dsyevd_max_order();

// Eigenvalues (ascending) and orthonormal eigenvectors of the symmetric n x n
// column-major matrix a, in place: on return a holds the eigenvectors in its
// columns.  Only the upper triangle is read.  Returns LAPACK's INFO.  The
// caller has checked n <= dsyevd_max_order().
int dsyevd_upper(std::int64_t n, std::span<double> a, std::vector<double>& eigenvalues);

// Least squares min |A x - b| for the full-rank n x p column-major A (n >= p),
// in place: A is overwritten by its QR factors, b by the solution in its first
// p entries.  Returns LAPACK's INFO.  When INFO is 0, rcond receives the
// reciprocal 1-norm condition estimate of R.
int dgels_solve(std::int64_t n, std::int64_t p, std::vector<double>& a, std::vector<double>& b,
                double& rcond);

}  // namespace triage
