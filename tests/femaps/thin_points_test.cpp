/*
 * Checks DThin_Points, which sets keep flags so that about n / thinner points remain. Point 1 is
 * kept, then the point farthest from those already kept is added until m, the rounded n / thinner,
 * is reached. Points on a line let the distances be worked by hand; other cases cover coincident
 * points, short input and a refused thinner.
 */
#include "femaps/thin_points.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/console_capture.hpp"

namespace {

// Points 1..n at x = 0, 1, ..., n - 1 on a line.
std::vector<Uvec> line(int n) {
  std::vector<Uvec> p;
  for (int i = 0; i < n; ++i) p.push_back({static_cast<double>(i), 0, 0});
  return p;
}

// Flags count from 0 and points from 1, so flag 0 is reported as point 1.
std::vector<int> kept(const std::vector<bool>& keep) {
  std::vector<int> k;
  for (std::size_t i = 0; i < keep.size(); ++i)
    if (keep[i]) k.push_back(static_cast<int>(i) + 1);
  return k;
}

TEST(ThinPoints, FarthestFirstWithTheLastOfEqualDistances) {
  struct Case {
    int n, thinner;
    std::vector<int> kept;
  } cases[] = {
      // m = 3: x = 0, then 9, then x = 4 and 5 tie at 16 and the later wins.
      {10, 3, {1, 6, 10}},
      {10, 4, {1, 6, 10}},  // 2.5 rounds up to 3
      {10, 20, {1}},        // 0.5 rounds up to 1
      {10, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
      {2, 5, {1}},                // m = 0: point 1 only
      {10, 2, {1, 4, 6, 8, 10}},  // then x = 7 (ties 2, 3, 7), then x = 3 (ties 2, 3)
  };
  for (const auto& c : cases) {
    std::vector<Uvec> p = line(c.n);
    std::vector<bool> keep;
    DThin_Points(p, c.n, c.thinner, keep);
    EXPECT_EQ(kept(keep), c.kept) << c.n << " / " << c.thinner;
  }
}

TEST(ThinPoints, AllAtOnePositionKeepsTheFirstAndTheLast) {
  std::vector<Uvec> p(7, Uvec{0.3, -0.2, 0.9});
  std::vector<bool> keep(7, true);
  // With every distance 0, each later pick ties and falls on the last point again, so four picks
  // mark just two points.
  DThin_Points(p, 7, 2, keep);  // m = 4 (3.5 rounded up)
  EXPECT_EQ(kept(keep), (std::vector<int>{1, 7}));
}

TEST(ThinPoints, OnlyTheFirstNFlagsAreSet) {
  std::vector<Uvec> p = line(4);
  // m = 1 clears flags 2 to 4; the two beyond n must keep their value.
  std::vector<bool> keep(6, true);
  DThin_Points(p, 4, 4, keep);
  EXPECT_EQ(keep, (std::vector<bool>{true, false, false, false, true, true}));
}

TEST(ThinPoints, FewerThanTwoPointsTouchNothing) {
  std::vector<Uvec> p = line(1);
  // A thinner of 0 does not stop here, so too few points takes precedence over a bad thinner.
  for (int thinner : {0, 1, 3}) {
    std::vector<bool> keep = {false, true};
    DThin_Points(p, 1, thinner, keep);
    EXPECT_EQ(keep, (std::vector<bool>{false, true}));
    DThin_Points(p, 0, thinner, keep);
    EXPECT_EQ(keep, (std::vector<bool>{false, true}));
  }
}

TEST(ThinPoints, ThinnerBelowOneStops) {
  for (int thinner : {0, -3}) {
    ConsoleCapture con("\n");
    std::vector<Uvec> p = line(3);
    std::vector<bool> keep;
    // keep staying empty shows that the stop comes before the flags are sized.
    rt::RunStop stop = expect_stop([&] { DThin_Points(p, 3, thinner, keep); });
    EXPECT_EQ(stop.status, 0);
    EXPECT_EQ(con.text(),
              "\nError: thinner must be a positive integer." + kTracebackNotice);
    EXPECT_TRUE(keep.empty());
  }
}

}  // namespace
