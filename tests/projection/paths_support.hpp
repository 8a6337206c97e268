// Pages for the map-path tests: a letter page on the renderable test model of
// the page writer, its body lines once the drawing is done, and stops.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "console/format.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_state.hpp"
#include "projection/mp_state.hpp"
#include "projection/sphere_paths.hpp"
#include "projection/uvec.hpp"
#include "tests/illustrator/geom_page_support.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/test_models.hpp"

namespace paths_test {

using Lines = std::vector<std::string>;

inline std::string model() { return rt_test::render_model_ai(); }

inline Uvec ll(double lon, double lat) {
  Uvec u;
  DLonLat_to_Uvec(lon, lat, u);
  return u;
}

using LonLats = std::vector<std::pair<double, double>>;

// A filled region, not stroked, of great-circle steps through the lon/lat
// points (its closing step added by the ender), the one way round or the
// other.
inline void filled_ring(const LonLats& pts, bool reverse) {
  LonLats ring = pts;
  if (reverse) std::reverse(ring.begin(), ring.end());
  DNew_L67_Path(7, ring[0].first, ring[0].second);
  for (std::size_t i = 1; i < ring.size(); ++i) DGreat_To_L67(ring[i].first, ring[i].second);
  DEnd_L67_Path(true, false, true, true);
}

// A ring round the south pole: its coast at the given points, then down the
// date line to the pole, along it and back up.
inline LonLats round_the_south_pole(const LonLats& coast) {
  LonLats ring = coast;
  ring.push_back({180, -90});
  ring.push_back({-180, -90});
  ring.push_back(coast.front());
  return ring;
}

// The cap south of 80S with five teeth reaching 60S at 80W, 40W, 0, 40E and
// 80E, each 10 degrees wide at its base (vertices every 20 degrees along it).
inline LonLats five_teeth() {
  LonLats ring;
  for (int lon = 180; lon > -180; lon -= 20) {
    if (lon % 40 == 0 && std::abs(lon) <= 80) {
      ring.insert(ring.end(), {{lon + 5, -80}, {lon, -60}, {lon - 5, -80}});
    } else {
      ring.emplace_back(lon, -80);
    }
  }
  return ring;
}

// A page coordinate pair as the writer prints it.
inline std::string xy(double x, double y, const char* op) {
  return ff::format("(F6.1,1X,F6.1,1X,A)", {x, y, std::string(op)});
}

inline std::size_t count_of(const Lines& body, const std::string& line) {
  return static_cast<std::size_t>(std::count(body.begin(), body.end(), line));
}

// Opens the page (map window 25.5..769.5 x 25.5..583.0, centre 397.5, 304.25),
// runs set_up (projection and zoom) and draw, ends the page, checks that it
// renders (into *ppm when asked) and that the store is empty again, and gives
// the whole file.  The console text of the drawing goes to *console.
template <class SetUp, class Draw>
std::string drawn_file(SetUp set_up, Draw draw, std::string* console = nullptr, std::string* ppm = nullptr) {
  ConsoleCapture con;
  geom_test::Page page("page.ai", model());
  EXPECT_TRUE(page.ok());
  set_up();
  const std::size_t before = con.text().size();
  try {
    draw();
  } catch (const rt::RunStop&) {
    ADD_FAILURE() << "the drawing stopped:" << con.text().substr(before);
    throw;
  }
  if (console != nullptr) *console = con.text().substr(before);
  EXPECT_EQ(ai_paths().paths_in_use(), 0);
  EXPECT_FALSE(ai_paths().path_open());
  const std::string file = page.finish();
  EXPECT_TRUE(page.renders(ppm != nullptr ? *ppm : std::string())) << page.gs_log();
  return file;
}

// The same, giving the body lines without colour lines.
template <class SetUp, class Draw>
Lines drawn(SetUp set_up, Draw draw, std::string* console = nullptr, std::string* ppm = nullptr) {
  return geom_test::Page::body(drawn_file(set_up, draw, console, ppm));
}

// Runs draw on an open page after set_up; it must stop with the given
// records (each with its control character) followed by the fatal-error notice.
template <class SetUp, class Draw>
void stops_with_records(SetUp set_up, Draw draw, const std::vector<std::string>& records) {
  Reset_Illustrator_State();
  Reset_Projection_State();
  ConsoleCapture con("\n");
  geom_test::Page page("page.ai", model());
  ASSERT_TRUE(page.ok());
  set_up();
  const std::size_t before = con.text().size();
  rt::RunStop stop = expect_stop(draw);
  EXPECT_EQ(stop.status, 0);
  std::string want;
  for (const std::string& r : records) want += "\n" + r.substr(1);
  const std::string text = con.text().substr(before);
  EXPECT_EQ(text.rfind(want + "\n", 0), 0u) << text;
  EXPECT_NE(text.find("Traceback was called"), std::string::npos) << text;
  // The stop left the page open: start what follows afresh.
  Reset_Illustrator_State();
}

// The same for a one-record message.
template <class SetUp, class Draw>
void stops_with(SetUp set_up, Draw draw, const std::string& message) {
  stops_with_records(set_up, draw, {message});
}

}  // namespace paths_test
