#include "overlays/dig_plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "console/format.hpp"
#include "projection/forward.hpp"
#include "projection/xy_units.hpp"
#include "tests/overlays/page_geometry.hpp"
#include "tests/overlays/symbols_support.hpp"

namespace {

using namespace sym_test;

std::string dig(const char* name) { return std::string(RT_TEST_DATA) + "/" + name; }

// The anchor line of a text object: no rotation unless given.
std::string anchor(double x, double y, double angle = 0.0) {
  const double c = std::cos(angle), s = std::sin(angle);
  return ff::format("(4F7.3,2F8.1,' 0 Tp')", {c, s, -s, c, x, y});
}

Lines plot(const char* name, std::int32_t level, bool close_and_fill, std::int32_t title_mode = 0,
           bool* done_out = nullptr) {
  auto set_up = level == 3 ? plane_zoom : globe;
  return drawn(set_up, [&] {
    bool done = false;
    DPlot_Dig(level, dig(name), close_and_fill, 11, done, title_mode);
    if (done_out != nullptr) *done_out = done;
  });
}

TEST(DigPlot, SegmentsOnTheMapPlane) {
  bool done = false;
  Lines body = plot("two_segments.dig", 3, false, 0, &done);
  EXPECT_TRUE(done);
  EXPECT_EQ(body, (Lines{"1 j", "u", xy(397.5, 304.25, "m"), xy(497.5, 304.25, "l"), xy(497.5, 404.25, "l"), "S",
                         xy(397.5, 304.25, "m"), xy(447.5, 304.25, "l"), xy(347.5, 254.25, "l"), "S", "U",
                         "0 j"}));
  // Closed and filled: the path returns to its start and is painted "b".
  body = plot("two_segments.dig", 3, true);
  EXPECT_EQ(body, (Lines{"1 j", "u", xy(397.5, 304.25, "m"), xy(497.5, 304.25, "l"), xy(497.5, 404.25, "l"),
                         xy(397.5, 304.25, "l"), "b", xy(397.5, 304.25, "m"), xy(447.5, 304.25, "l"),
                         xy(347.5, 254.25, "l"), xy(397.5, 304.25, "l"), "b", "U", "0 j"}));
}

TEST(DigPlot, LastSegmentWithoutEndLineIsDrawn) {
  Lines body = plot("no_end_line.dig", 3, false);
  EXPECT_EQ(body, (Lines{"1 j", "u", xy(397.5, 304.25, "m"), xy(497.5, 304.25, "l"), xy(497.5, 404.25, "l"), "S",
                         "U", "0 j"}));
  // In a title mode the titles of such a segment are not drawn (it has none
  // here either), and nothing else is.
  body = plot("no_end_line.dig", 3, false, 1);
  EXPECT_EQ(body, (Lines{"1 j", "0 j"}));
}

TEST(DigPlot, FlatEarthUnitsScaleThePoints) {
  // Kilometre data: 1.5, 2.0 is (1500 m, 2000 m), 15 and 20 points from the
  // centre at 100 m per point.
  ck_xy_meters_per_unit() = 1000.0;
  Lines body = drawn([] { DSet_Zoom(283464.5688); }, [] {
    bool done = false;
    DPlot_Dig(3, dig("km_units.dig"), false, 11, done);
  });
  EXPECT_EQ(body, (Lines{"1 j", "u", xy(412.5, 324.25, "m"), xy(397.5, 304.25, "l"), "S", "U", "0 j"}));
}

TEST(DigPlot, MissingFileDrawsNothing) {
  bool done = true;
  Lines body = plot("no_such_file.dig", 3, false, 0, &done);
  EXPECT_FALSE(done);
  EXPECT_TRUE(body.empty());
}

TEST(DigPlot, FormatErrorsAndBadLevel) {
  // " 12.5 Trench": the T in column 7 makes it a title inside the segment.
  stops_with(plane_zoom, [] {
    bool done = false;
    DPlot_Dig(3, dig("trench.dig"), false, 11, done);
  }, " ERROR in input .dig file: *** END OF SEGMENT *** is missing.");
  // A point line with one number does not take the next line's number.
  stops_with(plane_zoom, [] {
    bool done = false;
    DPlot_Dig(3, dig("one_number.dig"), false, 11, done);
  }, " ERROR in input .dig file: *** END OF SEGMENT *** is missing.");
  stops_with(plane_zoom, [] {
    bool done = false;
    DPlot_Dig(5, dig("two_segments.dig"), false, 11, done);
  }, " ERROR: Incorrect level  5 in CALL DPlot_Dig.");
  stops_with(plane_zoom, [] {
    bool done = false;
    DPlot_Dig(3, dig("two_segments.dig"), false, 11, done, 3);
  }, " ERROR: Incorrect title_mode  3 in CALL DPlot_Dig.");
}

TEST(DigPlot, PointsBeyondTheLevelsRangeStopNamingFileAndLine) {
  // Degrees beyond the globe on level 7; on level 3 more than 1.0E+15 m once
  // the unit is applied: 2.0E12 km is too far, 2.0E12 m is not, and 1E308 km
  // would overflow the unit's product.
  struct Case {
    const char* file;
    std::int32_t level;
    double meters_per_unit;
    std::int32_t line;
  };
  for (const Case& c : {Case{"beyond_pole.dig", 7, 1.0, 3}, Case{"beyond_date_line.dig", 7, 1.0, 2},
                        Case{"beyond_map_plane.dig", 3, 1000.0, 2}, Case{"beyond_map_plane.dig", 3, 1.0, 3}}) {
    SCOPED_TRACE(c.file);
    const std::string what = c.level == 7 ? ": longitude beyond +-360 or latitude beyond +-90 degrees."
                                          : ": x or y beyond 1.0E+15 m on the map plane.";
    stops_with(c.level == 3 ? plane_zoom : globe, [&] {
      ck_xy_meters_per_unit() = c.meters_per_unit;
      bool done = false;
      DPlot_Dig(c.level, dig(c.file), false, 11, done);
    }, " ERROR in input .dig file " + dig(c.file) + ", line " + std::to_string(c.line) + what);
    // The title modes place titles from the same points.
    stops_with(c.level == 3 ? plane_zoom : globe, [&] {
      ck_xy_meters_per_unit() = c.meters_per_unit;
      bool done = false;
      DPlot_Dig(c.level, dig(c.file), false, 11, done, 1);
    }, " ERROR in input .dig file " + dig(c.file) + ", line " + std::to_string(c.line) + what);
  }
}

TEST(DigPlot, PointsAtTheEdgeOfTheMapPlaneAreClippedToTheWindow) {
  Lines body = plot("edge_of_map_plane.dig", 3, false);
  ASSERT_GE(body.size(), 4u);
  EXPECT_EQ(body[2], xy(397.5, 304.25, "m"));
  EXPECT_EQ(paths_test::count_of(body, "S"), 1u);
}

TEST(DigPlot, TitlesCentredOnTheMeanOfThePoints) {
  // "Fault zone" and "1.0 2.0" (no blank in column 1) are titles; they stay
  // over an end line with no points; "Third" joins them and a fourth title
  // is ignored.  Three titles form a group, offsets -0.6, 0.4 and 1.4.
  Lines body = plot("carried_titles.dig", 3, false, 1);
  const double x = 397.5 + 200.0 / 3.0, y = 304.25 + 100.0 / 3.0;
  EXPECT_EQ(body, (Lines{"1 j", "u", "u",
                         "0 To", anchor(x, y + 6.0), "TP", "1 Ta", "0 Tr", "0 O", "/_Helvetica   10 Tf",
                         "(Fault zone) Tx", "(\\r) TX", "TO",
                         "0 To", anchor(x, y - 4.0), "TP", "1 Ta", "0 Tr", "0 O", "/_Helvetica   10 Tf",
                         "(1.0 2.0) Tx", "(\\r) TX", "TO",
                         "0 To", anchor(x, y - 14.0), "TP", "1 Ta", "0 Tr", "0 O", "/_Helvetica   10 Tf",
                         "(Third) Tx", "(\\r) TX", "TO", "U", "U", "0 j"}));
}

TEST(DigPlot, TitleIsTheFirst26CharactersLeftAdjusted) {
  // Any line beginning "***" ends a segment.
  Lines body = plot("long_title.dig", 3, false, 1);
  EXPECT_EQ(paths_test::count_of(body, "(A long title that goes) Tx"), 1u);
}

TEST(DigPlot, TitlesAlongTheFirstLeg) {
  // One title: offset 1 - 0.2 - 1 = -0.2 font sizes, across the text's
  // downward side; the text starts at the first point and runs along the
  // first leg (45 degrees).  A single point gives angle 0.
  Lines body = plot("along.dig", 3, false, 2);
  const double a = std::atan2(10.0, 10.0);
  const double x1 = 407.5 - 0.2 * std::sin(a) * 10.0, y1 = 314.25 + 0.2 * std::cos(a) * 10.0;
  EXPECT_EQ(body, (Lines{"1 j", "u", "0 To", anchor(x1, y1, a), "TP", "0 Ta", "0 Tr", "0 O",
                         "/_Helvetica   10 Tf", "(along) Tx", "(\\r) TX", "TO",
                         "0 To", anchor(402.5, 309.25 + 2.0), "TP", "0 Ta", "0 Tr", "0 O",
                         "/_Helvetica   10 Tf", "(alone) Tx", "(\\r) TX", "TO", "U", "0 j"}));
}

TEST(DigPlot, GridOutlineOnTheSphere) {
  // The written outline format: one path of great-circle steps per segment.
  Lines body = plot("outline.dig", 7, false);
  ASSERT_GE(body.size(), 5u);
  EXPECT_EQ(body[0], "1 j");
  EXPECT_EQ(body[2], xy(397.5, 304.25, "m"));
  EXPECT_EQ(paths_test::count_of(body, "S"), 1u);
  EXPECT_EQ(body.back(), "0 j");
  // Title mode 1: the title centred on the mean direction of the five points,
  // the sum of their unit vectors.
  body = plot("outline.dig", 7, false, 1);
  ASSERT_EQ(body.size(), 14u);
  EXPECT_EQ(body[9], "(outline of grid.feg) Tx");
  const Uvec sum = 2.0 * ll(0, 0) + ll(10, 0) + ll(10, 10) + ll(0, 10);
  double lon = 0, lat = 0, px = 0, py = 0, mx = 0, my = 0;
  DUvec_to_LonLat(unit(sum), lon, lat);
  EXPECT_NEAR(lon, 4.0, 0.1);   // close to the mean longitude and latitude here
  DUvec_to_L3(unit(sum), mx, my);
  DL3_to_Page(mx, my, px, py);
  EXPECT_EQ(body[3], anchor(px, py - 4.0));
}

TEST(DigPlot, TitleOfASegmentAcrossTheDateLineLiesOnIt) {
  // (179, 10) and (-179, 10): the mean longitude would be 0, on the far side
  // of the globe; the title belongs at 180 E, just north of 10 N, which is
  // the centre column of a globe about (180, 0).
  const Lines body = drawn([] {
    DSet_Zoom(8.0e7);
    DSet_Orthographic(kR, ll(180, 0));
  }, [] {
    bool done = false;
    DPlot_Dig(7, dig("dateline.dig"), false, 11, done, 1);
  });
  double mx = 0, my = 0, x10 = 0, y10 = 0, x11 = 0, y11 = 0;
  DUvec_to_L3(ll(180, 10), mx, my);
  DL3_to_Page(mx, my, x10, y10);
  DUvec_to_L3(ll(180, 10.1), mx, my);
  DL3_to_Page(mx, my, x11, y11);
  const auto tp = std::find_if(body.begin(), body.end(), [](const std::string& l) { return l.ends_with(" 0 Tp"); });
  ASSERT_NE(tp, body.end());
  double c = 0, s = 0, ms = 0, c2 = 0, x = 0, y = 0;
  ASSERT_EQ(std::sscanf(tp->c_str(), "%lf %lf %lf %lf %lf %lf", &c, &s, &ms, &c2, &x, &y), 6);
  EXPECT_NEAR(x, 397.5, 0.1);
  y += 4.0;   // one title: offset 1 - 0.1 - 0.5 = 0.4 font sizes down
  EXPECT_GE(y, y10 - 0.1);
  EXPECT_LE(y, y11);
}

TEST(DigPlot, RegionOptionFillsSegmentsOnTheSphere) {
  // Closed and filled as a region: one closed, stroked and filled polygon.
  Lines body = drawn(globe, [] {
    bool done = false;
    DPlot_Dig(7, dig("outline.dig"), true, 11, done, 0, true);
    EXPECT_TRUE(done);
  });
  EXPECT_EQ(paths_test::count_of(body, "b"), 1u);
  EXPECT_EQ(body[2], xy(397.5, 304.25, "m"));
}

}  // namespace

namespace {

class DigTitles : public ::testing::Test {};

TEST_F(DigTitles, AlongTheFirstLegOnTheSphere) {
  // Each segment starts at the centre of the globe, where a great circle is
  // drawn as a straight line: the title runs along the first leg's line on
  // the page, whatever way the leg goes (later points do not count).
  const auto texts = geo_test::texts_of(plot("first_legs.dig", 7, false, 2));
  struct Case {
    const char* title;
    geo_test::LonLat second;
  } cases[] = {{"north", {0, 5}}, {"east", {5, 0}}, {"north-east", {4, 3}},
               {"south-west", {-5, -5}}, {"west", {-5, 0}}, {"south", {0, -5}}};
  ASSERT_EQ(texts.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].title);
    EXPECT_EQ(texts[i].text, cases[i].title);
    const geo_test::P2 leg = geo_test::on_globe(cases[i].second) - geo_test::on_globe({0, 0});
    const double len = geo_test::length(leg);
    EXPECT_NEAR(texts[i].direction.x, leg.x / len, 0.002);
    EXPECT_NEAR(texts[i].direction.y, leg.y / len, 0.002);
  }
}

}  // namespace
