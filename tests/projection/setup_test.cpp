/*
 * Runs the map-projection set-ups and checks what they leave in the one shared mp_state(): rind
 * walls and corners, frame, seam, and false-origin affine. Accepted set-ups are called directly
 * and the state is read back afterwards; refused ones run under expect_stop and their console
 * message is compared. The state outlives each call, so a test that compares two set-ups copies
 * the earlier fields first, and a test that places walls by hand clears the wall array first.
 * Expected directions are mostly built from degrees by ll.
 */
#include "projection/setup.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "projection/mp_constants.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "tests/support/console_capture.hpp"

namespace {

constexpr double kExactPi = 3.14159265358979323846;
constexpr double kR = 6371000.0;
// Multiplying by this turns degrees into the radians that the cone set-ups take as their gap.
// Dividing goes back: 1.4835 / kDeg is about 85 degrees.
constexpr double kDeg = kExactPi / 180;
const Uvec kNorth{0, 0, 1};

// Longitude comes first, then latitude, both in degrees. ll(0, 0) is {1, 0, 0} and ll(0, 90) is
// the north pole.
Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

// The tolerance applies to each component separately and is measured on the unit sphere, so it can
// be read as a small angle in radians.
void expect_near(const Uvec& a, const Uvec& b, double tol, const std::string& what = "") {
  EXPECT_NEAR(a.x, b.x, tol) << what;
  EXPECT_NEAR(a.y, b.y, tol) << what;
  EXPECT_NEAR(a.z, b.z, tol) << what;
}

// ------------------------------------------------------------------ rind --

struct CornerRow {
  // Both numbers count from 1, as wall() does, so lookups in the corner and adjacency arrays
  // subtract 1.
  int side, end;
  double lon, lat;   // degrees; lat 999 for the (0, 0, 0) of a side not in use
  int adjacency;
};

struct RindCase {
  const char* name;
  std::function<void()> set_up;
  // Checked in both directions: a side missing from this list must be marked unused.
  std::vector<int> walls;  // sides in use
  // Pairs of side number and limit. A side left out is not compared, so a case may give just the
  // walls whose limit is of interest.
  std::vector<std::pair<int, double>> maxdots;
  std::vector<CornerRow> corners;
};

// The corners of a four-sided rind with its west/east ends at +-lon_edge and
// its north/south walls at lat_n / lat_s, sides in the order 3, 4, 1, 2.
std::vector<CornerRow> box(double lon_edge, double lat_n, double lat_s) {
  // Two sides meet at each corner, so every point occurs twice and the two rows name each other's
  // side. For example, side 3 end 1 and side 2 end 2 are both (lon_edge, lat_n), with adjacency 2
  // and 3.
  return {{3, 1, lon_edge, lat_n, 2},  {3, 2, -lon_edge, lat_n, 4}, {4, 1, -lon_edge, lat_n, 3},
          {4, 2, -lon_edge, lat_s, 1}, {1, 1, -lon_edge, lat_s, 4}, {1, 2, lon_edge, lat_s, 2},
          {2, 1, lon_edge, lat_s, 1},  {2, 2, lon_edge, lat_n, 3}};
}

const std::vector<RindCase>& rind_cases() {
  // For a wall along a parallel, maxdot is the sine of its latitude: 0.93957 for 69.98 degrees,
  // 0.25882 for 15. A maxdot of 0 is a great circle. In the gnomonic case all four walls are great
  // circles; the north one crosses longitude 0 at 70 N, so at longitude 70 its latitude is
  // atan(tan 70 * cos 70) = 43.2192. Where wall 3 is absent, sides 4 and 2 meet at the pole and
  // are adjacent to each other.
  static const std::vector<RindCase> cases = {
      {"Mercator", [] { DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2); }, {1, 2, 3, 4},
       {{1, 0.9395731759868019}, {3, 0.9395731759868019}, {2, 0}, {4, 0}},
       box(179.9, 69.98, -69.98)},
      {"LCC tangent at 30N", [] { DSet_Lambert_Conformal_Conic(kR, ll(0, 30), kNorth, 0); },
       {1, 2, 3, 4}, {{1, 0.25881904510252074}, {3, 0.9659258262890683}},
       box(179.9, 75, -15)},
      {"LCC at 60N", [] { DSet_Lambert_Conformal_Conic(kR, ll(0, 60), kNorth, 0); },
       {1, 2, 4}, {{1, 0.0}},
       {{4, 1, 0, 90, 2}, {2, 2, 0, 90, 4}, {1, 1, -179.9, 0, 4}, {1, 2, 179.9, 0, 2},
        {4, 2, -179.9, 0, 1}, {2, 1, 179.9, 0, 1}, {3, 1, 0, 999, 0}, {3, 2, 0, 999, 0}}},
      {"Geometric Conic at 30N", [] { DSet_Geometric_Conic(kR, ll(0, 30), kNorth); },
       {1, 2, 3, 4}, {{1, 0.25881904510252074}, {3, 0.9659258262890683}},
       box(179.9, 75, -15)},
      {"Albers tangent at 50N", [] { DSet_Albers_Equal_Area_Conic(kR, ll(0, 50), kNorth, 0); },
       {1, 2, 3, 4}, {{1, 0.0}, {3, std::sin(1.4835)}}, box(179.9, 1.4835 / kDeg, 0)},
      {"Albers to the pole", [] {
         // Half the gap lies on each side of 50 degrees, which puts the upper parallel at 90.5.
         // That is still accepted and drops wall 3, while a gap of 82, reaching 91, is refused in
         // SetupStops.
         DSet_Albers_Equal_Area_Conic(kR, ll(0, 50), kNorth, 81 * kDeg);
       },
       {1, 2, 4}, {{1, 0.0}},
       {{4, 1, 0, 90, 2}, {2, 2, 0, 90, 4}, {1, 1, -179.9, 0, 4}, {1, 2, 179.9, 0, 2}}},
      {"Polyconic at 40N", [] { DSet_Polyconic(kR, ll(0, 40), kNorth); }, {1, 2, 4},
       {{1, 0}, {2, 0}, {4, 0}},
       {{4, 1, 0, 90, 2}, {2, 2, 0, 90, 4}, {1, 1, -80.01, 0.3578, 4}, {1, 2, 80.01, 0.3578, 2},
        {4, 2, -80.01, 0.3578, 1}, {2, 1, 80.01, 0.3578, 1}}},
      {"Gnomonic", [] { DSet_Gnomonic(kR, {1, 0, 0}); }, {1, 2, 3, 4},
       {{1, 0}, {2, 0}, {3, 0}, {4, 0}}, box(70, 43.2192, -43.2192)},
  };
  return cases;
}

TEST(Rind, WallsCornersAndAdjacencyOfTheSetUps) {
  for (const RindCase& c : rind_cases()) {
    c.set_up();
    const mp_State& s = mp_state();
    int used = 0;
    for (int side = 1; side <= 4; ++side) {
      // The expected flag is also summed, so the stored side count is compared with this list and
      // not with the stored flags.
      bool expected = std::find(c.walls.begin(), c.walls.end(), side) != c.walls.end();
      EXPECT_EQ(s.wall(side).used, expected) << c.name << " side " << side;
      used += expected;
    }
    EXPECT_EQ(s.mp_rind_side_count, used) << c.name;
    for (auto [side, maxdot] : c.maxdots)
      EXPECT_NEAR(s.wall(side).maxdot, maxdot, 1e-14) << c.name << " side " << side;
    for (const CornerRow& r : c.corners) {
      std::string what = std::string(c.name) + " side " + std::to_string(r.side) + " end " +
                         std::to_string(r.end);
      const Uvec& corner = s.mp_rind_corner[r.side - 1][r.end - 1];
      EXPECT_EQ(s.mp_rind_adjacency[r.side - 1][r.end - 1], r.adjacency) << what;
      // The marker 999 must be caught before ll sees it. An unused side keeps exact zero vectors
      // as corners, so this comparison needs no tolerance.
      if (r.lat == 999) {
        EXPECT_EQ(corner, Uvec{}) << what;
        continue;
      }
      // The table gives some corners to four decimals of a degree, hence a tolerance of 1e-4
      // degree, about 1.7e-6 on the unit sphere.
      expect_near(corner, ll(r.lon, r.lat), 1e-4 * kDeg, what);
    }
  }
}

// With the belt running due east from (0, 0), the frame coincides with the x, y and z axes and the
// output rotation is the identity matrix.
TEST(Rind, MercatorFrameSeamAndRotation) {
  DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2);
  const mp_State& s = mp_state();
  EXPECT_EQ(s.mp_projection_number, mp_Projection::mercator);
  // The name is padded with blanks to 30 characters: 8 letters and 22 spaces.
  EXPECT_EQ(s.mp_projection_name, "Mercator" + std::string(22, ' '));
  expect_near(s.mp_frame[1], {0, 1, 0}, 1e-14);
  expect_near(s.mp_frame[2], {0, 0, 1}, 1e-14);
  EXPECT_NEAR(s.mp_output_rotation[0], 1, 1e-16);
  EXPECT_NEAR(s.mp_output_rotation[1], 0, 1e-16);
  EXPECT_NEAR(s.mp_output_rotation[2], 0, 1e-16);
  EXPECT_NEAR(s.mp_output_rotation[3], 1, 1e-16);
  EXPECT_TRUE(s.mp_seam_defined);
  expect_near(s.mp_seam_axis, {0, 0, 1}, 1e-16);
  // The seam azimuth comes out as a full turn, not as 0, so code comparing azimuths has to expect
  // the upper end of the range.
  EXPECT_NEAR(s.mp_seam_azimuth, 6.28318530717958, 1e-14);
  EXPECT_FALSE(s.mp_xy_frame_used);
}

TEST(Rind, MercatorBeltDirections) {
  DSet_Mercator(kR, ll(20, 10), kExactPi / 2);
  // Copied by value, since the next set-up overwrites the same state.
  const std::array<Uvec, 3> east = mp_state().mp_frame;
  // Azimuths are in radians clockwise from north, so this belt runs due west. It must give the
  // same frame as the one running east.
  DSet_Mercator(kR, ll(20, 10), -kExactPi / 2);
  for (int k = 0; k < 3; ++k) expect_near(mp_state().mp_frame[k], east[k], 1e-14);
  DSet_Mercator(kR, ll(20, 10), 0.0);
  // Due north from 10 N by 90 degrees: 80 N on the far meridian.
  expect_near(mp_state().mp_frame[1], ll(-160, 80), 1e-12);
  // South from 10 N by 90 degrees is 10 - 90 = 80 S on the same meridian. This is the antipode of
  // the point found for azimuth 0, so reversing a north-south belt does turn the frame, unlike the
  // east-west pair above.
  DSet_Mercator(kR, ll(20, 10), 3.14159265358979);
  expect_near(mp_state().mp_frame[1], ll(20, -80), 1e-12);  // due south
}

// One wall cuts a small cap around the antipode of P. The wall is a whole circle with no
// neighbour, so both ends hold the same point and adjacency is 0. That point satisfies A . u =
// 0.001: x is -0.001 and y is -sqrt(1 - 0.001 * 0.001).
TEST(Rind, StereographicSingleWall) {
  DSet_Stereographic(kR, {1, 0, 0});
  const mp_State& s = mp_state();
  EXPECT_EQ(s.mp_rind_side_count, 1);
  EXPECT_EQ(s.wall(1).A, (Uvec{-1, 0, 0}));
  EXPECT_EQ(s.wall(1).maxdot, 0.001);
  for (int end = 1; end <= 2; ++end)
    expect_near(s.mp_rind_corner[0][end - 1], {-0.001, -std::sqrt(1 - 1e-6), 0}, 1e-16);
  for (const auto& ends : s.mp_rind_adjacency) {
    EXPECT_EQ(ends[0], 0);
    EXPECT_EQ(ends[1], 0);
  }
  EXPECT_FALSE(s.mp_seam_defined);
}

// A set-up clears the used flag of a side it does not need but leaves the old A and maxdot behind.
// Readers must therefore test used before trusting the other fields.
TEST(Rind, UnusedSidesKeepTheirOtherFields) {
  DSet_Mercator(kR, {1, 0, 0}, kExactPi / 2);
  // A copy, because the orthographic set-up works on the same wall object that a reference would
  // show.
  const mp_Rind_Wall side3 = mp_state().wall(3);
  DSet_Orthographic(kR, {0, 1, 0});
  const mp_Rind_Wall& now = mp_state().wall(3);
  EXPECT_FALSE(now.used);
  EXPECT_EQ(now.A, side3.A);
  EXPECT_EQ(now.maxdot, side3.maxdot);
  EXPECT_EQ(mp_state().wall(1).maxdot, 0.01);
}

TEST(Rind, FalseOriginArguments) {
  DSet_Azimuthal_Equidistant(kR, {1, 0, 0}, 1000.0);
  const mp_State& s = mp_state();
  EXPECT_TRUE(s.mp_xy_frame_used);
  EXPECT_EQ(s.mp_x_projpoint_meters, 1000.0);
  EXPECT_EQ(s.mp_y_azimuth_radians, 0.0);
  // The affine is stored by columns: x = a[0] * u + a[2] * v + a[4] and y = a[1] * u + a[3] * v +
  // a[5]. With azimuth 0 only the shift of 1000 in x remains, and -0.0 compares equal to 0.
  EXPECT_EQ(s.mp_xy_affine, (mp_Affine{1, 0, -0.0, 1, 1000, 0}));
  DSet_Azimuthal_Equidistant(kR, {1, 0, 0}, 1000.0, 2000.0, 0.5);
  // The inverse affine undoes the forward one.
  const mp_Affine a = s.mp_xy_affine, i = s.mp_xy_affine_inverse;
  double u = 123.0, v = -456.0;
  // Sends one point through the forward affine; the inverse must bring back 123 and -456 despite
  // the shift and the rotation by 0.5.
  double x = a[0] * u + a[2] * v + a[4], y = a[1] * u + a[3] * v + a[5];
  EXPECT_NEAR(i[0] * x + i[2] * y + i[4], u, 1e-9);
  EXPECT_NEAR(i[1] * x + i[3] * y + i[5], v, 1e-9);
  DSet_Gnomonic(kR, {1, 0, 0});
  EXPECT_FALSE(s.mp_xy_frame_used);
  EXPECT_EQ(s.mp_xy_affine, a);  // kept, not used
}

// Walls are written straight into the shared state, so no projection set-up is involved. A point
// is outside when its dot product with the wall's vector exceeds maxdot, on the boundary when the
// two agree, and inside otherwise.
TEST(RindInOut, InsideOnAndOutside) {
  mp_State& s = mp_state();
  // Makes {c, 0, 0.5} a unit vector, since 0.75 + 0.25 = 1, whose z equals the maxdot of wall 1.
  const double c = std::sqrt(0.75);
  s.mp_rind_walls = {};
  s.wall(1) = {true, {0, 0, 1}, {0, 0, 1}, 0.5};
  EXPECT_EQ(DRind_InOut({c, 0, 0.5}), 'B');
  EXPECT_EQ(DRind_InOut({1, 0, 0}), 'I');
  EXPECT_EQ(DRind_InOut({0, 0, 1}), 'O');
  // The same point has x = 0.866, above 0.5. Being outside one wall must win over being on
  // another.
  s.wall(3) = {true, {1, 0, 0}, {1, 0, 0}, 0.5};
  EXPECT_EQ(DRind_InOut({c, 0, 0.5}), 'O');  // on wall 1, outside wall 3
  s.mp_rind_walls = {};
  // The two vectors now differ, which shows that the third member is the one tested: its dot
  // product with {0, 0, 1} is -1, well below 0.5.
  s.wall(1) = {true, {0, 0, 1}, {0, 0, -1}, 0.5};
  EXPECT_EQ(DRind_InOut({0, 0, 1}), 'I');  // the limiter says nothing about it
  s.wall(1).used = false;
  // This point has dot product 1 with the tested vector, so it would be outside if the unused wall
  // still counted.
  EXPECT_EQ(DRind_InOut({0, 0, -1}), 'I');
}

// Every projection's frame is orthonormal and right-handed, also near a pole.
TEST(Frames, OrthonormalAndRightHanded) {
  const Uvec points[] = {ll(10, 40), ll(-150, -35), ll(77, 0.5), ll(0, 89.98), ll(123, -89.98),
                         ll(0, 90),  ll(45, 89.9999)};
  const Uvec axes[] = {kNorth, -kNorth, ll(30, 60)};
  for (const Uvec& P : points) {
    std::vector<std::pair<std::string, std::function<void()>>> setups = {
        {"merc", [&] { DSet_Mercator(kR, P, 0.7); }},
        {"stere", [&] { DSet_Stereographic(kR, P); }},
        {"laea", [&] { DSet_Lambert_Azimuthal_Equal_Area(kR, P); }},
        {"aeqd", [&] { DSet_Azimuthal_Equidistant(kR, P); }},
        {"ortho", [&] { DSet_Orthographic(kR, P); }},
        {"gnom", [&] { DSet_Gnomonic(kR, P); }}};
    // The lambdas run after this loop has ended. They capture axis by reference, which works
    // because it names an element of axes; a loop variable held by value would be gone by then.
    for (const Uvec& axis : axes) {
      double d = DArc_Distance(P, axis);
      // The distance is in radians, about 5.7 to 79.6 degrees. This keeps the cone set-ups away
      // from their refusals for P on the axis and for 80 degrees or more.
      if (d < 0.1 || d > 1.39) continue;
      setups.push_back({"lcc", [&] { DSet_Lambert_Conformal_Conic(kR, P, axis, 0.1); }});
      setups.push_back({"aea", [&] { DSet_Albers_Equal_Area_Conic(kR, P, axis, 0); }});
      setups.push_back({"poly", [&] { DSet_Polyconic(kR, P, axis); }});
      setups.push_back({"ccon", [&] { DSet_Geometric_Conic(kR, P, axis); }});
    }
    for (const auto& [name, set_up] : setups) {
      set_up();
      const auto& F = mp_state().mp_frame;
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
          EXPECT_NEAR(DDot(F[i], F[j]), i == j ? 1.0 : 0.0, 1e-12) << name;
      // Orthogonal unit vectors could still form a mirrored frame; the cross product tells the two
      // apart.
      Uvec c = cross(F[0], F[1]);
      expect_near(c, F[2], 1e-12, name);
    }
  }
  // Near a pole the azimuthal frame's east is the fixed east made
  // perpendicular to P.
  const Uvec P = ll(30, 89.98);
  DSet_Stereographic(kR, P);
  expect_near(mp_state().mp_frame[0], P, 1e-15);
  // P.y is the dot product of P with {0, 1, 0}, so the subtraction removes the part along P. At 30
  // E the local east would be about {-0.5, 0.866, 0}, whereas the result here stays close to {0,
  // 1, 0}.
  expect_near(mp_state().mp_frame[1], unit(Uvec{0, 1, 0} - P.y * P), 1e-15);
}

// ------------------------------------------------------------ refusals --

struct SetupStop {
  const char* name;
  std::function<void()> call;
  const char* message;
};

const char* const kZero = " ERROR: Cannot DMake_Uvec of (0.0D0, 0.0D0, 0.0D0).";
const char* const kFar = " ERROR: Distance from projection point to pole of cone exceeds 80 degrees.";

TEST(SetupStops, EachRefusalWritesItsMessage) {
  // Gaps are split evenly about P: 60 + 31 = 91, 50 + 41 = 91, and 20 - 20.25 = -0.25, just across
  // the equator. P on the axis gives the same message as a zero vector, even though {0, 0, 2} has
  // length. A point at 86 N lies beyond wall 3, which stands at 1.4835 radians, about 85 degrees.
  const std::vector<SetupStop> cases = {
      {"zero P merc", [] { DSet_Mercator(kR, {0, 0, 0}, 1.0); }, kZero},
      {"zero P stere", [] { DSet_Stereographic(kR, {0, 0, 0}); }, kZero},
      {"zero P lcc", [] { DSet_Lambert_Conformal_Conic(kR, {0, 0, 0}, kNorth, 0); }, kZero},
      {"zero axis", [] { DSet_Polyconic(kR, ll(0, 40), {0, 0, 0}); }, kZero},
      {"P on the axis", [] { DSet_Geometric_Conic(kR, {0, 0, 2}, kNorth); }, kZero},
      {"axis 80 degrees away", [] { DSet_Lambert_Conformal_Conic(kR, ll(0, 10), kNorth, 0); },
       kFar},
      {"axis opposite", [] { DSet_Albers_Equal_Area_Conic(kR, ll(0, 40), -kNorth, 0); }, kFar},
      {"LCC gap to 91", [] {
         DSet_Lambert_Conformal_Conic(kR, ll(0, 60), kNorth, 62 * kDeg);
       },
       " ERROR: Excessive gap between standard parallels."},
      {"Albers gap 82", [] {
         DSet_Albers_Equal_Area_Conic(kR, ll(0, 50), kNorth, 82 * kDeg);
       },
       " ERROR: More poleward standard parallel has latitude over 90."},
      {"Albers parallel on equator", [] {
         DSet_Albers_Equal_Area_Conic(kR, ll(0, 20), kNorth, 40.5 * kDeg);
       },
       " ERROR: Neither standard parallel may be on equator."},
      {"Albers P inside its north cap", [] {
         DSet_Albers_Equal_Area_Conic(kR, ll(0, 86), kNorth, 0);
       },
       " ERROR: Projection point excluded by rind wall 3"},
  };
  for (const SetupStop& c : cases) {
    // Made anew for each case so that first_record() belongs to this refusal and not to an earlier
    // one.
    ConsoleCapture con("\n");
    rt::RunStop stop = expect_stop(c.call);
    // A refusal ends the run with status 0, so the message alone distinguishes it from a normal
    // stop.
    EXPECT_EQ(stop.status, 0) << c.name;
    EXPECT_EQ(con.first_record(), c.message) << c.name;
  }
}

TEST(SetupStops, AcceptedNearTheLimits) {
  DSet_Lambert_Conformal_Conic(kR, ll(0, 10.1), kNorth, 0);  // 79.9 degrees from the axis
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::lambert_conformal_conic);
  DSet_Lambert_Conformal_Conic(kR, ll(0, 60), kNorth, 58 * kDeg);  // to 89 degrees
  EXPECT_EQ(mp_state().mp_rind_side_count, 3);
  DSet_Albers_Equal_Area_Conic(kR, ll(0, 20), kNorth, 38.8 * kDeg);  // 0.6 degree from the equator
  EXPECT_EQ(mp_state().mp_projection_number, mp_Projection::albers_equal_area_conic);
  // A gap far below the precision of the secant formula is a tangent cone.
  for (double gap : {1e-300, 1e-12}) {
    DSet_Lambert_Conformal_Conic(kR, ll(0, 40), kNorth, gap);
    // Exact equality is intended, so the expected value repeats the same steps through
    // DArc_Distance; the sine of 40 degrees taken directly could differ in the last bits.
    EXPECT_EQ(mp_state().mp_cone_constants.lcc.n, std::sin(mp::kPiOver2 - DArc_Distance(ll(0, 40), kNorth))) << gap;
  }
  // A negative gap is a tangent cone, and no gap check applies.
  DSet_Albers_Equal_Area_Conic(kR, ll(0, 20), kNorth, -3.0);
  EXPECT_EQ(mp_state().mp_cone_constants.albers.n, std::sin(mp::kPiOver2 - DArc_Distance(ll(0, 20), kNorth)));
}

// The rind's own checks, on walls given wrongly.
TEST(SetupStops, FinishRindRefusesBadWalls) {
  struct Case {
    mp_Rind_Wall w1, w3;
    const char* message;
  };
  // P is {1, 0, 0} in all four cases. A maxdot of 1 would cut nothing off, so the range stops
  // short of it. With -0.1, P itself would be outside the wall, yet the range message is expected,
  // so the range is checked first. In the last case the walls demand z <= 0 and z >= 0, which
  // leaves just the equator; P lies on it and is not excluded.
  const Case cases[] = {
      {{true, {0, 0, -1}, {0, 0, -1}, 1.0}, {}, " ERROR: Violation of limits 0.0D0 <= maxdot < 1.0D0 on rind side 1"},
      {{}, {true, {0, 0, 1}, {0, 0, 1}, -0.1}, " ERROR: Violation of limits 0.0D0 <= maxdot < 1.0D0 on rind side 3"},
      {{true, {1, 0, 0}, {1, 0, 0}, 0.5}, {}, " ERROR: Projection point excluded by rind wall 1"},
      {{true, {0, 0, -1}, {0, 0, -1}, 0.0}, {true, {0, 0, 1}, {0, 0, 1}, 0.0},
       " ERROR: Walls of rind may not overlap."},
  };
  for (const Case& c : cases) {
    ConsoleCapture con("\n");
    // Walls of an earlier test or case would otherwise stay in use on sides 2 and 4.
    mp_state().mp_rind_walls = {};
    mp_state().wall(1) = c.w1;
    mp_state().wall(3) = c.w3;
    expect_stop([] { DFinish_Rind({1, 0, 0}); });
    EXPECT_EQ(con.first_record(), c.message);
  }
}

}  // namespace
