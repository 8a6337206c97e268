/*
 * Checks the rounding, angle, upper-casing and 2x2 eigenvalue helpers on hand-picked values, and
 * the eigenvalue solver on generated matrices too. An argument a helper cannot handle ends the
 * run, so those checks first put a ConsoleCapture in place, catch the stop with expect_stop and
 * then compare the start of the captured text.
 */
#include "console/numeric.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "tests/support/console_capture.hpp"

namespace {

const double pi = 3.14159265358979323846;

TEST(NumericHelpers, FloorCeilingAndAtan2) {
  // Negative fractions tell floor and ceiling apart from truncation: -2.5 gives -3 and -2. Even
  // -1e-300 has floor -1, and the largest 32-bit integer must still pass.
  struct { double x; int floor, ceiling; } cases[] = {
      {-2.5, -3, -2}, {-2.0, -2, -2}, {2.7, 2, 3}, {2.1, 2, 3}, {-2.7, -3, -2},
      {3.0, 3, 3},    {0.0, 0, 0},    {-0.0, 0, 0}, {-1e-300, -1, 0}, {2147483647.0, 2147483647, 2147483647},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Int_Floor(c.x), c.floor) << c.x;
    EXPECT_EQ(Int_Ceiling(c.x), c.ceiling) << c.x;
  }
  // Plain atan2 gives pi for (0.0, -0.0) and -pi for (-0.0, -0.0); the helper must give zero for
  // each sign combination tried here.
  EXPECT_EQ(DAtan2_or_Zero(0.0, 0.0), 0.0);
  EXPECT_EQ(DAtan2_or_Zero(0.0, -0.0), 0.0);
  EXPECT_EQ(DAtan2_or_Zero(-0.0, -0.0), 0.0);
  EXPECT_DOUBLE_EQ(DAtan2_or_Zero(1.0, 0.0), pi / 2);
  EXPECT_DOUBLE_EQ(DAtan2_or_Zero(0.0, -1.0), pi);
}

TEST(NumericHelpers, OutOfRangeIntegerResultsStopThroughTraceback) {
  // The last two values sit just past the edge: 2147483647.5 has ceiling 2147483648 and
  // -2147483648.5 has floor -2147483649, each one beyond the 32-bit range.
  for (double x : {3e9, -3e9, 2147483647.5, -2147483648.5}) {
    ConsoleCapture con("\n");
    bool ceiling = x > 0;
    rt::RunStop stop = expect_stop([&] { ceiling ? Int_Ceiling(x) : Int_Floor(x); });
    EXPECT_EQ(stop.status, 0);
    // rfind from position 0 is a prefix test, so whatever follows the message is not compared.
    EXPECT_EQ(con.text().rfind(ceiling ? "\nERROR: Int_Ceiling was given a real outside the 32-bit integer range."
                                       : "\nERROR: Int_Floor was given a real outside the 32-bit integer range.", 0), 0u)
        << x;
  }
}

TEST(NumericHelpers, RoundToOneDigitAndUpperCase) {
  EXPECT_DOUBLE_EQ(DRound(0.0347), 0.03);
  EXPECT_DOUBLE_EQ(DRound(96.0), 100.0);
  EXPECT_DOUBLE_EQ(DRound(1.0), 1.0);
  EXPECT_DOUBLE_EQ(DRound(0.15), 0.1);   // 0.15 / 0.1 falls just below 1.5
  EXPECT_DOUBLE_EQ(DRound(7.4e-5), 7e-5);
  ConsoleCapture con("\n");
  rt::RunStop stop = expect_stop([] { DRound(0.0); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.text().rfind("\nERROR: Non-positive x in DRound(x)\n---", 0), 0u);

  // The byte \xe9 must stay as it is, as must the trailing blanks; the ASCII letters alone change.
  std::string t = "abc d,e \xe9z  ";
  Upper_Case(t);
  EXPECT_EQ(t, "ABC D,E \xe9Z  ");
}

TEST(Eigen2x2, ThePartsExamples) {
  double e1, e2, x1, y1, x2, y2;
  DEigen_2x2_Symmetric(2, 0, 2, e1, e2, x1, y1, x2, y2);
  EXPECT_EQ(e1, 2.0); EXPECT_EQ(e2, 2.0);
  EXPECT_EQ(x1, 1.0); EXPECT_EQ(y1, 0.0); EXPECT_EQ(x2, 0.0); EXPECT_EQ(y2, 1.0);
  DEigen_2x2_Symmetric(3, 0, 1, e1, e2, x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(e1, 1.0); EXPECT_DOUBLE_EQ(e2, 3.0);
  // The sign of an eigenvector is arbitrary, so the size of the component is compared.
  EXPECT_NEAR(std::fabs(y1), 1.0, 1e-15); EXPECT_NEAR(x1, 0.0, 1e-15);
  EXPECT_NEAR(x1 * x2 + y1 * y2, 0.0, 1e-15);
  DEigen_2x2_Symmetric(1, 1, 1, e1, e2, x1, y1, x2, y2);
  EXPECT_NEAR(e1, 0.0, 1e-15); EXPECT_DOUBLE_EQ(e2, 2.0);
  // For eigenvalue 0 the vector lies along (1, -1), so its components cancel whichever sign is
  // returned.
  EXPECT_NEAR(x1 + y1, 0.0, 1e-15);
}

// Residual, ordering and orthonormality over generated matrices, including
// entries near the ends of the exponent range (which must not overflow).
TEST(Eigen2x2, PropertiesOverGeneratedMatrices) {
  std::mt19937_64 gen(12345);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  int count = 0;
  for (double scale : {1.0, 1e150, 1e-150, 1e300, 1e-300}) {
    for (int k = 0; k < 80; ++k) {
      double a11 = u(gen) * scale, a12 = u(gen) * scale, a22 = u(gen) * scale;
      switch (k % 5) {
        case 1: a22 = a11; break;                 // equal diagonals
        // k is 2, 7, 12 and so on here, so its parity alternates and both signs occur.
        case 2: a12 = (k % 2 ? 1e-300 : -1e-300); break;
        case 3: a12 = 0.0; break;                 // diagonal
        default: break;
      }
      double e1, e2, x1, y1, x2, y2;
      DEigen_2x2_Symmetric(a11, a12, a22, e1, e2, x1, y1, x2, y2);
      double s = std::fmax(std::fabs(a11), std::fmax(std::fabs(a12), std::fabs(a22)));
      ASSERT_TRUE(std::isfinite(e1) && std::isfinite(e2));
      EXPECT_LE(e1, e2);
      EXPECT_NEAR(x1 * x1 + y1 * y1, 1.0, 1e-14);
      EXPECT_NEAR(x2 * x2 + y2 * y2, 1.0, 1e-14);
      EXPECT_NEAR(x1 * x2 + y1 * y2, 0.0, 1e-14);
      // Residuals in units of s, so that nothing overflows near 1e300.
      double b11 = a11 / s, b12 = a12 / s, b22 = a22 / s;
      // With B = A/s, each residual is (B - e/s I) times the vector, which is zero for an exact
      // eigenpair.
      double r1x = b11 * x1 + b12 * y1 - (e1 / s) * x1, r1y = b12 * x1 + b22 * y1 - (e1 / s) * y1;
      double r2x = b11 * x2 + b12 * y2 - (e2 / s) * x2, r2y = b12 * x2 + b22 * y2 - (e2 / s) * y2;
      EXPECT_LE(std::hypot(r1x, r1y), 1e-12) << a11 << ' ' << a12 << ' ' << a22;
      EXPECT_LE(std::hypot(r2x, r2y), 1e-12) << a11 << ' ' << a12 << ' ' << a22;
      ++count;
    }
  }
  EXPECT_EQ(count, 400);
}

}  // namespace
