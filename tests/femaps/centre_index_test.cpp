/*
 * Checks that the centre index changes no answer. The first test compares nearest with a plain
 * scan over random points; the second runs the sphere and plane locators twice per query, without
 * and with an index built from the grid's centres, and wants identical results. Random generators
 * have fixed seeds, so a failure repeats.
 */
#include "femaps/centre_index.hpp"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "femaps/grids.hpp"

namespace {

// Reference answer for nearest: the 1-based number of the closest point whose squared distance is
// strictly below limit, or 0 if there is none. The strict comparison keeps the first of equal
// points, and with limit 0 even a point exactly at q is not found.
template <std::size_t D>
std::int32_t scan(const std::vector<std::array<double, D>>& points, const std::array<double, D>& q,
                  double limit) {
  double best = limit;
  std::int32_t found = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    double d = ck_Centre_Index<D>::squared_distance(q, points[i]);
    if (d < best) {
      best = d;
      found = static_cast<std::int32_t>(i) + 1;
    }
  }
  return found;
}

// Points on a coarse lattice, many of them repeated, and queries on a finer
// one: equal distances everywhere, so the first-of-equal rule is what counts.
TEST(CentreIndex, SameAnswerAsTheScanWithManyTies) {
  std::mt19937 rng(21);
  for (int n : {1, 2, 7, 8, 9, 40, 500}) {
    std::vector<std::array<double, 3>> p3;
    std::vector<std::array<double, 2>> p2;
    // Seven values per axis give 49 places in the plane and 343 in space, so 500 points must
    // repeat some.
    std::uniform_int_distribution<int> lattice(-3, 3);
    for (int i = 0; i < n; ++i) {
      p3.push_back({double(lattice(rng)), double(lattice(rng)), double(lattice(rng))});
      p2.push_back({double(lattice(rng)), double(lattice(rng))});
    }
    ck_Centre_Index<3> i3(p3);
    ck_Centre_Index<2> i2(p2);
    std::uniform_int_distribution<int> fine(-10, 10);
    for (int t = 0; t < 400; ++t) {
      std::array<double, 3> q3{fine(rng) / 2.0, fine(rng) / 2.0, fine(rng) / 2.0};
      std::array<double, 2> q2{fine(rng) / 2.0, fine(rng) / 2.0};
      // Queries in half steps put squared distances on multiples of 0.25, so 1.0 and 0.25 can be
      // met exactly and test that the limit itself is excluded.
      for (double limit : {1e300, 4.01, 1.0, 0.25, 0.0}) {
        ASSERT_EQ(i3.nearest(q3, limit), scan(p3, q3, limit)) << n << " " << t << " " << limit;
        ASSERT_EQ(i2.nearest(q2, limit), scan(p2, q2, limit)) << n << " " << t << " " << limit;
      }
    }
  }
  EXPECT_EQ(ck_Centre_Index<2>().nearest({0, 0}, 1e300), 0);
}

TEST(CentreIndex, LocatorsGiveTheSameAnswersWithAndWithoutIt) {
  // A spherical patch of 2 x 15 x 15 elements, and every element twice over
  // so that centres tie.
  ck_Sphere_Grid g;
  const int n = 15;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) {
      Uvec u;
      DLonLat_to_Uvec(100 + i * 0.7, -5 + j * 0.7, u);
      g.node_uvec.push_back(u);
    }
  // Node numbers are 1-based and follow the push order above, 16 to a row: id(0, 1) is 17.
  auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
  for (int copy = 0; copy < 2; ++copy)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        g.nodes.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
        g.nodes.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
      }
  g.numel = static_cast<std::int32_t>(g.nodes.size());
  // Must come before the index is built, which reads g.center.
  DLearn_3Node_Sphere_Grid(g, false);
  ck_Sphere_Centre_Index index = make_centre_index(g.center);

  std::mt19937 rng(4);
  // The patch spans 100 to 110.5 east and -5 to 5.5 north, so some queries fall outside it.
  std::uniform_real_distribution<double> lon(95, 115), lat(-10, 10);
  for (int t = 0; t < 500; ++t) {
    Uvec u;
    DLonLat_to_Uvec(lon(rng), lat(rng), u);
    // t = 450 takes the first element of the second copy, whose centre ties with that of element
    // 1.
    if (t % 50 == 0) u = g.center[static_cast<std::size_t>(t)];  // exactly at a centre
    bool f1, f2;
    std::int32_t e1 = 9, e2 = 9;
    double a1, b1, c1, a2, b2, c2;
    DLocate_in_3Node_Sphere_Grid(u, true, g.numel, g.nodes, g.node_uvec, g.center, g.area,
                                 g.neighbor, f1, e1, a1, b1, c1);
    DLocate_in_3Node_Sphere_Grid(u, true, g.numel, g.nodes, g.node_uvec, g.center, g.area,
                                 g.neighbor, f2, e2, a2, b2, c2, index);
    ASSERT_EQ(f1, f2);
    ASSERT_EQ(e1, e2);
    ASSERT_EQ(a1, a2);
    ASSERT_EQ(b1, b2);
    ASSERT_EQ(c1, c2);
  }

  ck_Plane_Grid p;
  for (int j = 0; j <= 2 * n; ++j)
    for (int i = 0; i <= 2 * n; ++i) p.node_xy.push_back({i * 0.5, j * 0.5});
  auto pid = [&](int i, int j) { return j * (2 * n + 1) + i + 1; };
  for (int j = 0; j < 2 * n; j += 2)
    for (int i = 0; i < 2 * n; i += 2) {
      // Corners come first, counterclockwise, then the midpoints of sides 1-2, 2-3 and 3-1.
      // Corners sit on even i and j, so each element has legs of length 1.
      p.nodes.push_back({pid(i, j), pid(i + 2, j), pid(i + 2, j + 2), pid(i + 1, j),
                         pid(i + 2, j + 1), pid(i + 1, j + 1)});
      p.nodes.push_back({pid(i, j), pid(i + 2, j + 2), pid(i, j + 2), pid(i + 1, j + 1),
                         pid(i + 1, j + 2), pid(i, j + 1)});
    }
  p.numel = static_cast<std::int32_t>(p.nodes.size());
  DLearn_6Node_Plane_Grid(p, false);
  ck_Plane_Centre_Index pindex = make_centre_index(p.center);
  // The grid covers 0 to 15 both ways, so points outside it are tried too.
  std::uniform_real_distribution<double> xy(-2, 17);
  for (int t = 0; t < 500; ++t) {
    double x = xy(rng), y = xy(rng);
    bool f1, f2;
    std::int32_t e1 = 3, e2 = 3;
    double a1 = 0, b1 = 0, c1 = 0, a2 = 0, b2 = 0, c2 = 0;
    DLocate_in_6Node_Plane_Grid(true, x, y, p.center, p.neighbor, p.nodes, p.numel, p.node_xy, e1,
                                a1, b1, c1, f1);
    DLocate_in_6Node_Plane_Grid(true, x, y, p.center, p.neighbor, p.nodes, p.numel, p.node_xy, e2,
                                a2, b2, c2, f2, pindex);
    ASSERT_EQ(f1, f2);
    ASSERT_EQ(e1, e2);
    ASSERT_EQ(a1, a2);
    ASSERT_EQ(b1, b2);
    ASSERT_EQ(c1, c2);
  }

  // An index of another grid is refused.
  bool f;
  std::int32_t e = 0;
  double a, b, c;
  // The default index holds no points, while this grid has 450 centres.
  EXPECT_THROW(DLocate_in_6Node_Plane_Grid(true, 1.0, 1.0, p.center, p.neighbor, p.nodes, p.numel,
                                           p.node_xy, e, a, b, c, f, ck_Plane_Centre_Index()),
               std::invalid_argument);
}

}  // namespace
