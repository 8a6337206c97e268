#include "overlays/graticule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "illustrator/ai_style.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/overlays/page_geometry.hpp"
#include "tests/overlays/symbols_support.hpp"
#include "tests/projection/rendered_paths.hpp"
#include "tests/support/ai_extent.hpp"

namespace {

using namespace sym_test;

constexpr double kPointsPerMeter = 2834.645688;
// The map window of the test page: 25.5..769.5 x 25.5..583.0.
constexpr double kWindowWidth = 744.0;

Lines lines_ending(const Lines& body, const std::string& op) {
  Lines out;
  for (const std::string& l : body) {
    if (l.size() > op.size() && l.ends_with(" " + op)) out.push_back(l);
  }
  return out;
}

// The labels of the bottom edge (anchored one font size below it), in order.
Lines bottom_labels(const Lines& body) {
  Lines out;
  for (std::size_t i = 0; i + 6 < body.size(); ++i) {
    if (body[i].ends_with("    15.5 0 Tp") && body[i + 6].ends_with(") Tx")) out.push_back(body[i + 6]);
  }
  return out;
}

TEST(Graticule, PoleCrossesAreSolidAndTheDashesComeBack) {
  Lines body = drawn(globe, [] {
    DSet_Line_Style(0.5, true, 2.0, 3.0);
    DGraticule(600);
    const ai_Style& s = ai_style();
    EXPECT_EQ(s.ai_line_width, 0.5);
    EXPECT_TRUE(s.ai_dashed);
    EXPECT_EQ(s.ai_dash_length, 2.0);
    EXPECT_EQ(s.ai_gap_length, 3.0);
  });
  // The dashes of the graticule are dropped for the crosses only.
  EXPECT_EQ(paths_test::count_of(body, "[ 2.0  3.0  2.0  3.0]0 d"), 1u);
  EXPECT_EQ(paths_test::count_of(body, "[]0 d"), 1u);
}

TEST(Graticule, CoarseSpacingDrawsTheEquatorWithoutPoleCrosses) {
  // 500 degrees apart: the equator is the only parallel, the meridian of
  // longitude 0 shrinks to its start point, and crosses reaching past the
  // equator are left out.
  Lines body = drawn(globe, [] { DGraticule(30000); });
  Lines want = drawn(globe, [] {
    DBegin_Group();
    DNew_L67_Path(7, 0.0, 0.0);
    for (int j = 1; j <= 72; ++j) DSmall_To_L67(0.0, 90.0, 5.0 * j, 0.0);
    DEnd_L67_Path(true, true, false);
    DNew_L67_Path(7, 0.0, 0.0);
    DEnd_L67_Path(false, true, false);
    DEnd_Group();
  });
  EXPECT_EQ(body, want);
  EXPECT_FALSE(body.empty());
}

TEST(Graticule, Refusals) {
  stops_with(globe, [] { DGraticule(0); },
             " ERROR: Integer parameter minutes sent to DGraticule must be >= 1");
  stops_with(plane_zoom, [] { DWire_Mesh(0); },
             " ERROR: Integer parameter kilometers sent to DWire_Mesh must be >= 1");
  stops_with(plane_zoom, [] { DBorder_Ticks_in_Plane(0); },
             " ERROR: Integer parameter kilometers sent to DBorder_Ticks_in_Plane must be >= 1");
  stops_with(globe, [] { DBorder_Ticks_on_Sphere(-5); },
             " ERROR: Integer parameter minutes sent to DBorder_Ticks_on_Sphere must be >= 1");
}

TEST(WireMesh, LinesEveryStepOverTheWindow) {
  // The window spans x from -250 km to 320 km: vertical lines from -300 to
  // 400 km are drawn; the window clipper keeps -200 to 300.  The y range is
  // about +-214 km: horizontal lines at -200 to 200 km survive.
  const double scale = 570000.0 * kPointsPerMeter / kWindowWidth;
  Lines body = drawn([&] { DSet_Zoom(scale, 35000.0, 0.0); }, [] { DWire_Mesh(100); });
  EXPECT_EQ(body.front(), "u");
  EXPECT_EQ(body.back(), "U");
  EXPECT_EQ(paths_test::count_of(body, "S"), 11u);
  const Lines starts = lines_ending(body, "m");
  ASSERT_EQ(starts.size(), 11u);
  auto page_x = [&](double km) { return 397.5 + (km * 1000.0 - 35000.0) * kPointsPerMeter / scale; };
  EXPECT_EQ(starts[0], xy(25.5, 304.25 - 200000.0 * kPointsPerMeter / scale, "m"));
  EXPECT_EQ(starts[5], xy(page_x(-200), 25.5, "m"));
  EXPECT_EQ(starts[10], xy(page_x(300), 25.5, "m"));
}

TEST(BorderTicks, PlaneTicksAndKilometreLabels) {
  // The bottom edge spans x from -120 km to 130 km: ticks at 100, 50, 0, -50
  // and -100 km, from the highest down; the first label is "100 km", with
  // justification 0.25 so that the number stays centred on its tick.
  const double scale = 250000.0 * kPointsPerMeter / kWindowWidth;
  Lines body = drawn([&] { DSet_Zoom(scale, 5000.0, 0.0); }, [] { DBorder_Ticks_in_Plane(50); });
  auto page_x = [&](double km) { return 397.5 + (km * 1000.0 - 5000.0) * kPointsPerMeter / scale; };
  const Lines head{"2.00 w", xy(25.5, 25.5, "m"), xy(769.5, 25.5, "l"), xy(769.5, 583, "l"), xy(25.5, 583, "l"),
                   xy(25.5, 25.5, "l"), "s", "u", "1.00 w"};
  ASSERT_GT(body.size(), head.size() + 15);
  EXPECT_EQ(Lines(body.begin(), body.begin() + head.size()), head);
  std::size_t at = head.size();
  for (double km : {100.0, 50.0, 0.0, -50.0, -100.0}) {
    SCOPED_TRACE(km);
    EXPECT_EQ(body[at], xy(page_x(km), 25.5, "m"));
    EXPECT_EQ(body[at + 1], xy(page_x(km), 32.7, "l"));
    EXPECT_EQ(body[at + 2], "S");
    at += 3;
  }
  const auto first_text = std::find_if(body.begin(), body.end(), [](const std::string& l) { return l.ends_with(") Tx"); });
  ASSERT_NE(first_text, body.end());
  EXPECT_EQ(*first_text, "(100 km) Tx");
  // Code 2 with the residual -0.75 of a 6-character text: the anchor moves
  // 0.75 x 36 points right and one font size down.
  EXPECT_EQ(*(first_text - 4), "2 Ta");
  EXPECT_EQ(*(first_text - 6), ff::format("(4F7.3,2F8.1,' 0 Tp')", {1.0, 0.0, -0.0, 1.0, page_x(100) + 27.0, 15.5}));
  EXPECT_EQ(bottom_labels(body), (Lines{"(100 km) Tx", "(50) Tx", "(0) Tx", "(-50) Tx", "(-100) Tx"}));
}

TEST(BorderTicks, TheKilometreUnitDoesNotRunIntoTheNextLabel) {
  // Turned half a turn, the bottom edge runs from x = 125 km down to -125 km,
  // so the labels after the first follow it to the right, 29.76 points
  // apart.  "120 km" reaches 27 points right of its tick (its number is
  // centred there); "110", 9 points wide about its own tick, would run into
  // it and is left out; the labels further on are written.  Unturned, the
  // next label lies on the number's left and all are written.
  const double scale = 250000.0 * kPointsPerMeter / kWindowWidth;
  struct Case {
    double rotation;
    Lines first_four;
  };
  const Case cases[] = {
      {3.14159265358979, {"(120 km) Tx", "(100) Tx", "(90) Tx", "(80) Tx"}},
      {0.0, {"(130 km) Tx", "(120) Tx", "(110) Tx", "(100) Tx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rotation);
    Lines body = drawn([&] { DSet_Zoom(scale, 5000.0, 0.0, c.rotation); }, [] { DBorder_Ticks_in_Plane(10); });
    const Lines bottom = bottom_labels(body);
    ASSERT_GE(bottom.size(), 4u);
    EXPECT_EQ(Lines(bottom.begin(), bottom.begin() + 4), c.first_four);
  }
}

TEST(BorderTicks, DegreeLabelsOnTheSphere) {
  // A stereographic map about (12.75, 0) at 1:2000000, every 30 minutes: its
  // bottom edge crosses 12.5 and 13 degrees east, 79 points apart.
  Lines body = drawn([] {
    DSet_Zoom(2.0e6);
    DSet_Stereographic(kR, ll(12.75, 0));
  }, [] { DBorder_Ticks_on_Sphere(30); });
  const Lines bottom = bottom_labels(body);
  const auto at = std::find(bottom.begin(), bottom.end(), "(12\\26030') Tx");
  ASSERT_NE(at, bottom.end());
  ASSERT_NE(at, bottom.begin());
  EXPECT_EQ(*(at - 1), "(12\\260) Tx");
  ASSERT_NE(at + 1, bottom.end());
  EXPECT_EQ(*(at + 1), "(13\\260) Tx");
  // At 1:20000000 every 5 degrees: labels carry no sign and no hemisphere
  // letter, so 5 degrees west reads 5.
  body = drawn([] {
    DSet_Zoom(2.0e7);
    DSet_Stereographic(kR, ll(12.75, 0));
  }, [] { DBorder_Ticks_on_Sphere(300); });
  const Lines coarse = bottom_labels(body);
  EXPECT_EQ(std::count(coarse.begin(), coarse.end(), "(5\\260) Tx"), 2);
  EXPECT_EQ(std::count(coarse.begin(), coarse.end(), "(0\\260) Tx"), 1);
  // One tick per label on the bottom edge, each 7.2 points up into the map.
  Lines ticks;
  for (std::size_t i = 1; i < body.size(); ++i) {
    if (body[i].ends_with(" 32.7 l") && body[i - 1].ends_with(" 25.5 m")) ticks.push_back(body[i]);
  }
  EXPECT_EQ(ticks.size(), coarse.size());
}

}  // namespace

namespace {

TEST(BorderTicks, TheDateLineIsLabelledOnce) {
  // Longitude jumps from +180 to -180 between two samples of the bottom edge.
  Lines body = drawn([] {
    DSet_Zoom(2.0e6);
    DSet_Stereographic(sym_test::kR, sym_test::ll(180, 0));
  }, [] { DBorder_Ticks_on_Sphere(30); });
  const Lines bottom = bottom_labels(body);
  const auto at = std::find(bottom.begin(), bottom.end(), "(180\\260) Tx");
  ASSERT_NE(at, bottom.end());
  EXPECT_EQ(std::count(bottom.begin(), bottom.end(), "(180\\260) Tx"), 1);
  EXPECT_EQ(*(at - 1), "(179\\26030') Tx");
  EXPECT_EQ(*(at + 1), "(179\\26030') Tx");
}

}  // namespace

namespace {

TEST(Graticule, SevenMinutesLeaveOutTheDateLine) {
  // 10800 is not a multiple of 7: the meridians nearest the date line lie at
  // +-1542 x 7' = +-179.9 degrees, and none at 180.  A Mercator strip about
  // (180, 0) one degree wide shows the meridians as vertical lines.
  const double scale = 1.0 * 111194.9 * 2834.645688 / 744.0;
  Lines body = drawn([&] {
    DSet_Zoom(scale);
    DSet_Mercator(sym_test::kR, sym_test::ll(180, 0), 1.5707963267949);
  }, [] { DGraticule(7); });
  Lines verticals;
  for (std::size_t i = 0; i + 1 < body.size(); ++i) {
    if (body[i].ends_with(" m") && body[i + 1].ends_with(" l") && body[i].substr(0, 6) == body[i + 1].substr(0, 6)) {
      verticals.push_back(body[i].substr(0, 6));
    }
  }
  EXPECT_GE(verticals.size(), 8u);
  const double offset = 0.1 * 111194.9 * 2834.645688 / scale;   // 0.1 degree in points
  EXPECT_NE(std::find(verticals.begin(), verticals.end(), ff::F(397.5 - offset, 6, 1)), verticals.end());
  EXPECT_NE(std::find(verticals.begin(), verticals.end(), ff::F(397.5 + offset, 6, 1)), verticals.end());
  EXPECT_EQ(std::find(verticals.begin(), verticals.end(), ff::F(397.5, 6, 1)), verticals.end());
}

TEST(Graticule, MercatorParallelsReachBothEdgesOfTheWorldMap) {
  // Each parallel has a vertex on the seam at 180 degrees: the steps on
  // either side of it are drawn up to the seam walls at +-179.9.
  RT_REQUIRE_GHOSTSCRIPT();
  auto world = [] {
    DSet_Mercator(sym_test::kR, sym_test::ll(0, 0), 1.5707963267949);
    DSet_Zoom(1.6e8);
  };
  const rendered_test::Drawing d = rendered_test::render(world, [] { DGraticule(1200); });
  for (int lat = -60; lat <= 60; lat += 20) {
    for (double lon : {-179.8, -179.0, 179.0, 179.8}) {
      double px = 0, py = 0;
      ASSERT_TRUE(rendered_test::page_point(sym_test::ll(lon, lat), px, py));
      EXPECT_TRUE(rendered_test::ink_near(d.page, px, py)) << lon << ", " << lat;
    }
  }
}

}  // namespace

// Polar maps, where meridians are straight lines through the window centre
// and parallels circles about it: what is drawn is checked against the
// projection's formulas.  Seen from above the north pole, longitude 0 points
// down the page and longitude 90 to the right; from above the south pole,
// longitude 0 points up.
namespace {

using geo_test::kCx;
using geo_test::kCy;
using geo_test::kDeg;
using geo_test::P2;

class PolarMaps : public ::testing::Test {};

struct Pole {
  const char* name;
  double lat;    // 90 or -90
  double down;   // -1 when longitude 0 points down the page
};
const Pole kPoles[] = {{"north", 90.0, -1.0}, {"south", -90.0, 1.0}};

// The page direction of longitude lon seen from above the pole.
P2 meridian_direction(const Pole& pole, double lon) {
  return {std::sin(lon * kDeg), pole.down * std::cos(lon * kDeg)};
}

TEST_F(PolarMaps, TenDegreeGraticuleOnTheOrthographicGlobe) {
  // 1:80000000: the globe's rim is the equator, 225.7 points from the centre,
  // and latitude L is a circle of radius 225.7 cos L.  The hidden hemisphere's
  // parallels, and the pole cross on it, draw nothing.
  const double R = geo_test::globe_radius();
  for (const Pole& pole : kPoles) {
    SCOPED_TRACE(pole.name);
    const double hemisphere = pole.lat > 0 ? 1.0 : -1.0;
    const Lines body = drawn([&] {
      DSet_Zoom(8.0e7);
      DSet_Orthographic(kR, ll(0, pole.lat));
    }, [] { DGraticule(600); });
    ASSERT_GE(body.size(), 2u);
    EXPECT_EQ(body.front(), "u");
    EXPECT_EQ(body.back(), "U");
    const auto paths = geo_test::paths_of(body);
    ASSERT_EQ(paths.size(), 9u + 37u + 2u);
    std::size_t at = 0;
    // Parallels from south to north, each a closed circle through longitudes
    // 0, 5, ... 360.
    for (int k = -8; k <= 8; ++k) {
      const double lat = 10.0 * k;
      if (lat * hemisphere < 0) continue;
      SCOPED_TRACE("parallel " + std::to_string(lat));
      const auto& p = paths[at++];
      EXPECT_EQ(p.paint, "s");
      ASSERT_EQ(p.points.size(), 73u);
      for (int j = 0; j <= 72; ++j) {
        const P2 d = meridian_direction(pole, 5.0 * j);
        const double r = R * std::cos(lat * kDeg);
        EXPECT_LT(geo_test::distance(p.points[j], {kCx + r * d.x, kCy + r * d.y}), 0.08) << j << p.points[j];
      }
    }
    // Meridians from -180 to 180, each a ray from the rim to latitude 80
    // through a point every 5 degrees.
    for (int k = -18; k <= 18; ++k) {
      const double lon = 10.0 * k;
      SCOPED_TRACE("meridian " + std::to_string(lon));
      const auto& p = paths[at++];
      EXPECT_EQ(p.paint, "S");
      const P2 d = meridian_direction(pole, lon);
      std::vector<double> radii;
      for (const P2& q : p.points) {
        EXPECT_LT(std::fabs(geo_test::cross(d, q - P2{kCx, kCy})), 0.08) << q;
        radii.push_back(geo_test::dot(d, q - P2{kCx, kCy}));
      }
      // Toward the pole on the north globe, away from it on the south one.
      ASSERT_FALSE(radii.empty());
      EXPECT_NEAR(hemisphere > 0 ? radii.front() : radii.back(), R, 0.08);
      EXPECT_NEAR(hemisphere > 0 ? radii.back() : radii.front(), R * std::cos(80 * kDeg), 0.08);
      // Each meridian starts where it crosses the rind, 90.57 degrees from the
      // pole, 0.01 point inside the rim: rounded to 0.1 point, the first step
      // may seem to go outward by up to one rounding step.
      for (std::size_t i = 1; i < radii.size(); ++i) EXPECT_LE(hemisphere * (radii[i] - radii[i - 1]), 0.1);
      for (int lat = 0; lat <= 80; lat += 5) {
        const double r = R * std::cos(lat * kDeg);
        EXPECT_TRUE(std::any_of(radii.begin(), radii.end(), [&](double q) { return std::fabs(q - r) < 0.08; }))
            << "latitude " << lat;
      }
    }
    // The visible pole's cross, 88 degrees from the equator: from longitude
    // 0 to 180 and from 90 to -90 across the pole.
    const double arm = R * std::cos(88 * kDeg);
    const double ends[2][2] = {{0.0, 180.0}, {90.0, -90.0}};
    for (const auto& e : ends) {
      SCOPED_TRACE("cross arm from " + std::to_string(e[0]));
      const auto& p = paths[at++];
      EXPECT_EQ(p.paint, "S");
      const P2 a = meridian_direction(pole, e[0]), b = meridian_direction(pole, e[1]);
      EXPECT_LT(geo_test::distance(p.points.front(), {kCx + arm * a.x, kCy + arm * a.y}), 0.08);
      EXPECT_LT(geo_test::distance(p.points.back(), {kCx + arm * b.x, kCy + arm * b.y}), 0.08);
    }
  }
}

TEST_F(PolarMaps, BorderTicksRunIntoTheWindowAlongTheirLines) {
  // A polar stereographic map at 1:20000000, every 5 degrees.  Each tick
  // starts on the window's edge and ends inside it: on the bottom and top
  // edges (longitudes) along its meridian, toward the pole; on the sides
  // (latitudes) along its parallel.  On the edge nearer the equator the step
  // one degree "into the map" leads off the map, and only the reversed tick
  // fits.  The number of ticks per edge is the number of lines crossing it.
  const double left = 25.5, right = 769.5, bottom = 25.5, top = 583.0;
  const double two_r = 2.0 * kR * geo_test::kPointsPerMeter / 2.0e7;   // rho = 2 R tan(c / 2)
  const P2 centre{kCx, kCy};
  for (const Pole& pole : kPoles) {
    SCOPED_TRACE(pole.name);
    const Lines body = drawn([&] {
      DSet_Zoom(2.0e7);
      DSet_Stereographic(kR, ll(0, pole.lat));
    }, [] { DBorder_Ticks_on_Sphere(300); });
    // The lines crossing each edge, from the map's geometry: longitude is the
    // direction from the centre, colatitude from the distance to it.
    auto longitude = [&](P2 q) { return std::atan2(q.x - kCx, pole.down * (q.y - kCy)) / kDeg; };
    auto colatitude = [&](P2 q) { return 2.0 * std::atan(geo_test::distance(q, centre) / two_r) / kDeg; };
    auto multiples_between = [](double a, double b) {
      return static_cast<int>(std::floor(std::max(a, b) / 5.0) - std::floor(std::min(a, b) / 5.0));
    };
    auto meridians_crossing = [&](P2 from, P2 to) {
      double a = longitude(from), b = longitude(to);
      if (std::fabs(b - a) > 180.0) b += b < a ? 360.0 : -360.0;
      return multiples_between(a, b);
    };
    auto parallels_crossing = [&](P2 from, P2 to) {   // twice: the edge's middle is nearest the pole
      return 2 * multiples_between(colatitude({(from.x + to.x) / 2, (from.y + to.y) / 2}), colatitude(from));
    };
    const int want[4] = {meridians_crossing({left, bottom}, {right, bottom}),
                         parallels_crossing({right, bottom}, {right, top}),
                         meridians_crossing({right, top}, {left, top}),
                         parallels_crossing({left, top}, {left, bottom})};
    EXPECT_GT(want[0], 10);
    EXPECT_GT(want[1], 0);
    int got[4] = {0, 0, 0, 0};
    const auto paths = geo_test::paths_of(body);
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().paint, "s");   // the frame
    for (std::size_t i = 1; i < paths.size(); ++i) {
      const auto& p = paths[i];
      ASSERT_EQ(p.points.size(), 2u);
      const P2 a = p.points[0], b = p.points[1];
      SCOPED_TRACE(testing::Message() << "tick from " << a << " to " << b);
      EXPECT_EQ(p.paint, "S");
      EXPECT_NEAR(geo_test::distance(a, b), 7.2, 0.1);
      EXPECT_TRUE(left < b.x && b.x < right && bottom < b.y && b.y < top);
      const int edge = std::fabs(a.y - bottom) < 0.06 ? 0
                       : std::fabs(a.x - right) < 0.06 ? 1
                       : std::fabs(a.y - top) < 0.06  ? 2
                       : std::fabs(a.x - left) < 0.06 ? 3
                                                      : -1;
      ASSERT_NE(edge, -1);
      ++got[edge];
      const P2 tick = b - a, inward = centre - a;
      const double sine = geo_test::cross(tick, inward) / (geo_test::length(tick) * geo_test::length(inward));
      const double cosine = geo_test::dot(tick, inward) / (geo_test::length(tick) * geo_test::length(inward));
      if (edge % 2 == 0) {
        EXPECT_LT(std::fabs(sine), 0.03);
        EXPECT_GT(cosine, 0.0);
      } else {
        EXPECT_LT(std::fabs(cosine), 0.03);
      }
    }
    for (int e = 0; e < 4; ++e) EXPECT_EQ(got[e], want[e]) << "edge " << e;
  }
}

}  // namespace

namespace {

// Degree labels of dense graticules on every projection, turned and unturned:
// no two labels run together on any edge or round any corner, every label
// sits at a tick, and a tick left without its label has a label that it
// would have run into close by (labels are left out only where they must be).
TEST(BorderTicks, DegreeLabelsNeverRunTogether) {
  using geo_test::P2;
  struct Case {
    const char* what;
    double scale, rotation_degrees;
    std::int32_t minutes;
    void (*project)();
  };
  const Case cases[] = {
      // About the date line as the program's default map, zoomed in so that
      // the top and bottom edges lie inside the rind: 3.2 points a degree.
      {"Mercator", 1.0e8, 0, 60, [] { DSet_Mercator(kR, ll(180, 0), 1.5707963267949); }},
      {"Mercator turned", 1.0e8, 30, 60, [] { DSet_Mercator(kR, ll(20, 10), 1.5707963267949); }},
      {"Lambert conformal conic", 4.0e7, 0, 60,
       [] { DSet_Lambert_Conformal_Conic(kR, ll(11, 40.5), ll(0, 90), 0.5235987755982989); }},
      {"Albers", 4.0e7, 90, 60, [] { DSet_Albers_Equal_Area_Conic(kR, ll(-100, 45), ll(0, 90), 0.5235987755982989); }},
      {"polyconic", 3.0e7, 0, 30, [] { DSet_Polyconic(kR, ll(30, 50), ll(0, 90)); }},
      {"geometric conic", 3.0e7, 200, 60, [] { DSet_Geometric_Conic(kR, ll(140, 35), ll(0, 90)); }},
      {"polar stereographic", 6.0e7, 0, 60, [] { DSet_Stereographic(kR, ll(0, 90)); }},
      {"Lambert azimuthal", 8.0e7, 45, 120, [] { DSet_Lambert_Azimuthal_Equal_Area(kR, ll(0, -60)); }},
      {"azimuthal equidistant", 6.0e7, 0, 120, [] { DSet_Azimuthal_Equidistant(kR, ll(-70, -30)); }},
      {"orthographic", 3.0e7, 0, 60, [] { DSet_Orthographic(kR, ll(10, 40)); }},
      {"gnomonic", 2.0e7, 180, 30, [] { DSet_Gnomonic(kR, ll(100, 0)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = paths_test::drawn_file([&] {
      DSet_Zoom(c.scale, 0.0, 0.0, c.rotation_degrees * geo_test::kDeg);
      c.project();
    }, [&] { DBorder_Ticks_on_Sphere(c.minutes); });
    for (const std::string& p : rt_test::extent_problems(file)) {
      EXPECT_EQ(p.find("run into each other"), std::string::npos) << p;
    }
    const Lines body = geom_test::Page::body(file);
    // The degree labels: their anchors as written (the tick's point moved by
    // the vertical offset: 10 points down on the bottom edge, 3 points out on
    // the others) and their estimated boxes.
    std::vector<P2> anchors;
    for (std::size_t i = 6; i < body.size(); ++i) {
      double x = 0, y = 0;
      if (rt_test::is_text_line(body[i]) && body[i].find("\\260") != std::string::npos &&
          std::sscanf(body[i - 6].c_str(), "%*f %*f %*f %*f %lf %lf", &x, &y) == 2) {
        anchors.push_back({x, y});
      }
    }
    std::vector<rt_test::Page_Box> boxes;
    for (const rt_test::Page_Text& t : rt_test::read_marks(file).texts) {
      if (t.degrees) boxes.push_back(t.box);
    }
    ASSERT_EQ(boxes.size(), anchors.size());
    // How far a box lies from a point (0 inside it).
    auto gap = [](const rt_test::Page_Box& b, P2 p) {
      return std::hypot(std::max({b.x0 - p.x, 0.0, p.x - b.x1}), std::max({b.y0 - p.y, 0.0, p.y - b.y1}));
    };
    std::size_t bare = 0, labelled = 0;
    for (const geo_test::DrawnPath& tick : geo_test::paths_of(body)) {
      if (tick.points.size() != 2) continue;   // the frame
      const P2 at = tick.points.front();
      const P2 offset = std::fabs(at.y - 25.5) < 0.06  ? P2{0.0, -10.0}
                        : std::fabs(at.x - 769.5) < 0.06 ? P2{3.0, 0.0}
                        : std::fabs(at.y - 583.0) < 0.06 ? P2{0.0, 3.0}
                                                         : P2{-3.0, 0.0};
      const P2 anchor{at.x + offset.x, at.y + offset.y};
      if (std::any_of(anchors.begin(), anchors.end(), [&](P2 a) { return geo_test::distance(a, anchor) < 0.11; })) {
        ++labelled;
        continue;
      }
      ++bare;
      double nearest = 1e9;
      for (const rt_test::Page_Box& b : boxes) nearest = std::min(nearest, gap(b, at));
      EXPECT_LE(nearest, 25.0) << "a tick at " << at << " without its label, far from any label";
    }
    EXPECT_GT(labelled, 8u);
    if (std::string(c.what) == "Mercator") {
      EXPECT_GT(bare, 0u);
    }
  }
}

}  // namespace
