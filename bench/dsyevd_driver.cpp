// Minimal DSYEVD driver: the eigen-decomposition alone, on the matrix of a .GP2 file.
//
//   dsyevd_driver [--ftz] [--small-pages] FILE.GP2 n [eigenvalues_out]
//
// Reads the (row, column, value) triples into the upper triangle of an n by n
// column-major matrix, then calls DSYEVD once (JOBZ "V", UPLO "U", work sizes
// 1 + 6n + 2n^2 and 3 + 5n, no workspace query) and reports the wall time of
// that call alone, with the allocation of its work arrays (which every caller
// pays: the first touch of 2n^2 doubles).  The eigenvalues, one a line, go to eigenvalues_out.
// --ftz first sets the calling thread to flush denormal results to zero and to
// take denormal operands as zero, as the program does.
// The matrix and the work arrays are allocated as the program allocates them,
// on transparent huge pages where the system gives them (analysis/huge_pages.hpp);
// --small-pages takes them from the ordinary heap instead.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>
#include <pmmintrin.h>
#include <xmmintrin.h>

#include "analysis/huge_pages.hpp"

extern "C" void dsyevd_(const char* jobz, const char* uplo, const int* n, double* a, const int* lda, double* w,
                        double* work, const int* lwork, int* iwork, const int* liwork, int* info,
                        std::size_t jobz_len, std::size_t uplo_len);

namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "dsyevd_driver: %s\n", what.c_str());
  std::exit(1);
}

const char* skip_blanks(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == ',' || *p == '\t' || *p == '\r')) ++p;
  return p;
}

// Parses the triples of one buffer of whole lines.
template <class Matrix>
void parse_lines(const char* p, const char* end, std::int64_t n, Matrix& a) {
  while (p < end) {
    const char* eol = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!eol) eol = end;
    const char* q = skip_blanks(p, eol);
    if (q < eol) {
      std::int64_t i = 0, j = 0;
      double v = 0;
      auto r1 = std::from_chars(q, eol, i);
      auto r2 = std::from_chars(skip_blanks(r1.ptr, eol), eol, j);
      auto r3 = std::from_chars(skip_blanks(r2.ptr, eol), eol, v);
      if (r1.ec != std::errc() || r2.ec != std::errc() || r3.ec != std::errc()) fail("unreadable line in the .GP2 file");
      if (i < 1 || j < 1 || i > n || j > n) fail("index outside 1..n in the .GP2 file");
      if (i > j) std::swap(i, j);
      a[static_cast<std::size_t>((i - 1) + (j - 1) * n)] = v;
    }
    p = eol + 1;
  }
}

// Reads the matrix, calls DSYEVD and prints the figures; arrays from Alloc.
template <template <class> class Alloc>
int run(int argc, char** argv, std::int64_t n) {
  auto t0 = std::chrono::steady_clock::now();
  std::vector<double, Alloc<double>> a(static_cast<std::size_t>(n * n), 0.0);
  std::FILE* f = std::fopen(argv[1], "rb");
  if (!f) fail(std::string("cannot open ") + argv[1]);
  std::vector<char> buf(std::size_t{1} << 24);
  std::size_t kept = 0;
  for (;;) {
    std::size_t got = std::fread(buf.data() + kept, 1, buf.size() - kept, f);
    std::size_t have = kept + got;
    if (have == 0) break;
    std::size_t upto = have;
    if (got != 0) {
      while (upto > 0 && buf[upto - 1] != '\n') --upto;
      if (upto == 0) fail("line longer than the read buffer");
    }
    parse_lines(buf.data(), buf.data() + upto, n, a);
    kept = have - upto;
    std::memmove(buf.data(), buf.data() + upto, kept);
    if (got == 0) break;
  }
  std::fclose(f);
  auto t1 = std::chrono::steady_clock::now();

  const int order = static_cast<int>(n);
  const int lwork = static_cast<int>(1 + 6 * n + 2 * n * n);
  const int liwork = static_cast<int>(3 + 5 * n);
  auto t2 = std::chrono::steady_clock::now();
  std::vector<double> w(static_cast<std::size_t>(n));
  std::vector<double, Alloc<double>> work(static_cast<std::size_t>(lwork));
  std::vector<int, Alloc<int>> iwork(static_cast<std::size_t>(liwork));
  int info = 0;
  dsyevd_("V", "U", &order, a.data(), &order, w.data(), work.data(), &lwork, iwork.data(), &liwork, &info, 1, 1);
  auto t3 = std::chrono::steady_clock::now();
  if (info != 0) fail("DSYEVD info = " + std::to_string(info));

  const double read_s = std::chrono::duration<double>(t1 - t0).count();
  const double eigen_s = std::chrono::duration<double>(t3 - t2).count();
  std::printf("{\"n\": %lld, \"read_seconds\": %.4f, \"dsyevd_seconds\": %.4f, \"eigenvalue_min\": %.17e, "
              "\"eigenvalue_max\": %.17e, \"huge_pages\": %s}\n",
              static_cast<long long>(n), read_s, eigen_s, w.front(), w.back(),
              std::is_same_v<Alloc<double>, std::allocator<double>> ? "false" : "true");
  if (argc > 3) {
    std::FILE* out = std::fopen(argv[3], "w");
    if (!out) fail(std::string("cannot create ") + argv[3]);
    for (double x : w) std::fprintf(out, "%.17e\n", x);
    std::fclose(out);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--ftz") == 0) {
    _MM_SET_FLUSH_ZERO_MODE(_MM_FLUSH_ZERO_ON);
    _MM_SET_DENORMALS_ZERO_MODE(_MM_DENORMALS_ZERO_ON);
    --argc;
    ++argv;
  }
  bool small_pages = false;
  if (argc > 1 && std::strcmp(argv[1], "--small-pages") == 0) {
    small_pages = true;
    --argc;
    ++argv;
  }
  if (argc < 3) fail("usage: dsyevd_driver [--ftz] [--small-pages] FILE.GP2 n [eigenvalues_out]");
  const std::int64_t n = std::atoll(argv[2]);
  if (n < 1 || n > 32000) fail("n out of range (1 to 32000: the work size must fit a 32-bit integer)");
  return small_pages ? run<std::allocator>(argc, argv, n) : run<triage::Huge_Page_Allocator>(argc, argv, n);
}
