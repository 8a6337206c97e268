// Sphere paths drawn on the test page, rendered with Ghostscript and probed:
// page points of sphere points, ink near a point, the runs of the path lines,
// and the check that a stroked line follows the shown parts of its curve.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "projection/uvec.hpp"
#include "tests/projection/paths_support.hpp"
#include "tests/support/ai_lines.hpp"
#include "tests/support/render_ai.hpp"

namespace rendered_test {

constexpr double kR = 6371000.0;
constexpr double kDeg = 0.0174532925199433;

// The map window of the test page, less a margin.
inline bool in_window(double x, double y, double margin) {
  return x > 25.5 + margin && x < 769.5 - margin && y > 25.5 + margin && y < 583.0 - margin;
}

inline bool page_point(const Uvec& u, double& px, double& py) {
  double x = 0, y = 0;
  DUvec_to_L3(u, x, y);
  DL3_to_Page(x, y, px, py);
  return std::isfinite(px) && std::isfinite(py);
}

struct Drawing {
  paths_test::Lines body;
  rt_test::Rendered page;
};

// Draws on the test page (the projection stays set up afterwards) and renders
// it, at the given resolution, on the given model .ai file.
inline Drawing render(const std::function<void()>& set_up, const std::function<void()>& draw, double dpi = 72.0,
                      const std::string& model = paths_test::model()) {
  Drawing d;
  std::string file;
  {
    ConsoleCapture con;
    geom_test::Page page("map.ai", model);
    EXPECT_TRUE(page.ok());
    set_up();
    draw();
    EXPECT_EQ(ai_paths().paths_in_use(), 0);
    EXPECT_FALSE(ai_paths().path_open());
    file = page.finish();
    d.page = rt_test::render_ai(page.file(), dpi);
  }
  EXPECT_TRUE(rt_test::rendered_cleanly(d.page));
  d.body = geom_test::Page::body(file);
  return d;
}

inline bool dark(const rt_test::Rgb& c) { return c.r < 128; }

// Some pixel within two points of the page point is dark.
inline bool ink_near(const rt_test::Rendered& page, double x, double y) {
  return page.count(x - 2, y - 2, x + 2, y + 2, dark) > 0;
}

// The point at the given distance and azimuth (radians) from c.
inline Uvec from_centre(const Uvec& c, double azimuth, double distance) {
  Uvec pole, end;
  DTravel_Uvec(azimuth, c, distance, pole, end);
  return end;
}

// Page points of the path lines, by run (each "m" starts one).
inline std::vector<std::vector<std::pair<double, double>>> runs_of(const paths_test::Lines& body) {
  std::vector<std::vector<std::pair<double, double>>> runs;
  for (const std::string& l : body) {
    const auto step = rt_test::path_step(l);
    if (!step) continue;
    if (step->op == 'm' || runs.empty()) runs.emplace_back();
    runs.back().emplace_back(step->end_x(), step->end_y());
  }
  return runs;
}

// A stroked line and the curve it truly follows, point by point (t from 0 to 1).
struct StrokeCase {
  const char* name;
  std::function<void()> set_up;
  std::function<void()> draw;
  std::function<Uvec(double)> curve;
};

// The drawing must follow the shown parts of the curve: every drawn point
// lies on one, no drawn segment is longer than the longest shown piece
// reaches across the page, and every shown point away from the rind is inked.
inline void expect_follows_the_shown_curve(const StrokeCase& c) {
  SCOPED_TRACE(c.name);
  const Drawing d = render(c.set_up, c.draw);
  constexpr int kSamples = 4000;
  std::vector<std::pair<double, double>> shown;
  double longest = 0, low_x = 0, high_x = 0, low_y = 0, high_y = 0;
  bool in_piece = false;
  int inked = 0, checked = 0;
  auto piece_done = [&] {
    if (in_piece) longest = std::max(longest, std::hypot(high_x - low_x, high_y - low_y));
    in_piece = false;
  };
  for (int i = 0; i <= kSamples; ++i) {
    const Uvec u = c.curve(static_cast<double>(i) / kSamples);
    double px = 0, py = 0;
    if (DRind_InOut(u) == 'O' || !page_point(u, px, py)) {
      piece_done();
      continue;
    }
    shown.emplace_back(px, py);
    if (!in_piece) {
      low_x = high_x = px;
      low_y = high_y = py;
      in_piece = true;
    }
    low_x = std::min(low_x, px);
    high_x = std::max(high_x, px);
    low_y = std::min(low_y, py);
    high_y = std::max(high_y, py);
    bool near_rind = false;
    for (int q = 0; q < 8 && !near_rind; ++q) near_rind = DRind_InOut(from_centre(u, q * 0.785398, 0.5 * kDeg)) != 'I';
    if (!near_rind && in_window(px, py, 3.0)) {
      ++checked;
      if (ink_near(d.page, px, py)) {
        ++inked;
      } else if (checked - inked <= 3) {
        ADD_FAILURE() << "no ink at the shown point (" << px << ", " << py << "), t = "
                      << static_cast<double>(i) / kSamples;
      }
    }
  }
  piece_done();
  EXPECT_GT(checked, 20);
  EXPECT_EQ(inked, checked);
  ASSERT_GT(longest, 0.0);
  for (const auto& run : runs_of(d.body)) {
    for (std::size_t k = 0; k < run.size(); ++k) {
      const auto [x, y] = run[k];
      double nearest = 1e300;
      for (const auto& [sx, sy] : shown) nearest = std::min(nearest, std::hypot(x - sx, y - sy));
      EXPECT_LT(nearest, 1.0) << "drawn point (" << x << ", " << y << ") off the shown curve";
      if (k > 0) {
        EXPECT_LE(std::hypot(x - run[k - 1].first, y - run[k - 1].second), longest + 1.0)
            << "segment to (" << x << ", " << y << ")";
      }
    }
  }
}

// The point at angle a (radians, counter-clockwise seen from above) on the
// circle of the given radius about a pole, starting from `from`.
inline Uvec on_circle(const Uvec& pole, const Uvec& from, double a) {
  return std::cos(a) * from + std::sin(a) * cross(pole, from) + (dot(pole, from) * (1 - std::cos(a))) * pole;
}

}  // namespace rendered_test
