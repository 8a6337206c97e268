/*
 * Checks the routines for a three-node element on the sphere: internal coordinates, area, nodal
 * functions, their derivatives, and speed with its gradient. Expected values come from exact
 * octant cases, rigid rotations, node values and finite differences. The routines share global
 * caches keyed by element number, so the fixtures clear them first and the random tests pass a new
 * number with each new triangle; a repeated number would bring back the earlier triangle. Bad
 * input ends the run with a console message, which the tests capture and compare word for word.
 */
#include "femaps/sphere_element.hpp"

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

Uvec south_at(const Uvec& u) {
  Uvec s;
  DLocal_Theta(u, s);
  return s;
}
Uvec east_at(const Uvec& u) {
  Uvec e;
  DLocal_Phi(u, e);
  return e;
}

// An element of the octant: every product exact.
const Uvec kX{1, 0, 0}, kY{0, 1, 0}, kZ{0, 0, 1};

struct S123 {
  char code = '?';
  double s1 = 0, s2 = 0, s3 = 0;
};
S123 s123(std::int32_t e, const Uvec& a, const Uvec& b, const Uvec& c, const Uvec& p) {
  S123 r;
  DSphere_Triangle_s123(e, a, b, c, p, r.code, r.s1, r.s2, r.s3);
  return r;
}

// Every test starts with empty caches, also when the tests share a process.
class FreshCaches : public ::testing::Test {
 protected:
  // Without this reset, a test that starts at element 1 could hit the triangle an earlier test
  // left under number 1.
  void SetUp() override {
    ck_s123_cache() = {};
    ck_nodal_cache() = {};
    ck_nodal_derivative_cache() = {};
  }
};
class NodalCaches : public FreshCaches {};
class NodalDerivatives : public FreshCaches {};
class NodalFunctions : public FreshCaches {};
class SphereTriangleArea : public FreshCaches {};
class SphereTriangleS123 : public FreshCaches {};
class VelocitySize : public FreshCaches {};

// ------------------------------------------------------ internal coordinates --

TEST_F(SphereTriangleS123, CodesAtNodesSidesInsideOutsideAndFarSide) {
  // For a point in front of the plane the expected values are its components over their sum: (2,
  // 1, 1) has sum 4 and gives 0.5, 0.25, 0.25. A point whose ray from the centre misses the plane
  // gets the fixed pair -444, -555, and the third value follows as 1 + 444 + 555 = 1000.
  struct Case {
    Uvec p;
    char code;
    double s1, s2, s3;  // checked to 1e-15
  } cases[] = {
      {kX, 'B', 1, 0, 0},
      {kY, 'B', 0, 1, 0},
      {{0, 1, 1}, 'B', 0, 0.5, 0.5},  // on the side opposite node 1
      {{1, 1, 1}, 'I', 1.0 / 3, 1.0 / 3, 1.0 / 3},
      {{2, 1, 1}, 'I', 0.5, 0.25, 0.25},
      {{-0.01, 1, 1}, 'O', -0.01 / 1.99, 1 / 1.99, 1 / 1.99},  // just across that side
      {{-1, -1, -1}, 'O', -444, -555, 1000},                   // far side
      {{1, -1, 0}, 'O', -444, -555, 1000},                     // p . nu = 0 exactly
  };
  for (const auto& c : cases) {
    S123 r = s123(1, kX, kY, kZ, c.p);
    EXPECT_EQ(r.code, c.code) << c.p.x << " " << c.p.y << " " << c.p.z;
    EXPECT_NEAR(r.s1, c.s1, 1e-15);
    EXPECT_NEAR(r.s2, c.s2, 1e-15);
    // The third coordinate is the remainder of the other two, so it takes on the rounding of both
    // and gets a looser bound.
    EXPECT_NEAR(r.s3, c.s3, 1e-12);
    EXPECT_EQ(r.s3, 1 - r.s1 - r.s2);
  }
}

TEST_F(SphereTriangleS123, SumsToOneAndIsOneAtEachNode) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> lon(-170, 170), lat(-60, 60), off(0.2, 3.0);
  for (int t = 0; t < 100; ++t) {
    double lo = lon(rng), la = lat(rng);
    Uvec a = lonlat(lo, la), b = lonlat(lo + off(rng), la), c = lonlat(lo, la + off(rng));
    const Uvec* node[3] = {&a, &b, &c};
    for (int k = 0; k < 3; ++k) {
      S123 r = s123(t + 1, a, b, c, *node[k]);
      double s[3] = {r.s1, r.s2, r.s3};
      EXPECT_NEAR(s[k], 1.0, 1e-12);
      EXPECT_EQ(r.s3, 1 - r.s1 - r.s2);
    }
    Uvec m = unit(a + b + c);
    S123 r = s123(t + 1, a, b, c, m);
    EXPECT_EQ(r.code, 'I');
  }
}

TEST_F(SphereTriangleS123, ClockwiseNodesStopWithTheirPositions) {
  ConsoleCapture con("\n");
  expect_stop([] { s123(1, kX, kZ, kY, {1, 1, 1}); });
  EXPECT_EQ(con.text(),
            "\nERROR: 3 nodes sent to DSet_Sphere_2_Plane not in counterclockwise order."
            "\n1:     0.0000E,    0.0000N"
            "\n2:     0.0000E,   90.0000N"
            "\n3:    90.0000E,    0.0000N" +
                kTraceback);
}

TEST_F(SphereTriangleS123, PlaneThroughTheCentrePassesTheOrderTest) {
  // d = 0 is not clockwise; with these nodes the area test then finds the
  // node sum across the plane exactly 0.
  ConsoleCapture con("\n");
  expect_stop([] { s123(1, kX, kY, {-1, 0, 0}, {0, 1, 1}); });
  EXPECT_EQ(con.text(), "\nERROR: Spherical triangle has non-positive area." + kTraceback);
}

TEST_F(SphereTriangleS123, CacheIsRefilledOnlyOnANewElementNumber) {
  S123 first = s123(7, kX, kY, kZ, {1, 1, 1});
  ck_S123_Cache cached = ck_s123_cache();
  EXPECT_EQ(cached.element, 7);
  // (kY - kX) x (kZ - kX) = (1, 1, 1), whose length is sqrt(3).
  EXPECT_NEAR(cached.two_area, std::sqrt(3.0), 1e-15);
  // Another, clockwise triangle under the same number: no check, no refill.
  S123 again = s123(7, kX, kZ, kY, {1, 1, 1});
  EXPECT_EQ(ck_s123_cache().nu, cached.nu);
  EXPECT_EQ(ck_s123_cache().two_area, cached.two_area);
  EXPECT_EQ(first.code, 'I');
  (void)again;
  // A new number refills it.
  Uvec a = lonlat(0, 0), b = lonlat(1, 0), c = lonlat(0, 1);
  s123(8, a, b, c, unit(a + b + c));
  EXPECT_EQ(ck_s123_cache().element, 8);
  EXPECT_NE(ck_s123_cache().two_area, cached.two_area);
}

TEST_F(SphereTriangleArea, CounterClockwiseOnly) {
  // This is the flat triangle through the nodes, 0.866; the octant of the unit sphere itself
  // covers pi/2 = 1.571.
  EXPECT_EQ(DSphere_Triangle_Area(kX, kY, kZ), 0.5 * std::sqrt(3.0));
  // Clockwise nodes, a repeated node, and nodes in one plane with the centre: the last two give
  // exactly zero, which is refused like a negative area.
  for (auto nodes : {std::array<Uvec, 3>{kX, kZ, kY}, std::array<Uvec, 3>{kX, kX, kY},
                     std::array<Uvec, 3>{kX, kY, Uvec{-1, 0, 0}}}) {
    ConsoleCapture con("\n");
    expect_stop([&] { DSphere_Triangle_Area(nodes[0], nodes[1], nodes[2]); });
    EXPECT_EQ(con.text(), "\nERROR: Spherical triangle has non-positive area." + kTraceback);
  }
}

// ---------------------------------------------------------- nodal functions --

struct Element {
  Uvec u[3];
};

// The second node is moved east and a little north, the third due north, which keeps the order
// counterclockwise. Latitudes end at 75 degrees, short of the pole, where the local south
// direction cannot be computed and the run would stop.
Element random_element(std::mt19937& rng) {
  std::uniform_real_distribution<double> lon(-170, 170), lat(-70, 70), off(0.5, 5.0);
  double lo = lon(rng), la = lat(rng);
  return {{lonlat(lo, la), lonlat(lo + off(rng), la + off(rng) / 4), lonlat(lo, la + off(rng))}};
}

// A point of the element at weights (a, b, 1 - a - b) of its nodes.
Uvec point_in(const Element& el, double a, double b) {
  // The weighted sum lies in the flat triangle and is scaled back to the sphere. It is inside the
  // element only if no weight is negative, so callers keep a + b at most 1.
  return unit(a * el.u[0] + b * el.u[1] + (1 - a - b) * el.u[2]);
}

struct Velocity {
  double south = 0, east = 0;
};
// Sums the node velocities through the table: nf_index takes a node from 1 to 3, then 1 or 2 for
// that node's south or east part, then 1 or 2 for the resulting south or east component. The cross
// terms are needed because south and east point in different directions at different nodes.
Velocity interpolate(const ck_Nodal_Functions& nf, const Velocity v[3]) {
  Velocity r;
  for (int i = 1; i <= 3; ++i) {
    r.south += nf[nf_index(i, 1, 1)] * v[i - 1].south + nf[nf_index(i, 2, 1)] * v[i - 1].east;
    r.east += nf[nf_index(i, 1, 2)] * v[i - 1].south + nf[nf_index(i, 2, 2)] * v[i - 1].east;
  }
  return r;
}
// omega x u is tangent to the sphere at u, so its south and east parts hold the whole vector.
Velocity rigid(const Uvec& omega, const Uvec& u) {
  Uvec v = cross(omega, u);
  return {dot(v, south_at(u)), dot(v, east_at(u))};
}

TEST_F(NodalFunctions, RigidRotationIsReproducedEverywhere) {
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> w(-1, 1), frac(0.0, 1.0);
  for (int t = 0; t < 50; ++t) {
    Element el = random_element(rng);
    Uvec omega{w(rng), w(rng), w(rng)};
    Velocity v[3] = {rigid(omega, el.u[0]), rigid(omega, el.u[1]), rigid(omega, el.u[2])};
    for (int k = 0; k < 10; ++k) {
      // Scaling b by 1 - a keeps the third weight from going negative: a = 0.6 and a draw of 0.5
      // give b = 0.2 and a third weight of 0.2.
      double a = frac(rng), b = frac(rng) * (1 - a);
      Uvec p = point_in(el, a, b);
      ck_Nodal_Functions nf;
      DNodal_Functions_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], p, nf);
      Velocity got = interpolate(nf, v), want = rigid(omega, p);
      EXPECT_NEAR(got.south, want.south, 1e-13);
      EXPECT_NEAR(got.east, want.east, 1e-13);
      double speed, ss, se;
      DVelocity_Size_in_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], v[0].south, v[0].east,
                                     v[1].south, v[1].east, v[2].south, v[2].east, p, speed, ss,
                                     se);
      EXPECT_NEAR(speed, DVec_Length(cross(omega, p)), 1e-13);
    }
  }
}

TEST_F(NodalFunctions, ReproduceNodalValuesAtTheNodes) {
  std::mt19937 rng(10);
  std::uniform_real_distribution<double> val(-30, 30);
  Element el = random_element(rng);
  Velocity v[3] = {{val(rng), val(rng)}, {val(rng), val(rng)}, {val(rng), val(rng)}};
  for (int k = 0; k < 3; ++k) {
    ck_Nodal_Functions nf;
    // At a node its own two diagonal entries must come out as 1 and the others as 0, or the
    // unrelated node velocities would mix.
    DNodal_Functions_3Node_Sphere(1, el.u[0], el.u[1], el.u[2], el.u[k], nf);
    Velocity got = interpolate(nf, v);
    EXPECT_NEAR(got.south, v[k].south, 1e-12);
    EXPECT_NEAR(got.east, v[k].east, 1e-12);
    // The speed routine takes the node's own value, exactly.
    double speed, ss, se;
    DVelocity_Size_in_3Node_Sphere(1, el.u[0], el.u[1], el.u[2], v[0].south, v[0].east, v[1].south,
                                   v[1].east, v[2].south, v[2].east, el.u[k], speed, ss, se);
    EXPECT_EQ(speed, std::sqrt(v[k].south * v[k].south + v[k].east * v[k].east));
  }
}

// Finite differences of the tables and of the speed along colatitude and
// longitude.
TEST_F(NodalDerivatives, MatchFiniteDifferences) {
  std::mt19937 rng(12);
  std::uniform_real_distribution<double> val(-30, 30), frac(0.1, 0.8);
  // Dividing by 2h raises rounding errors of about 1e-16 to about 1e-10, and the truncation error
  // falls with h squared, so both stay below the 1e-7 bound.
  const double h = 1e-6;
  for (int t = 0; t < 20; ++t) {
    Element el = random_element(rng);
    Velocity v[3] = {{val(rng), val(rng)}, {val(rng), val(rng)}, {val(rng), val(rng)}};
    // The narrower range keeps the three weights at or above 0.1, 0.02 and 0.04, so a step of h
    // does not cross a side.
    double a = frac(rng), b = frac(rng) * (1 - a);
    Uvec p = point_in(el, a, b);
    double theta, phi;
    DUvec_to_ThetaPhi(p, theta, phi);
    ck_Nodal_Derivatives dnf;
    DNodal_Derivatives_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], p, dnf);
    double speed, ss, se;
    DVelocity_Size_in_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], v[0].south, v[0].east,
                                   v[1].south, v[1].east, v[2].south, v[2].east, p, speed, ss, se);
    for (int x = 1; x <= 2; ++x) {
      Uvec plus, minus;
      DThetaPhi_to_Uvec(theta + (x == 1 ? h : 0), phi + (x == 2 ? h : 0), plus);
      DThetaPhi_to_Uvec(theta - (x == 1 ? h : 0), phi - (x == 2 ? h : 0), minus);
      ck_Nodal_Functions fp, fm;
      DNodal_Functions_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], plus, fp);
      DNodal_Functions_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], minus, fm);
      // dnf holds the 12 colatitude derivatives first and the 12 longitude ones after them, in the
      // order of the function table: k = 5 with x = 2 reads dnf[17].
      for (std::size_t k = 0; k < 12; ++k)
        EXPECT_NEAR(dnf[k + 12 * (x - 1)], (fp[k] - fm[k]) / (2 * h), 1e-7) << k << " " << x;
      double sp, sm, dummy1, dummy2;
      DVelocity_Size_in_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], v[0].south, v[0].east,
                                     v[1].south, v[1].east, v[2].south, v[2].east, plus, sp, dummy1,
                                     dummy2);
      DVelocity_Size_in_3Node_Sphere(t + 1, el.u[0], el.u[1], el.u[2], v[0].south, v[0].east,
                                     v[1].south, v[1].east, v[2].south, v[2].east, minus, sm,
                                     dummy1, dummy2);
      double slope = (sp - sm) / (2 * h);
      // The gradient is per unit of distance. A radian of longitude covers only sin(theta), so the
      // eastward slope is divided by it: at theta = 30 degrees the slope doubles. The bound is
      // relative for gradients above 1 and absolute below.
      if (x == 1)
        EXPECT_NEAR(ss, slope, 1e-7 * std::max(1.0, std::abs(ss)));
      else
        EXPECT_NEAR(se, slope / std::sin(theta), 1e-7 * std::max(1.0, std::abs(se)));
    }
  }
}

TEST_F(VelocitySize, NoVelocityLeavesTheGradientAlone) {
  // Nonzero starting values show which outputs are written. The slope of a square root would
  // divide by the speed, which is 0 here, so the caller's gradient must come back unchanged.
  double speed = 5, ss = 11, se = 12;
  DVelocity_Size_in_3Node_Sphere(1, kX, kY, lonlat(45, 45), 0, 0, 0, 0, 0, 0, lonlat(30, 20), speed,
                                 ss, se);
  EXPECT_EQ(speed, 0.0);
  EXPECT_EQ(ss, 11);
  EXPECT_EQ(se, 12);
}

TEST_F(NodalCaches, EachIsRefilledOnlyOnItsOwnNewNumber) {
  Element a{{lonlat(0, 0), lonlat(2, 0), lonlat(0, 2)}};
  Element b{{lonlat(40, 10), lonlat(41, 10), lonlat(40, 11)}};
  Uvec p = point_in(a, 0.3, 0.3);
  ck_Nodal_Functions nf_a, nf_b;
  DNodal_Functions_3Node_Sphere(3, a.u[0], a.u[1], a.u[2], p, nf_a);
  EXPECT_EQ(ck_nodal_cache().element, 3);
  EXPECT_EQ(ck_nodal_derivative_cache().element, -999);  // untouched
  // Triangle b under the same number: the cached triangle a is used.
  DNodal_Functions_3Node_Sphere(3, b.u[0], b.u[1], b.u[2], p, nf_b);
  EXPECT_EQ(nf_a, nf_b);
  EXPECT_EQ(ck_nodal_cache().N[0], unit(a.u[0]));

  ck_Nodal_Derivatives d_a, d_b;
  // Number 3 is new to the derivative cache although the nodal cache already holds it, so this
  // call fills it from a and the next one reuses that.
  DNodal_Derivatives_3Node_Sphere(3, a.u[0], a.u[1], a.u[2], p, d_a);
  DNodal_Derivatives_3Node_Sphere(3, b.u[0], b.u[1], b.u[2], p, d_b);
  EXPECT_EQ(d_a, d_b);
  EXPECT_EQ(ck_nodal_derivative_cache().element, 3);

  // The speed routine refills the two caches independently.
  double speed, ss, se;
  DVelocity_Size_in_3Node_Sphere(4, b.u[0], b.u[1], b.u[2], 1, 2, 3, 4, 5, 6, p, speed, ss, se);
  EXPECT_EQ(ck_nodal_cache().element, 4);
  EXPECT_EQ(ck_nodal_derivative_cache().element, 4);
  EXPECT_EQ(ck_nodal_cache().N[0], unit(b.u[0]));
  EXPECT_EQ(ck_nodal_cache().T[1], south_at(unit(b.u[1])));
  EXPECT_EQ(ck_nodal_derivative_cache().P[2], east_at(unit(b.u[2])));

  // A number below 1 is never taken from the cache.
  DNodal_Functions_3Node_Sphere(0, a.u[0], a.u[1], a.u[2], p, nf_a);
  DNodal_Functions_3Node_Sphere(0, b.u[0], b.u[1], b.u[2], p, nf_b);
  EXPECT_EQ(ck_nodal_cache().N[0], unit(b.u[0]));
  // Had 0 been matched like 3 above, both calls would have returned a's table.
  EXPECT_NE(nf_a, nf_b);
}

TEST_F(NodalFunctions, Refusals) {
  const std::string pole = "\nERROR: DLocal_Theta was requested for N or S pole.";
  const std::string zero = "\nERROR: Cannot DMake_Uvec of (0.0D0, 0.0D0, 0.0D0).";
  Uvec a = lonlat(0, 0), b = lonlat(2, 0), c = lonlat(0, 2), inside = unit(a + b + c);
  struct Case {
    std::int32_t element;
    Uvec n1, p;
    std::string message;
  } cases[] = {
      {1, kZ, inside, pole},        // node at the pole
      {2, a, kZ, pole},             // point at the pole
      {3, a, Uvec{0, 0, 0}, zero},  // no point
      {4, Uvec{0, 0, 0}, inside, zero},
  };
  for (const auto& k : cases) {
    // The three routines get the same number in turn. A fill that stopped must not leave that
    // number in a cache: routines 0 and 2 both use the nodal cache, and the second has to refuse
    // the bad node again.
    for (int routine = 0; routine < 3; ++routine) {
      ConsoleCapture con("\n");
      expect_stop([&] {
        ck_Nodal_Functions nf;
        ck_Nodal_Derivatives dnf;
        double s, ss, se;
        if (routine == 0) DNodal_Functions_3Node_Sphere(k.element, k.n1, b, c, k.p, nf);
        if (routine == 1) DNodal_Derivatives_3Node_Sphere(k.element, k.n1, b, c, k.p, dnf);
        if (routine == 2)
          DVelocity_Size_in_3Node_Sphere(k.element, k.n1, b, c, 1, 1, 1, 1, 1, 1, k.p, s, ss, se);
      });
      EXPECT_EQ(con.text(), k.message + kTraceback) << k.element << " " << routine;
    }
  }
  // Nodes on one great circle through the centre have no dual basis.
  ConsoleCapture con("\n");
  expect_stop([&] {
    ck_Nodal_Functions nf;
    DNodal_Functions_3Node_Sphere(9, kX, kY, Uvec{-1, 0, 0}, lonlat(10, 1), nf);
  });
  EXPECT_EQ(con.text(), "\nERROR: Spherical triangle has non-positive area." + kTraceback);
}

}  // namespace
