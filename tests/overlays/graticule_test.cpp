#include "overlays/graticule.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "console/format.hpp"
#include "illustrator/ai_style.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/overlays/symbols_support.hpp"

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

TEST(Graticule, TenDegreeGraticuleOnTheGlobe) {
  // 17 parallels from -80 to 80, 37 meridians from -180 to 180 each from
  // -80 to 80 in 5-degree steps, and the pole crosses at -88 and 88.
  Lines body = drawn(globe, [] { DGraticule(600); });
  Lines want = drawn(globe, [] {
    DBegin_Group();
    for (int lat = -80; lat <= 80; lat += 10) {
      DNew_L67_Path(7, 0.0, lat);
      for (int j = 1; j <= 72; ++j) DSmall_To_L67(0.0, 90.0, 5.0 * j, lat);
      DEnd_L67_Path(true, true, false);
    }
    for (int lon = -180; lon <= 180; lon += 10) {
      DNew_L67_Path(7, lon, -80.0);
      for (int lat = -75; lat <= 80; lat += 5) DGreat_To_L67(lon, lat);
      DEnd_L67_Path(false, true, false);
    }
    for (double lat : {-88.0, 88.0}) {
      DBegin_Group();
      DNew_L67_Path(7, 0.0, lat);
      DGreat_To_L67(180.0, lat);
      DEnd_L67_Path(false, true, false);
      DNew_L67_Path(7, 90.0, lat);
      DGreat_To_L67(-90.0, lat);
      DEnd_L67_Path(false, true, false);
      DEnd_Group();
    }
    DEnd_Group();
  });
  EXPECT_EQ(body, want);
  EXPECT_GT(body.size(), 100u);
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
  // A stereographic map about (12.75, 0) at 1:20000000; its bottom edge
  // crosses 12.5 and 13 degrees east.
  Lines body = drawn([] {
    DSet_Zoom(2.0e7);
    DSet_Stereographic(kR, ll(12.75, 0));
  }, [] { DBorder_Ticks_on_Sphere(30); });
  // Labels carry no sign and no hemisphere letter: 5 degrees west reads 5.
  const Lines bottom = bottom_labels(body);
  const auto at = std::find(bottom.begin(), bottom.end(), "(12\\26030') Tx");
  ASSERT_NE(at, bottom.end());
  EXPECT_EQ(*(at - 1), "(12\\260) Tx");
  EXPECT_EQ(*(at + 1), "(13\\260) Tx");
  EXPECT_EQ(std::count(bottom.begin(), bottom.end(), "(5\\260) Tx"), 2);
  EXPECT_EQ(std::count(bottom.begin(), bottom.end(), "(0\\260) Tx"), 1);
  // One tick per label on the bottom edge, each 7.2 points up into the map.
  Lines ticks;
  for (std::size_t i = 1; i < body.size(); ++i) {
    if (body[i].ends_with(" 32.7 l") && body[i - 1].ends_with(" 25.5 m")) ticks.push_back(body[i]);
  }
  EXPECT_EQ(ticks.size(), bottom.size());
}

}  // namespace

namespace {

TEST(BorderTicks, TheDateLineIsLabelledOnce) {
  // Longitude jumps from +180 to -180 between two samples of the bottom edge.
  Lines body = drawn([] {
    DSet_Zoom(2.0e7);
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

}  // namespace
