// Randomized elements through the contouring routines: planar and spherical
// linear triangles, quadratic 6-node triangles (linear, parabolic, circular,
// hyperbolic and constant fields, flat sides) and spherical velocity
// elements.  A designed refusal stops the run through Traceback; anything else
// (a trap, a crash, a hang, a sanitizer report) is a fault.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "femaps/contour_linear.hpp"
#include "femaps/contour_quadratic.hpp"
#include "femaps/velocity_contours.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_state.hpp"
#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "tests/femaps/cont_support.hpp"

namespace {

constexpr double kR = 6371000.0;

struct Rng {
  std::mt19937_64 g;
  explicit Rng(std::uint64_t seed) : g(seed) {}
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); }
  int pick(int n) { return static_cast<int>(g() % static_cast<std::uint64_t>(n)); }
  bool coin(double p = 0.5) { return uni(0, 1) < p; }
};

Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

// A counter-clockwise triangle about (cx, cy) of about the given size.
void triangle(Rng& r, double cx, double cy, double size, std::array<double, 6>& t) {
  const double a0 = r.uni(0, 2 * M_PI);
  const double a1 = a0 + r.uni(0.3, 2.5);
  const double a2 = a1 + r.uni(0.3, std::max(0.31, 2 * M_PI - (a1 - a0) - 0.3));
  const double as[3] = {a0, a1, a2};
  for (int k = 0; k < 3; ++k) {
    const double s = size * r.uni(0.3, 1.0);
    t[2 * k] = cx + s * std::cos(as[k]);
    t[2 * k + 1] = cy + s * std::sin(as[k]);
  }
  const double turn = (t[2] - t[0]) * (t[5] - t[1]) - (t[3] - t[1]) * (t[4] - t[0]);
  if (turn < 0) {
    std::swap(t[2], t[4]);
    std::swap(t[3], t[5]);
  }
}

// Values on a scale: random, rounded to contour levels, equal, or tiny steps.
double value(Rng& r, double ci) {
  switch (r.pick(5)) {
    case 0: return std::round(r.uni(-5, 5)) * ci;
    case 1: return r.uni(-5, 5) * ci * 1e-12;
    default: return r.uni(-8, 8) * ci;
  }
}

void linear_plane(Rng& r) {
  std::array<double, 6> t{};
  triangle(r, r.uni(-50, 50), r.uni(-50, 50), r.coin(0.1) ? 1e-6 : r.uni(1, 200), t);
  const double ci = std::pow(10.0, r.uni(-3, 3));
  double f[3];
  for (double& v : f) v = value(r, ci);
  if (r.coin(0.15)) f[1] = f[0];
  if (r.coin(0.1)) f[2] = f[0];
  double low = 1e30, high = -1e30;
  const std::optional<bool> skip = r.coin() ? std::optional<bool>() : r.coin();
  DContour_3Node_Scalar_in_Plane(t[0], t[1], t[2], t[3], t[4], t[5], f[0], f[1], f[2], low, high, ci,
                                 r.coin() ? 0.0 : r.uni(-3, 3) * ci, r.coin(), r.pick(3), skip);
}

void linear_sphere(Rng& r) {
  const double lon = r.uni(-180, 180), lat = r.uni(-89.9, 89.9);
  const double size = r.coin(0.1) ? 1e-4 : r.uni(0.01, 5);
  std::array<double, 6> t{};
  triangle(r, 0, 0, size, t);
  const Uvec c = ll(lon, lat);
  Uvec north, east;
  DLocal_North_East(c, north, east);
  Uvec u[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = unit(c + (t[2 * k] * M_PI / 180) * east + (t[2 * k + 1] * M_PI / 180) * north);
  }
  const double ci = std::pow(10.0, r.uni(-2, 2));
  double f[3];
  for (double& v : f) v = value(r, ci);
  double low = 1e30, high = -1e30;
  DContour_3Node_Scalar_on_Sphere(u[0], u[1], u[2], f[0], f[1], f[2], low, high, ci, 0.0, r.coin(),
                                  r.pick(3));
}

void quadratic(Rng& r) {
  std::array<double, 6> t{};
  triangle(r, r.uni(-30, 30), r.uni(-30, 30), r.uni(5, 100), t);
  std::array<std::array<double, 2>, 6> xy{};
  for (int k = 0; k < 3; ++k) xy[k] = {t[2 * k], t[2 * k + 1]};
  const double bend = r.coin(0.4) ? 0.0 : r.uni(0, 0.15);
  for (int k = 0; k < 3; ++k) {
    const auto& a = xy[k];
    const auto& b = xy[(k + 1) % 3];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    xy[3 + k] = {0.5 * (a[0] + b[0]) + bend * len * r.uni(-1, 1),
                 0.5 * (a[1] + b[1]) + bend * len * r.uni(-1, 1)};
  }
  const double ci = std::pow(10.0, r.uni(-1, 1));
  // The field as a quadratic in the internal coordinates.
  std::array<double, 6> f{};
  bool nonneg = false;
  const double s1[6] = {1, 0, 0, 0.5, 0, 0.5}, s2[6] = {0, 1, 0, 0.5, 0.5, 0};
  const int kind = r.pick(6);
  double c[6];
  for (double& v : c) v = r.uni(-6, 6) * ci;
  for (int k = 0; k < 6; ++k) {
    const double a = s1[k], b = s2[k];
    switch (kind) {
      case 0: f[k] = c[0] + c[1] * a + c[2] * b; break;                          // linear
      case 1: f[k] = c[0] + c[1] * (a - 0.3) * (a - 0.3) + c[2] * b; break;      // parabolic
      case 2: f[k] = c[0] + c[1] * ((a - c[3] / ci / 12) * (a - c[3] / ci / 12) +
                                    (b - 0.3) * (b - 0.3)); break;               // circular
      case 3: f[k] = c[0] + c[1] * (a - 0.3) * (a - 0.3) - c[2] * (b - 0.4) * (b - 0.4); break;
      case 4: {                                                                  // square: >= 0
        const double l = c[0] + c[1] * a + c[2] * b;
        f[k] = l * l / (6 * ci);
        nonneg = true;
        break;
      }
      default: f[k] = r.uni(-6, 6) * ci; break;
    }
  }
  if (r.coin(0.1)) f.fill(std::round(c[0] / ci) * ci);
  if (r.coin(0.1)) f[1] = f[4] = f[2];  // a flat side
  if (r.coin(0.1)) for (double& v : f) v = std::round(v / ci) * ci;
  double low = 1e30, high = -1e30;
  if (std::getenv("FUZZ_VERBOSE") != nullptr) {
    for (int k = 0; k < 6; ++k) std::fprintf(stderr, "  {%.17g, %.17g} %.17g\n", xy[k][0], xy[k][1], f[k]);
    std::fprintf(stderr, "  ci %.17g nonneg %d\n", ci, nonneg ? 1 : 0);
  }
  DContour_6Node_Scalar_in_Plane(xy, f, low, high, ci, r.coin() ? 0.0 : r.uni(-3, 3) * ci, r.coin(),
                                 nonneg && r.coin(), r.pick(3));
}

void velocity(Rng& r) {
  const double lon = r.uni(5, 17), lat = r.uni(41, 51);
  const double size = r.coin(0.1) ? 1e-3 : r.uni(0.05, 3);
  std::array<double, 6> t{};
  triangle(r, 0, 0, size, t);
  const Uvec c = ll(lon, lat);
  Uvec north, east;
  DLocal_North_East(c, north, east);
  Uvec u[3];
  for (int k = 0; k < 3; ++k) {
    u[k] = unit(c + (t[2 * k] * M_PI / 180) * east + (t[2 * k + 1] * M_PI / 180) * north);
  }
  const double ci = std::pow(10.0, r.uni(-0.5, 1));
  double v[6];
  for (double& x : v) x = r.coin(0.15) ? 0.0 : r.uni(-20, 20);
  if (r.coin(0.1)) for (int k = 2; k < 6; ++k) v[k] = v[k % 2];
  double low = 1e30, high = -1e30;
  if (std::getenv("FUZZ_VERBOSE") != nullptr) {
    for (const Uvec& p : u) std::fprintf(stderr, "  {%.17g, %.17g, %.17g}\n", p.x, p.y, p.z);
    std::fprintf(stderr, "  %.17g %.17g %.17g %.17g %.17g %.17g ci %.17g\n", v[0], v[1], v[2], v[3], v[4], v[5], ci);
  }
  Contour_3Node_Sphere_Velocity(u[0], u[1], u[2], v[0], v[1], v[2], v[3], v[4], v[5], low, high, ci, 0.0,
                                r.coin(), r.pick(3));
}

// The error line of a stop's console text.
std::string first_message(const std::string& text) {
  std::size_t at = text.find("ERROR");
  if (at == std::string::npos) return "?";
  return text.substr(at, text.find('\n', at) - at);
}

// One random case of the given kind; the first record of a stop, or "".
std::string one_case(int kind, std::uint64_t seed) {
  Reset_Illustrator_State();
  Reset_Projection_State();
  Rng r(seed * 7919 + static_cast<std::uint64_t>(kind));
  ConsoleCapture con(std::string(16, '\n'));
  std::string stopped;
  geom_test::Page page("page.ai", cont_test::model());
  EXPECT_TRUE(page.ok());
  try {
    if (kind == 1 || kind == 3) {
      DSet_Stereographic(kR, ll(11, 46));
      DSet_Zoom(std::pow(10.0, r.uni(6, 8)));
    } else {
      DSet_Zoom(2834.645688 * r.uni(0.2, 3), r.uni(-20, 20), r.uni(-20, 20), r.uni(-1, 1));
    }
    const int elements = 1 + r.pick(4);
    for (int k = 0; k < elements; ++k) {
      switch (kind) {
        case 0: linear_plane(r); break;
        case 1: linear_sphere(r); break;
        case 2: quadratic(r); break;
        default: velocity(r); break;
      }
    }
    EXPECT_EQ(ai_paths().ai_paths_in_use, 0);
    page.finish();
  } catch (const rt::RunStop&) {
    stopped = first_message(con.text());
    if (std::getenv("FUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "  -> %s\n", con.text().substr(con.text().find("ERROR")).c_str());
    EXPECT_NE(con.text().find("Traceback was called"), std::string::npos) << con.text();
    Reset_Illustrator_State();
  }
  return stopped;
}

class FuzzContours : public ::testing::TestWithParam<int> {};

TEST_P(FuzzContours, RandomElementsStopOnlyByDesign) {
  const int kind = GetParam();
  std::map<std::string, int> stops;
  int drew = 0;
  const char* env = std::getenv("FUZZ_COUNT");
  const std::uint64_t count = env != nullptr ? std::strtoull(env, nullptr, 10) : kind == 3 ? 300 : 1000;
  const char* first = std::getenv("FUZZ_FIRST");
  for (std::uint64_t seed = first != nullptr ? std::strtoull(first, nullptr, 10) : 1; seed <= count; ++seed) {
    SCOPED_TRACE("kind " + std::to_string(kind) + " seed " + std::to_string(seed));
    if (std::getenv("FUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "seed %d\n", static_cast<int>(seed));
    const std::string s = one_case(kind, seed);
    if (s.empty()) ++drew;
    else ++stops[s];
  }
  for (const auto& [record, n] : stops) std::printf("stop x%d: %s\n", n, record.c_str());
  std::printf("drew %d\n", drew);
  EXPECT_GT(drew, static_cast<int>(count) / 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, FuzzContours, ::testing::Values(0, 1, 2, 3));

}  // namespace
