#include "projection/project_paths.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "illustrator/ai_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/uvec.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/projection/paths_support.hpp"

namespace {

using paths_test::count_of;
using paths_test::drawn;
using paths_test::Lines;
using paths_test::ll;

constexpr double kR = 6371000.0;

void equatorial() {
  DSet_Stereographic(kR, ll(0, 0));
  DSet_Zoom(1e8, 0, 1000);
}
void equatorial_near() {
  DSet_Stereographic(kR, ll(0, 0));
  DSet_Zoom(2e7);
}
void polar() {
  DSet_Stereographic(kR, ll(0, 90));
  DSet_Zoom(1e7);
}

// Lines of the one path drawn, without its paint operator.
std::size_t steps_of(const Lines& body) { return body.empty() ? 0 : body.size() - 2; }

TEST(ProjectPaths, GreatCirclePiecesOfTenDegrees) {
  // Along the equator through P the pieces are straight.
  struct Case {
    double degrees;
    std::size_t pieces;
  } cases[] = {{10.0, 1}, {10.0001, 2}, {90.0, 9}, {179.0, 18}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.degrees);
    Lines body = drawn(equatorial, [&] {
      DNew_L45_Path(4, ll(-c.degrees / 2, 0));
      DGreat_To_L45(ll(c.degrees / 2, 0));
      DEnd_L45_Path(false, true, false);
    });
    EXPECT_EQ(steps_of(body), c.pieces);
    EXPECT_EQ(count_of(body, "S"), 1u);
  }
}

TEST(ProjectPaths, SmallCirclesNearTheirPoleNeedPiecesForTheirTurn) {
  // At 89N the circle is short, but a turn of 100 degrees about the pole
  // needs two pieces, 80 degrees one.  Eastward runs counter-clockwise about
  // the north pole.
  struct Case {
    double to_lon;
    std::size_t pieces;
  } cases[] = {{80, 1}, {100, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to_lon);
    Lines body = drawn(polar, [&] {
      DNew_L45_Path(4, ll(0, 89));
      DSmall_To_L45({0, 0, 1}, ll(c.to_lon, 89));
      DEnd_L45_Path(false, true, false);
    });
    EXPECT_EQ(steps_of(body), c.pieces);
    for (std::size_t k = 1; k <= steps_of(body); ++k) EXPECT_EQ(body[k].back(), 'c') << body[k];
  }
}

TEST(ProjectPaths, FilledPathsCloseOnlyWhenTheyEndElsewhere) {
  // Round a circle of 2 degrees in two half turns, ending on the start (the
  // last line is the second half's last curve), or in a half and a quarter
  // turn, when a straight closing step follows.
  const Uvec centre = ll(5, 5);
  auto on_circle = [&](double azimuth) {
    Uvec pole, end;
    DTravel_Uvec(azimuth, centre, 2 * 0.0174532925199433, pole, end);
    return end;
  };
  for (bool back_to_start : {true, false}) {
    SCOPED_TRACE(back_to_start);
    Lines body = drawn(equatorial_near, [&] {
      const Uvec a = on_circle(0);
      DNew_L45_Path(4, a);
      DSmall_To_L45(centre, on_circle(3.14159265358979));
      DSmall_To_L45(centre, back_to_start ? a : on_circle(1.5707963267949));
      DEnd_L45_Path(true, true, true);
    });
    ASSERT_GE(body.size(), 3u);
    EXPECT_EQ(body.back(), "b");
    const std::string& last = body[body.size() - 2];
    EXPECT_EQ(last.back(), back_to_start ? 'c' : 'l') << last;
    EXPECT_EQ(last.substr(last.size() - 15, 13), body[0].substr(0, 13));
  }
}

TEST(ProjectPaths, AGreatStepOfARoundingStaysAtItsPoint) {
  // A step to a point one unit in the last place away (as the clippers make
  // where a crossing falls on a vertex) is drawn where the point is: its
  // control points lie on it, not on some circle through the rounding.
  for (double lon : {-15.0, 0.5, 5.0, 15.0}) {
    SCOPED_TRACE(lon);
    const Uvec a = ll(lon, 10);
    Uvec b = a;
    b.z = std::nextafter(a.z, 2.0);
    Lines body = drawn(equatorial_near, [&] {
      DNew_L45_Path(4, a);
      DGreat_To_L45(b);
      DEnd_L45_Path(false, true, false);
    });
    ASSERT_GE(body.size(), 2u);
    const std::string at = body[0].substr(0, 13);   // "  xxx.x  yyy.y"
    for (std::size_t k = 1; k + 1 < body.size(); ++k) {
      for (std::size_t c = 0; c + 13 <= body[k].size(); c += 14) EXPECT_EQ(body[k].substr(c, 13), at) << body[k];
    }
  }
}

TEST(ProjectPaths, AGreatStepToItsOwnStartAddsNothing) {
  Lines body = drawn(equatorial, [] {
    DNew_L45_Path(4, ll(0, 0));
    DGreat_To_L45(ll(5, 0));
    // A repeated vertex can only reach the store directly.
    ai_Paths& a = ai_paths();
    a.append_point(a.point(a.open_slot(), 1), false);
    DEnd_L45_Path(false, true, false);
  });
  EXPECT_EQ(steps_of(body), 1u);
}

}  // namespace
