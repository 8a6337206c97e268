// Randomized drawing runs: every projection at random projection points
// (poles, the date line and oblique cones among them), a random zoom, then
// random sphere and map-plane paths, circles, regions and texts.  A designed
// refusal stops the run through Traceback; anything else (a trap, a crash, a
// hang, a sanitizer report) is a fault.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_state.hpp"
#include "projection/l3_paths.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/projection/paths_support.hpp"

namespace {

constexpr double kR = 6371000.0;

// One generator feeds a whole case, so adding or moving a draw changes everything after it for a
// given seed. Where several draws are arguments of one call, the compiler picks their order, so a
// seed names the same case only for the same build.
struct Rng {
  std::mt19937_64 g;
  explicit Rng(std::uint64_t seed) : g(seed) {}
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
  // Gives 0 to n - 1; n must be positive.
  int pick(int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); }
  bool coin(double p = 0.5) { return uni(0, 1) < p; }

  double lon() {
    // A quarter of the draws hit or graze the date line, the zero meridian or a quarter turn,
    // which uniform draws would almost never do. The count passed to pick must match the table.
    static const double special[] = {0, 180, -180, 179.9999999, -179.9999999, 90, -90, 1e-9};
    return coin(0.25) ? special[pick(8)] : uni(-180, 180);
  }
  double lat() {
    static const double special[] = {90, -90, 89.9999999, -89.9999999, 0, 1e-9, 89.0, -89.5};
    return coin(0.25) ? special[pick(8)] : uni(-90, 90);
  }
  // Latitude is uniform in degrees, not by area, so points crowd toward the poles even without the
  // special values.
  Uvec point() { return paths_test::ll(lon(), lat()); }
};

// v turned by angle a counter-clockwise about the unit vector k.
Uvec turned(const Uvec& v, const Uvec& k, double a) {
  // Rodrigues' rotation formula: {1, 0, 0} turned by pi/2 about {0, 0, 1} gives {0, 1, 0}. It
  // keeps the length only if k is a unit vector.
  const Uvec kv = cross(k, v);
  return std::cos(a) * v + std::sin(a) * kv + (dot(k, v) * (1 - std::cos(a))) * k;
}

void set_up(Rng& r) {
  const Uvec P = r.point();
  Uvec axis = r.coin(0.4) ? paths_test::ll(0, 90) : r.point();
  // One time in ten the cone's axis passes through the projection point itself, a degenerate cone
  // that a set-up may refuse.
  if (r.coin(0.1)) axis = P;
  // Zero is drawn on purpose as the tangent case; the range also includes negative gaps.
  const double gap = r.coin(0.3) ? 0.0 : r.uni(-0.2, 1.5);
  // Left empty, or all three filled together.
  mp_Opt x, y, az;
  if (r.coin(0.3)) {
    x = r.uni(-1e6, 1e6);
    y = r.uni(-1e6, 1e6);
    az = r.uni(-7, 7);
  }
  switch (1 + r.pick(10)) {
    case 1: DSet_Mercator(kR, P, r.uni(-7, 7), x, y, az); break;
    case 2: DSet_Lambert_Conformal_Conic(kR, P, axis, gap, x, y, az); break;
    case 3: DSet_Albers_Equal_Area_Conic(kR, P, axis, gap, x, y, az); break;
    case 4: DSet_Polyconic(kR, P, axis, x, y, az); break;
    case 5: DSet_Geometric_Conic(kR, P, axis, x, y, az); break;
    case 6: DSet_Stereographic(kR, P, x, y, az); break;
    case 7: DSet_Lambert_Azimuthal_Equal_Area(kR, P, x, y, az); break;
    case 8: DSet_Azimuthal_Equidistant(kR, P, x, y, az); break;
    case 9: DSet_Orthographic(kR, P, x, y, az); break;
    default: DSet_Gnomonic(kR, P, x, y, az); break;
  }
  const double scale = std::pow(10.0, r.uni(5.5, 9.0));
  DSet_Zoom(scale, r.uni(-2e6, 2e6), r.uni(-2e6, 2e6), r.coin(0.5) ? 0.0 : r.uni(-7, 7));
}

// The unit vector of v, or the north pole for a zero vector.
Uvec unit_or_pole(const Uvec& v) { return is_zero(v) ? Uvec{0, 0, 1} : unit(v); }

// A level-7 small step from (lon, lat) that stays on its circle.
void small_step_67(Rng& r, double& lon, double& lat) {
  const double pole_lon = r.lon(), pole_lat = r.lat();
  // Turning the start about the pole keeps its distance from the pole, so the end lies on the same
  // small circle. One time in five the turn is zero and the step ends where it began.
  const Uvec end = unit(turned(paths_test::ll(lon, lat), paths_test::ll(pole_lon, pole_lat),
                               r.coin(0.2) ? 0.0 : r.uni(-7, 7)));
  // Overwrites the caller's position, so the next step of the path starts from this end.
  DUvec_to_LonLat(end, lon, lat);
  DSmall_To_L67(pole_lon, pole_lat, lon, lat);
}

void sphere_path(Rng& r) {
  // A filled path is also closed, and an unfilled one is stroked, so no path is drawn with
  // neither.
  const bool fill = r.coin(), close = fill || r.coin(), stroke = !fill || r.coin(0.7);
  const std::optional<bool> region = r.coin(0.3) ? std::optional<bool>() : r.coin();
  const int steps = 1 + r.pick(6);
  switch (r.pick(3)) {
    case 0: {  // level 7
      double lon = r.lon(), lat = r.lat();
      DNew_L67_Path(7, lon, lat);
      for (int k = 0; k < steps; ++k) {
        if (r.coin(0.7)) {
          lon = r.lon();
          lat = r.lat();
          DGreat_To_L67(lon, lat);
        }
        else small_step_67(r, lon, lat);
      }
      DEnd_L67_Path(close, stroke, fill, region);
      break;
    }
    case 1: {  // level 6
      // Level 6 takes radians with the 0 to pi angle first, unlike level 7's degrees with
      // longitude first. The second angle may run past pi, up to a full turn.
      DNew_L67_Path(6, r.uni(0, M_PI), r.uni(-M_PI, 2 * M_PI));
      for (int k = 0; k < steps; ++k) DGreat_To_L67(r.uni(0, M_PI), r.uni(-M_PI, 2 * M_PI));
      DEnd_L67_Path(close, stroke, fill, region);
      break;
    }
    default: {  // level 5, small steps staying on their circles
      // Tracks the end of the last step, because a small circle's end must be computed from the
      // point where the step starts.
      Uvec at = r.point();
      DNew_L45_Path(5, at);
      for (int k = 0; k < steps; ++k) {
        const int kind = r.pick(4);
        if (kind == 0) {
          // Sometimes the end is 1e-9 radian short of the antipode, where the great circle is
          // barely determined. The cross product is zero if the random point is parallel to at,
          // hence the fallback to the pole.
          Uvec end = r.coin(0.15) ? turned(at, unit_or_pole(cross(at, r.point())), M_PI - 1e-9) : r.point();
          end = unit(end);
          DGreat_To_L45(end);
          at = end;
        } else if (kind == 1 || kind == 2) {
          // With the pole at the current point the circle shrinks to nothing and the end stays
          // put.
          const Uvec pole = r.coin(0.2) ? at : r.point();
          const double a = r.coin(0.2) ? 0.0 : r.uni(-7, 7);
          const Uvec end = unit(turned(at, pole, a));
          DSmall_To_L45(pole, end);
          at = end;
        } else {
          const Uvec pole = r.point();
          const Uvec through = unit(turned(at, pole, r.uni(0.01, 3)));
          // The through point is turned by at most 3 radians and the end by 3.1 to 6.2, so the end
          // comes after it and short of a full turn.
          const Uvec end = unit(turned(at, pole, r.uni(3.1, 6.2)));
          DSmall_Through_L45(through, end);
          at = end;
        }
      }
      DEnd_L45_Path(close, stroke, fill, region);
      break;
    }
  }
}

// A simple region: a convex polygon of great steps about a random centre, or
// a cap bounded by a whole small circle.
void convex_region(Rng& r) {
  const Uvec centre = r.point();
  const double radius = r.uni(0.005, 3.0);
  Uvec north, east;
  DLocal_North_East(centre, north, east);
  auto at = [&](double azimuth) {
    // The axis is perpendicular to the centre, so each vertex lies exactly radius away. For centre
    // {1, 0, 0}, north {0, 0, 1} and east {0, 1, 0}, azimuth 0 gives {cos radius, 0, -sin radius}.
    const Uvec axis = unit(std::cos(azimuth) * east - std::sin(azimuth) * north);
    return unit(turned(centre, axis, radius));
  };
  const bool stroke = r.coin(0.4);
  const std::optional<bool> region = r.coin(0.2) ? std::optional<bool>() : true;
  double a = r.uni(0, 2 * M_PI);
  const Uvec first = at(a);
  DNew_L45_Path(5, first);
  if (r.coin(0.3)) {
    // Ending on the start point asks for the whole circle about the centre.
    DSmall_To_L45(centre, first);
  } else {
    const int sides = 3 + r.pick(6);
    for (int k = 1; k < sides; ++k) {
      // With at most 2 pi / sides per step and sides - 1 steps, the vertices never pass the first
      // one: four sides turn at most 3 pi / 2 before the closing step.
      a += r.uni(0.2, 2 * M_PI / sides);
      DGreat_To_L45(at(a));
    }
    DGreat_To_L45(first);
  }
  DEnd_L45_Path(true, stroke, true, region);
}

void plane_item(Rng& r) {
  // One item in five uses coordinates up to 1e9 m, far beyond the size of the globe.
  const double span = r.coin(0.2) ? 1e9 : 5e6;
  auto c = [&] { return r.uni(-span, span); };
  switch (r.pick(4)) {
    case 0: {
      DNew_L3_Path(c(), c());
      const int steps = 1 + r.pick(6);
      for (int k = 0; k < steps; ++k) {
        if (r.coin()) DLine_To_L3(c(), c());
        else DCurve_To_L3(c(), c(), c(), c(), c(), c());
      }
      const bool fill = r.coin();
      DEnd_L3_Path(fill || r.coin(), !fill || r.coin(0.7), fill);
      break;
    }
    case 1: {
      const bool fill = r.coin();
      DCircle_on_L3(c(), c(), r.coin(0.1) ? 0.0 : r.uni(0, span), !fill || r.coin(), fill);
      break;
    }
    case 2:
      DL3_Text(c(), c(), r.uni(-7, 7), r.coin(), 1 + r.pick(40), r.uni(0, 1), r.uni(-1, 1), "Text");
      break;
    default:
      if (r.coin()) {
        DL45_Text(r.point(), r.uni(-7, 7), r.coin(), 1 + r.pick(40), r.uni(0, 1), r.uni(-1, 1), "Ab");
      } else {
        const bool seven = r.coin();
        DL67_Text(seven ? 7 : 6, seven ? r.lon() : r.uni(0, M_PI), seven ? r.lat() : r.uni(-M_PI, M_PI),
                  r.uni(-7, 7), r.coin(), 1 + r.pick(40), r.uni(0, 1), r.uni(-1, 1), "Cd");
      }
      break;
  }
}

// The error line of a stop's console text.
std::string first_message(const std::string& text) {
  std::size_t at = text.find("ERROR");
  if (at == std::string::npos) return "?";
  // Without a newline the length becomes huge, and substr cuts it to the end of the text.
  return text.substr(at, text.find('\n', at) - at);
}

// Runs one random case (simple_regions: only simple filled regions); the
// error line of a stop after "set-up " or "drawing ", or "" when it drew.
std::string one_case(std::uint64_t seed, bool simple_regions = false) {
  // Both states are cleared so that a case depends on its seed alone and can be rerun by itself.
  Reset_Illustrator_State();
  Reset_Projection_State();
  Rng r(seed);
  ConsoleCapture con(std::string(16, '\n'));
  std::string stopped;
  {
    geom_test::Page page("page.ai", paths_test::model());
    EXPECT_TRUE(page.ok());
    // Declared outside the try block so that the handler can tell a refused set-up from a stop
    // while drawing.
    bool drawing = false;
    try {
      set_up(r);
      drawing = true;
      const int items = 1 + r.pick(12);
      for (int k = 0; k < items; ++k) {
        if (simple_regions) convex_region(r);
        else if (r.coin(0.6)) sphere_path(r);
        else plane_item(r);
      }
      // Each path begun must have been ended, even when clipping left nothing of it to draw.
      EXPECT_EQ(ai_paths().paths_in_use(), 0) << "seed " << seed;
      page.finish();
    } catch (const rt::RunStop&) {
      // Only a RunStop is caught; another exception escapes and fails the test.
      stopped = (drawing ? "drawing " : "set-up ") + first_message(con.text());
      if (std::getenv("FUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "  -> %s\n", stopped.c_str());
      EXPECT_NE(con.text().find("Traceback was called"), std::string::npos)
          << "seed " << seed << ": " << con.text();
      // A stop can unwind from the middle of a path whose end call will never run, so the state is
      // cleared here, while page still exists.
      Reset_Illustrator_State();
    }
  }
  return stopped;
}

TEST(FuzzPaths, RandomProjectionsAndDrawingsStopOnlyByDesign) {
  std::map<std::string, int> stops;
  int drew = 0;
  const char* count = std::getenv("FUZZ_COUNT");
  // FUZZ_COUNT is the last seed, not a number of cases: with FUZZ_FIRST=500 and FUZZ_COUNT=600,
  // 101 seeds run.
  const std::uint64_t last = count != nullptr ? std::strtoull(count, nullptr, 10) : 1000;
  const char* first = std::getenv("FUZZ_FIRST");
  for (std::uint64_t seed = first != nullptr ? std::strtoull(first, nullptr, 10) : 1; seed <= last; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (std::getenv("FUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "seed %d\n", static_cast<int>(seed));
    const std::string s = one_case(seed);
    if (s.empty()) ++drew;
    else ++stops[s];
  }
  for (const auto& [record, n] : stops) std::printf("stop x%d: %s\n", n, record.c_str());
  std::printf("drew %d\n", drew);
  // Keeps the test from passing when nearly every case is refused. A run narrowed to 100 seeds or
  // fewer therefore cannot pass, whatever its cases do.
  EXPECT_GT(drew, 100);
}

TEST(FuzzPaths, SimpleRegionsAreClippedWithoutStopping) {
  std::map<std::string, int> stops;
  int drew = 0;
  const char* count = std::getenv("FUZZ_COUNT");
  const std::uint64_t last = count != nullptr ? std::strtoull(count, nullptr, 10) : 1000;
  const char* first = std::getenv("FUZZ_FIRST");
  for (std::uint64_t seed = first != nullptr ? std::strtoull(first, nullptr, 10) : 1; seed <= last; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    if (std::getenv("FUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "seed %d\n", static_cast<int>(seed));
    const std::string s = one_case(seed, true);
    // Only a stop while drawing counts as a failure; a refused set-up is allowed. Searching
    // backward from offset 0 matches the prefix alone.
    EXPECT_EQ(s.rfind("drawing ", 0), std::string::npos) << s;
    if (s.empty()) ++drew;
    else ++stops[s];
  }
  for (const auto& [record, n] : stops) std::printf("stop x%d: %s\n", n, record.c_str());
  std::printf("drew %d\n", drew);
  EXPECT_GT(drew, 100);
}

}  // namespace
