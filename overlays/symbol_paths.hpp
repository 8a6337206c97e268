// Shared pieces of the map symbols: page points as ground lengths, travel on
// the sphere, and one path interface over the plane levels 1 to 3.
#pragma once

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "console/stops.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/forward.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"

namespace sym {

// Stops the run, naming the routine, when one of its arguments is not a
// finite number: no symbol is drawn from an infinity or a NaN.
inline void require_finite(const char* routine, std::initializer_list<double> values) {
  for (double v : values) {
    if (!std::isfinite(v)) Traceback_With(std::string(" ERROR: Non-finite argument to ") + routine + ".");
  }
}

// Metres of paper per typographic point.
inline constexpr double kMetersPerPoint = 0.0003527777;

// Map-plane metres of one page point at the map scale (drawing level 3).
inline double plane_meters_per_point() { return kMetersPerPoint * mp_state().mp_scale_denominator; }

// Radians of arc of one page point at p, where the projection stretches the map.
inline double radians_per_point(const Uvec& p) {
  return kMetersPerPoint * mp_state().mp_scale_denominator * DInverse_Scale_Factor(p) /
         mp_state().mp_radius_meters;
}

// The point reached from p by travelling the arc d at azimuth a.
inline Uvec travel(double a, const Uvec& p, double d) {
  Uvec pole, end;
  DTravel_Uvec(a, p, d, pole, end);
  return end;
}

// A path on drawing level 1 or 2 (page points) or 3 (map-plane metres).
struct PlanePath {
  std::int32_t level;
  void start(double x, double y) const {
    if (level == 3) {
      DNew_L3_Path(x, y);
    } else {
      DNew_L12_Path(level, x, y);
    }
  }
  void to(double x, double y) const {
    if (level == 3) {
      DLine_To_L3(x, y);
    } else {
      DLine_To_L12(x, y);
    }
  }
  void end(bool close, bool stroke, bool fill) const {
    if (level == 3) {
      DEnd_L3_Path(close, stroke, fill);
    } else {
      DEnd_L12_Path(close, stroke, fill);
    }
  }
};

// A point of a plane symbol, with the vector arithmetic the symbols use.
struct Pt {
  double x, y;
};
inline Pt operator+(Pt a, Pt b) { return {a.x + b.x, a.y + b.y}; }
inline Pt operator-(Pt a, Pt b) { return {a.x - b.x, a.y - b.y}; }
inline Pt operator*(double s, Pt a) { return {s * a.x, s * a.y}; }

// One plane path through the points, in order.
inline void plane_path(const PlanePath& path, std::initializer_list<Pt> points, bool close, bool stroke,
                       bool fill) {
  auto p = points.begin();
  path.start(p->x, p->y);
  for (++p; p != points.end(); ++p) path.to(p->x, p->y);
  path.end(close, stroke, fill);
}

// A level-5 path of great-circle steps through the points, in order.
template <class... P>
void great_path(bool close, bool stroke, bool fill, const Uvec& first, const P&... rest) {
  DNew_L45_Path(5, first);
  (DGreat_To_L45(rest), ...);
  DEnd_L45_Path(close, stroke, fill);
}

}  // namespace sym
