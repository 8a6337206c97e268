#include "projection/uvec.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "projection/mp_constants.hpp"
#include "tests/support/console_capture.hpp"

namespace {

constexpr double kExactPi = 3.14159265358979323846;

void expect_near(const Uvec& a, const Uvec& b, double tol) {
  EXPECT_NEAR(a.x, b.x, tol);
  EXPECT_NEAR(a.y, b.y, tol);
  EXPECT_NEAR(a.z, b.z, tol);
}

Uvec lonlat(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

double wrap(double a) {  // into (-pi, pi]
  while (a > kExactPi) a -= 2 * kExactPi;
  while (a <= -kExactPi) a += 2 * kExactPi;
  return a;
}

TEST(VectorAlgebra, LengthUnitCrossDot) {
  EXPECT_EQ(DVec_Length({0, 0, 0}), 0.0);
  EXPECT_EQ(DVec_Length({3, 4, 12}), 13.0);
  Uvec u;
  DMake_Uvec({0, 0, 2}, u);
  EXPECT_EQ(u, (Uvec{0, 0, 1}));
  Uvec c;
  DCross({1, 0, 0}, {0, 1, 0}, c);
  EXPECT_EQ(c, (Uvec{0, 0, 1}));
  EXPECT_EQ(DDot({1, 2, 3}, {4, -5, 6}), 12.0);
}

TEST(VectorAlgebra, GreatCircleNormalOfClosePoints) {
  // Points a rounding apart, or a micro-radian: the normal is square to both.
  // Farther apart it is a x b itself.
  std::mt19937_64 g(20280128);
  std::uniform_real_distribution<double> lon(-180, 180), sine(-1, 1);
  for (int i = 0; i < 2000; ++i) {
    const Uvec a = lonlat(lon(g), std::asin(sine(g)) * 180 / kExactPi);
    Uvec b = a;
    b.x = std::nextafter(a.x, 2.0);
    if (i % 2 == 1) b = lonlat(std::atan2(a.y, a.x) * 180 / kExactPi + 5e-5, std::asin(a.z) * 180 / kExactPi);
    const Uvec n = unit(great_circle_normal(a, b));
    EXPECT_LT(std::fabs(dot(n, a)), 1e-15) << i;
    EXPECT_LT(std::fabs(dot(n, b)), 1e-15) << i;
  }
  const Uvec a = lonlat(10, 20), b = lonlat(10.1, 20);
  EXPECT_EQ(great_circle_normal(a, b), cross(a, b));
  EXPECT_EQ(great_circle_normal(a, a), (Uvec{0, 0, 0}));
}

TEST(LocalDirections, EastAndNorthAwayFromAndAtThePoles) {
  Uvec north, east;
  DLocal_North_East({1, 0, 0}, north, east);
  expect_near(east, {0, 1, 0}, 0);
  expect_near(north, {0, 0, 1}, 0);
  DLocal_North_East({0, 0, 1}, north, east);
  EXPECT_EQ(east, (Uvec{0, 1, 0}));
  EXPECT_EQ(north, (Uvec{-1, 0, 0}));
  // Within the pole tolerance east stays perpendicular to the point.
  Uvec p = lonlat(30, 89.97);
  DLocal_North_East(p, north, east);
  EXPECT_NEAR(DDot(p, east), 0.0, 1e-16);
  EXPECT_NEAR(DVec_Length(east), 1.0, 1e-15);
  EXPECT_NEAR(DDot(north, east), 0.0, 1e-16);
  EXPECT_NEAR(DVec_Length(north), 1.0, 1e-15);

  Uvec south;
  DLocal_Theta(lonlat(90, 45), south);
  expect_near(south, {0, std::sqrt(0.5), -std::sqrt(0.5)}, 1e-15);
  DLocal_Phi(lonlat(90, 45), east);
  expect_near(east, {-1, 0, 0}, 1e-15);
}

TEST(Azimuths, EdgeCases) {
  EXPECT_NEAR(DRelative_Compass({1, 0, 0}, {0, 1, 0}), kExactPi / 2, 1e-15);
  EXPECT_NEAR(DRelative_Compass({0, 0, 1}, {1, 0, 0}), kExactPi, 1e-15);
  EXPECT_EQ(DRelative_Compass({1, 0, 0}, {1, 0, 0}), 0.0);
  EXPECT_EQ(DRelative_Compass({1, 0, 0}, {-1, 0, 0}), 0.0);
  // Parallel in floating point but not equal: 0, no stop.
  EXPECT_EQ(DRelative_Compass({1, 0, 0}, {0.9999999999999999, 0, 0}), 0.0);

  EXPECT_NEAR(DCompass({1, 0, 0}, {0, 1, 0}), kExactPi / 2, 1e-15);
  EXPECT_NEAR(DCompass({1, 0, 0}, {0, 0, 1}), 0.0, 1e-15);
  EXPECT_NEAR(DAzimuth_of_Vector({1, 0, 0}, {0, 0, -1}), kExactPi, 1e-15);
  EXPECT_NEAR(DAzimuth_of_Vector({1, 0, 0}, {0, -2, 0}), -kExactPi / 2, 1e-15);
  EXPECT_EQ(DAzimuth_of_Vector({1, 0, 0}, {5, 0, 0}), 0.0);

  EXPECT_NEAR(DArc_Distance({1, 0, 0}, {0, 1, 0}), kExactPi / 2, 1e-15);
  EXPECT_EQ(DArc_Distance({1, 0, 0}, {-1, 0, 0}), kExactPi);
}

TEST(Travel, NorthFromTheEquatorReachesThePole) {
  Uvec pole, end;
  DTravel_Uvec(0.0, {1, 0, 0}, mp::kPiOver2, pole, end);
  expect_near(end, {0, 0, 1}, 1e-14);
  EXPECT_EQ(pole, (Uvec{0, -1, 0}));
}

// Leaving s by azimuth a for arc r and measuring back gives a and r, also
// within the pole tolerance, where a fixed east that were not made
// perpendicular to s would bend the path into a small circle.
TEST(Travel, MeasuringBackGivesAzimuthAndArc) {
  std::mt19937_64 rng(20261221);
  std::uniform_real_distribution<double> uni(0.0, 1.0);
  for (int k = 0; k < 3000; ++k) {
    double lon = 360 * uni(rng) - 180;
    double lat = k % 3 == 0 ? (k % 2 ? 1 : -1) * (90 - 0.05 * uni(rng)) : 180 * uni(rng) - 90;
    Uvec s = lonlat(lon, lat);
    double a = 2 * kExactPi * uni(rng) - kExactPi;
    double r = 0.01 + (kExactPi - 0.02) * uni(rng);
    Uvec pole, end;
    DTravel_Uvec(a, s, r, pole, end);
    EXPECT_NEAR(DArc_Distance(s, end), r, 1e-10) << lon << " " << lat;
    EXPECT_NEAR(wrap(DRelative_Compass(s, end) - a), 0.0, 1e-10) << lon << " " << lat;
    EXPECT_NEAR(DDot(pole, s), 0.0, 1e-15);
  }
}

TEST(PointAlongGreat, HalfwayUsesTheBackBearing) {
  Uvec A = lonlat(0, 0), B = lonlat(90, 0);
  Uvec C;
  double az;
  DPoint_Along_Great(A, B, 0.5, C, az);
  expect_near(C, lonlat(45, 0), 1e-15);
  EXPECT_NEAR(az, kExactPi / 2, 1e-13);
  EXPECT_EQ(az, mp::kPi + DRelative_Compass(C, A));  // the reverse of the bearing back to A
  DPoint_Along_Great(A, B, 0.49, C, az);
  EXPECT_EQ(az, DRelative_Compass(C, B));
  EXPECT_NEAR(az, kExactPi / 2, 1e-13);
}

TEST(Conversions, PolesAndTheDateLine) {
  double lon = 0, lat = 0;
  DUvec_to_LonLat({-1, 0, 0}, lon, lat);
  EXPECT_NEAR(lon, 180.0, 1e-12);
  EXPECT_GT(lon, 0.0);
  EXPECT_NEAR(lat, 0.0, 1e-13);
  DUvec_to_LonLat({0, 0, -1}, lon, lat);
  EXPECT_EQ(lon, 0.0);
  EXPECT_NEAR(lat, -90.0, 1e-12);
  DUvec_to_LonLat({0, 0, 1}, lon, lat);
  EXPECT_EQ(lat, 90.0);

  double theta, phi;
  DUvec_to_ThetaPhi({0, 0, -2}, theta, phi);
  EXPECT_EQ(theta, mp::kPi);
  EXPECT_EQ(phi, 0.0);
  DUvec_to_ThetaPhi({0, 1, 0}, theta, phi);
  EXPECT_NEAR(theta, kExactPi / 2, 1e-15);
  EXPECT_NEAR(phi, kExactPi / 2, 1e-15);

  DThetaPhi_to_LonLat(4.0, 190 * mp::kDegToRad, lon, lat);
  EXPECT_EQ(lat, -90.0);
  EXPECT_NEAR(lon, -170.0, 1e-12);
  DThetaPhi_to_LonLat(0.5, -200 * mp::kDegToRad, lon, lat);
  EXPECT_NEAR(lon, 160.0, 1e-12);
  DLonLat_to_ThetaPhi(-30, 60, theta, phi);
  EXPECT_EQ(theta, 30.0 * mp::kDegToRad);
  EXPECT_EQ(phi, -30.0 * mp::kDegToRad);

  Uvec u;
  DThetaPhi_to_Uvec(kExactPi / 2, 0, u);
  expect_near(u, {1, 0, 0}, 1e-16);
  u = lonlat(90, 0);
  expect_near(u, {0, 1, 0}, 1e-14);
  u = lonlat(0, 90);
  EXPECT_EQ(u, (Uvec{0, 0, 1}));
}

TEST(SmallNumerics, Mod360AndCeiling) {
  EXPECT_EQ(DMod_360(-30), 330);
  EXPECT_EQ(DMod_360(725), 5);
  EXPECT_EQ(DMod_360(-800), -80);
  EXPECT_EQ(DCeiling(2.0), 2);
  EXPECT_EQ(DCeiling(2.1), 3);
  EXPECT_EQ(DCeiling(-2.7), -2);
  EXPECT_EQ(DCeiling(0.0), 0);
}

struct StopCase {
  const char* name;
  void (*call)();
  const char* message;
};

const StopCase stop_cases[] = {
    {"zero vector", [] { Uvec u; DMake_Uvec({0, 0, 0}, u); },
     " ERROR: Cannot DMake_Uvec of (0.0D0, 0.0D0, 0.0D0)."},
    {"phi at pole", [] { Uvec e; DLocal_Phi({0, 0, -1}, e); },
     " ERROR: DLocal_Phi was requested for N or S pole."},
    {"theta at pole", [] { Uvec s; DLocal_Theta({0, 0, 1}, s); },
     " ERROR: DLocal_Theta was requested for N or S pole."},
    {"vector azimuth at pole", [] { DAzimuth_of_Vector({0, 0, 1}, {1, 0, 0}); },
     " ERROR: DLocal_Theta was requested for N or S pole."},
    {"compass at pole", [] { DCompass({0, 0, 1}, {1, 0, 0}); },
     " ERROR: DCompass undefined at N or S pole.  Use DRelative_Compass."},
    {"compass to itself", [] { DCompass({0, 1, 0}, {0, 1, 0}); },
     " ERROR: DCompass bearing from point to itself undefined."},
    {"compass to antipode", [] { DCompass({0, 1, 0}, {0, -1, 0}); },
     " ERROR: DCompass bearing from point to antipode undefined."},
    {"latitude above 90", [] { Uvec u; DLonLat_to_Uvec(0, 90.0000001, u); },
     " ERROR: Latitude outside legal range."},
    {"latitude below -90", [] { double t, p; DLonLat_to_ThetaPhi(0, -90.5, t, p); },
     " ERROR: Latitude outside legal range."},
};

TEST(UnitVectorStops, EachRefusalWritesItsMessageAndStops) {
  for (const StopCase& c : stop_cases) {
    ConsoleCapture con("\n");
    rt::RunStop stop = expect_stop(c.call);
    EXPECT_EQ(stop.status, 0) << c.name;
    EXPECT_EQ(con.first_record(), c.message) << c.name;
    EXPECT_NE(con.text().find("Traceback was called"), std::string::npos) << c.name;
  }
}

// ------------------------------------------------------ circle intersection --

struct Meet {
  bool overlap = false;
  std::int32_t count = -1;
  Uvec p1, p2;
};

Meet meet(Uvec pole1, double cos1, Uvec s1, Uvec e1, Uvec pole2, double cos2, Uvec s2,
          Uvec e2) {
  Meet m;
  DCircles_Intersect(pole1, cos1, s1, e1, pole2, cos2, s2, e2, m.overlap, m.count, m.p1, m.p2);
  return m;
}
Meet meet_whole(Uvec pole1, double cos1, Uvec pole2, double cos2) {
  return meet(pole1, cos1, pole1, pole1, pole2, cos2, pole2, pole2);
}

TEST(CirclesIntersect, WholeCircles) {
  Uvec z{0, 0, 1}, x{1, 0, 0};
  Meet m = meet_whole(z, 0, x, 0);
  EXPECT_FALSE(m.overlap);
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, -m.p2, 1e-15);
  for (const Uvec& p : {m.p1, m.p2}) {
    EXPECT_NEAR(DDot(p, z), 0, 1e-12);
    EXPECT_NEAR(DDot(p, x), 0, 1e-12);
  }
  // Small circles that cross.
  Uvec q = lonlat(20, 60);
  m = meet_whole(z, 0.5, q, 0.8);
  ASSERT_EQ(m.count, 2);
  for (const Uvec& p : {m.p1, m.p2}) {
    EXPECT_NEAR(DDot(p, z), 0.5, 1e-12);
    EXPECT_NEAR(DDot(p, q), 0.8, 1e-12);
  }
  // Parallel circles about one pole, a circle of cosine 1, circles apart.
  EXPECT_EQ(meet_whole(z, 0.3, z, 0.4).count, 0);
  EXPECT_EQ(meet_whole(z, 1.0, x, 0).count, 0);
  EXPECT_EQ(meet_whole(z, 0.9, x, 0.9).count, 0);
  // One circle twice.
  m = meet_whole(z, 0.2, z, 0.2);
  EXPECT_TRUE(m.overlap);
  EXPECT_EQ(m.count, 2);
  m = meet_whole(z, 0.2, -z, -0.2);
  EXPECT_TRUE(m.overlap);
}

// Poles that differ by rounding only: K rounds to 1 and the circles are taken
// as one circle, never the determinant stop.
TEST(CirclesIntersect, NearlyEqualPolesAreOnePole) {
  std::mt19937_64 rng(7);
  std::uniform_real_distribution<double> uni(-1.0, 1.0);
  for (int k = 0; k < 500; ++k) {
    Uvec p = unit({uni(rng), uni(rng), uni(rng)});
    double separation = (k % 5 + 1) * 4e-9;  // up to 2e-8, past the 1.4e-9 of one pole
    Uvec q = unit(p + separation * unit(cross(p, {uni(rng), uni(rng), uni(rng)})));
    EXPECT_TRUE(meet_whole(p, 0, q, 0).overlap);
    EXPECT_TRUE(meet_whole(p, 0.3, -q, -0.3).overlap);
    EXPECT_EQ(meet_whole(p, 0.3, q, 0.31).count, 0);
  }
}

TEST(CirclesIntersect, ArcsOfOneCircle) {
  Uvec z{0, 0, 1};
  auto eq = [](double lon) { return lonlat(lon, 0); };
  // About the north pole arcs run eastward.  Arc 1 from 0 to 90 E, arc 2 from
  // 45 E to 135 E: they share 45 E to 90 E.
  Meet m = meet(z, 0, eq(0), eq(90), z, 0, eq(45), eq(135));
  EXPECT_TRUE(m.overlap);
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(45), 1e-15);
  expect_near(m.p2, eq(90), 1e-15);
  // The other way round.
  m = meet(z, 0, eq(45), eq(135), z, 0, eq(0), eq(90));
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(45), 1e-15);
  expect_near(m.p2, eq(90), 1e-15);
  // Arc 2 inside arc 1.
  m = meet(z, 0, eq(0), eq(90), z, 0, eq(10), eq(20));
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(10), 1e-15);
  expect_near(m.p2, eq(20), 1e-15);
  // Arcs across the date line: 170 E to 170 W and 175 W to 160 W share
  // 175 W to 170 W.
  m = meet(z, 0, eq(170), eq(-170), z, 0, eq(-175), eq(-160));
  EXPECT_TRUE(m.overlap);
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(-175), 1e-15);
  expect_near(m.p2, eq(-170), 1e-15);
  // Arcs that only touch, and arcs apart.
  m = meet(z, 0, eq(0), eq(90), z, 0, eq(90), eq(120));
  EXPECT_FALSE(m.overlap);
  EXPECT_EQ(m.count, 1);
  expect_near(m.p1, eq(90), 0);
  EXPECT_EQ(meet(z, 0, eq(0), eq(40), z, 0, eq(50), eq(120)).count, 0);
  // An arc on a whole circle.
  m = meet(z, 0, z, z, z, 0, eq(10), eq(20));
  EXPECT_TRUE(m.overlap);
  expect_near(m.p1, eq(10), 0);
  expect_near(m.p2, eq(20), 0);
}

TEST(CirclesIntersect, ArcsOfOneCircleWithOppositePoles) {
  Uvec z{0, 0, 1};
  auto eq = [](double lon) { return lonlat(lon, 0); };
  // About the south pole an arc runs westward: from 135 E to 45 E covers
  // 45 E to 135 E.  Arc 1 (north pole) 0 to 90 E shares 45 E to 90 E.
  Meet m = meet(z, 0, eq(0), eq(90), -z, 0, eq(135), eq(45));
  EXPECT_TRUE(m.overlap);
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(45), 1e-15);
  expect_near(m.p2, eq(90), 1e-15);
  // Arc 2 (45 E to 60 E, written 60 E to 45 E) inside arc 1.
  m = meet(z, 0, eq(0), eq(90), -z, 0, eq(60), eq(45));
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(60), 1e-15);
  expect_near(m.p2, eq(45), 1e-15);
  // Arc 2 covers -30 E to 30 E: shared 0 to 30 E.
  m = meet(z, 0, eq(0), eq(90), -z, 0, eq(30), eq(-30));
  ASSERT_EQ(m.count, 2);
  expect_near(m.p1, eq(0), 1e-15);
  expect_near(m.p2, eq(30), 1e-15);
  // Apart.
  EXPECT_EQ(meet(z, 0, eq(0), eq(40), -z, 0, eq(120), eq(50)).count, 0);
  // Different circles about opposite poles do not meet.
  EXPECT_EQ(meet_whole(z, 0.2, -z, 0.2).count, 0);
}

TEST(CirclesIntersect, ArcsKeepOnlyTheirCrossings) {
  Uvec z{0, 0, 1}, x{1, 0, 0};
  // Whole equator against the meridian circle through 0 and 180: crossings
  // at (0, 1, 0) and (0, -1, 0).  Limit circle 2 (pole x) to an arc through
  // (0, -1, 0) only.  About x the arc runs counter-clockwise: from -z to
  // -y to z... choose start = -z, end = z via -y.
  Uvec ny{0, -1, 0}, py{0, 1, 0};
  Meet m = meet(z, 0, z, z, x, 0, {0, 0, -1}, {0, 0, 1});
  ASSERT_EQ(m.count, 1);
  EXPECT_NEAR(DDot(m.p1, z), 0, 1e-12);
  EXPECT_NEAR(DDot(m.p1, x), 0, 1e-12);
  // It is whichever of the two lies on the arc: check by the arc's sense.
  bool on_ny = DVec_Length(m.p1 - ny) < 1e-12;
  bool on_py = DVec_Length(m.p1 - py) < 1e-12;
  EXPECT_TRUE(on_ny != on_py);
  // The reversed arc keeps the other crossing.
  Meet r = meet(z, 0, z, z, x, 0, {0, 0, 1}, {0, 0, -1});
  ASSERT_EQ(r.count, 1);
  expect_near(r.p1, -m.p1, 1e-12);
  // An equator arc from 80 E to 100 E holds only the crossing at 90 E, which
  // comes back as point1 although it is the second candidate or the first.
  m = meet(z, 0, lonlat(80, 0), lonlat(100, 0), x, 0, x, x);
  ASSERT_EQ(m.count, 1);
  expect_near(m.p1, py, 1e-12);
  m = meet(x, 0, x, x, z, 0, lonlat(80, 0), lonlat(100, 0));
  ASSERT_EQ(m.count, 1);
  expect_near(m.p1, py, 1e-12);
  // With circle 2 limited to the half away from 90 E, nothing is kept.
  Uvec keep_ny = on_ny ? Uvec{0, 0, -1} : Uvec{0, 0, 1};
  Uvec keep_ny_end = -keep_ny;
  EXPECT_EQ(meet(z, 0, lonlat(80, 0), lonlat(100, 0), x, 0, keep_ny, keep_ny_end).count, 0);
}

// Circles that touch: the one common point.
TEST(CirclesIntersect, TouchingCircles) {
  Uvec z{0, 0, 1}, x{1, 0, 0};
  Meet m = meet_whole(z, 0, x, 1.0 - 1e-17);  // cos rounds to 1: no circle
  EXPECT_EQ(m.count, 0);
  m = meet_whole(z, 0.6, -z, 0.6);
  EXPECT_EQ(m.count, 0);
}

}  // namespace
