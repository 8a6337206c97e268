/*
 * Checks the mapping from unit vectors on the sphere to map-plane metres against a reference
 * table, closed-form distances and random sampling. The DSet_ calls leave their results in one
 * shared state, and the mapping, scale and reach calls are never told the projection, so a set-up
 * must come first and the next one replaces it. Tests that compare projections hold the set-ups as
 * lambdas and run them one at a time, reading the state before the next call. The last test is the
 * exception: it needs a state that no DSet_ call has touched.
 */
#include "projection/forward.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "projection/mp_constants.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "projection/setup.hpp"
#include "tests/support/console_capture.hpp"

namespace {

constexpr double kExactPi = 3.14159265358979323846;
constexpr double kR = 6371000.0;
constexpr double kDeg = kExactPi / 180;

// Longitude comes first and both angles are in degrees, so ll(90, 0) is {0, 1, 0} up to rounding.
Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

struct Reference {
  std::string name;
  int number;
  // All in degrees; set_up turns angle into radians before it reaches a DSet_ call.
  double p_lon, p_lat, axis_lon, axis_lat, angle;
  // True when x and y are given in the cone's own frame, so the output rotation must be undone
  // before comparing.
  bool oblique;
  double lon, lat, x, y;
};

std::vector<Reference> read_reference() {
  std::ifstream in(std::string(RT_TEST_DATA) + "/proj_reference.csv");
  std::vector<Reference> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    // With blanks for commas, >> can split the fields. A name must therefore hold no blank, and an
    // empty field would shift all those after it.
    std::replace(line.begin(), line.end(), ',', ' ');
    std::istringstream f(line);
    Reference r;
    int oblique = 0;
    f >> r.name >> r.number >> r.p_lon >> r.p_lat >> r.axis_lon >> r.axis_lat >> r.angle >>
        oblique >> r.lon >> r.lat >> r.x >> r.y;
    r.oblique = oblique != 0;
    // A short or malformed row leaves the stream failed and is dropped silently; the row counts in
    // AgreesWithProj keep a damaged table from passing.
    if (f) rows.push_back(r);
  }
  return rows;
}

void set_up(const Reference& r) {
  const Uvec P = ll(r.p_lon, r.p_lat);
  const Uvec axis = ll(r.axis_lon, r.axis_lat);
  const double angle = r.angle * kDeg;
  switch (r.number) {
    case 1: return DSet_Mercator(kR, P, angle);
    case 2: return DSet_Lambert_Conformal_Conic(kR, P, axis, angle);
    case 3: return DSet_Albers_Equal_Area_Conic(kR, P, axis, angle);
    case 4: return DSet_Polyconic(kR, P, axis);
    case 5: return DSet_Geometric_Conic(kR, P, axis);
    case 6: return DSet_Stereographic(kR, P);
    case 7: return DSet_Lambert_Azimuthal_Equal_Area(kR, P);
    case 8: return DSet_Azimuthal_Equidistant(kR, P);
    case 9: return DSet_Orthographic(kR, P);
    // Number 10 and any number outside 1 to 9 land here.
    default: return DSet_Gnomonic(kR, P);
  }
}

// Every row of the PROJ table, inside the rind, to a millimetre.  Oblique
// cones are compared before the output rotation, in the cone's own frame.
TEST(ForwardProjection, AgreesWithProj) {
  const std::vector<Reference> rows = read_reference();
  // A missing file yields no rows, and the loop below would then pass without checking anything.
  ASSERT_GT(rows.size(), 150u);
  std::map<int, int> per_projection;
  for (const Reference& r : rows) {
    set_up(r);
    const Uvec p = ll(r.lon, r.lat);
    ASSERT_NE(DRind_InOut(p), 'O') << r.name << " " << r.lon << " " << r.lat;
    double x, y;
    DUvec_to_L3(p, x, y);
    if (r.oblique) {
      // The four numbers are stored by columns: {0, 1, -1, 0} takes (1, 0) to (0, 1). X and Y are
      // both computed before x is overwritten, since Y needs the old x.
      const mp_Rotation& q = mp_state().mp_output_rotation_inverse;
      const double X = q[0] * x + q[2] * y, Y = q[1] * x + q[3] * y;
      x = X;
      y = Y;
    }
    EXPECT_NEAR(x, r.x, 1e-3) << r.name << " " << r.lon << " " << r.lat;
    EXPECT_NEAR(y, r.y, 1e-3) << r.name << " " << r.lon << " " << r.lat;
    ++per_projection[r.number];
  }
  // Indexing the map creates a zero for a projection absent from the table, so a missing one fails
  // here instead of going unnoticed.
  for (int n = 1; n <= 10; ++n) EXPECT_GE(per_projection[n], 8) << n;
}

// The output rotation turns the map so that north at P points up.
TEST(ForwardProjection, NorthAtThePointIsUp) {
  const Uvec P = ll(20, 35);
  const Uvec axis = ll(40, 75);
  const std::vector<std::function<void()>> setups = {
      [&] { DSet_Mercator(kR, P, 1.1); },
      [&] { DSet_Lambert_Conformal_Conic(kR, P, axis, 0.2); },
      [&] { DSet_Albers_Equal_Area_Conic(kR, P, axis, 0); },
      [&] { DSet_Polyconic(kR, P, axis); },
      [&] { DSet_Geometric_Conic(kR, P, axis); },
      [&] { DSet_Stereographic(kR, P); },
      [&] { DSet_Gnomonic(kR, P); }};
  for (const auto& s : setups) {
    s();
    double x0, y0, x, y;
    DUvec_to_L3(P, x0, y0);
    // A hundredth of a degree is about 1112 m on this sphere, so y must grow by more than 1000 m
    // while x may drift by only about 1.1 m.
    DUvec_to_L3(ll(20, 35.01), x, y);
    EXPECT_NEAR(x - x0, 0.0, 1e-3 * (y - y0)) << mp_state().mp_projection_name;
    EXPECT_GT(y - y0, 1000.0) << mp_state().mp_projection_name;
  }
}

TEST(ForwardProjection, MercatorEdgeCases) {
  // The angle pi/2 lays the equator along x, so a quarter turn east lands at R pi/2 = 10007543.398
  // m with y = 0.
  DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2);
  double x, y;
  DUvec_to_L3({0, 1, 0}, x, y);
  EXPECT_NEAR(x, 10007543.398, 1e-3);
  EXPECT_NEAR(y, 0.0, 1e-3);
  DUvec_to_L3(ll(0, 60), x, y);
  EXPECT_NEAR(x, 0.0, 1e-6);
  // R ln tan(45 + 60/2 degrees) = 6371000 * 1.3169579.
  EXPECT_NEAR(y, 8390338.76, 1e-2);
  // The poles stay finite.
  DUvec_to_L3({0, 0, 1}, x, y);
  EXPECT_GT(y, 1e9);
  DUvec_to_L3({0, 0, -1}, x, y);
  // The south pole is pinned to minus the largest finite double, while the north pole need only
  // exceed 1e9.
  EXPECT_EQ(y, -1.7976931348623157e308);
}

// A line crossing the seam is continued past it.
TEST(ForwardProjection, NearContinuesAcrossTheSeam) {
  DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2);
  const Uvec p = ll(179.85, 10);
  double x, y, xn, yn;
  DUvec_to_L3(p, x, y);
  EXPECT_NEAR(x, kR * 179.85 * kDeg, 1e-6);
  DUvec_to_L3_Near(p, ll(-179.5, 10), xn, yn);
  // The reference lies across the seam at 180 degrees, so a full turn is taken off: 179.85 - 360 =
  // -180.15 degrees, or -3.14421 radians. A reference on the same side, as in the next call, must
  // leave x exactly unchanged.
  EXPECT_NEAR(xn, kR * -180.15 * kDeg, 1e-6);
  EXPECT_NEAR(xn / kR, -3.14421, 1e-5);
  EXPECT_NEAR(yn, y, 1e-6);
  DUvec_to_L3_Near(p, ll(179.5, 10), xn, yn);
  EXPECT_EQ(xn, x);
  // The cones continue likewise; the azimuthals ignore the reference.
  DSet_Lambert_Conformal_Conic(kR, ll(0, 40), {0, 0, 1}, 0);
  DUvec_to_L3(p, x, y);
  DUvec_to_L3_Near(p, ll(-179.5, 10), xn, yn);
  const mp_Lcc_Constants& c = mp_state().mp_cone_constants.lcc;
  // The apex is at (0, rho0) and a point's angle about it is n times its longitude. With n = sin
  // 40 degrees, about 0.643, even 180.15 degrees becomes about 116, so atan2 returns it without
  // wrapping.
  EXPECT_NEAR(std::atan2(x, c.rho0 - y), c.n * 179.85 * kDeg, 1e-12);
  EXPECT_NEAR(std::atan2(xn, c.rho0 - yn), c.n * -180.15 * kDeg, 1e-12);
  DUvec_to_L3_Near(p, {0, 0, 1}, xn, yn);  // reference on the cone axis: no continuation
  EXPECT_EQ(xn, x);
  DSet_Stereographic(kR, ll(0, 40));
  DUvec_to_L3(p, x, y);
  DUvec_to_L3_Near(p, ll(-179.5, 10), xn, yn);
  EXPECT_EQ(xn, x);
  EXPECT_EQ(yn, y);
}

TEST(ForwardProjection, FalseOriginAndAxisAzimuth) {
  const Uvec P = ll(10, 40), north = ll(10, 41);
  const Uvec axis{0, 0, 1};
  const std::vector<std::function<void()>> setups = {
      [&] { DSet_Mercator(kR, P, 1.0, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Lambert_Conformal_Conic(kR, P, axis, 0.2, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Albers_Equal_Area_Conic(kR, P, axis, 0.2, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Polyconic(kR, P, axis, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Geometric_Conic(kR, P, axis, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Stereographic(kR, P, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Lambert_Azimuthal_Equal_Area(kR, P, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Azimuthal_Equidistant(kR, P, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Orthographic(kR, P, 1000.0, 2000.0, kExactPi / 2); },
      [&] { DSet_Gnomonic(kR, P, 1000.0, 2000.0, kExactPi / 2); }};
  for (const auto& s : setups) {
    s();
    double x, y;
    DUvec_to_L3(P, x, y);
    EXPECT_NEAR(x, 1000.0, 1e-6) << mp_state().mp_projection_name;
    EXPECT_NEAR(y, 2000.0, 1e-6) << mp_state().mp_projection_name;
    DUvec_to_L3(north, x, y);
    // With the azimuth at pi/2, north runs toward negative x. One degree is about 111 km, so x
    // falls to about -110 km, below the limit of -99 km.
    EXPECT_LT(x, 1000.0 - 1e5) << mp_state().mp_projection_name;
    // The tolerance grows with the distance travelled, to about 11 m here, because a step north
    // need not map to a perfectly straight line along the axis.
    EXPECT_NEAR(y, 2000.0, 1e-6 + 1e-4 * (1000.0 - x)) << mp_state().mp_projection_name;
  }
}

TEST(ForwardProjection, AzimuthalDistances) {
  const Uvec P{1, 0, 0}, q{0, 0, 1};
  double x, y;
  DSet_Stereographic(kR, P);
  DUvec_to_L3(q, x, y);
  // The two points are a quarter circle apart: 2R tan(45 degrees) = 2R.
  EXPECT_NEAR(std::hypot(x, y), 2 * kR, 1e-6);
  DSet_Lambert_Azimuthal_Equal_Area(kR, P);
  DUvec_to_L3(q, x, y);
  // 2R sin(45 degrees) = R times the square root of 2.
  EXPECT_NEAR(std::hypot(x, y), 9009954.6, 0.05);
  DSet_Azimuthal_Equidistant(kR, P);
  DUvec_to_L3(q, x, y);
  EXPECT_NEAR(std::hypot(x, y), kR * kExactPi / 2, 1e-6);
  // At P and at its antipode: the origin.
  for (auto s : {DSet_Stereographic, DSet_Lambert_Azimuthal_Equal_Area, DSet_Azimuthal_Equidistant,
                 DSet_Gnomonic}) {
    // Calls through a function pointer get no default arguments, so the empty false origin and
    // azimuth are written out.
    s(kR, P, {}, {}, {});
    DUvec_to_L3(P, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
    DUvec_to_L3(-P, x, y);
    EXPECT_EQ(x, 0.0);
    EXPECT_EQ(y, 0.0);
  }
}

TEST(ForwardProjection, InverseScaleFactor) {
  DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2);
  // On an equatorial Mercator 1/k is the cosine of the latitude, here cos 60 degrees.
  EXPECT_NEAR(DInverse_Scale_Factor(ll(40, 60)), 0.5, 1e-15);
  DSet_Lambert_Conformal_Conic(kR, ll(10, 40), {0, 0, 1}, 0);
  EXPECT_NEAR(DInverse_Scale_Factor(ll(10, 40)), 1.0, 1e-12);
  // A zero gap makes the cone touch along latitude 40, so the scale is true at any longitude on
  // that parallel; away from it the map is enlarged and 1/k drops below 1.
  EXPECT_NEAR(DInverse_Scale_Factor(ll(-50, 40)), 1.0, 1e-12);
  EXPECT_LT(DInverse_Scale_Factor(ll(10, 60)), 1.0);
  DSet_Stereographic(kR, {1, 0, 0});
  // A quarter circle from the centre k = 2 / (1 + cos 90 degrees) = 2.
  EXPECT_NEAR(DInverse_Scale_Factor({0, 1, 0}), 0.5, 1e-15);
  DSet_Albers_Equal_Area_Conic(kR, ll(10, 40), {0, 0, 1}, 0.3);
  // Exactly 1 is expected away from the projection point too, for this cone and for the Gnomonic
  // below: they report no local scale.
  EXPECT_EQ(DInverse_Scale_Factor(ll(10, 60)), 1.0);
  DSet_Gnomonic(kR, {1, 0, 0});
  EXPECT_EQ(DInverse_Scale_Factor(ll(30, 30)), 1.0);
}

// Points a short arc from u toward v (or anywhere off u when v is u's antipode).
Uvec toward(const Uvec& u, const Uvec& v, double arc) {
  Uvec side = cross(u, v);
  // When u and v are parallel their cross product gives no direction, so another axis is used.
  // Choosing it by u.z keeps it from being nearly parallel to u as well.
  if (DVec_Length(side) < 1e-12) side = cross(u, std::abs(u.z) < 0.9 ? Uvec{0, 0, 1} : Uvec{1, 0, 0});
  // The tangent at u that points to v: for u = {1, 0, 0} and v = {0, 1, 0}, side is {0, 0, 1} and
  // t is {0, 1, 0}.
  const Uvec t = unit(cross(side, u));
  return unit(std::cos(arc) * u + std::sin(arc) * t);
}

// Every projection's 1/k at the points where its formulas have no finite
// value (poles of its frame, the cone apex and the opposite pole, the
// projection point and its antipode, the seam), and at short arcs from them:
// a finite, non-negative number, never a trapped operation.
TEST(ForwardProjection, InverseScaleFactorIsFiniteAtEverySingularPoint) {
  struct Set_Up {
    const char* name;
    std::function<void()> set;
  };
  const Uvec P = ll(25.8738, 36.8914);
  const std::vector<Set_Up> set_ups = {
      {"Mercator", [&] { DSet_Mercator(kR, P, kExactPi / 2); }},
      {"oblique Mercator", [&] { DSet_Mercator(kR, P, 0.7); }},
      {"Mercator at the pole", [&] { DSet_Mercator(kR, {0, 0, 1}, 0.3); }},
      {"Lambert, pole axis", [&] { DSet_Lambert_Conformal_Conic(kR, ll(11, 40.5), {0, 0, 1}, 0.5235987755982989); }},
      {"Lambert, tangent", [&] { DSet_Lambert_Conformal_Conic(kR, ll(11, 60), {0, 0, 1}, 0); }},
      {"Lambert, axis at a station", [&] { DSet_Lambert_Conformal_Conic(kR, ll(24, 37), P, 0.02); }},
      {"Lambert, south axis", [&] { DSet_Lambert_Conformal_Conic(kR, ll(-60, -50), {0, 0, -1}, 0.2); }},
      {"Albers", [&] { DSet_Albers_Equal_Area_Conic(kR, ll(10, 50), {0, 0, 1}, 0.3); }},
      {"Polyconic", [&] { DSet_Polyconic(kR, ll(10, 50), ll(30, 80)); }},
      {"Geometric Conic", [&] { DSet_Geometric_Conic(kR, ll(10, 50), ll(30, 80)); }},
      {"Stereographic", [&] { DSet_Stereographic(kR, P); }},
      {"Stereographic at the pole", [&] { DSet_Stereographic(kR, {0, 0, -1}); }},
      {"Lambert Azimuthal", [&] { DSet_Lambert_Azimuthal_Equal_Area(kR, P); }},
      {"Azimuthal Equidistant", [&] { DSet_Azimuthal_Equidistant(kR, P); }},
      {"Orthographic", [&] { DSet_Orthographic(kR, P); }},
      {"Gnomonic", [&] { DSet_Gnomonic(kR, P); }},
  };
  for (const Set_Up& set_up : set_ups) {
    set_up.set();
    const mp_State& s = mp_state();
    const Uvec Q = s.mp_projection_point;
    const Uvec F3 = s.mp_frame[2];
    const Uvec seam = -s.mp_frame[0];
    std::vector<Uvec> singular = {F3, -F3, Q, -Q, Uvec{0, 0, 1}, Uvec{0, 0, -1}, seam};
    // Loops over a copy, because push_back on the vector being walked would invalidate its
    // iterators. Seven points with eight arcs in two directions bring the list to 119.
    for (const Uvec& u : std::vector<Uvec>(singular)) {
      // At 1e-300 a component is nonzero but its square underflows to zero; the three values
      // around 1e-3 straddle the apex snap.
      for (double arc : {1e-300, 1e-15, 1e-9, 1e-6, 0.999e-3, 1e-3, 1.001e-3, 0.01}) {
        singular.push_back(toward(u, Q, arc));
        singular.push_back(toward(u, -Q, arc));
      }
    }
    for (const Uvec& u : singular) {
      const double f = DInverse_Scale_Factor(u);
      EXPECT_TRUE(std::isfinite(f) && f >= 0.0) << set_up.name << " at " << u.x << ", " << u.y << ", " << u.z
                                                 << ": " << f;
    }
  }
}

// The Lambert Conformal Conic's 1/k is cos(lat) tan(pi/4 + lat/2)^n / (F n),
// that is 2 sin(c/2)^(1-n) cos(c/2)^(1+n) / (F n) at the frame colatitude c.
// Within the forward projection's snap of the apex (0.001 rad), where every
// point is drawn at the apex, it keeps its value at the snap's edge; beyond,
// it follows the formula.
TEST(ForwardProjection, LambertInverseScaleFactorNearTheApex) {
  for (double gap : {0.0, 0.5235987755982989}) {
    DSet_Lambert_Conformal_Conic(kR, ll(11, 60), {0, 0, 1}, gap);
    const mp_Lcc_Constants& k = mp_state().mp_cone_constants.lcc;
    const Uvec F3 = mp_state().mp_frame[2];
    // Reads k through a reference to the live state, so it must not outlive this set-up.
    const auto expected = [&](double c) {
      return 2.0 * std::pow(std::sin(c / 2), 1 - k.n) * std::pow(std::cos(c / 2), 1 + k.n) / (k.F * k.n);
    };
    const Uvec away = ll(11, 60);
    const double edge = expected(mp::kLccApexSnap);
    // Since n is below 1, the formula falls to zero at the apex itself. A positive edge value also
    // keeps the relative tolerance below from collapsing to zero.
    EXPECT_GT(edge, 0.0);
    for (double c : {0.0, 1e-12, 1e-6, 0.5e-3}) EXPECT_NEAR(DInverse_Scale_Factor(toward(F3, away, c)), edge, 1e-9 * edge) << c;
    for (double c : {0.0011, 0.01, 0.3, 1.0, 2.0, 3.0})
      EXPECT_NEAR(DInverse_Scale_Factor(toward(F3, away, c)), expected(c), 1e-9 * expected(c)) << c;
  }
}

// The page reach bounds how far the page points of nearby points lie from
// a point's own, on every projection with a bound, for any zoom, rotation
// and false origin, from arcs of 1e-9 radian to most of a radian; it is
// close to the largest distance found where the scale varies little, and
// unknown for the projections without a bound.
TEST(ForwardProjection, PageReachBoundsTheNearbyPagePoints) {
  // The fixed seed makes a failure repeatable, though the distributions may give other values
  // under another standard library.
  std::mt19937_64 g(20270104);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  // Passing the reference keeps a neighbour across the seam beside its point, instead of a whole
  // map width away.
  auto page = [](const Uvec& q, const Uvec* reference, double& px, double& py) {
    double x, y;
    if (reference != nullptr) {
      DUvec_to_L3_Near(q, *reference, x, y);
    } else {
      DUvec_to_L3(q, x, y);
    }
    DL3_to_Page(x, y, px, py);
  };
  // Taking the arcsine of a uniform value spreads the points evenly by area; uniform latitudes
  // would crowd them at the poles.
  auto random_point = [&] { return ll(uni(-180, 180), std::asin(uni(-1, 1)) / kDeg); };
  for (int number = 1; number <= 10; ++number) {
    int bounded = 0, tight = 0;
    for (int setup = 0; setup < 8; ++setup) {
      const Uvec P = random_point();
      Uvec pole, axis;
      // The axis is placed 20 to 70 degrees of arc from P, so the cone is neither flat nor has its
      // apex at P.
      DTravel_Uvec(uni(-3, 3), P, uni(20, 70) * kDeg, pole, axis);
      axis = unit(axis);
      const std::optional<double> x0 = setup % 2 ? std::optional<double>(uni(-1e6, 1e6)) : std::nullopt;
      const std::optional<double> y0 = setup % 2 ? std::optional<double>(uni(-1e6, 1e6)) : std::nullopt;
      const std::optional<double> az = setup % 2 ? std::optional<double>(uni(-3, 3)) : std::nullopt;
      switch (number) {
        case 1: DSet_Mercator(kR, P, uni(0, 3), x0, y0, az); break;
        // Set-ups 0 to 3 are tangent and 4 to 7 secant, while odd ones carry a false origin and
        // azimuth, so each combination occurs twice.
        case 2: DSet_Lambert_Conformal_Conic(kR, P, axis, setup < 4 ? 0.0 : uni(0.05, 0.3), x0, y0, az); break;
        case 3: DSet_Albers_Equal_Area_Conic(kR, P, axis, 0.3, x0, y0, az); break;
        case 4: DSet_Polyconic(kR, P, axis, x0, y0, az); break;
        case 5: DSet_Geometric_Conic(kR, P, axis, x0, y0, az); break;
        case 6: DSet_Stereographic(kR, P, x0, y0, az); break;
        case 7: DSet_Lambert_Azimuthal_Equal_Area(kR, P, x0, y0, az); break;
        case 8: DSet_Azimuthal_Equidistant(kR, P, x0, y0, az); break;
        case 9: DSet_Orthographic(kR, P, x0, y0, az); break;
        default: DSet_Gnomonic(kR, P, x0, y0, az); break;
      }
      DSet_Zoom(std::pow(10.0, uni(5, 9)), uni(-1e6, 1e6), uni(-1e6, 1e6), uni(-3, 3));
      // Made anew once both projection and zoom are in place, so it never spans two set-ups.
      const Page_Reach reach;
      for (int i = 0; i < 400; ++i) {
        const Uvec p = random_point();
        if (DRind_InOut(p) != 'I') continue;
        // Uniform in the exponent, so tiny arcs are tried as often as large ones; the top is
        // 10^-0.05, about 0.89 radian.
        const double arc = std::pow(10.0, uni(-9, -0.05));
        double x, y, px, py;
        DUvec_to_L3(p, x, y);
        DL3_to_Page(x, y, px, py);
        const double bound = reach(p, arc, x, y, px, py);
        if (number >= 3 && number <= 5) {
          EXPECT_EQ(bound, std::numeric_limits<double>::infinity()) << number;
          continue;
        }
        // A bounded projection may still answer infinity at some points; the count after the loops
        // makes sure this is not the usual answer.
        if (bound == std::numeric_limits<double>::infinity()) continue;
        ++bounded;
        double farthest = 0.0;
        for (int j = 0; j < 24; ++j) {
          Uvec q;
          // The first 8 of 24 neighbours lie on the rim of the arc, where the farthest is likely
          // to be, and the rest inside it.
          DTravel_Uvec(uni(-4, 4), p, arc * (j < 8 ? 1.0 : uni(0, 1)), pole, q);
          double qx, qy;
          page(unit(q), &p, qx, qy);
          farthest = std::max(farthest, std::hypot(qx - px, qy - py));
        }
        ASSERT_LE(farthest, bound) << number << " arc " << arc << " setup " << setup;
        // Counts small arcs whose bound is less than four times the distance found, so a hugely
        // generous bound cannot pass.
        if (arc < 1e-3 && farthest > 1e-3 * bound && farthest > bound / 4) ++tight;
      }
    }
    if (number >= 3 && number <= 5) continue;
    EXPECT_GT(bounded, 1000) << number;
    EXPECT_GT(tight, 50) << number;
  }
}

TEST(ForwardProjection, BeforeAnySetUpStops) {
  // The scale factor answers 1 without a set-up, whereas the mapping below stops the run.
  EXPECT_EQ(DInverse_Scale_Factor({1, 0, 0}), 1.0);
  ConsoleCapture con("\n");
  expect_stop([] {
    double x, y;
    DUvec_to_L3({1, 0, 0}, x, y);
  });
  EXPECT_EQ(con.text().substr(0, 60),
            std::string("\nERROR: Map projection [undefined                     ] is not supported.")
                .substr(0, 60));
  // The blanks that pad the name are part of the message, and offset 0 means nothing may be
  // printed before it.
  EXPECT_EQ(con.text().find("\nERROR: Map projection [undefined                     ] is not supported.\n"),
            0u);
}

}  // namespace
