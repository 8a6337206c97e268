// Set-ups shared by the map-symbol tests.
#pragma once

#include "projection/mp_state.hpp"
#include "projection/setup.hpp"
#include "tests/projection/paths_support.hpp"

namespace sym_test {

using paths_test::drawn;
using paths_test::Lines;
using paths_test::ll;
using paths_test::stops_with;
using paths_test::xy;

constexpr double kR = 6371000.0;

// No projection; one point per metre with the map-plane origin at the window
// centre (397.5, 304.25).
inline void plane_zoom() { DSet_Zoom(2834.645688); }

// An orthographic globe about (0, 0), about 450 points across.
inline void globe() {
  DSet_Zoom(8.0e7);
  DSet_Orthographic(kR, ll(0, 0));
}

}  // namespace sym_test
