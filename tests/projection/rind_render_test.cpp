// Sphere paths cut at the rind, rendered with Ghostscript and probed: filled
// regions must cover exactly their own part of the sphere, stroked lines must
// reach the walls and the seam and draw nothing across the map.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <random>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_style.hpp"
#include "projection/forward.hpp"
#include "projection/inverse.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "projection/setup.hpp"
#include "projection/sphere_paths.hpp"
#include "tests/projection/paths_support.hpp"
#include "tests/projection/rendered_paths.hpp"
#include "tests/projection/sphere_mask.hpp"
#include "tests/support/render_ai.hpp"

namespace {

using paths_test::ll;
using namespace rendered_test;


// A region on the sphere: how it is drawn and a signed angular distance
// (radians, positive inside) from its outline, or at least a lower bound of
// that distance's size with the right sign.
struct Region {
  std::function<void()> draw;
  std::function<double(const Uvec&)> inside_by;
};

// Probes the page at points of the sphere whose status is clear: at least
// `margin` radians from the region's outline and from the rind, and 3 points
// inside the map window, with the sphere points under the page points 2.5
// points around them on the same side of the outline and the rind.  The
// page must be dark exactly at the points inside.  Gives the number of
// probes made.
int expect_filled_exactly(const rt_test::Rendered& page, const Region& region, double margin,
                          const std::string& name) {
  int probes = 0, wrong = 0;
  for (int i = -89; i <= 89; i += 2) {
    const double lat = i;
    const int steps = std::max(4, static_cast<int>(180 * std::cos(lat * kDeg)));
    for (int k = 0; k < steps; ++k) {
      const Uvec u = ll(-180.0 + 360.0 * (k + 0.5) / steps, lat);
      const double d = region.inside_by(u);
      if (std::fabs(d) < margin || DRind_InOut(u) != 'I') continue;
      bool unclear = false;
      for (int q = 0; q < 8 && !unclear; ++q) unclear = DRind_InOut(from_centre(u, q * 0.785398, margin)) != 'I';
      double px = 0, py = 0;
      if (unclear || !page_point(u, px, py) || !in_window(px, py, 3.0)) continue;
      for (int q = 0; q < 8 && !unclear; ++q) {
        bool domain = false;
        double lon = 0, la = 0;
        DPage_to_LonLat(px + 2.5 * std::cos(q * 0.785398), py + 2.5 * std::sin(q * 0.785398), domain, lon, la);
        const Uvec v = ll(lon, la);
        unclear = !domain || DRind_InOut(v) != 'I' || (region.inside_by(v) > 0) != (d > 0);
      }
      if (unclear) continue;
      ++probes;
      if (dark(page.at(px, py)) != (d > 0)) {
        if (++wrong <= 5) {
          double lon = 0, la = 0;
          DUvec_to_LonLat(u, lon, la);
          ADD_FAILURE() << name << ": at (" << lon << ", " << la << ") page (" << px << ", " << py
                        << ") should be " << (d > 0 ? "filled" : "white") << ", is " << page.at(px, py);
        }
      }
    }
  }
  EXPECT_EQ(wrong, 0) << name << ": " << wrong << " of " << probes << " probes wrong";
  return probes;
}

// A polar cap north of a latitude (degrees), as four small-circle steps.
Region polar_cap(double lat) {
  return {[lat] {
            DNew_L67_Path(7, 0, lat);
            for (double lon : {90.0, 180.0, -90.0, 0.0}) DSmall_To_L67(0, 90, lon, lat);
            DEnd_L67_Path(true, false, true, true);
          },
          [lat](const Uvec& u) { return std::asin(u.z) - lat * kDeg; }};
}

// The annular sector 80 to 100 degrees from (0, 0), azimuths 20 through 180
// to 340 degrees, drawn one way round or the other.
Region c_ring(bool reverse) {
  const Uvec P = ll(0, 0);
  return {[=] {
            const Uvec a = from_centre(P, 20 * kDeg, 80 * kDeg), b = from_centre(P, 340 * kDeg, 80 * kDeg);
            const Uvec c = from_centre(P, 340 * kDeg, 100 * kDeg), d = from_centre(P, 20 * kDeg, 100 * kDeg);
            if (!reverse) {
              // Inner arc by rising azimuth (about the antipode), out, outer arc back.
              DNew_L45_Path(5, a);
              DSmall_To_L45(-P, b);
              DGreat_To_L45(c);
              DSmall_To_L45(P, d);
              DGreat_To_L45(a);
            } else {
              DNew_L45_Path(5, a);
              DGreat_To_L45(d);
              DSmall_To_L45(-P, c);
              DGreat_To_L45(b);
              DSmall_To_L45(P, a);
            }
            DEnd_L45_Path(true, false, true, true);
          },
          [=](const Uvec& u) {
            const double r = DArc_Distance(P, u);
            double az = DRelative_Compass(P, u);
            if (az < 0) az += 2 * M_PI;
            const double off = std::min(az - 20 * kDeg, 340 * kDeg - az);   // negative near north
            const double side = std::asin(std::sin(r) * std::sin(std::min(std::fabs(off), M_PI / 2)));
            return std::min({r - 80 * kDeg, 100 * kDeg - r, off < 0 ? -side : side});
          }};
}

// The band 20S to 20N from 160E across the date line to 160W.
Region date_line_band() {
  return {[] {
            DNew_L67_Path(7, 160, -20);
            DSmall_To_L67(0, 90, -160, -20);
            DGreat_To_L67(-160, 20);
            DSmall_To_L67(0, -90, 160, 20);
            DGreat_To_L67(160, -20);
            DEnd_L67_Path(true, false, true, true);
          },
          [](const Uvec& u) {
            double lon = 0, lat = 0;
            DUvec_to_LonLat(u, lon, lat);
            const double from_date_line = 180 - std::fabs(lon);
            return std::min(20 - std::fabs(lat), (20 - from_date_line) * std::cos(lat * kDeg)) * kDeg;
          }};
}

// A cap of the given radius (degrees) about a centre, one whole turn.
Region cap_about(const Uvec& centre, double degrees, bool reverse) {
  const double r = degrees * kDeg;
  const Uvec first = from_centre(centre, 0.3, r);
  return {[=] {
            DNew_L45_Path(5, first);
            DSmall_To_L45(reverse ? -centre : centre, first);
            DEnd_L45_Path(true, false, true, true);
          },
          [=](const Uvec& u) { return r - DArc_Distance(centre, u); }};
}

// The part of the sphere outside a region, drawn with the region's outline.
Region complement(Region r) {
  return {r.draw, [inside = r.inside_by](const Uvec& u) { return -inside(u); }};
}

struct FillCase {
  const char* name;
  std::function<void()> set_up;
  Region region;
  int least_probes;
};

TEST(RindRendered, RegionsAreFilledOnTheirOwnSide) {
  RT_REQUIRE_GHOSTSCRIPT();
  const Uvec north = ll(0, 90), p60 = ll(10, 60);
  const FillCase cases[] = {
      {"polar cap on Lambert conformal conic", [&] { DSet_Lambert_Conformal_Conic(kR, p60, north, 10 * kDeg); DSet_Zoom(6e7); },
       polar_cap(55), 300},
      {"polar cap on polyconic", [&] { DSet_Polyconic(kR, p60, north); DSet_Zoom(6e7); }, polar_cap(55), 300},
      {"polar cap on geometric conic", [&] { DSet_Geometric_Conic(kR, p60, north); DSet_Zoom(6e7); }, polar_cap(55), 300},
      {"C-ring on stereographic", [] { DSet_Stereographic(kR, ll(0, 0)); DSet_Zoom(1.2e8); }, c_ring(false), 100},
      {"C-ring on stereographic, reversed", [] { DSet_Stereographic(kR, ll(0, 0)); DSet_Zoom(1.2e8); }, c_ring(true), 100},
      {"date-line band on Mercator", [] { DSet_Mercator(kR, ll(0, 0), M_PI / 2); DSet_Zoom(1.6e8); },
       date_line_band(), 300},
      {"date-line band on azimuthal equidistant", [] { DSet_Azimuthal_Equidistant(kR, ll(100, 10)); DSet_Zoom(1.2e8); },
       date_line_band(), 300},
      // Outlines wholly outside the rind: the region holds all of the map, or none of it.
      {"cap holding the whole gnomonic map", [] { DSet_Gnomonic(kR, ll(0, 0)); DSet_Zoom(1.5e8); },
       cap_about(ll(10, 5), 88, false), 300},
      {"cap holding the whole gnomonic map, reversed", [] { DSet_Gnomonic(kR, ll(0, 0)); DSet_Zoom(1.5e8); },
       cap_about(ll(10, 5), 88, true), 300},
      // Larger than a hemisphere: filled as the smaller part, its complement.
      {"cap of 110 degrees on stereographic", [] { DSet_Stereographic(kR, ll(0, 0)); DSet_Zoom(1.2e8); },
       complement(cap_about(ll(60, 0), 110, false)), 100},
      {"cap behind the gnomonic map", [] { DSet_Gnomonic(kR, ll(0, 0)); DSet_Zoom(1.5e8); },
       cap_about(ll(170, 5), 60, false), 300},
  };
  for (const FillCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Drawing d = render(c.set_up, c.region.draw);
    EXPECT_GE(expect_filled_exactly(d.page, c.region, 2 * kDeg, c.name), c.least_probes);
  }
}

// A ring round the south pole along 75S (ten-degree great-circle steps),
// closed down the date line to the pole, along it and back up, the one way
// round or the other.
Region south_polar_ring(bool reverse) {
  return {[reverse] {
            paths_test::LonLats coast;
            for (int lon = -180; lon <= 180; lon += 10) coast.emplace_back(lon, -75);
            paths_test::filled_ring(paths_test::round_the_south_pole(coast), reverse);
          },
          // The steps between vertices bow toward the pole by 0.1 degree at most.
          [](const Uvec& u) { return std::asin(-u.z) - 75.2 * kDeg; }};
}

// The lon/lat box west to east, south to north: steps along the parallels
// and meridians, run eastward along its south side or the other way round.
void lon_lat_box(double west, double east, double south, double north, bool reverse) {
  if (!reverse) {
    DNew_L67_Path(7, west, south);
    DSmall_To_L67(0, 90, east, south);
    DGreat_To_L67(east, north);
    DSmall_To_L67(0, -90, west, north);
    DGreat_To_L67(west, south);
  } else {
    DNew_L67_Path(7, west, south);
    DGreat_To_L67(west, north);
    DSmall_To_L67(0, 90, east, north);
    DGreat_To_L67(east, south);
    DSmall_To_L67(0, -90, west, south);
  }
  DEnd_L67_Path(true, false, true, true);
}

// Signed distance (radians, lower bound) inside the box, whose west side
// may lie east of its east side across the date line.
double inside_box(const Uvec& u, double west, double east, double south, double north) {
  double lon = 0, lat = 0;
  DUvec_to_LonLat(u, lon, lat);
  const double width = std::fmod(east - west + 720.0, 360.0);
  const double from_west = std::fmod(lon - west + 720.0, 360.0);
  const double across = from_west <= width ? std::min(from_west, width - from_west)
                                           : -std::min(from_west - width, 360.0 - from_west);
  return std::min({lat - south, north - lat, across * std::cos(lat * kDeg)}) * kDeg;
}

TEST(RindRendered, RingsRoundThePoleLakesAndDateLinePieces) {
  RT_REQUIRE_GHOSTSCRIPT();
  // The shipped model fills a compound path by the even-odd rule.
  const std::string model = std::string(RT_TEMPLATES_DIR) + "/AI7Frame.ai";
  auto mercator = [] { DSet_Mercator(kR, ll(0, 0), M_PI / 2); DSet_Zoom(1.6e8); };
  for (bool reverse : {false, true}) {
    const std::string way = reverse ? ", reversed" : "";
    // An outer box across the seam with a lake across it too, as one compound path.
    const Region lake{[reverse] {
                        DBegin_Compound_Path();
                        lon_lat_box(140, -140, -30, 30, reverse);
                        lon_lat_box(165, -165, -12, 12, !reverse);
                        DEnd_Compound_Path();
                      },
                      [](const Uvec& u) {
                        return std::min(inside_box(u, 140, -140, -30, 30), -inside_box(u, 165, -165, -12, 12));
                      }};
    // Islands cut at the date line, with vertices on it.
    const Region cut{[reverse] {
                       lon_lat_box(165, 180, -15, 15, reverse);
                       lon_lat_box(-180, -165, -15, 15, reverse);
                     },
                     [](const Uvec& u) { return inside_box(u, 165, -165, -15, 15); }};
    const FillCase cases[] = {
        {"south polar ring on Lambert azimuthal", [] { DSet_Lambert_Azimuthal_Equal_Area(kR, ll(20, 0)); DSet_Zoom(1.0e8); },
         south_polar_ring(reverse), 100},
        {"south polar ring on Mercator", mercator, south_polar_ring(reverse), 100},
        {"south polar ring on orthographic", [] { DSet_Orthographic(kR, ll(0, -90)); DSet_Zoom(7e7); },
         south_polar_ring(reverse), 100},
        {"lake across the Mercator seam", mercator, lake, 300},
        {"islands cut at the date line on Mercator", mercator, cut, 50},
        {"islands cut at the date line on stereographic", [] { DSet_Stereographic(kR, ll(180, 0)); DSet_Zoom(1.2e8); },
         cut, 100},
    };
    for (const FillCase& c : cases) {
      SCOPED_TRACE(c.name + way);
      const Drawing d = render(c.set_up, c.region.draw, 72.0, model);
      EXPECT_GE(expect_filled_exactly(d.page, c.region, 2 * kDeg, c.name + way), c.least_probes);
    }
  }
}

// A box across the stereographic rim whose west side makes a tiny loop the
// other way round (as digitised coastlines can): the loop turns the outline
// by a whole turn the other way but encloses next to nothing, so the box is
// still filled on its own side, whichever way it runs.
TEST(RindRendered, ATinyLoopKeepsARegionOnItsSide) {
  RT_REQUIRE_GHOSTSCRIPT();
  // Running south along 60E it turns right four times, crossing itself.
  const paths_test::LonLats box{{60, -20},       {120, -20},       {120, 20},       {60, 20},       {60, 0.002},
                                {60, -0.001},    {59.999, -0.001}, {59.999, 0.001}, {60.001, 0.001}, {60.001, -0.002}};
  for (bool reverse : {false, true}) {
    const Region region{[&] { paths_test::filled_ring(box, reverse); },
                        [](const Uvec& u) { return inside_box(u, 60, 120, -20, 20); }};
    const std::string name = reverse ? "box with a loop, reversed" : "box with a loop";
    const Drawing d = render([] { DSet_Stereographic(kR, ll(0, 0)); DSet_Zoom(1.2e8); }, region.draw);
    EXPECT_GE(expect_filled_exactly(d.page, region, 2 * kDeg, name), 100);
  }
}

// The cap south of 80S with five teeth reaching 60S (vertices every 20
// degrees along its base), on a Mercator map: all five tips are filled, and
// nothing between or above them.
TEST(RindRendered, FiveTipsAcrossTheMercatorCap) {
  RT_REQUIRE_GHOSTSCRIPT();
  for (bool reverse : {false, true}) {
    SCOPED_TRACE(reverse ? "reversed" : "as given");
    const Drawing d = render([] { DSet_Mercator(kR, ll(0, 0), M_PI / 2); DSet_Zoom(1.6e8); },
                             [reverse] { paths_test::filled_ring(paths_test::five_teeth(), reverse); });
    auto dark_at = [&](double lon, double lat) {
      double px = 0, py = 0;
      EXPECT_TRUE(page_point(ll(lon, lat), px, py));
      return dark(d.page.at(px, py));
    };
    for (int lon = -80; lon <= 80; lon += 40) {
      EXPECT_TRUE(dark_at(lon, -66)) << "tip at " << lon;
      EXPECT_FALSE(dark_at(lon + 20, -66)) << "between the tips at " << lon + 20;
      EXPECT_FALSE(dark_at(lon, -58)) << "above the tip at " << lon;
    }
  }
}

// Caps about the axis of geometric and polyconic maps at random points,
// checked against their mask: where the seam walls meet at the apex, the
// walks along them turn there, and nothing is filled in the gap behind it.
TEST(RindRendered, CapsAboutTheApexOfACone) {
  RT_REQUIRE_GHOSTSCRIPT();
  std::mt19937_64 g(7);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  for (int i = 0; i < 12; ++i) {
    const Uvec P = ll(uni(-180, 180), uni(-70, 70));
    const Uvec axis = from_centre(P, uni(0, 2 * M_PI), uni(10, 44) * kDeg);
    SCOPED_TRACE(i);
    mask_test::Ring ring;
    for (int k = 0; k <= 36; ++k) ring.add(from_centre(axis, (k % 36) * 10 * kDeg, 15 * kDeg));
    const std::vector<mask_test::Shape> cap{mask_test::Shape{{ring}, false, axis}};
    const Drawing d = render(
        [&] {
          if (i % 2 == 1) {
            DSet_Geometric_Conic(kR, P, axis);
          } else {
            DSet_Polyconic(kR, P, axis);
          }
          DSet_Zoom(1.5e8);
        },
        [&] { mask_test::draw(cap); }, 36.0);
    const mask_test::Verdict v = mask_test::judge(d.page, mask_test::make_mask(d.page, cap));
    EXPECT_EQ(v.wrong, 0) << "the most at " << v.where;
  }
}

// ------------------------------------------------------------ stroked --

void mercator_world() {
  DSet_Mercator(kR, ll(0, 0), M_PI / 2);
  DSet_Zoom(1.6e8);
}

TEST(RindRendered, LinesAreCutWhereTheyLeaveTheRind) {
  RT_REQUIRE_GHOSTSCRIPT();
  const Uvec c175 = ll(175, 0), top = ll(175, 20), g0 = ll(0, 65), g100 = ll(100, 65);
  const Uvec c65 = ll(65, 0), s65 = ll(65, -35);
  const StrokeCase cases[] = {
      {"small circle across the Mercator seam, one turn", mercator_world,
       [&] {
         DNew_L45_Path(5, top);
         DSmall_To_L45(c175, top);
         DEnd_L45_Path(true, true, false);
       },
       [&](double t) { return on_circle(c175, top, 2 * M_PI * t); }},
      {"small circle across the Mercator seam, four steps", mercator_world,
       [&] {
         DNew_L67_Path(7, 175, 20);
         for (int q = 1; q <= 4; ++q) {
           double lon = 0, lat = 0;
           DUvec_to_LonLat(on_circle(c175, top, q * M_PI / 2), lon, lat);
           DSmall_To_L67(175, 0, q == 4 ? 175 : lon, q == 4 ? 20 : lat);
         }
         DEnd_L67_Path(true, true, false);
       },
       [&](double t) { return on_circle(c175, top, 2 * M_PI * t); }},
      {"great circle over the Mercator cap", [] { DSet_Mercator(kR, ll(0, 0), M_PI / 2); DSet_Zoom(1.2e8); },
       [] {
         DNew_L67_Path(7, 0, 65);
         DGreat_To_L67(100, 65);
         DEnd_L67_Path(false, true, false);
       },
       [&](double t) { return on_circle(unit(cross(g0, g100)), g0, t * DArc_Distance(g0, g100)); }},
      {"small-circle step round the back of a gnomonic map",
       [] { DSet_Gnomonic(kR, ll(0, 0)); DSet_Zoom(1.5e8); },
       [] {
         DNew_L67_Path(7, 65, -35);
         DSmall_To_L67(65, 0, 65, 35);
         DEnd_L67_Path(false, true, false);
       },
       [&](double t) { return on_circle(c65, s65, M_PI * t); }},
      {"long equator step on an orthographic map", [] { DSet_Orthographic(kR, ll(0, 0)); DSet_Zoom(8e7); },
       [] {
         DNew_L67_Path(7, -60, 0);
         DGreat_To_L67(100, 0);
         DEnd_L67_Path(false, true, false);
       },
       [](double t) { return ll(-60 + 160 * t, 0); }},
  };
  for (const StrokeCase& c : cases) expect_follows_the_shown_curve(c);
}

// ---------------------------------------------------------- randomised --

// A random region smaller than a hemisphere: a cap (one whole turn of a small
// circle, or four quarter steps) or a convex polygon of great-circle steps,
// drawn either way round.
Region random_region(std::mt19937_64& g) {
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  const Uvec centre = ll(uni(-180, 180), std::asin(uni(-1, 1)) / kDeg);
  const double radius = uni(5, 88) * kDeg;
  const bool reverse = uni(0, 1) < 0.5;
  const int kind = static_cast<int>(uni(0, 3));
  if (kind < 2) {
    const Uvec first = from_centre(centre, uni(0, 2 * M_PI), radius);
    const Uvec pole = reverse ? -centre : centre;
    return {[=] {
              DNew_L45_Path(5, first);
              if (kind == 0) {
                DSmall_To_L45(pole, first);
              } else {
                for (int q = 1; q <= 4; ++q) DSmall_To_L45(pole, q == 4 ? first : on_circle(pole, first, q * M_PI / 2));
              }
              DEnd_L45_Path(true, false, true, true);
            },
            [=](const Uvec& u) { return radius - DArc_Distance(centre, u); }};
  }
  // Corners at rising azimuths about the centre, less than pi apart.
  std::vector<Uvec> corners;
  double a = uni(0, 2 * M_PI);
  const double start = a;
  while (a < start + 2 * M_PI - 0.3) {
    corners.push_back(from_centre(centre, a, radius));
    a += uni(0.3, 2.0);
  }
  if (corners.size() < 3) corners = {from_centre(centre, start, radius), from_centre(centre, start + 2.1, radius),
                                     from_centre(centre, start + 4.2, radius)};
  if (reverse) std::reverse(corners.begin(), corners.end());
  return {[=] {
            DNew_L45_Path(5, corners[0]);
            for (std::size_t k = 1; k <= corners.size(); ++k) DGreat_To_L45(corners[k % corners.size()]);
            DEnd_L45_Path(true, false, true, true);
          },
          [=](const Uvec& u) {
            // Inside every edge's great circle, on the centre's side.
            double d = 1e300;
            for (std::size_t k = 0; k < corners.size(); ++k) {
              Uvec n = unit(cross(corners[k], corners[(k + 1) % corners.size()]));
              if (dot(n, centre) < 0) n = -1.0 * n;
              d = std::min(d, std::asin(std::clamp(dot(n, u), -1.0, 1.0)));
            }
            return d;
          }};
}

// Every projection at a random point (cones about the north pole or a
// random axis), with random regions.
void random_projection(int projection, std::mt19937_64& g) {
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  const Uvec P = ll(uni(-180, 180), uni(-75, 75));
  Uvec axis = ll(0, 90);
  if (uni(0, 1) < 0.5) axis = from_centre(P, uni(0, 2 * M_PI), uni(15, 75) * kDeg);
  if (DArc_Distance(P, axis) > 75 * kDeg || DArc_Distance(P, axis) < 10 * kDeg) axis = from_centre(P, 0, 40 * kDeg);
  const double gap = uni(0, 10) * kDeg;
  switch (projection) {
    case 1: DSet_Mercator(kR, P, uni(-M_PI, M_PI)); DSet_Zoom(1.7e8); break;
    case 2: DSet_Lambert_Conformal_Conic(kR, P, axis, gap); DSet_Zoom(1.5e8); break;
    case 3: DSet_Albers_Equal_Area_Conic(kR, P, axis, gap); DSet_Zoom(1.5e8); break;
    case 4: DSet_Polyconic(kR, P, axis); DSet_Zoom(1.5e8); break;
    case 5: DSet_Geometric_Conic(kR, P, axis); DSet_Zoom(1.5e8); break;
    case 6: DSet_Stereographic(kR, P); DSet_Zoom(1.2e8); break;
    case 7: DSet_Lambert_Azimuthal_Equal_Area(kR, P); DSet_Zoom(1.0e8); break;
    case 8: DSet_Azimuthal_Equidistant(kR, P); DSet_Zoom(1.2e8); break;
    case 9: DSet_Orthographic(kR, P); DSet_Zoom(8e7); break;
    default: DSet_Gnomonic(kR, P); DSet_Zoom(1.5e8); break;
  }
}

TEST(RindRendered, RandomRegionsAreFilledExactlyInsideOnEveryProjection) {
  RT_REQUIRE_GHOSTSCRIPT();
  // RIND_RANDOM_COUNT and RIND_RANDOM_SEED widen the search.
  const char* count = std::getenv("RIND_RANDOM_COUNT");
  const char* seed = std::getenv("RIND_RANDOM_SEED");
  const int kPerProjection = count != nullptr ? std::atoi(count) : 2;
  std::mt19937_64 g(seed != nullptr ? std::strtoull(seed, nullptr, 10) : 20261227);
  int probes = 0;
  for (int projection = 1; projection <= 10; ++projection) {
    for (int i = 0; i < kPerProjection; ++i) {
      std::mt19937_64 set_up_g(g()), region_g(g());
      const Region region = random_region(region_g);
      const std::string name = "projection " + std::to_string(projection) + " case " + std::to_string(i);
      SCOPED_TRACE(name);
      const Drawing d = render([&] { random_projection(projection, set_up_g); }, region.draw);
      probes += expect_filled_exactly(d.page, region, 1.5 * kDeg, name);
    }
  }
  EXPECT_GT(probes, 1000 * kPerProjection);
}

// A step as the clipper takes it against one wall: on the circle about K
// with cosine cos_r from S to E, its cap from cap_cos (the cosine of E's
// distance from K, or 0 for a great step); the wall about A with cosine
// maxdot, between its corners from end 2 to end 1.
struct StepAndWall {
  Uvec K;
  double cos_r;
  double cap_cos;
  Uvec S, E;
  Uvec A;
  double maxdot;
  Uvec corner2, corner1;
};

// The crossings DCircles_Intersect finds of the step with the wall between
// its corners, or with the wall's whole circle.
std::int32_t crossings_with(const StepAndWall& c, bool whole_wall) {
  bool overlap = false;
  std::int32_t count = 0;
  Uvec p1, p2;
  DCircles_Intersect(c.K, c.cos_r, c.S, c.E, c.A, c.maxdot, whole_wall ? c.A : c.corner2,
                     whole_wall ? c.A : c.corner1, overlap, count, p1, p2);
  return count;
}

// The crossings the clipper would lose when the cheap tests pass the step
// over the wall: those with the wall between its corners, and with its
// whole circle when the step is clear of that; -1 when they do not pass it
// over.
std::int32_t crossings_passed_over(const StepAndWall& c) {
  const ArcCap step = arc_cap(c.K, c.cap_cos, c.S, c.E);
  const bool off_circle = arc_clear_of_circle(step, c.A, c.maxdot);
  if (!off_circle && !arcs_apart(step, arc_cap(c.A, c.maxdot, c.corner2, c.corner1))) return -1;
  return crossings_with(c, false) + (off_circle ? crossings_with(c, true) : 0);
}

// The cheap test that lets the clipper pass over a wall never passes over
// one that the exact intersection finds a crossing on: random great and
// small steps on and near every wall of every projection (and a few other
// circles, down to radii of 1e-7), at their corners, across them, along
// them and about their poles, each taken as the clipper takes it.
TEST(RindWalls, ClearStepsNeverCrossAWall) {
  std::mt19937_64 g(20261227);
  auto uni = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(g); };
  // Sizes from 1e-15 to about 1 radian, evenly in their logarithm.
  auto size = [&] { return std::pow(10.0, uni(-15.0, 0.2)); };
  auto any_point = [&] { return ll(uni(-180, 180), std::asin(uni(-1, 1)) / kDeg); };
  int cleared = 0, crossed = 0;
  auto check = [&](const Uvec& A, double maxdot, const Uvec& corner1, const Uvec& corner2, int projection) {
    const double rho = std::acos(maxdot);
    // A point at distance rho + off from A, or near one of the corners.
    auto near_wall = [&](double off) {
      const double pick = uni(0, 1);
      if (pick < 0.15) return from_centre(corner1, uni(0, 2 * M_PI), std::fabs(off));
      if (pick < 0.3) return from_centre(corner2, uni(0, 2 * M_PI), std::fabs(off));
      return from_centre(A, uni(0, 2 * M_PI), std::clamp(rho + off, 0.0, M_PI));
    };
    // A step taken as the clipper takes it (the cap from the cosine of its
    // end's distance, or 0 for a great circle): when the cheap tests clear
    // it, the exact one must find no crossing with the wall (between its
    // corners, as the clipper has it), nor with its whole circle when the
    // step is clear of that.
    auto expect_none_when_clear = [&](const Uvec& K, double cos_r, const Uvec& start, const Uvec& E, bool small) {
      const std::int32_t lost =
          crossings_passed_over({K, cos_r, small ? dot(K, E) : 0.0, start, E, A, maxdot, corner2, corner1});
      if (lost < 0) return false;
      EXPECT_EQ(lost, 0) << "projection " << projection << ": a step about (" << K.x << ", " << K.y << ", " << K.z
                         << ") from (" << start.x << ", " << start.y << ", " << start.z << ") to (" << E.x << ", "
                         << E.y << ", " << E.z << ") was passed over a wall it meets";
      return true;
    };
    for (int i = 0; i < 4000; ++i) {
      const double sign = uni(0, 1) < 0.5 ? -1.0 : 1.0;
      const Uvec S = uni(0, 1) < 0.1 ? any_point() : near_wall(sign * size());
      if (uni(0, 1) < 0.5) {
        // Great: short, or across the wall to a point near it.
        const Uvec E = uni(0, 1) < 0.3 ? near_wall(-sign * size()) : from_centre(S, uni(0, 2 * M_PI), size());
        if (E == S || is_zero(cross(S, E))) continue;
        cleared += expect_none_when_clear(unit(cross(S, E)), std::cos(1.5707963267949), S, E, false);
        continue;
      }
      // Small: about the wall's pole (along the wall itself, or near it),
      // nearly about it, about its antipode, or about any point; part of a
      // turn, tiny, or whole.
      const double pick = uni(0, 1);
      const Uvec K = pick < 0.3 ? A : pick < 0.5 ? unit(A + 1e-9 * any_point()) : pick < 0.6 ? -A : any_point();
      const bool along = (pick < 0.3 || (pick >= 0.5 && pick < 0.6)) && uni(0, 1) < 0.5;
      const Uvec start = along ? from_centre(A, uni(0, 2 * M_PI), rho) : S;
      if (start == K || start == -K) continue;
      const double turn = uni(0, 1) < 0.05 ? 2 * M_PI : uni(0, 1) < 0.5 ? size() : uni(0, 2 * M_PI);
      Uvec pole, E = start;
      if (turn < 2 * M_PI) DTravel_Uvec(DRelative_Compass(K, start) - turn, K, DArc_Distance(K, start), pole, E);
      if (E == -start) continue;
      double cos_r = std::cos(DArc_Distance(K, E));
      if (along) cos_r = pick < 0.3 ? maxdot : -maxdot;
      cleared += expect_none_when_clear(K, cos_r, start, E, true);
    }
    // The exact test still sees the steps that do cross.
    for (int i = 0; i < 200; ++i) {
      const Uvec S = near_wall(-size()), E = from_centre(A, uni(0, 2 * M_PI), std::min(rho + size(), M_PI - 0.1));
      if (S == E || is_zero(cross(S, E))) continue;
      crossed += !arc_clear_of_circle(arc_cap(unit(cross(S, E)), 0.0, S, E), A, maxdot);
    }
  };
  for (int projection = 1; projection <= 10; ++projection) {
    for (int i = 0; i < 3; ++i) {
      random_projection(projection, g);
      mp_State& m = mp_state();
      for (int side = 1; side <= 4; ++side) {
        if (m.wall(side).used) check(m.wall(side).A, m.wall(side).maxdot, m.corner(side, 1), m.corner(side, 2), projection);
      }
    }
  }
  for (const double maxdot : {0.0, 0.5, 0.999, 1.0 - 1e-14, -0.3, -0.9}) {
    const Uvec A = any_point();
    check(A, maxdot, A, A, 0);
  }
  EXPECT_GT(cleared, 50000);
  EXPECT_GT(crossed, 5000);
}

// The steps that come nearest the slack of the cheap tests: DCircles_Intersect
// finds each meeting a wall (or the wall's whole circle) that it lies apart
// from, so they must not pass it over where it does.  Crossings of circles
// of ordinary size that meet at an angle, or touch, lie within about 1e-8 of
// both; poles up to 1e-7 apart count as one, and a step along a wall about
// such a pole then meets it at the ends of their shared stretch, up to 1e-7
// off the step's circle; and a circle about 1e-7 across that passes within
// 7e-6 of one a few milliradians across is found to cross it, at points up
// to about 1.2e-5 off both.  A slack of 7e-6 or less fails this test (every
// touching case below 2.9e-6, the steps along a wall below 9.8e-8); the
// slack of 1e-5 passes it.  Poles closer than about 1e-3 that do not count
// as one, with circles that nearly coincide or are tiny, are left out:
// there the crossings found are rounding noise, up to 0.1 off both circles.
TEST(RindWalls, StepsNearestTheSlackLoseNoCrossing) {
  auto expect_kept = [](const StepAndWall& c, const std::string& name) {
    EXPECT_GT(crossings_with(c, false) + crossings_with(c, true), 0) << name << ": no longer found to meet the wall";
    EXPECT_LE(crossings_passed_over(c), 0) << name << ": passed over a wall it is found to meet";
  };
  // Along walls of the sizes the projections use, the step's pole 0.99e-7
  // from the wall's (or from its antipode, the circle then run the other
  // way round), a step 4e-9 long where its circle lies farthest outside or
  // inside the wall's, the wall a radian long about it.
  const Uvec A = ll(37.0, 21.0);
  for (const double maxdot : {0.0, 0.001, 0.01, 0.5, 0.9395731759868019, 0.99963305912230882, -0.3}) {
    for (const bool antipode : {false, true}) {
      for (const bool outside : {false, true}) {
        const Uvec near = antipode ? -A : A;
        const Uvec K = from_centre(near, 0.7, 0.99e-7);
        const double cos_r = antipode ? -maxdot : maxdot;
        const double r = std::acos(cos_r);
        const Uvec S = from_centre(K, DRelative_Compass(K, near) + (outside ? M_PI : 0.0), r);
        Uvec pole, E;
        DTravel_Uvec(DRelative_Compass(K, S) - 4e-9 / std::sin(r), K, r, pole, E);
        const double along_wall = DRelative_Compass(A, S), rho = std::acos(maxdot);
        expect_kept({K, cos_r, dot(K, E), S, E, A, maxdot, from_centre(A, along_wall + 0.5, rho),
                     from_centre(A, along_wall - 0.5, rho)},
                    "along the wall of cosine " + std::to_string(maxdot) + (antipode ? ", run the other way" : "") +
                        (outside ? ", outside" : ", inside"));
      }
    }
  }
  // Circles about 1e-7 across near walls a few milliradians across, or the
  // other way round, apart by 3e-6 to 7e-6 (the wall about its antipode;
  // whole circles; arcs), found by a search.
  const StepAndWall touching[] = {
      {{0.26600407184223707, -0.87284868402045157, -0.40911735305058344}, 0.99999999999999545, 0.99999999999999534,
       {0.266004111940435, -0.87284863767884158, -0.40911742584858296},
       {0.26600405634053464, -0.87284872769847532, -0.40911726994290332},
       {-0.26568521200489015, 0.87242704768529244, 0.41022239649858361}, -0.99999925855540861,
       {0.26676125756855351, -0.87195100561959404, -0.41053608277400255},
       {0.26676033351993966, -0.87195030255295314, -0.41053817646857654}},
      {{0.1607868602814104, -0.97860514313561742, -0.12837273616061887}, 0.99999999999998768, 0.99999999999998757,
       {0.16078699234390001, -0.97860511113927084, -0.12837281466532463},
       {0.16078697717243501, -0.97860511086333568, -0.12837283577108211},
       {0.16242501436791343, -0.97847649925873326, -0.12728650794941809}, 0.99999807057634471,
       {0.16096990723327387, -0.97854463077510812, -0.12860441106944467},
       {0.16097000029633954, -0.97854460176615987, -0.12860451531304792}},
      {{0.6932428849376302, 0.66994041785960046, 0.2656955758033161}, 0.99999999999998257, 0.99999999999998268,
       {0.69324292394609965, 0.66994031721128378, 0.2656957278043941},
       {0.69324292394609965, 0.66994031721128378, 0.2656957278043941},
       {0.69270680133816809, 0.67088481693231827, 0.26470899076067189}, 0.9999989163108407,
       {0.69310715244602139, 0.67102603536829009, 0.26329932602663819},
       {0.69310715244602139, 0.67102603536829009, 0.26329932602663819}},
      {{-0.38859257409235592, -0.90030112880059177, -0.19609612143195748}, 0.99999919687074734, 0.99999919687074723,
       {-0.38762130985262644, -0.90085037031324577, -0.19549509061514042},
       {-0.38974229758183515, -0.89977966472562598, -0.19620778889196067},
       {-0.388155427974476, -0.90073131082159152, -0.19498325425422769}, 0.99999999999995526,
       {-0.38815516700351693, -0.90073139784896028, -0.19498337174623334},
       {-0.38815516700351693, -0.90073139784896028, -0.19498337174623334}},
  };
  for (const StepAndWall& c : touching) expect_kept(c, "touching case " + std::to_string(&c - touching));
}

}  // namespace
