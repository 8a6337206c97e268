// Randomized elements through the contouring routines: planar and spherical
// linear triangles, quadratic 6-node triangles (linear, parabolic, circular,
// hyperbolic and constant fields, flat sides) and spherical velocity
// elements.  None of them may stop the run, trap, crash or hang; the
// families of ordinary data below (integer, one-decimal and near-level
// values, smooth fields on regular meshes, shifted by a constant) must also
// give every element at least one band when bands are asked for.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <vector>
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

// A quadratic element about (cx, cy): its midside nodes at the middles of
// the sides with the given chance, else moved off them by up to bend times
// the side's length.
std::array<std::array<double, 2>, 6> quadratic_nodes(Rng& r, double cx, double cy, double size, double straight,
                                                     double bend_max) {
  std::array<double, 6> t{};
  triangle(r, cx, cy, size, t);
  std::array<std::array<double, 2>, 6> xy{};
  for (int k = 0; k < 3; ++k) xy[k] = {t[2 * k], t[2 * k + 1]};
  const double bend = r.coin(straight) ? 0.0 : r.uni(0, bend_max);
  for (int k = 0; k < 3; ++k) {
    const auto& a = xy[k];
    const auto& b = xy[(k + 1) % 3];
    const double len = std::hypot(b[0] - a[0], b[1] - a[1]);
    xy[3 + k] = {0.5 * (a[0] + b[0]) + bend * len * r.uni(-1, 1), 0.5 * (a[1] + b[1]) + bend * len * r.uni(-1, 1)};
  }
  return xy;
}

void quadratic(Rng& r) {
  const double size = r.uni(5, 100), cy = r.uni(-30, 30), cx = r.uni(-30, 30);
  const std::array<std::array<double, 2>, 6> xy = quadratic_nodes(r, cx, cy, size, 0.4, 0.15);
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
    EXPECT_EQ(ai_paths().paths_in_use(), 0);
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

TEST_P(FuzzContours, RandomElementsNeverStop) {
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
  for (const auto& [record, n] : stops) ADD_FAILURE() << "stop x" << n << ": " << record;
  EXPECT_EQ(drew, static_cast<int>(count - (first != nullptr ? std::strtoull(first, nullptr, 10) : 1) + 1));
}

INSTANTIATE_TEST_SUITE_P(Kinds, FuzzContours, ::testing::Values(0, 1, 2, 3));

}  // namespace

namespace {

// ------------------------------------------------ families of ordinary data --

// How the nodal values of a family are made: random per node (integers,
// one decimal, integers just off the levels) or a smooth field sampled at
// the node, optionally shifted by a constant.
enum class Values { Integer, OneDecimal, NearLevel, Smooth };

struct Family {
  const char* name;
  Values values;
  double ci;
  double shift;
};

const Family kFamilies[] = {
    {"integers -5..5", Values::Integer, 1.0, 0.0},
    {"one decimal -2..2", Values::OneDecimal, 0.1, 0.0},
    {"integers +- 1e-3 interval", Values::NearLevel, 1.0, 0.0},
    {"smooth field", Values::Smooth, 5.0, 0.0},
    {"smooth field + 10000", Values::Smooth, 1.0, 1e4},
};

double smooth_field(double x, double y) {
  return 40.0 * std::sin(x / 70.0 + 0.3) * std::cos(y / 53.0) + 0.2 * x - 0.1 * y;
}

double node_value(Rng& r, const Family& f, double x, double y) {
  switch (f.values) {
    case Values::Integer: return std::round(r.uni(-5.5, 5.5));
    case Values::OneDecimal: return std::round(r.uni(-2, 2) * 10.0) / 10.0;
    case Values::NearLevel: return std::round(r.uni(-5.5, 5.5)) + 1e-3 * f.ci * (r.pick(3) - 1) * r.uni(0.9, 1.1);
    case Values::Smooth: break;
  }
  return smooth_field(x, y) + f.shift;
}

// A page on which each element is followed by a marker path at page point
// (1, 1); afterwards every element drawn with bands must show a filled path
// in one of the 14 band colours.
class Marked_Page {
 public:
  Marked_Page() : con_(std::string(64, '\n')), page_("page.ai", cont_test::model()) { EXPECT_TRUE(page_.ok()); }

  void element_done(bool bands) {
    DNew_L12_Path(1, 1.0, 1.0);
    DLine_To_L12(2.0, 2.0);
    DEnd_L12_Path(false, true, false);
    banded_.push_back(bands);
  }

  // Checks the page; the number of linear fallbacks (warnings) is returned.
  int finish(const std::string& family) {
    if (std::getenv("FUZZ_VERBOSE") != nullptr) std::fprintf(stderr, "%s\n", con_.text().c_str());
    EXPECT_EQ(ai_paths().paths_in_use(), 0);
    const cont_test::Lines body = cont_test::shortened(geom_test::Page::body(page_.finish(), false));
    static const std::set<std::string> band_colors = {
        "off_white_", "magenta___", "red_______", "brick_____", "brown_____", "bronze____", "yellow____",
        "yellowgree", "green_____", "blue_green", "sky_blue__", "mid_blue__", "dark_blue_", "gray______"};
    const std::string marker = "   1.0    1.0 m";
    std::string fill;
    std::size_t element = 0;
    bool banded_fill = false;
    for (const std::string& line : body) {
      if (line.rfind("fill ", 0) == 0) fill = line.substr(5);
      if ((line == "f" || line == "F" || line == "b" || line == "B") && band_colors.count(fill) > 0) {
        banded_fill = true;
      }
      if (line == marker) {
        if (element < banded_.size() && banded_[element]) {
          EXPECT_TRUE(banded_fill) << family << ": element " << element + 1 << " has no band";
        }
        ++element;
        banded_fill = false;
      }
    }
    EXPECT_EQ(element, banded_.size()) << family;
    int warnings = 0;
    for (std::size_t at = con_.text().find("\nWARNING: "); at != std::string::npos;
         at = con_.text().find("\nWARNING: ", at + 1)) {
      ++warnings;
    }
    return warnings;
  }

  std::string console() const { return con_.text(); }

 private:
  ConsoleCapture con_;
  geom_test::Page page_;
  std::vector<bool> banded_;
};

// Runs draw for every element of a family on one marked page; a stop fails
// the test with its message.  Returns the fallback warnings.
template <class SetUp, class Draw>
int family_page(const Family& f, int elements, SetUp set_up, Draw draw) {
  Reset_Illustrator_State();
  Reset_Projection_State();
  Marked_Page page;
  try {
    set_up();
    for (int e = 0; e < elements; ++e) page.element_done(draw(e));
    return page.finish(f.name);
  } catch (const rt::RunStop&) {
    ADD_FAILURE() << f.name << ": the run stopped:\n" << page.console().substr(page.console().find("ERROR"), 600);
    Reset_Illustrator_State();
    return 0;
  }
}

// Node (i, j) of a regular mesh of squares of 10 m, each cut into two
// triangles along the rising diagonal, about the map-plane origin; quadratic
// elements take their midside nodes at the midpoints.
struct Mesh {
  static constexpr int n = 20;   // squares per row and column
  static double coord(double i) { return 10.0 * i - 100.0; }
  // Corners (in half steps) of element e: 2 n^2 elements.
  static void corners(int e, int (&c)[3][2]) {
    const int square = e / 2, i = 2 * (square % n), j = 2 * (square / n);
    if (e % 2 == 0) {
      const int t[3][2] = {{i, j}, {i + 2, j}, {i + 2, j + 2}};
      std::memcpy(c, t, sizeof t);
    } else {
      const int t[3][2] = {{i, j}, {i + 2, j + 2}, {i, j + 2}};
      std::memcpy(c, t, sizeof t);
    }
  }
};

TEST(FuzzFamilies, LinearTrianglesAlwaysDraw) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Rng r(101);
    const bool smooth = f.values == Values::Smooth;
    family_page(f, smooth ? 2 * Mesh::n * Mesh::n : 2000, cont_test::unit_zoom, [&](int e) {
      double x[3], y[3], v[3];
      if (smooth) {
        int c[3][2];
        Mesh::corners(e, c);
        for (int k = 0; k < 3; ++k) {
          x[k] = Mesh::coord(0.5 * c[k][0]);
          y[k] = Mesh::coord(0.5 * c[k][1]);
          v[k] = node_value(r, f, x[k], y[k]);
        }
      } else {
        std::array<double, 6> t{};
        triangle(r, 0, 0, r.uni(20, 150), t);
        for (int k = 0; k < 3; ++k) {
          x[k] = t[2 * k];
          y[k] = t[2 * k + 1];
          v[k] = node_value(r, f, x[k], y[k]);
        }
      }
      const std::int32_t group = r.pick(3);
      double low = 1e30, high = -1e30;
      DContour_3Node_Scalar_in_Plane(x[0], y[0], x[1], y[1], x[2], y[2], v[0], v[1], v[2], low, high, f.ci, 0.0,
                                     false, group);
      return group != 2;
    });
  }
}

TEST(FuzzFamilies, QuadraticTrianglesAlwaysDraw) {
  for (const Family& f : kFamilies) {
    SCOPED_TRACE(f.name);
    Rng r(202);
    const bool smooth = f.values == Values::Smooth;
    const int warnings = family_page(f, smooth ? 2 * Mesh::n * Mesh::n : 2000, cont_test::unit_zoom, [&](int e) {
      std::array<std::array<double, 2>, 6> xy{};
      std::array<double, 6> v{};
      if (smooth) {
        int c[3][2];
        Mesh::corners(e, c);
        for (int k = 0; k < 3; ++k) {
          const int m = (k + 1) % 3;
          xy[k] = {Mesh::coord(0.5 * c[k][0]), Mesh::coord(0.5 * c[k][1])};
          xy[3 + k] = {Mesh::coord(0.25 * (c[k][0] + c[m][0])), Mesh::coord(0.25 * (c[k][1] + c[m][1]))};
        }
      } else {
        xy = quadratic_nodes(r, 0, 0, r.uni(20, 150), 0.5, 0.1);
      }
      for (int k = 0; k < 6; ++k) v[k] = node_value(r, f, xy[k][0], xy[k][1]);
      const std::int32_t group = r.pick(3);
      double low = 1e30, high = -1e30;
      DContour_6Node_Scalar_in_Plane(xy, v, low, high, f.ci, 0.0, false, false, group);
      return group != 2;
    });
    std::printf("%s: %d elements drawn as linear triangles\n", f.name, warnings);
    // Those are rare: values just off a level, beyond the snapping, near a
    // corner of a strongly curved field.
    EXPECT_LE(warnings, (smooth ? 2 * Mesh::n * Mesh::n : 2000) / 100);
  }
}

TEST(FuzzFamilies, ShiftingTheFieldChangesNothing) {
  // The same smooth quadratic elements with and without 10 000 added: the
  // same number of paths of each kind and the same fallbacks.
  for (double ci : {1.0, 5.0}) {
    SCOPED_TRACE(ci);
    std::map<std::string, int> kinds[2];
    std::string warnings[2];
    for (int shifted = 0; shifted < 2; ++shifted) {
      ConsoleCapture con;
      geom_test::Page page("page.ai", cont_test::model());
      cont_test::unit_zoom();
      for (int e = 0; e < 2 * Mesh::n * Mesh::n; e += 7) {
        int c[3][2];
        Mesh::corners(e, c);
        std::array<std::array<double, 2>, 6> xy{};
        std::array<double, 6> v{};
        for (int k = 0; k < 3; ++k) {
          const int m = (k + 1) % 3;
          xy[k] = {Mesh::coord(0.5 * c[k][0]), Mesh::coord(0.5 * c[k][1])};
          xy[3 + k] = {Mesh::coord(0.25 * (c[k][0] + c[m][0])), Mesh::coord(0.25 * (c[k][1] + c[m][1]))};
        }
        // Field values rounded to 1/1024, so that adding 10 000 is exact.
        for (int k = 0; k < 6; ++k) {
          v[k] = std::round(smooth_field(xy[k][0], xy[k][1]) * 1024.0) / 1024.0 + (shifted != 0 ? 1e4 : 0.0);
        }
        double low = 1e30, high = -1e30;
        // mid value shifted with the data: the same colours.
        DContour_6Node_Scalar_in_Plane(xy, v, low, high, ci, shifted != 0 ? 1e4 : 0.0, false, false, 0);
      }
      for (const std::string& line : cont_test::shortened(geom_test::Page::body(page.finish(), false))) {
        ++kinds[shifted][line.size() > 2 ? line.substr(line.size() - 2) : line];
      }
      warnings[shifted] = con.text();
    }
    EXPECT_EQ(kinds[0], kinds[1]);
    EXPECT_EQ(warnings[0].size(), warnings[1].size());
  }
}

TEST(FuzzFamilies, VelocityElementsAlwaysDraw) {
  // The field of the survey: elements 0.2 to 1.5 degrees across,
  // components uniform +-20 mm/a, interval 0.5; and integer and one-decimal
  // components.
  struct Velocity_Family {
    const char* name;
    double range, ci, step;   // components uniform in +-range, rounded to step (0: not rounded)
    int count;
  } families[] = {
      {"uniform +-20, interval 0.5", 20.0, 0.5, 0.0, 500},
      {"integers -5..5, interval 1", 5.0, 1.0, 1.0, 300},
      {"one decimal -2..2, interval 0.1", 2.0, 0.1, 0.1, 300},
  };
  for (const Velocity_Family& vf : families) {
    SCOPED_TRACE(vf.name);
    Rng r(303);
    const Family f{vf.name, Values::Integer, vf.ci, 0.0};
    const int warnings = family_page(f, vf.count, [] {
      DSet_Stereographic(kR, ll(11, 46));
      DSet_Zoom(1e7);
    }, [&](int) {
      const Uvec c = ll(r.uni(5, 17), r.uni(41, 51));
      std::array<double, 6> t{};
      triangle(r, 0, 0, r.uni(0.1, 0.75), t);
      Uvec north, east, u[3];
      DLocal_North_East(c, north, east);
      for (int k = 0; k < 3; ++k) {
        u[k] = unit(c + (t[2 * k] * M_PI / 180) * east + (t[2 * k + 1] * M_PI / 180) * north);
      }
      double v[6];
      for (double& x : v) {
        x = r.uni(-vf.range, vf.range);
        if (vf.step > 0.0) x = std::round(x / vf.step) * vf.step;
      }
      const std::int32_t group = r.pick(3);
      double low = 1e30, high = -1e30;
      if (std::getenv("FUZZ_VERBOSE") != nullptr) {
        std::fprintf(stderr, "element %d ci %.17g group %d\n", ck_velocity_element() + 1, vf.ci, group);
        for (const Uvec& p : u) std::fprintf(stderr, "  {%.17g, %.17g, %.17g}\n", p.x, p.y, p.z);
        std::fprintf(stderr, "  %.17g, %.17g, %.17g, %.17g, %.17g, %.17g\n", v[0], v[1], v[2], v[3], v[4], v[5]);
      }
      Contour_3Node_Sphere_Velocity(u[0], u[1], u[2], v[0], v[1], v[2], v[3], v[4], v[5], low, high, vf.ci, 0.0,
                                    false, group);
      return group != 2;
    });
    std::printf("%s: %d elements drawn from their node speeds\n", vf.name, warnings);
    EXPECT_LE(warnings, vf.count / 100);
  }
}

}  // namespace
