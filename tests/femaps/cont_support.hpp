// Pages for the contouring tests: a letter page on the renderable test model
// with one point per map-plane metre, the body lines once the drawing is done
// (colour lines shortened to "fill NAME" / "stroke NAME"), and runs that must
// stop with a given message.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "console/format.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_sink.hpp"
#include "illustrator/ai_style.hpp"
#include "projection/mp_state.hpp"
#include "tests/illustrator/geom_page_support.hpp"
#include "tests/projection/paths_support.hpp"
#include "tests/support/console_capture.hpp"
#include "tests/support/test_models.hpp"

namespace cont_test {

using Lines = std::vector<std::string>;

// Map-plane metres to page points: the origin at page (397.5, 304.0).
inline void unit_zoom() { DSet_Zoom(2834.645688, 0.0, 0.25); }

// A map-plane point of the unit zoom as the writer prints it.
inline std::string p(double x, double y, const char* op) {
  return ff::format("(F6.1,1X,F6.1,1X,A)", {397.5 + x, 304.0 + y, std::string(op)});
}

// Colour lines "c m y k (name) 0 x" become "fill name", "0 g" "fill black_____"
// and so on; line widths are dropped.
inline Lines shortened(const Lines& body) {
  Lines out;
  for (const std::string& line : body) {
    const std::size_t open = line.find('(');
    if (line.ends_with(" 0 x") && open != std::string::npos) {
      out.push_back("fill " + line.substr(open + 1, 10));
    } else if (line.ends_with(" 0 X") && open != std::string::npos) {
      out.push_back("stroke " + line.substr(open + 1, 10));
    } else if (line == "0 g" || line == "1 g") {
      out.push_back(line[0] == '0' ? "fill black_____" : "fill white_____");
    } else if (line == "0 G" || line == "1 G") {
      out.push_back(line[0] == '0' ? "stroke black_____" : "stroke white_____");
    } else if (line.ends_with(" w")) {
      continue;
    } else {
      out.push_back(line);
    }
  }
  return out;
}

using paths_test::count_of;
using paths_test::model;

// The nodes (x, y) and nodal values of a 6-node element.
using Nodes = std::array<std::array<double, 2>, 6>;
using Values = std::array<double, 6>;

// The straight right triangle (0, 0), (100, 0), (0, 100) with midside nodes
// at the middles of its sides.
inline const Nodes kStraight = {{{0, 0}, {100, 0}, {0, 100}, {50, 0}, {50, 50}, {0, 50}}};

// Runs draw on an open page after set_up; it must stop with the given
// records followed by the fatal-error notice.
template <class SetUp, class Draw>
void stops_with(SetUp set_up, Draw draw, const std::vector<std::string>& records) {
  paths_test::stops_with_records(set_up, draw, records);
}

// Opens the page, runs set_up (projection and zoom) and draw, ends the page,
// checks that it renders and that the store is empty, and gives the shortened
// body lines.  The console text of the drawing goes to *console.
template <class SetUp, class Draw>
Lines drawn(SetUp set_up, Draw draw, std::string* console = nullptr, std::string* ppm = nullptr) {
  return shortened(geom_test::Page::body(paths_test::drawn_file(set_up, draw, console, ppm), false));
}

}  // namespace cont_test
