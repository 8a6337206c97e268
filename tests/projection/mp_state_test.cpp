/*
 * Exercises the shared map state: its starting values, the projection numbers, the conversion
 * between map-plane metres and page points, and saving and restoring. DSet_Zoom stores scale,
 * centre and rotation and takes in the page's window centre; DL3_to_Page and DPage_to_L3 then work
 * from these values in opposite directions. The tests read and change one global state, so a zoom
 * or projection stays in force until something replaces it. DSave_mp_State needs an earlier zoom,
 * and DRestore_mp_State an earlier save.
 */
#include "projection/mp_state.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>

#include "illustrator/ai_page.hpp"
#include "projection/setup.hpp"
#include "tests/support/console_capture.hpp"

namespace {

constexpr double kExactPi = 3.14159265358979323846;

TEST(ProjectionState, InitialValues) {
  const mp_State& s = mp_state();
  EXPECT_FALSE(s.mp_zoom_set);
  EXPECT_FALSE(s.mp_projection_set);
  EXPECT_FALSE(s.mp_state_saved);
  EXPECT_EQ(s.mp_projection_number, mp_Projection::none);
  // The name is padded with blanks to 30 characters: 9 letters and 21 blanks.
  EXPECT_EQ(s.mp_projection_name, "undefined" + std::string(21, ' '));
  EXPECT_EQ(s.mp_radius_meters, 6371000.0);
  EXPECT_EQ(s.mp_rind_side_count, 0);
  for (const mp_Rind_Wall& w : s.mp_rind_walls) EXPECT_FALSE(w.used);
  // Before the zoom everything maps to the page origin.
  double px = 1, py = 1;
  DL3_to_Page(1e6, -2e6, px, py);
  EXPECT_EQ(px, 0.0);
  EXPECT_EQ(py, 0.0);
}

// The numbers of Chart_Kit.ini and of the set-up dialogue's list: 0 (none)
// to 10; the cone projections are 2 to 5, those cut by two standard
// parallels 2 and 3.
TEST(ProjectionNumbers, EachNamesOneProjectionAndBack) {
  for (std::int32_t n : {INT32_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, INT32_MAX}) {
    // p starts at a known value, so a refused number can be seen to leave it unchanged.
    mp_Projection p = mp_Projection::orthographic;
    const bool named = mp_projection_of(n, p);
    EXPECT_EQ(named, n >= 0 && n <= 10) << n;
    if (!named) {
      EXPECT_EQ(p, mp_Projection::orthographic) << n;
      // A refused number must not go on to index mp_projections.
      continue;
    }
    EXPECT_EQ(p, mp_projections[n]) << n;
    EXPECT_EQ(mp_number_of(p), n);
    EXPECT_EQ(mp_is_conic(p), n >= 2 && n <= 5) << n;
    EXPECT_EQ(mp_has_standard_parallels(p), n == 2 || n == 3) << n;
  }
  EXPECT_EQ(std::size(mp_projections), 11u);
}

struct ZoomCase {
  double s, x0, y0, r;
  double x, y;          // map-plane point
  // A tol of 0 asks for exact equality.
  double px, py, tol;   // expected page point
};

// Window centre (397.5, 305.0) before any page.
const ZoomCase zoom_cases[] = {
    {1.534e8, 0, 0, 0, 0, 0, 397.5, 305.0, 0},
    {1.534e8, 0, 0, 0, 1e6, 0, 415.97878544980443, 305.0, 1e-12},
    {1.534e8, 0, 0, kExactPi / 2, 1e6, 0, 397.5, 305.0 + 18.478785449804434, 1e-12},
    {1e6, 5e5, 5e5, 0.3, 5e5, 5e5, 397.5, 305.0, 1e-12},
    {1e6, 5e5, -2e5, 0, 5e5 + 1000, -2e5, 397.5 + 2.834645688, 305.0, 1e-12},
};

// A page offset is metres divided by metres per point. At 1:1.534e8 a point is 54116.11 m, so 1e6
// m is 18.4788 points and x goes from 397.5 to 415.9788. A rotation of a quarter turn
// counter-clockwise adds the same offset to y instead.
TEST(Zoom, TableOfPagePoints) {
  for (const ZoomCase& c : zoom_cases) {
    DSet_Zoom(c.s, c.x0, c.y0, c.r);
    double px, py;
    DL3_to_Page(c.x, c.y, px, py);
    EXPECT_NEAR(px, c.px, c.tol) << c.s << " " << c.r;
    EXPECT_NEAR(py, c.py, c.tol) << c.s << " " << c.r;
  }
  DSet_Zoom(1.534e8);
  EXPECT_EQ(mp_state().mp_meters_per_point, 54116.11075394478);
  EXPECT_TRUE(mp_state().mp_zoom_set);
}

TEST(Zoom, AbsentArgumentsResetCentreAndRotation) {
  DSet_Zoom(1e6, 5e5, 5e5, 0.3);
  DSet_Zoom(1e6);
  EXPECT_EQ(mp_state().mp_x_center_meters, 0.0);
  EXPECT_EQ(mp_state().mp_rotation_radians, 0.0);
  double px, py;
  DL3_to_Page(0, 0, px, py);
  EXPECT_EQ(px, 397.5);
  EXPECT_EQ(py, 305.0);
}

TEST(Zoom, ReadsTheWindowCentreAtTheCall) {
  ai_page().ai_window_x_center = 300.0;
  ai_page().ai_window_y_center = 200.0;
  DSet_Zoom(2e6, 100, 200);
  ai_page().ai_window_x_center = 1.0;  // a later change does not move the map
  double px, py;
  DL3_to_Page(100, 200, px, py);
  EXPECT_EQ(px, 300.0);
  EXPECT_EQ(py, 200.0);
}

TEST(Zoom, PageToMapUndoesMapToPage) {
  const double cases[][4] = {{1, 0, 0, 0},          {1.534e8, 0, 0, 0},      {5e6, 1e6, -3e6, 0.7},
                             {2.5e4, -4e5, 9e5, -2.9}, {1e9, 2e7, 2e7, kExactPi}, {3e5, 0, 0, 1.2}};
  const double points[][2] = {{0, 0}, {1e6, -2e6}, {-3.3e6, 4.1e5}, {12345.678, 98765.4321}};
  for (const auto& c : cases) {
    DSet_Zoom(c[0], c[1], c[2], c[3]);
    for (const auto& p : points) {
      double px, py, x, y;
      DL3_to_Page(p[0], p[1], px, py);
      DPage_to_L3(px, py, x, y);
      // Rounding grows with the largest number involved, so the tolerance follows the point and
      // the map centre: for point (0, 0) on the map centred at 2e7 it is 0.02 m. The floor of 1
      // keeps it above zero when all of them are 0.
      double scale = std::max({1.0, std::abs(p[0]), std::abs(p[1]), std::abs(c[1]), std::abs(c[2])});
      EXPECT_NEAR(x, p[0], 1e-9 * scale) << c[0];
      EXPECT_NEAR(y, p[1], 1e-9 * scale) << c[0];
    }
  }
}

TEST(SaveRestore, SaveBeforeTheZoomStops) {
  ConsoleCapture con("\n");
  rt::RunStop stop = expect_stop([] { DSave_mp_State(); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.first_record(), " ERROR: Must DSet_Zoom before DSave_mp_State");
}

TEST(SaveRestore, RestoreBeforeASaveStops) {
  ConsoleCapture con("\n");
  // A zoom satisfies DSave_mp_State but does not itself count as a save.
  DSet_Zoom(1e6);
  rt::RunStop stop = expect_stop([] { DRestore_mp_State(); });
  EXPECT_EQ(stop.status, 0);
  EXPECT_EQ(con.first_record(),
            " ERROR: Must CALL DSave_mp_State() before CALL DRestore_mp_State()");
}

// The whole state comes back, rind and seam included, as often as asked.
TEST(SaveRestore, TwoRestoresGiveTheSavedStateTwice) {
  DSet_Zoom(1.534e8, 1e5, 2e5, 0.1);
  // Mercator brings a seam and a rind of four sides, so the restore has more to bring back than
  // the zoom numbers.
  DSet_Mercator(6371000.0, {1, 0, 0}, kExactPi / 2);
  mp_state().mp_current_l3 = {1.0, 2.0};
  DSave_mp_State();
  // This has to be a copy, since a reference would follow the later changes and compare equal to
  // itself. It is taken after the save, so its mp_state_saved flag is already true.
  const mp_State saved = mp_state();
  EXPECT_TRUE(saved.mp_state_saved);

  DSet_Zoom(1e6);
  DSet_Stereographic(6371000.0, {0, 1, 0});
  mp_state().mp_current_l3 = {-9e25, -9e25};
  // Makes sure the calls above really changed the state; otherwise the restore would have nothing
  // to undo.
  ASSERT_FALSE(mp_state() == saved);
  DRestore_mp_State();
  EXPECT_TRUE(mp_state() == saved);
  EXPECT_EQ(mp_state().mp_rind_side_count, 4);
  EXPECT_TRUE(mp_state().mp_seam_defined);

  // Another projection between the restores shows that the first one did not use up the saved
  // state.
  DSet_Gnomonic(6371000.0, {0, 0, 1});
  DRestore_mp_State();
  EXPECT_TRUE(mp_state() == saved);
}

}  // namespace
