// Drawn geometry read back from the page: the anchor points of each path and
// the direction of each text object, and the test maps as textbook formulas,
// so that a test can say where a symbol must lie without asking the library.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_style.hpp"
#include "projection/mp_state.hpp"
#include "tests/overlays/symbols_support.hpp"
#include "tests/support/ai_lines.hpp"

namespace geo_test {

using sym_test::Lines;

constexpr double kPi = std::numbers::pi;
constexpr double kDeg = kPi / 180.0;
// The centre of the map window of the test page.
constexpr double kCx = 397.5;
constexpr double kCy = 304.25;
constexpr double kPointsPerMeter = 2834.645688;

struct P2 {
  double x, y;
};
inline P2 operator-(P2 a, P2 b) { return {a.x - b.x, a.y - b.y}; }
inline double dot(P2 a, P2 b) { return a.x * b.x + a.y * b.y; }
inline double cross(P2 a, P2 b) { return a.x * b.y - a.y * b.x; }
inline double length(P2 a) { return std::hypot(a.x, a.y); }
inline double distance(P2 a, P2 b) { return length(a - b); }

inline std::ostream& operator<<(std::ostream& os, P2 p) { return os << "(" << p.x << ", " << p.y << ")"; }

// One painted path: its start and the end point of every step, and the paint
// operator that ended it.
struct DrawnPath {
  std::vector<P2> points;
  std::string paint;
};

// The paths of the body lines, in drawing order.
inline std::vector<DrawnPath> paths_of(const Lines& body) {
  std::vector<DrawnPath> paths;
  DrawnPath open;
  for (const std::string& line : body) {
    if (const auto step = rt_test::path_step(line)) {
      if (step->op == 'm') open = DrawnPath{};
      open.points.push_back({step->end_x(), step->end_y()});
    } else if (line == "S" || line == "s" || line == "F" || line == "f" || line == "B" || line == "b") {
      open.paint = line;
      paths.push_back(open);
      open = DrawnPath{};
    }
  }
  return paths;
}

// The baseline direction (cos, sin) of every text object, with its text.
struct DrawnText {
  P2 direction;
  std::string text;
};
inline std::vector<DrawnText> texts_of(const Lines& body) {
  std::vector<DrawnText> texts;
  P2 direction{0.0, 0.0};
  for (const std::string& line : body) {
    double c = 0, s = 0;
    if (line.ends_with(" 0 Tp") && std::sscanf(line.c_str(), "%lf %lf", &c, &s) == 2) direction = {c, s};
    if (rt_test::is_text_line(line)) texts.push_back({direction, rt_test::written_text(line)});
  }
  return texts;
}

// A point of the sphere in degrees.
struct LonLat {
  double lon, lat;
};

// Where the great circle leaving (lon, lat) at azimuth az (radians clockwise
// from north) arrives after the arc d (radians).
inline LonLat destination(LonLat p, double az, double d) {
  const double f = p.lat * kDeg;
  const double f2 = std::asin(std::sin(f) * std::cos(d) + std::cos(f) * std::sin(d) * std::cos(az));
  const double dl = std::atan2(std::sin(az) * std::sin(d) * std::cos(f), std::cos(d) - std::sin(f) * std::sin(f2));
  return {p.lon + dl / kDeg, f2 / kDeg};
}

// The orthographic globe of sym_test::globe (about (0, 0), 1:80000000): the
// page point of a point on the near side, and back.
inline double globe_radius() { return sym_test::kR * kPointsPerMeter / 8.0e7; }
inline P2 on_globe(LonLat p) {
  const double r = globe_radius();
  return {kCx + r * std::cos(p.lat * kDeg) * std::sin(p.lon * kDeg), kCy + r * std::sin(p.lat * kDeg)};
}
inline double globe_latitude(P2 page) { return std::asin((page.y - kCy) / globe_radius()) / kDeg; }

}  // namespace geo_test
