#include "analysis/lapack.hpp"

#include <algorithm>
#include <cstddef>

#include "analysis/huge_pages.hpp"

extern "C" {
// Fortran LAPACK with the hidden lengths of the character arguments.
void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
             double* work, const int* lwork, int* iwork, const int* liwork, int* info,
             std::size_t jobz_len, std::size_t uplo_len);
void dgels_(const char* trans, const int* m, const int* n, const int* nrhs, double* a, const int* lda,
            double* b, const int* ldb, double* work, const int* lwork, int* info, std::size_t trans_len);
void dtrcon_(const char* norm, const char* uplo, const char* diag, const int* n, const double* a,
             const int* lda, double* rcond, double* work, int* iwork, int* info, std::size_t norm_len,
             std::size_t uplo_len, std::size_t diag_len);
}

// Both solvers run with the program's floating-point traps on: no spurious
// exception has been seen from them on well-conditioned or nearly singular
// input.  The traps hold in the calling thread; the worker threads that
// OpenBLAS starts before main keep the default, masked mode, which changes
// no result.

namespace triage {

std::int64_t dsyevd_max_order() {
  std::int64_t n = 1;
  while (dsyevd_lwork(n + 1) <= lapack_int_max) ++n;   // runs once per call; n < 33000
  return n;
}

int dsyevd_upper(std::int64_t n, std::span<double> a, std::vector<double>& eigenvalues) {
  eigenvalues.assign(static_cast<std::size_t>(n), 0.0);
  if (n == 0) return 0;
  const int order = static_cast<int>(n);
  const int lwork = static_cast<int>(dsyevd_lwork(n));
  const int liwork = static_cast<int>(dsyevd_liwork(n));
  // 2n^2 reals: on huge pages like the matrix.
  Matrix work(static_cast<std::size_t>(lwork));
  std::vector<int, Huge_Page_Allocator<int>> iwork(static_cast<std::size_t>(liwork));
  int info = 0;
  dsyevd_("V", "U", &order, a.data(), &order, eigenvalues.data(), work.data(), &lwork, iwork.data(),
          &liwork, &info, 1, 1);
  return info;
}

int dgels_solve(std::int64_t n, std::int64_t p, std::vector<double>& a, std::vector<double>& b,
                double& rcond) {
  rcond = 0;
  const int rows = static_cast<int>(n);
  const int cols = static_cast<int>(p);
  const int nrhs = 1;
  const int lda = std::max(1, rows);
  const int lwork = std::min(rows, cols) + std::max({1, rows, cols, 1});
  std::vector<double> work(static_cast<std::size_t>(lwork));
  int info = 0;
  dgels_("N", &rows, &cols, &nrhs, a.data(), &lda, b.data(), &lda, work.data(), &lwork, &info, 1);
  if (info != 0 || cols == 0) return info;
  std::vector<double> cwork(3 * static_cast<std::size_t>(cols));
  std::vector<int> iwork(static_cast<std::size_t>(cols));
  int cinfo = 0;
  dtrcon_("1", "U", "N", &cols, a.data(), &lda, &rcond, cwork.data(), iwork.data(), &cinfo, 1, 1, 1);
  if (cinfo != 0) rcond = 0;
  return info;
}

}  // namespace triage
