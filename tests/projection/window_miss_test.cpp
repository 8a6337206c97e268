#include "projection/window_miss.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "projection/setup.hpp"
#include "tests/projection/paths_support.hpp"

namespace {

using paths_test::drawn;
using paths_test::Lines;

constexpr double kR = 6371000.0;
constexpr double kDeg = M_PI / 180.0;

Uvec at(double lon, double lat) {
  Uvec u;
  DThetaPhi_to_Uvec((90.0 - lat) * kDeg, lon * kDeg, u);
  return u;
}

// A parallel in 72 small steps and a meridian in 36 great ones, with the
// samples the graticule gives them.
std::vector<Line_Sample> parallel_samples(double lat) {
  const double arc = std::sin((90.0 - lat) * kDeg) * 5.0 * kDeg * (0.5 + 0.3516) * (1.0 + 1e-6) + 1e-6;
  std::vector<Line_Sample> s;
  for (int j = 0; j < 72; ++j) s.push_back({at(5.0 * j, lat), arc});
  return s;
}
std::vector<Line_Sample> meridian_samples(double lon) {
  std::vector<Line_Sample> s;
  for (int i = 0; i <= 36; ++i) s.push_back({at(lon, std::clamp(5.0 * i - 90.0, -89.9, 89.9)), 2.5 * kDeg * (1.0 + 1e-6) + 1e-6});
  return s;
}
void draw_parallel(double lat) {
  DNew_L67_Path(7, 0.0, lat);
  for (int j = 1; j <= 72; ++j) DSmall_To_L67(0.0, 90.0, 5.0 * j, lat);
  DEnd_L67_Path(true, true, false);
}
void draw_meridian(double lon) {
  DNew_L67_Path(7, lon, -89.9);
  for (int i = 1; i <= 36; ++i) DGreat_To_L67(lon, std::clamp(5.0 * i - 90.0, -89.9, 89.9));
  DEnd_L67_Path(false, true, false);
}

// Lines declared off the window draw nothing at all when drawn, on the
// Mercator and the azimuthals at zooms from 1:1e5 to 1:1e8 and rotated maps;
// among them lines that pass within a few points of the window.
TEST(WindowMiss, LinesDeclaredOffTheWindowDrawNothing) {
  std::mt19937_64 g(20270104);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  int off = 0, on = 0;
  for (int number : {1, 6, 7, 8, 9, 10}) {
    for (int setup = 0; setup < 3; ++setup) {
      const double lon0 = uni(-180, 180), lat0 = uni(-80, 80), zoom = std::pow(10.0, uni(5, 8));
      const double turn = setup == 2 ? uni(-3, 3) : 0.0;
      auto set_up = [&] {
        const Uvec P = at(lon0, lat0);
        switch (number) {
          case 1: DSet_Mercator(kR, P, 0.0); break;
          case 6: DSet_Stereographic(kR, P); break;
          case 7: DSet_Lambert_Azimuthal_Equal_Area(kR, P); break;
          case 8: DSet_Azimuthal_Equidistant(kR, P); break;
          case 9: DSet_Orthographic(kR, P); break;
          default: DSet_Gnomonic(kR, P); break;
        }
        DSet_Zoom(zoom, 0.0, 0.0, turn);
      };
      std::vector<double> lats, lons;
      const Lines nothing = drawn(set_up, [] {});
      const Lines body = drawn(set_up, [&] {
        for (double lat = -89.5; lat < 90.0; lat += 0.5) {
          if (DLine_Surely_Off_Window(parallel_samples(lat), true)) lats.push_back(lat);
        }
        for (double lon = -180.0; lon < 180.0; lon += 0.5) {
          if (DLine_Surely_Off_Window(meridian_samples(lon), false)) lons.push_back(lon);
        }
        for (double lat : lats) draw_parallel(lat);
        for (double lon : lons) draw_meridian(lon);
      });
      EXPECT_EQ(body, nothing) << number << " setup " << setup;
      off += static_cast<int>(lats.size() + lons.size());
      on += static_cast<int>(359 + 720 - lats.size() - lons.size());
    }
  }
  EXPECT_GT(off, 1000);
  EXPECT_GT(on, 100);
}

}  // namespace
