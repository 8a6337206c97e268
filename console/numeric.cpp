/*
 * Turns reals into checked 32-bit integers, solves 2x2 symmetric eigenproblems, rounds to one
 * digit and upper-cases text. The functions keep no state and need no call order. Floor, ceiling
 * and rounding all pass through one range-checked truncation, which reports failures under the
 * caller's name.
 */
#include "console/numeric.hpp"

#include <cmath>
#include <string>

#include "console/runtime.hpp"
#include "console/stops.hpp"

namespace {

// The truncation toward zero of x as a 32-bit integer, refused outside the range.
std::int32_t truncate_checked(double x, const char* routine) {
  double t = std::trunc(x);
  // Written as a negated range test so that a NaN, which fails both comparisons, is refused too.
  if (!(t >= -2147483648.0 && t <= 2147483647.0)) {
    Traceback_With(std::string(" ERROR: ") + routine + " was given a real outside the 32-bit integer range.");
  }
  return static_cast<std::int32_t>(t);
}

// Like truncate_checked, for a result that is t - 1 or t + 1.
std::int32_t step_checked(std::int32_t t, int step, const char* routine) {
  // Added in 64 bits: -2147483648.5 passes the truncation, but its floor lies one below the range.
  long long r = static_cast<long long>(t) + step;
  if (r < -2147483648LL || r > 2147483647LL) {
    Traceback_With(std::string(" ERROR: ") + routine + " was given a real outside the 32-bit integer range.");
  }
  return static_cast<std::int32_t>(r);
}

// 10^p as Fortran's real-to-integer power computes it: repeated products,
// and the reciprocal for negative p.
double power_of_ten(int p) {
  double r = 1.0;
  for (int k = 0; k < (p < 0 ? -p : p); ++k) r *= 10.0;
  return p < 0 ? 1.0 / r : r;
}

}  // namespace

std::int32_t Int_Floor(const double& x) {
  std::int32_t t = truncate_checked(x, "Int_Floor");
  if (x >= 0.0) return t;
  // Truncation already rounds a negative x up, so only a fraction needs the step: -2.5 gives -2,
  // then -3.
  return x < t ? step_checked(t, -1, "Int_Floor") : t;
}

std::int32_t Int_Ceiling(const double& x) {
  std::int32_t t = truncate_checked(x, "Int_Ceiling");
  if (x <= 0.0) return t;
  return x > t ? step_checked(t, 1, "Int_Ceiling") : t;
}

double DAtan2_or_Zero(const double& y, const double& x) {
  if (x == 0.0 && y == 0.0) return 0.0;
  return std::atan2(y, x);
}

void DEigen_2x2_Symmetric(const double& a11, const double& a12, const double& a22,
                          double& e1, double& e2,
                          double& u1x, double& u1y, double& u2x, double& u2y) {
  // Also takes the zero matrix, so the divisor s below is nonzero.
  if (a11 == a22 && a12 == 0.0) {
    e1 = a11;
    e2 = a22;
    u1x = 1.0; u1y = 0.0;
    u2x = 0.0; u2y = 1.0;
    return;
  }
  const double flush = 1.6408349608640456E-154;   // 1.1 * 2^-511
  double s = std::fmax(std::fabs(a11), std::fmax(std::fabs(a12), std::fabs(a22)));
  double a = a11 / s, b = a12 / s, c = a22 / s;
  // Entries this small relative to the largest become zero, so squaring them cannot underflow.
  if (std::fabs(a) < flush) a = 0.0;
  if (std::fabs(b) < flush) b = 0.0;
  if (std::fabs(c) < flush) c = 0.0;
  double m = (a + c) * 0.5;
  double h = (a - c) * 0.5;
  double r = std::sqrt(b * b + h * h);
  double l1 = m - r;
  double l2 = r + m;
  const double tol = 0.009999999776482582 * std::fmax(std::fabs(l1), std::fabs(l2));
  double theta;
  // The eigenvector of l1 is perpendicular to a row of the matrix minus l1. The first row serves
  // unless both its entries are within 1% of zero, where rounding would spoil the direction; then
  // the second does.
  if (std::fabs(b) > tol || std::fabs(a - l1) > tol) {
    theta = DAtan2_or_Zero(a - l1, -b);
  } else {
    theta = DAtan2_or_Zero(b, l1 - c);
  }
  u1x = std::cos(theta);
  u1y = std::sin(theta);
  u2x = std::sin(theta);
  u2y = -std::cos(theta);
  e1 = l1 * s;
  e2 = s * l2;
}

double DRound(const double& x) {
  if (x <= 0.0) {
    Traceback_With(" ERROR: Non-positive x in DRound(x)");
  }
  double lg = std::log10(x);
  int p = static_cast<int>(lg);
  // The cast truncates toward zero, so negative logarithms need a step down to the floor: 0.034
  // gives -1.47, p = -2, n = 3 and 0.03.
  if (lg < 0.0 && lg != p) p -= 1;
  double scale = power_of_ten(p);
  std::int32_t n = truncate_checked(x / scale + 0.5, "DRound");
  return n * scale;
}

void Upper_Case(std::string& text) {
  std::size_t last = text.find_last_not_of(' ');
  if (last == std::string::npos) return;
  for (std::size_t k = 0; k <= last; ++k)
    if (text[k] >= 'a' && text[k] <= 'z') text[k] = static_cast<char>(text[k] - 'a' + 'A');
}
