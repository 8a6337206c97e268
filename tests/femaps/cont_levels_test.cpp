// Elements whose data lie on contour levels or close to them, as real grids
// have them: a level crossing a side at a very small angle.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "femaps/contour_quadratic.hpp"
#include "tests/femaps/cont_support.hpp"

namespace {

using cont_test::count_of;
using cont_test::drawn;
using cont_test::Lines;
using cont_test::p;
using cont_test::unit_zoom;

using Nodes = std::array<std::array<double, 2>, 6>;
using Values = std::array<double, 6>;

// The straight right triangle (0, 0), (100, 0), (0, 100), midside nodes at
// the middles of its sides.
const Nodes kStraight = {{{0, 0}, {100, 0}, {0, 100}, {50, 0}, {50, 50}, {0, 50}}};

Lines quadratic(const Nodes& xy, const Values& f, std::int32_t group, double ci, std::string* console = nullptr) {
  return drawn(unit_zoom, [&] {
    double low = 1e30, high = -1e30;
    DContour_6Node_Scalar_in_Plane(xy, f, low, high, ci, 0.0, false, false, group);
  }, console);
}

// Whether the body strokes a straight line from a to b (either way).
bool strokes_line(const Lines& body, const std::string& a, const std::string& b) {
  const auto to = [](std::string s) { return s.replace(s.size() - 1, 1, "l"); };
  for (std::size_t n = 0; n + 2 < body.size(); ++n) {
    const bool forth = body[n] == a && body[n + 1] == to(b);
    const bool back = body[n] == b && body[n + 1] == to(a);
    if ((forth || back) && body[n + 2] == "S") return true;
  }
  return false;
}

TEST(ShallowCrossings, ALevelAlmostAlongASideKeepsItsLine) {
  // A linear field from 41 at node 3 down to about 1 along side 1, which runs
  // from 0.998 to 1.002: the level 1 meets side 1 at its middle at an angle
  // of about 1e-4 rad and runs to side 3 just above node 1.  All 40 levels
  // are drawn, and the 41 bands with them.
  const Values f = {0.998, 1.002, 41, 1.0, 21.001, 20.999};
  std::string console;
  const Lines lines = quadratic(kStraight, f, 2, 1.0, &console);
  EXPECT_EQ(console, "");
  EXPECT_EQ(count_of(lines, "S"), 40u);
  EXPECT_TRUE(strokes_line(lines, p(50, 0, "m"), p(0, 0, "m")));
  EXPECT_EQ(count_of(quadratic(kStraight, f, 1, 1.0), "f"), 41u);
}

}  // namespace
