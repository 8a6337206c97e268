#include "projection/window_miss.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "projection/forward.hpp"
#include "projection/inverse.hpp"
#include "projection/rind.hpp"
#include "projection/setup.hpp"
#include "tests/projection/paths_support.hpp"

namespace {

using paths_test::drawn;
using paths_test::Lines;
using paths_test::ll;

constexpr double kR = 6371000.0;
constexpr double kDeg = M_PI / 180.0;

Uvec at(double lon, double lat) {
  Uvec u;
  DThetaPhi_to_Uvec((90.0 - lat) * kDeg, lon * kDeg, u);
  return u;
}

// A parallel in 72 small steps and a meridian in 36 great ones, with
// samples every `gap` steps as the graticule takes them (balls of half the
// gap and the control points' reach).
std::vector<Line_Sample> parallel_samples(double lat, int gap) {
  const double step = std::sin((90.0 - lat) * kDeg) * 5.0 * kDeg;
  const double arc = step * (0.5 * gap + 0.3516) * (1.0 + 1e-6) + 1e-6;
  std::vector<Line_Sample> s;
  for (int j = 0; j < 72; j += gap) s.push_back({at(5.0 * j, lat), arc});
  return s;
}
double meridian_lat(int i) { return std::clamp(5.0 * i - 90.0, -89.9, 89.9); }
std::vector<Line_Sample> meridian_samples(double lon, int gap) {
  std::vector<Line_Sample> s;
  const double arc = 2.5 * gap * kDeg * (1.0 + 1e-6) + 1e-6;
  for (int i = 0; i < 36; i += gap) s.push_back({at(lon, meridian_lat(i)), arc});
  s.push_back({at(lon, meridian_lat(36)), arc});
  return s;
}
// How far, in page points, the points of a line inside the rind come to
// the window at nearest (densely sampled).
double nearest_approach(const std::function<Uvec(double)>& line) {
  const ai_Page& w = ai_page();
  double nearest = 1e300;
  for (int i = 0; i <= 1800; ++i) {
    const Uvec p = line(i / 1800.0);
    if (DRind_InOut(p) == 'O') continue;
    double x, y, px, py;
    DUvec_to_L3(p, x, y);
    DL3_to_Page(x, y, px, py);
    const double dx = std::max({w.ai_window_left - px, px - w.ai_window_right, 0.0});
    const double dy = std::max({w.ai_window_bottom - py, py - w.ai_window_top, 0.0});
    nearest = std::min(nearest, std::hypot(dx, dy));
  }
  return nearest;
}
void draw_parallel(double lat) {
  DNew_L67_Path(7, 0.0, lat);
  for (int j = 1; j <= 72; ++j) DSmall_To_L67(0.0, 90.0, 5.0 * j, lat);
  DEnd_L67_Path(true, true, false);
}
void draw_meridian(double lon) {
  DNew_L67_Path(7, lon, -89.9);
  for (int i = 1; i <= 36; ++i) DGreat_To_L67(lon, meridian_lat(i));
  DEnd_L67_Path(false, true, false);
}

// Lines declared off the window, from samples at every step or every sixth,
// draw nothing at all when drawn, on the Mercator and the azimuthals at
// zooms from 1:1e5 to 1:1e8 and rotated maps; among them lines that pass
// within a hundred points of the window, and lines in it are never declared off.
TEST(WindowMiss, LinesDeclaredOffTheWindowDrawNothing) {
  std::mt19937_64 g(20270104);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  int off = 0, on = 0, near = 0;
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
          const int gap = lat < 0.0 ? 6 : 1;
          if (!DLine_Surely_Off_Window(parallel_samples(lat, gap), true)) continue;
          lats.push_back(lat);
          const double d = nearest_approach([lat](double t) { return at(360.0 * t, lat); });
          EXPECT_GT(d, 0.0) << lat;
          if (d < 100.0) ++near;
        }
        for (double lon = -180.0; lon < 180.0; lon += 0.5) {
          const int gap = lon < 0.0 ? 6 : 1;
          if (!DLine_Surely_Off_Window(meridian_samples(lon, gap), false)) continue;
          lons.push_back(lon);
          const double d = nearest_approach([lon](double t) { return at(lon, -89.9 + 179.8 * t); });
          EXPECT_GT(d, 0.0) << lon;
          if (d < 100.0) ++near;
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
  EXPECT_GT(near, 5);
}

// A short great arc along an edge of the window, `beyond` page points
// outside it (negative: inside), is declared off the window only when it
// lies clear beyond the edge line by the page reach and a point, and then
// draws nothing; inside the window it is never declared off and is drawn.
TEST(WindowMiss, ShortArcsAlongTheEdges) {
  struct Case {
    double beyond;
    bool off;
  };
  const Case cases[] = {{-5.0, false}, {0.0, false}, {0.5, false}, {0.99, false}, {1.2, true}, {10.0, true}};
  for (int number : {1, 6, 9}) {
    auto set_up = [number] {
      const Uvec P = at(24.0, 38.0);
      if (number == 1) DSet_Mercator(kR, P, 0.0);
      if (number == 6) DSet_Stereographic(kR, P);
      if (number == 9) DSet_Orthographic(kR, P);
      DSet_Zoom(6e6, 0.0, 0.0, number == 6 ? 0.3 : 0.0);
    };
    const Lines nothing = drawn(set_up, [] {});
    for (int edge = 0; edge < 4; ++edge) {
      for (const Case& c : cases) {
        bool off = false;
        const Lines body = drawn(set_up, [&] {
          const ai_Page& w = ai_page();
          const double mx = 0.5 * (w.ai_window_left + w.ai_window_right), my = 0.5 * (w.ai_window_bottom + w.ai_window_top);
          // Page points of the arc's ends along the edge, `beyond` outside it.
          double x1 = mx - 40, x2 = mx + 40, y1 = my - 40, y2 = my + 40;
          if (edge == 0) x1 = x2 = w.ai_window_left - c.beyond;
          if (edge == 1) x1 = x2 = w.ai_window_right + c.beyond;
          if (edge == 2) y1 = y2 = w.ai_window_bottom - c.beyond;
          if (edge == 3) y1 = y2 = w.ai_window_top + c.beyond;
          bool in1 = false, in2 = false;
          double lon1, lat1, lon2, lat2;
          DPage_to_LonLat(x1, y1, in1, lon1, lat1);
          DPage_to_LonLat(x2, y2, in2, lon2, lat2);
          ASSERT_TRUE(in1 && in2);
          const Uvec a = ll(lon1, lat1), b = ll(lon2, lat2);
          // Samples every thousandth of the arc.
          const double length = std::atan2(DVec_Length(cross(a, b)), dot(a, b));
          std::vector<Line_Sample> samples;
          for (int i = 0; i <= 1000; ++i) {
            const double t = i / 1000.0;
            samples.push_back({unit(std::sin((1 - t) * length) * a + std::sin(t * length) * b),
                               0.0005 * length * (1.0 + 1e-6) + 1e-9});
          }
          off = DLine_Surely_Off_Window(samples, false);
          DNew_L45_Path(5, a);
          DGreat_To_L45(b);
          DEnd_L45_Path(false, true, false);
        });
        EXPECT_EQ(off, c.off) << number << " edge " << edge << " beyond " << c.beyond;
        if (off) {
          EXPECT_EQ(body, nothing) << number << " edge " << edge << " beyond " << c.beyond;
        }
        if (c.beyond < 0.0) {
          EXPECT_NE(body, nothing) << number << " edge " << edge;
        }
      }
    }
  }
}

}  // namespace
