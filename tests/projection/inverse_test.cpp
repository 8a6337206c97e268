/*
 * Checks the step from map plane or page back to the sphere against the forward projection and
 * against hand-worked points. Each case first runs a set-up, which replaces the one global
 * projection state, then calls the inverse and looks at both the inside flag and the returned
 * point. Round trips over a grid cover the interior, and tables of single points cover the edges
 * of each domain. Any constants read from the state belong to the latest set-up, so the order of
 * set-up, reading and checking matters.
 */
#include "projection/inverse.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "projection/forward.hpp"
#include "projection/mp_constants.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "projection/setup.hpp"
#include "tests/support/console_capture.hpp"

namespace {

constexpr double kExactPi = 3.14159265358979323846;
constexpr double kR = 6371000.0;
constexpr double kDeg = kExactPi / 180;
const Uvec kNorth{0, 0, 1};
// Its length is about 12.1, so no unit vector can equal it; finding it unchanged shows that the
// output was not written.
const Uvec kSentinel{7, 7, 7};

Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

// The set-up is stored as a function because all set-ups write the same global state, so each must
// run just before its own grid. The default max_from_p of 180 sets no limit, since no arc is
// longer.
struct RoundTrip {
  const char* name;
  std::function<void()> set_up;
  double tolerance;          // radians
  double max_from_p = 180;   // degrees: the inverse's own domain
};

// Far enough inside the rind: still inside 0.15 degree away in four directions.
bool well_inside(const Uvec& p) {
  if (DRind_InOut(p) != 'I') return false;
  // Steps of pi/2 give 0, 90, 180 and 270 degrees; the next value, 6.2832, is already past the
  // bound.
  for (double az = 0; az < 6.28; az += kExactPi / 2) {
    Uvec pole, q;
    DTravel_Uvec(az, p, 0.15 * kDeg, pole, q);
    if (DRind_InOut(q) != 'I') return false;
  }
  return true;
}

// Latitude in the frame of the current set-up, with F[2] as its pole. atan2 with hypot stays
// accurate close to that pole, where an arcsine would lose digits. Meaningful only after a set-up.
double frame_latitude(const Uvec& p) {
  const auto& F = mp_state().mp_frame;
  return std::atan2(DDot(p, F[2]), std::hypot(DDot(p, F[0]), DDot(p, F[1])));
}
double frame_longitude(const Uvec& p) {
  const auto& F = mp_state().mp_frame;
  return std::atan2(DDot(p, F[1]), DDot(p, F[0]));
}

// Forward then inverse returns the point, over a grid inside every rind.
TEST(InverseProjection, RoundTripsOverTheRind) {
  const Uvec P = ll(10, 40), Q = ll(-150, -35), axis = ll(40, 75), polar = ll(30, 89.97);
  const std::vector<RoundTrip> cases = {
      {"merc", [&] { DSet_Mercator(kR, ll(10, 0), kExactPi / 2); }, 1e-9},
      {"merc oblique", [&] { DSet_Mercator(kR, P, 2.1, 1e5, -2e5, 0.3); }, 1e-9},
      {"merc near the pole", [&] { DSet_Mercator(kR, polar, 0.4); }, 1e-9},
      {"lcc", [&] { DSet_Lambert_Conformal_Conic(kR, P, kNorth, 20 * kDeg); }, 1e-9},
      {"lcc south", [&] { DSet_Lambert_Conformal_Conic(kR, Q, -kNorth, 16 * kDeg); }, 1e-9},
      {"lcc oblique apex", [&] { DSet_Lambert_Conformal_Conic(kR, ll(20, 35), axis, 0); }, 1e-9},
      {"aea", [&] { DSet_Albers_Equal_Area_Conic(kR, P, kNorth, 20 * kDeg); }, 1e-9},
      {"aea oblique", [&] { DSet_Albers_Equal_Area_Conic(kR, ll(20, 35), axis, 0, 0, 0, 0); }, 1e-9},
      {"aea to the pole", [&] { DSet_Albers_Equal_Area_Conic(kR, ll(0, 50), kNorth, 81 * kDeg); }, 1e-9},
      {"poly", [&] { DSet_Polyconic(kR, P, kNorth); }, 1e-8},
      {"poly oblique", [&] { DSet_Polyconic(kR, ll(100, 10), ll(120, 60), -5e4, 0, 1.0); }, 1e-8},
      {"ccon", [&] { DSet_Geometric_Conic(kR, P, kNorth); }, 1e-9},
      {"ccon south", [&] { DSet_Geometric_Conic(kR, Q, -kNorth); }, 1e-9},
      {"stere", [&] { DSet_Stereographic(kR, P); }, 1e-9, 89.9},
      {"stere near the pole", [&] { DSet_Stereographic(kR, polar); }, 1e-9, 89.9},
      {"laea", [&] { DSet_Lambert_Azimuthal_Equal_Area(kR, Q, 3e3, 4e3, -2.0); }, 1e-9, 89.9},
      {"aeqd north pole", [&] { DSet_Azimuthal_Equidistant(kR, kNorth); }, 1e-9, 89.9},
      {"ortho", [&] { DSet_Orthographic(kR, P); }, 1e-9, 89.0},
      {"ortho near the pole", [&] { DSet_Orthographic(kR, ll(-70, -89.98)); }, 1e-9, 89.0},
      {"gnom", [&] { DSet_Gnomonic(kR, P); }, 1e-9},
  };
  for (const RoundTrip& c : cases) {
    // Must come first: the projection number and the centre below are read from the state it
    // fills.
    c.set_up();
    const mp_Projection number = mp_state().mp_projection_number;
    const Uvec centre = mp_state().mp_projection_point;
    int tested = 0;
    // The grid has 49 latitudes by 84 longitudes, 4116 points, before the filters below.
    for (double lat = -89.5; lat < 90; lat += 3.7) {
      for (double lon = -180; lon < 180; lon += 4.3) {
        const Uvec p = ll(lon, lat);
        if (!well_inside(p)) continue;
        // Keeps to points the inverse accepts. The stereographic inverse, for example, ends at a
        // plane distance of 2R, which is 90 degrees from the centre, so its rows stop at 89.9.
        if (DArc_Distance(p, centre) > c.max_from_p * kDeg) continue;
        if (number == mp_Projection::lambert_conformal_conic && frame_latitude(p) > 89.9 * kDeg) continue;  // the apex snap
        if (number == mp_Projection::polyconic && std::abs(frame_longitude(p)) > 79 * kDeg) continue;
        double x, y;
        DUvec_to_L3(p, x, y);
        bool inside = false;
        Uvec back = kSentinel;
        DL3_to_Uvec(x, y, inside, back);
        EXPECT_TRUE(inside) << c.name << " " << lon << " " << lat;
        EXPECT_LT(DArc_Distance(back, p), c.tolerance) << c.name << " " << lon << " " << lat;
        ++tested;
      }
    }
    // Without this a case whose points were nearly all filtered out would pass without testing
    // anything.
    EXPECT_GT(tested, 150) << c.name;
  }
}

// The projection point comes back from the false origin.
TEST(InverseProjection, FalseOriginGivesTheProjectionPoint) {
  // The last argument turns the map about the projection point, so it must not move the image of
  // that point.
  DSet_Lambert_Conformal_Conic(kR, ll(10, 40), kNorth, 0.2, 1000.0, 2000.0, 0.7);
  bool inside = false;
  Uvec p;
  DL3_to_Uvec(1000.0, 2000.0, inside, p);
  EXPECT_TRUE(inside);
  EXPECT_LT(DArc_Distance(p, ll(10, 40)), 1e-12);
}

// One plane point with the expected outcome. A row with inside and untouched both false makes no
// claim about p. The checks return 0 for a pass, so a bool lambda gives true for a failure.
struct Edge {
  const char* name;
  std::function<void()> set_up;
  double x, y;
  bool inside;
  bool untouched;   // p keeps the sentinel
  std::function<double(const Uvec&)> check = nullptr;  // must give 0 when set
};

TEST(InverseProjection, DomainEdges) {
  const Uvec P{1, 0, 0};
  // The squares of the two add up to R squared, which puts the point on the rim of the
  // orthographic disc, 90 degrees from the centre.
  const double rim_x = kR * std::sin(0.03), rim_y = kR * std::cos(0.03);
  // The equator runs along x and the seam lies at pi times R: 3.1416 R is just beyond it, 3.14 R
  // just inside.
  auto merc = [] { DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2); };
  // The plane distance is 2R tan(c/2) for an arc c, so R gives c = 2 atan(0.5) = 53.130102 degrees
  // and 2R gives 90.
  auto stere = [] { DSet_Stereographic(kR, {1, 0, 0}); };
  auto poly = [] { DSet_Polyconic(kR, ll(0, 40), kNorth); };
  // The polyconic's lat0 as set up, for its exact edge rows.
  const double lat0 = [] {
    // Run once here because lat0 is read from the state, which the set-ups of the rows overwrite
    // later.
    DSet_Polyconic(kR, ll(0, 40), kNorth);
    return mp_state().mp_cone_constants.polyconic.lat0;
  }();
  // With a gap of 0 the cone touches the sphere at 30 degrees, so the apex lies R / tan 30 =
  // 11034895.695 above the projection point. The row at twice that height is as far behind the
  // apex as the projection point is in front of it.
  auto lcc30 = [] { DSet_Lambert_Conformal_Conic(kR, ll(0, 30), kNorth, 0); };
  const std::vector<Edge> cases = {
      {"merc beyond the seam", merc, kR * 3.1416, 0, false, true},
      {"merc at 70 degrees", merc, 0, kR * std::log(std::tan(kExactPi / 4 + 35 * kDeg)), false, true},
      {"merc far south", merc, 0, -1e12, false, true},
      {"merc inside", merc, kR * 3.14, 0, true, false,
       [](const Uvec& p) { return DArc_Distance(p, ll(3.14 / kDeg, 0)) / 1e-12 > 1 ? 1.0 : 0.0; }},
      {"stere rho R", stere, kR, 0, true, false,
       [&](const Uvec& p) { return std::abs(DArc_Distance(p, P) - 53.130102 * kDeg) > 1e-8; }},
      {"stere rho 2R", stere, 0, 2 * kR, true, false,
       [&](const Uvec& p) { return DArc_Distance(p, {0, 0, 1}) > 1e-12; }},
      {"stere beyond", stere, 0, 2.0001 * kR, false, false},
      {"laea 1.99R", [] { DSet_Lambert_Azimuthal_Equal_Area(kR, {1, 0, 0}); }, 1.99 * kR, 0, false, false},
      {"ortho rim", [] { DSet_Orthographic(kR, {1, 0, 0}); }, rim_x, rim_y, true, false,
       [](const Uvec& p) { return std::abs(DDot(p, {1, 0, 0})) > 1e-7; }},
      {"ortho beyond", [] { DSet_Orthographic(kR, {1, 0, 0}); }, 1.0001 * kR, 0, false, true},
      {"gnom far", [] { DSet_Gnomonic(kR, {1, 0, 0}); }, 1e9, 0, true, false},
      {"poly cone equator", poly, 1e6, -kR * lat0, true, false,
       [](const Uvec& p) { return DArc_Distance(p, ll(1e6 / kR / kDeg, 0)) > 1e-12; }},
      {"poly cone pole", poly, 0, kR * (mp::kPiOver2 - lat0), true, false, [](const Uvec& p) { return DArc_Distance(p, {0, 0, 1}) > 1e-12; }},
      {"poly below the equator", poly, 1e6, -kR * lat0 - 1.0, false, true},
      {"poly above the pole", poly, 0, kR * (mp::kPiOver2 - lat0) + 1.0, false, true},
      {"lcc wedge behind the apex", lcc30, 0, 2 * 11034895.695, false, true},
      {"lcc other wedge point", lcc30, -1.2 * 11034895.695, 1.8 * 11034895.695, false, true},
      {"aea no latitude", [] { DSet_Albers_Equal_Area_Conic(kR, ll(0, 40), kNorth, 0); }, 0, 4e7,
       false, true},
  };
  for (const Edge& e : cases) {
    e.set_up();
    // Starts as the opposite of the expected answer, so a call that does not set the flag fails.
    bool inside = !e.inside;
    Uvec p = kSentinel;
    DL3_to_Uvec(e.x, e.y, inside, p);
    EXPECT_EQ(inside, e.inside) << e.name;
    if (e.untouched) {
      EXPECT_EQ(p, kSentinel) << e.name;
    }
    if (e.check) {
      EXPECT_EQ(e.check(p), 0.0) << e.name;
    }
  }
}

// Plane points of the cones' empty wedge would wrap around the sphere and
// come back as points whose image lies elsewhere.
TEST(InverseProjection, ConeWedgeIsOutside) {
  // The cone constant is sin 30 = 0.5, so the whole sphere fills only 180 of the 360 degrees
  // around the apex and the rest of the plane is empty.
  DSet_Lambert_Conformal_Conic(kR, ll(0, 30), kNorth, 0);
  const double rho0 = mp_state().mp_cone_constants.lcc.rho0;
  EXPECT_NEAR(rho0, 11034895.695, 1e-3);
  // Round 0 uses the set-up made above; the other two replace it, and r0 below is read after that
  // from the matching constants.
  for (auto set_up : {0, 1, 2}) {
    if (set_up == 1) DSet_Albers_Equal_Area_Conic(kR, ll(0, 30), kNorth, 0);
    if (set_up == 2) DSet_Geometric_Conic(kR, ll(0, 30), kNorth);
    for (double a = -179; a <= 179; a += 2) {
      const double r0 = set_up == 0 ? rho0
                        : set_up == 1 ? mp_state().mp_cone_constants.albers.rho0
                                      : mp_state().mp_cone_constants.geometric.rho0;
      // A point on a circle of half the apex distance about the apex (0, r0): a = 0 gives (0, 0.5
      // r0), towards the map, and a near 180 gives almost (0, 1.5 r0), straight behind the apex.
      const double x = 0.5 * r0 * std::sin(a * kDeg), y = r0 - 0.5 * r0 * std::cos(a * kDeg);
      bool inside = false;
      Uvec p;
      DL3_to_Uvec(x, y, inside, p);
      // A point called outside is accepted as it is; one called inside must map back to where it
      // came from.
      if (!inside) continue;
      double fx, fy;
      DUvec_to_L3(p, fx, fy);
      EXPECT_NEAR(fx, x, 1e-4) << set_up << " " << a;
      EXPECT_NEAR(fy, y, 1e-4) << set_up << " " << a;
    }
  }
}

TEST(InverseProjection, PageToLonLat) {
  DSet_Zoom(1e7);
  DSet_Azimuthal_Equidistant(kR, ll(-120, 35), 0.0, 0.0, 0.0);
  bool inside = false;
  double lon = 1, lat = 2;
  DPage_to_LonLat(397.5, 305.0, inside, lon, lat);
  EXPECT_TRUE(inside);
  EXPECT_NEAR(lon, -120, 1e-9);
  EXPECT_NEAR(lat, 35, 1e-9);
  // Far off the page: outside, lon and lat unchanged.
  DSet_Orthographic(kR, ll(-120, 35));
  lon = 1;
  lat = 2;
  // 1e5 points are about 35.3 m of paper, or 3.5e8 m at 1:1e7, far beyond the orthographic disc's
  // radius of 6.4e6 m.
  DPage_to_LonLat(397.5 + 1e5, 305.0, inside, lon, lat);
  EXPECT_FALSE(inside);
  EXPECT_EQ(lon, 1);
  EXPECT_EQ(lat, 2);
}

TEST(InverseProjection, BeforeAnySetUpStops) {
  ConsoleCapture con("\n");
  expect_stop([] {
    bool inside;
    Uvec p;
    DL3_to_Uvec(0, 0, inside, p);
  });
  // Comparing with 0 demands that the message is the first thing printed.
  EXPECT_EQ(con.text().find("\nERROR: Map projection [undefined] is not supported.\n"), 0u);
}

}  // namespace
