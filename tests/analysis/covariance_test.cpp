/*
 * Checks benchmark pairing, covariance reduction and projection on modes against results worked
 * out by hand or by a plain loop. Index lists are 1-based, and the reduction takes one of the kind
 * the pairing yields. Matrices are flat arrays stored column by column.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "analysis/covariance.hpp"

namespace {

struct PairCase {
  const char* name;
  std::vector<double> lon, lat, gps_lon, gps_lat;
  // Partners by 1-based number, 0 for none: {2} with {0, 1} joins benchmark 1 to GPS 2 and leaves
  // GPS 1 free.
  std::vector<std::int32_t> bench_to_GPS, GPS_to_bench;
};

}  // namespace

TEST(Pairing, TableOfPositionSets) {
  const std::vector<PairCase> cases = {
      {"across the date line", {179.9}, {10}, {0, -179.9}, {10, 10}, {2}, {0, 1}},
      {"0..360 against -180..180", {350, 10, 200}, {0, 0, 5}, {-160, 10.1, -10, 50}, {5, 0, 0, 50},
       {3, 2, 1}, {3, 2, 1, 0}},
      {"two at one spot, file order", {5, 5}, {5, 5}, {0, 5, 5}, {0, 5, 5}, {2, 3}, {0, 1, 2}},
      {"greedy stealing", {0, 0.1}, {0, 0}, {0.09, 1, 5}, {0, 0, 0}, {1, 2}, {1, 2, 0}},
      {"left out", {1, 3}, {1, 3}, {1, 2, 3}, {1, 2, 3}, {1, 3}, {1, 0, 2}},
      {"M = N shuffled: identity", {3, 1, 2}, {3, 1, 2}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}},
      {"two folds of 360", {-700}, {0}, {20, 40}, {0, 0}, {1}, {1, 0}},
  };
  for (const PairCase& c : cases) {
    std::vector<std::int32_t> b2g, g2b;
    triage::pair_benchmarks(c.lon, c.lat, c.gps_lon, c.gps_lat, b2g, g2b);
    EXPECT_EQ(b2g, c.bench_to_GPS) << c.name;
    EXPECT_EQ(g2b, c.GPS_to_bench) << c.name;
  }
}

// Two steps take 1000 to 640 and then 280; both ends, 180 and -180, stay as they are.
TEST(Pairing, LongitudeFoldTakesAtMostTwoSteps) {
  EXPECT_NEAR(triage::fold_longitude(-359.8), 0.2, 1e-12);
  EXPECT_DOUBLE_EQ(triage::fold_longitude(180.0), 180.0);
  EXPECT_DOUBLE_EQ(triage::fold_longitude(-180.0), -180.0);
  EXPECT_DOUBLE_EQ(triage::fold_longitude(1000.0), 280.0);   // not folded further
}

TEST(Reduction, BlocksOfThreeOfFourBenchmarks) {
  // full(r, c) = 100 r + c (1-based), 8 x 8.
  const std::int32_t N = 4;
  std::vector<double> full(64);
  for (int c = 1; c <= 8; ++c)
    for (int r = 1; r <= 8; ++r) full[(c - 1) * 8 + (r - 1)] = 100 * r + c;
  // Benchmark b owns components 2b - 1 and 2b, so reduced[12] (row 0, column 2) must be full(5, 1)
  // = 501.
  const std::vector<std::int32_t> b2g = {3, 1, 4};
  const triage::Matrix reduced = triage::reduce_covariance(full, N, b2g);
  // Rows and columns of GPS benchmarks 3, 1, 4: components 5 6 1 2 7 8.
  const int comp[6] = {5, 6, 1, 2, 7, 8};
  ASSERT_EQ(reduced.size(), 36u);
  for (int c = 0; c < 6; ++c)
    for (int r = 0; r < 6; ++r) EXPECT_EQ(reduced[c * 6 + r], 100 * comp[r] + comp[c]) << r << "," << c;
}

TEST(Projection, ModalCoefficientsMatchTheDirectSum) {
  const std::size_t n = 11;
  std::vector<double> V(n * n), v(n);
  for (std::size_t i = 0; i < n * n; ++i) V[i] = std::sin(0.37 * static_cast<double>(i) + 0.1);
  for (std::size_t i = 0; i < n; ++i) v[i] = std::cos(1.3 * static_cast<double>(i));
  std::vector<double> coef;
  triage::project_on_modes(V, v, coef);
  for (std::size_t k = 0; k < n; ++k) {
    double s = 0;
    // Compared without a tolerance, so adding the terms in another order could fail in the last
    // bits.
    for (std::size_t r = 0; r < n; ++r) s += v[r] * V[k * n + r];
    EXPECT_EQ(coef[k], s);
  }
}
