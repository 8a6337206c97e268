#include "femaps/grids.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "tests/support/console_capture.hpp"

namespace {

const std::string& kTraceback = kTracebackNotice;

Uvec lonlat(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

// The neighbour search done the plain way: candidates e + 1, e - 1, e + 2,
// e - 2, ... for (numel + 1) / 2 steps, sides compared by position.
template <class Point, class Nodes>
std::vector<ck_Neighbors> plain_neighbors(const std::vector<Nodes>& nodes,
                                          const std::vector<Point>& pos) {
  const int numel = static_cast<int>(nodes.size());
  std::vector<ck_Neighbors> out(nodes.size(), ck_Neighbors{0, 0, 0});
  auto at = [&](int e, int k) { return pos[nodes[e - 1][k] - 1]; };
  for (int e = 1; e <= numel; ++e) {
    for (int k = 0; k < 3; ++k) {
      Point a = at(e, (k + 1) % 3), b = at(e, (k + 2) % 3);
      bool done = false;
      for (int step = 1; step <= (numel + 1) / 2 && !done; ++step) {
        for (int sign : {1, -1}) {
          int j = e + sign * step;
          while (j > numel) j -= numel;
          while (j < 1) j += numel;
          for (int t = 0; t < 3; ++t) {
            if (at(j, t) == b && at(j, (t + 1) % 3) == a) {
              out[e - 1][k] = j;
              done = true;
              break;
            }
          }
          if (done) break;
        }
      }
    }
  }
  return out;
}

// A patch of the sphere from (lon0, lat0), n x n cells of `step` degrees,
// each cut into two counter-clockwise triangles.
ck_Sphere_Grid sphere_patch(int n, double lon0, double lat0, double step) {
  ck_Sphere_Grid g;
  for (int j = 0; j <= n; ++j)
    for (int i = 0; i <= n; ++i) g.node_uvec.push_back(lonlat(lon0 + i * step, lat0 + j * step));
  auto id = [&](int i, int j) { return j * (n + 1) + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      g.nodes.push_back({id(i, j), id(i + 1, j), id(i + 1, j + 1)});
      g.nodes.push_back({id(i, j), id(i + 1, j + 1), id(i, j + 1)});
    }
  g.numnod = static_cast<std::int32_t>(g.node_uvec.size());
  g.numel = static_cast<std::int32_t>(g.nodes.size());
  DLearn_3Node_Sphere_Grid(g, false);
  return g;
}

// A square of n x n cells of size h, 6-node triangles with the midside
// nodes at the middle of straight sides, except that `bend` moves the
// midside nodes of interior horizontal lines up.
ck_Plane_Grid plane_square(int n, double h, double bend = 0.0) {
  ck_Plane_Grid g;
  int m = 2 * n + 1;  // nodes per row at half spacing
  for (int j = 0; j < m; ++j)
    for (int i = 0; i < m; ++i) {
      double y = j * h / 2;
      if (j % 2 == 0 && i % 2 == 1 && j > 0 && j < m - 1) y += bend;
      g.node_xy.push_back({i * h / 2, y});
    }
  auto id = [&](int i, int j) { return j * m + i + 1; };
  for (int j = 0; j < n; ++j)
    for (int i = 0; i < n; ++i) {
      int a = 2 * i, b = 2 * j;
      // lower right triangle: (a,b) (a+2,b) (a+2,b+2)
      g.nodes.push_back({id(a, b), id(a + 2, b), id(a + 2, b + 2), id(a + 1, b), id(a + 2, b + 1),
                         id(a + 1, b + 1)});
      // upper left triangle: (a,b) (a+2,b+2) (a,b+2)
      g.nodes.push_back({id(a, b), id(a + 2, b + 2), id(a, b + 2), id(a + 1, b + 1),
                         id(a + 1, b + 2), id(a, b + 1)});
    }
  g.numnod = static_cast<std::int32_t>(g.node_xy.size());
  g.numel = static_cast<std::int32_t>(g.nodes.size());
  DLearn_6Node_Plane_Grid(g, false);
  return g;
}

ck_XY plane_point(const ck_Plane_Grid& g, int e, double s1, double s2) {
  double s3 = 1 - s1 - s2;
  double n[6] = {s1 * (2 * s1 - 1), s2 * (2 * s2 - 1), s3 * (2 * s3 - 1),
                 4 * s1 * s2,       4 * s2 * s3,       4 * s3 * s1};
  ck_XY p;
  for (int k = 0; k < 6; ++k) {
    p.x += n[k] * g.node_xy[g.nodes[e - 1][k] - 1].x;
    p.y += n[k] * g.node_xy[g.nodes[e - 1][k] - 1].y;
  }
  return p;
}

// ---------------------------------------------------------------- learning --

TEST(LearnSphereGrid, TwoTrianglesShareOneSide) {
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 0), lonlat(1, 0), lonlat(1, 1), lonlat(0, 1)};
  g.nodes = {{1, 2, 3}, {1, 3, 4}};
  g.numnod = 4;
  g.numel = 2;
  DLearn_3Node_Sphere_Grid(g, false);
  // The shared side 1-3 is opposite node 2 of element 1 and node 3 of element 2.
  EXPECT_EQ(g.neighbor[0], (ck_Neighbors{0, 2, 0}));
  EXPECT_EQ(g.neighbor[1], (ck_Neighbors{0, 0, 1}));
  const Uvec &p1 = g.node_uvec[0], &p2 = g.node_uvec[1], &p3 = g.node_uvec[2];
  EXPECT_EQ(g.area[0], 0.5 * DVec_Length(cross(p2 - p1, p3 - p2)));
  Uvec s = p1 + p2 + p3;
  EXPECT_EQ(g.center[0], unit(Uvec{s.x / 3, s.y / 3, s.z / 3}));
  EXPECT_NEAR(DVec_Length(g.center[1]), 1.0, 1e-15);
}

TEST(LearnSphereGrid, SidesConnectByPositionNotByNodeNumber) {
  ck_Sphere_Grid g;
  // Nodes 5 and 6 repeat the positions of nodes 1 and 3 (a split along 1-3).
  g.node_uvec = {lonlat(0, 0), lonlat(1, 0), lonlat(1, 1),
                 lonlat(0, 1), lonlat(0, 0), lonlat(1, 1)};
  g.nodes = {{1, 2, 3}, {5, 6, 4}};
  g.numnod = 6;
  g.numel = 2;
  DLearn_3Node_Sphere_Grid(g, false);
  EXPECT_EQ(g.neighbor[0][1], 2);
  EXPECT_EQ(g.neighbor[1][2], 1);

  // Moving node 6 by one unit in the last place breaks the side.
  g.node_uvec[5].x = std::nextafter(g.node_uvec[5].x, 2.0);
  DLearn_3Node_Sphere_Grid(g, false);
  for (const auto& nb : g.neighbor) EXPECT_EQ(nb, (ck_Neighbors{0, 0, 0}));
}

TEST(LearnSphereGrid, SingleElementHasNoNeighboursAndStaleEntriesAreCleared) {
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 0), lonlat(1, 0), lonlat(1, 1)};
  g.nodes = {{1, 2, 3}};
  g.numel = 1;
  g.neighbor = {{7, 7, 7}, {7, 7, 7}};
  DLearn_3Node_Sphere_Grid(g, false);
  ASSERT_EQ(g.neighbor.size(), 1u);
  EXPECT_EQ(g.neighbor[0], (ck_Neighbors{0, 0, 0}));
}

TEST(LearnSphereGrid, DegenerateSingleElementMeetsItsOwnCollapsedSide) {
  // Nodes 1 and 2 at one position: every side finds its reverse among the
  // element's own sides (1-2 runs from a point to itself), and the element
  // itself is the one candidate, so it is its own neighbour all round.
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 0), lonlat(0, 0), lonlat(1, 1)};
  g.nodes = {{1, 2, 3}};
  g.numel = 1;
  DLearn_3Node_Sphere_Grid(g, false);
  EXPECT_EQ(g.neighbor[0], (ck_Neighbors{1, 1, 1}));
  EXPECT_EQ(g.area[0], 0.0);
}

TEST(LearnSphereGrid, ProgressLines) {
  ck_Sphere_Grid g = sphere_patch(1, 0, 0, 1);
  ConsoleCapture con;
  DLearn_3Node_Sphere_Grid(g, true);
  EXPECT_EQ(con.text(),
            "\nLearning the spherical triangles..."
            "\rLearning the spherical triangles...       1"
            "\rLearning the spherical triangles...       2"
            "\rLearning the spherical triangles...DONE      ");
}

TEST(LearnPlaneGrid, ProgressLinesAndCentre) {
  ck_Plane_Grid g = plane_square(1, 2.0);
  ConsoleCapture con;
  DLearn_6Node_Plane_Grid(g, true);
  EXPECT_EQ(con.text(),
            "\nLearning the planar grid of 6-node triangles..."
            "\rLearning the planar grid of 6-node triangles...     1"
            "\rLearning the planar grid of 6-node triangles...     2"
            "\rLearning the planar grid of 6-node triangles...DONE    ");
  // Corners (0,0) (2,0) (2,2): the centre lies at about (4/3, 2/3).
  EXPECT_NEAR(g.center[0].x, 4.0 / 3.0, 1e-7);
  EXPECT_NEAR(g.center[0].y, 2.0 / 3.0, 1e-7);
  EXPECT_EQ(g.neighbor[0], (ck_Neighbors{0, 2, 0}));
  EXPECT_EQ(g.neighbor[1], (ck_Neighbors{0, 0, 1}));
  // The fixed weights of the centre are those of s1 = s2 = 0.33333333.
  ck_XY c = plane_point(g, 1, 0.33333333, 0.33333333);
  EXPECT_NEAR(g.center[0].x, c.x, 1e-15);
  EXPECT_NEAR(g.center[0].y, c.y, 1e-15);
}

TEST(LearnGrids, NodeOutsideTheNodeListStops) {
  ConsoleCapture con("\n");
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 0), lonlat(1, 0), lonlat(1, 1)};
  g.nodes = {{1, 2, 4}};
  g.numel = 1;
  rt::RunStop stop = expect_stop([&] { DLearn_3Node_Sphere_Grid(g, false); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.text(),
            "\nERROR: Element 1 refers to node 4, which is not in the node list." + kTraceback);
}

// The sorted search finds, side by side, the same neighbour as the plain
// search: grids drawn from a few positions, so that sides repeat, run both
// ways, collapse to points and are shared by several elements.
TEST(LearnGrids, NeighboursAgreeWithThePlainSearch) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 200; ++trial) {
    int positions = 2 + trial % 6;
    int numel = 1 + static_cast<int>(rng() % 12);
    std::vector<Uvec> pool;
    for (int i = 0; i < positions; ++i) pool.push_back(lonlat(i * 3.0, (i % 2) * 2.0));
    pool.push_back({-0.0, 0.0, 1.0});
    pool.push_back({0.0, -0.0, 1.0});  // equal to the one before
    std::vector<Uvec> nodes_at;
    int numnod = 2 * positions;
    for (int i = 0; i < numnod; ++i) nodes_at.push_back(pool[rng() % pool.size()]);
    std::vector<ck_Corners> nodes;
    for (int e = 0; e < numel; ++e)
      nodes.push_back({1 + static_cast<int>(rng() % numnod), 1 + static_cast<int>(rng() % numnod),
                       1 + static_cast<int>(rng() % numnod)});
    std::vector<double> area;
    std::vector<Uvec> center;
    std::vector<ck_Neighbors> neighbor;
    // Random corners may have a zero mean; skip those grids.
    bool zero_mean = false;
    for (auto& n : nodes) {
      Uvec s = nodes_at[n[0] - 1] + nodes_at[n[1] - 1] + nodes_at[n[2] - 1];
      if (is_zero(s)) zero_mean = true;
    }
    if (zero_mean) continue;
    DLearn_3Node_Sphere_Grid(numel, nodes, nodes_at, false, area, center, neighbor);
    ASSERT_EQ(neighbor, plain_neighbors(nodes, nodes_at)) << "trial " << trial;

    std::vector<ck_XY> xy;
    for (auto& u : nodes_at) xy.push_back({u.x, u.y});
    std::vector<ck_Nodes6> nodes6;
    for (auto& n : nodes) nodes6.push_back({n[0], n[1], n[2], n[0], n[1], n[2]});
    std::vector<ck_XY> c6;
    DLearn_6Node_Plane_Grid(numel, nodes6, xy, false, c6, neighbor);
    ASSERT_EQ(neighbor, plain_neighbors(nodes6, xy)) << "trial " << trial;
  }
}

TEST(LearnGrids, LargeGridNeighboursAgreeWithThePlainSearch) {
  ck_Sphere_Grid g = sphere_patch(12, 10, 20, 0.5);
  EXPECT_EQ(g.neighbor, plain_neighbors(g.nodes, g.node_uvec));
  ck_Plane_Grid p = plane_square(9, 1.0, 0.1);
  EXPECT_EQ(p.neighbor, plain_neighbors(p.nodes, p.node_xy));
}

// ------------------------------------------------------ DClamp_s123 --

TEST(ClampS123, Table) {
  struct Case {
    std::array<double, 3> in, out;
  } cases[] = {
      {{-0.2, 0.6, 0.6}, {0, 0.5, 0.5}},
      {{-0.3, -0.2, 1.5}, {0, 0, 1}},
      {{0.2, 0.3, 0.5}, {0.2, 0.3, 0.5}},
      {{0.6, -0.2, 0.6}, {0.5, 0, 0.5}},
      {{0.75, 0.5, -0.25}, {0.6, 0.4, 0}},  // the two after s3 cyclically: s1, then s2
      {{-0.5, 0.0, 1.5}, {0, 0, 1}},        // middle exactly 0: nearest node
      {{-1.0, 1.5, 0.5 - 0.0}, {0, 0.75, 0.25}},
      {{1.5, -0.25, -0.25}, {1, 0, 0}},
      {{-0.5, 1.0, 1.0 - 0.5 + 0.0}, {0, 1.0 / 1.5, 1 - 1.0 / 1.5}},
      {{-0.5, -0.5, 2.0}, {0, 0, 1}},
      {{0.75, 0.75, -0.5}, {0.5, 0.5, 0}},
  };
  for (const auto& c : cases) {
    std::array<double, 3> s = c.in;
    DClamp_s123(s);
    EXPECT_EQ(s, c.out) << c.in[0] << " " << c.in[1] << " " << c.in[2];
  }
}

// ------------------------------------------------------- DDumb_s123 --

TEST(DumbS123, ExactAtTheNodesOnlyWhenTheCentreIsTheNormal) {
  // Nodes on a small circle, 120 degrees apart: the centre direction is the
  // normal of their plane, and the coordinates are those of the flat triangle.
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 89), lonlat(120, 89), lonlat(240, 89)};
  g.nodes = {{1, 2, 3}};
  g.numel = 1;
  DLearn_3Node_Sphere_Grid(g, false);
  for (int k = 0; k < 3; ++k) {
    double s[3];
    DDumb_s123(1, g.node_uvec[k], g.nodes, g.node_uvec, g.center, g.area, s[0], s[1], s[2]);
    EXPECT_NEAR(s[k], 1.0, 1e-12);
    EXPECT_NEAR(s[(k + 1) % 3], 0.0, 1e-12);
    EXPECT_EQ(s[2], 1 - s[0] - s[1]);
  }
  // Elsewhere they are off at the nodes by the tilt between the two planes.
  g = sphere_patch(2, -3, 40, 2);
  for (int e = 1; e <= g.numel; ++e) {
    for (int k = 0; k < 3; ++k) {
      double s[3];
      DDumb_s123(e, g.node_uvec[g.nodes[e - 1][k] - 1], g.nodes, g.node_uvec, g.center, g.area,
                 s[0], s[1], s[2]);
      EXPECT_NEAR(s[k], 1.0, 2e-4);
      EXPECT_NEAR(s[(k + 1) % 3], 0.0, 2e-4);
      EXPECT_EQ(s[2], 1 - s[0] - s[1]);
    }
    double s1, s2, s3;
    DDumb_s123(e, g.center[e - 1], g.nodes, g.node_uvec, g.center, g.area, s1, s2, s3);
    EXPECT_NEAR(s1, 1.0 / 3, 1e-3);
    EXPECT_NEAR(s2, 1.0 / 3, 1e-3);
  }
}

TEST(DumbS123, Refusals) {
  ck_Sphere_Grid g = sphere_patch(1, 0, 0, 1);
  struct Case {
    std::int32_t element;
    Uvec u;
    std::string message;
  } cases[] = {
      {0, lonlat(0.5, 0.5), "\nERROR: element = 0 in DDumb_s123"},
      {3, lonlat(0.5, 0.5), "\nERROR: element = 3 in DDumb_s123"},
      {1, lonlat(180.5, -0.5), "\nERROR: Internal vector >= 90 deg. from element in DDumb_s123"},
  };
  for (const auto& c : cases) {
    ConsoleCapture con("\n");
    double s1, s2, s3;
    expect_stop(
        [&] { DDumb_s123(c.element, c.u, g.nodes, g.node_uvec, g.center, g.area, s1, s2, s3); });
    EXPECT_EQ(con.text(), c.message + kTraceback);
  }
  // A collapsed element has no area to divide by.
  ConsoleCapture con("\n");
  g.area[0] = 0.0;
  double s1, s2, s3;
  expect_stop(
      [&] { DDumb_s123(1, lonlat(0.5, 0.5), g.nodes, g.node_uvec, g.center, g.area, s1, s2, s3); });
  EXPECT_EQ(con.text(), "\nERROR: Element 1 has no area in DDumb_s123" + kTraceback);
}

// ------------------------------------------------- spherical locator --

struct SphereAnswer {
  bool found = false;
  std::int32_t element = 0;
  double s1 = 0, s2 = 0, s3 = 0;
};

SphereAnswer locate(const ck_Sphere_Grid& g, const Uvec& u, bool fresh, std::int32_t start = 0,
                    const std::vector<ck_Neighbors>* neighbor = nullptr) {
  SphereAnswer a;
  a.element = start;
  a.s1 = a.s2 = a.s3 = -7;  // marks "unchanged"
  DLocate_in_3Node_Sphere_Grid(u, fresh, g.numel, g.nodes, g.node_uvec, g.center, g.area,
                               neighbor ? *neighbor : g.neighbor, a.found, a.element, a.s1, a.s2,
                               a.s3);
  return a;
}

TEST(LocateInSphereGrid, FindsTheElementFromAnyStart) {
  ck_Sphere_Grid g = sphere_patch(10, 20, -30, 1.0);
  std::mt19937 rng(3);
  std::uniform_real_distribution<double> lon(20.05, 29.95), lat(-29.95, -20.05);
  std::int32_t previous = 1;
  for (int t = 0; t < 300; ++t) {
    Uvec u = lonlat(lon(rng), lat(rng));
    for (bool fresh : {true, false}) {
      SphereAnswer a = locate(g, u, fresh, fresh ? 0 : previous);
      ASSERT_TRUE(a.found);
      ASSERT_GE(a.element, 1);
      double s[3];
      DDumb_s123(a.element, u, g.nodes, g.node_uvec, g.center, g.area, s[0], s[1], s[2]);
      // Inside, or placed on the edge where two elements' coordinates disagree.
      EXPECT_GE(std::min({s[0], s[1], s[2]}), -1e-6);
      EXPECT_GE(std::min({a.s1, a.s2, a.s3}), 0.0);
      EXPECT_NEAR(a.s1 + a.s2 + a.s3, 1.0, 1e-15);
      previous = a.element;
    }
  }
}

TEST(LocateInSphereGrid, LeavingTheGridKeepsTheCallersAnswer) {
  ck_Sphere_Grid g = sphere_patch(4, 0, 0, 1.0);
  SphereAnswer a = locate(g, lonlat(6, 2), false, 5);
  EXPECT_FALSE(a.found);
  EXPECT_EQ(a.element, 5);
  EXPECT_EQ(a.s1, -7);
  EXPECT_EQ(a.s3, -7);
  // A fresh start returns element 0 and zero coordinates.
  a = locate(g, lonlat(6, 2), true, 5);
  EXPECT_FALSE(a.found);
  EXPECT_EQ(a.element, 0);
  EXPECT_EQ(a.s1, 0.0);
  EXPECT_EQ(a.s2, 0.0);
  EXPECT_EQ(a.s3, 0.0);
}

TEST(LocateInSphereGrid, FreshStartFarFromEveryCentre) {
  ck_Sphere_Grid g = sphere_patch(2, 0, 0, 1.0);
  for (Uvec u : {lonlat(181, -1), lonlat(90, 0), lonlat(-60, 10)}) {
    SphereAnswer a = locate(g, u, true, 3);
    EXPECT_FALSE(a.found);
    EXPECT_EQ(a.element, 0);
    EXPECT_EQ(a.s1, 0.0);
    EXPECT_EQ(a.s2, 0.0);
    EXPECT_EQ(a.s3, 0.0);
  }
}

TEST(LocateInSphereGrid, TwoEquallyNegativeCoordinatesPickTheThird) {
  // Nodes in the plane x = 1, mirrored about y = 0, with the point beyond
  // node 3 on the mirror line: s1 = s2 < 0 exactly, s3 > 1.
  ck_Sphere_Grid g;
  g.node_uvec = {{1, -1, 0}, {1, 1, 0}, {1, 0, 1}};
  g.nodes = {{1, 2, 3}};
  g.numel = 1;
  DLearn_3Node_Sphere_Grid(g, false);
  Uvec u = unit({1, 0, 3});
  SphereAnswer a = locate(g, u, false, 1);
  ASSERT_TRUE(a.found);
  EXPECT_EQ(a.element, 1);
  EXPECT_LT(a.s1, 0.0);
  EXPECT_EQ(a.s1, a.s2);
  EXPECT_GT(a.s3, 1.0);
}

TEST(LocateInSphereGrid, PointOnASharedSideAndAtANode) {
  ck_Sphere_Grid g = sphere_patch(2, 0, 0, 1.0);
  // Node 5 is the middle node of the 3 x 3 node patch, shared by six elements.
  for (Uvec u : {g.node_uvec[4], unit(g.node_uvec[0] + g.node_uvec[4])}) {
    for (std::int32_t start = 1; start <= g.numel; ++start) {
      SphereAnswer a = locate(g, u, false, start);
      ASSERT_TRUE(a.found);
      double s[3];
      DDumb_s123(a.element, u, g.nodes, g.node_uvec, g.center, g.area, s[0], s[1], s[2]);
      EXPECT_GE(std::min({s[0], s[1], s[2]}), -1e-12);
    }
  }
}

TEST(LocateInSphereGrid, RoundsOfAnyLengthEndOnAnEdge) {
  // Four copies of one triangle chained across side 1 into a round of four;
  // the point lies across side 1, so the walk would go round for ever.
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 0), lonlat(1, 0), lonlat(0, 1)};
  g.nodes = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  g.numel = 4;
  DLearn_3Node_Sphere_Grid(g, false);
  Uvec u = lonlat(1, 1);
  for (int round : {1, 2, 3, 4}) {
    std::vector<ck_Neighbors> nb(4, ck_Neighbors{0, 0, 0});
    for (int e = 1; e <= 4; ++e) nb[e - 1][0] = (e - 1 + 1) % round + 1;
    SphereAnswer a = locate(g, u, false, 1, &nb);
    ASSERT_TRUE(a.found) << round;
    EXPECT_GE(a.element, 1);
    EXPECT_LE(a.element, round);
    EXPECT_EQ(a.s1, 0.0);
    EXPECT_NEAR(a.s2 + a.s3, 1.0, 1e-15);
    EXPECT_GE(std::min(a.s2, a.s3), 0.0);
  }
}

TEST(LocateInSphereGrid, TwoCycleEndsAtTheElementComeBackTo) {
  // Two copies of one triangle pointing at each other across side 1.
  ck_Sphere_Grid g;
  g.node_uvec = {lonlat(0, 0), lonlat(1, 0), lonlat(0, 1)};
  g.nodes = {{1, 2, 3}, {1, 2, 3}, {1, 2, 3}};
  g.numel = 3;
  DLearn_3Node_Sphere_Grid(g, false);
  std::vector<ck_Neighbors> nb = {{2, 0, 0}, {1, 0, 0}, {0, 0, 0}};
  SphereAnswer a = locate(g, lonlat(1, 1), false, 1, &nb);
  ASSERT_TRUE(a.found);
  EXPECT_EQ(a.element, 1);
  // Three-element round: ends where it started.
  nb = {{2, 0, 0}, {3, 0, 0}, {1, 0, 0}};
  a = locate(g, lonlat(1, 1), false, 1, &nb);
  ASSERT_TRUE(a.found);
  EXPECT_EQ(a.element, 1);
}

// ---------------------------------------------------- planar locator --

struct PlaneAnswer {
  bool found = false;
  std::int32_t element = 0;
  double s1 = 1.0 / 3, s2 = 1.0 / 3, s3 = 1.0 / 3;
};

PlaneAnswer locate(const ck_Plane_Grid& g, double x, double y, bool fresh, std::int32_t start = 1,
                   const std::vector<ck_Neighbors>* neighbor = nullptr) {
  PlaneAnswer a;
  a.element = start;
  DLocate_in_6Node_Plane_Grid(fresh, x, y, g.center, neighbor ? *neighbor : g.neighbor, g.nodes,
                              g.numel, g.node_xy, a.element, a.s1, a.s2, a.s3, a.found);
  return a;
}

TEST(LocateInPlaneGrid, ReproducesThePointOnStraightAndCurvedGrids) {
  for (double bend : {0.0, 0.08}) {
    ck_Plane_Grid g = plane_square(8, 1.0, bend);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> coord(0.01, 7.99);
    std::int32_t previous = 1;
    for (int t = 0; t < 300; ++t) {
      double x = coord(rng), y = coord(rng);
      for (bool fresh : {true, false}) {
        PlaneAnswer a = locate(g, x, y, fresh, previous);
        ASSERT_TRUE(a.found) << x << " " << y;
        EXPECT_GT(std::min({a.s1, a.s2, a.s3}), -0.0003);
        EXPECT_NEAR(a.s1 + a.s2 + a.s3, 1.0, 1e-12);
        ck_XY p = plane_point(g, a.element, a.s1, a.s2);
        EXPECT_NEAR(p.x, x, 1e-6);
        EXPECT_NEAR(p.y, y, 1e-6);
        previous = a.element;
      }
    }
  }
}

TEST(LocateInPlaneGrid, OffTheGrid) {
  ck_Plane_Grid g = plane_square(3, 1.0);
  PlaneAnswer a = locate(g, 4.0, 1.5, false, 1);
  EXPECT_FALSE(a.found);
  EXPECT_GE(a.element, 1);  // the last element tried, on the right edge
  ck_XY c = g.center[a.element - 1];
  EXPECT_GT(c.x, 2.0);
  a = locate(g, -0.5, -0.5, true);
  EXPECT_FALSE(a.found);
}

TEST(LocateInPlaneGrid, PointOnASharedSideStaysInTheFirstElement) {
  ck_Plane_Grid g = plane_square(1, 2.0);
  // The diagonal from (0,0) to (2,2) is shared by elements 1 and 2.
  for (std::int32_t start : {1, 2}) {
    PlaneAnswer a = locate(g, 0.8, 0.8, false, start);
    ASSERT_TRUE(a.found);
    EXPECT_EQ(a.element, start);
    EXPECT_EQ(ck_plane_walk().visited, (std::vector<std::int32_t>{start}));
  }
}

TEST(LocateInPlaneGrid, BackAndForthStopsAtTheNinthEntry) {
  ck_Plane_Grid g = plane_square(1, 2.0);
  // Both elements send the walk to the other across a side the point is
  // not behind in the other one.
  std::vector<ck_Neighbors> nb = {{2, 2, 2}, {1, 1, 1}};
  PlaneAnswer a = locate(g, 5.0, -3.0, false, 1, &nb);
  EXPECT_FALSE(a.found);
  EXPECT_EQ(ck_plane_walk().visited, (std::vector<std::int32_t>{1, 2, 1, 2, 1, 2, 1, 2, 1}));
}

TEST(LocateInPlaneGrid, LongerRoundsEnd) {
  ck_Plane_Grid g = plane_square(2, 1.0);  // 8 elements
  std::vector<ck_Neighbors> nb(8);
  for (int e = 1; e <= 8; ++e) nb[e - 1] = {e % 3 + 1, e % 3 + 1, e % 3 + 1};
  PlaneAnswer a = locate(g, 9.0, -9.0, false, 1, &nb);
  EXPECT_FALSE(a.found);
  EXPECT_LE(ck_plane_walk().visited.size(), 8u + 10u + 1u);
}

TEST(LocateInPlaneGrid, CollapsedElementReturnsAtOnce) {
  ck_Plane_Grid g;
  g.node_xy = {{1, 1}};
  g.nodes = {{1, 1, 1, 1, 1, 1}};
  g.numel = 1;
  DLearn_6Node_Plane_Grid(g, false);
  PlaneAnswer a = locate(g, 3.0, 4.0, true);
  EXPECT_TRUE(a.found);  // zero determinant: taken as found, coordinates as they stand
  EXPECT_EQ(a.element, 1);
  EXPECT_EQ(a.s1, 1.0 / 3);
  EXPECT_EQ(a.s3, 1.0 - a.s1 - a.s2);
}

TEST(LocateInPlaneGrid, EmptyGridAndBadStart) {
  ck_Plane_Grid g;
  PlaneAnswer a = locate(g, 0, 0, true);
  EXPECT_FALSE(a.found);
  EXPECT_EQ(a.element, 0);
  g = plane_square(1, 1.0);
  ConsoleCapture con("\n");
  expect_stop([&] { locate(g, 0.5, 0.5, false, 3); });
  EXPECT_EQ(con.text(), "\nERROR: element = 3 in DLocate_in_6Node_Plane_Grid" + kTraceback);
}

}  // namespace
