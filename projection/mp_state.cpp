#include "projection/mp_state.hpp"

#include "projection/mp_error.hpp"

namespace {
mp_State state;
mp_State saved_state;  // the one saved copy
}  // namespace

mp_State& mp_state() { return state; }

void DL3_to_Page(const double& x, const double& y, double& page_x, double& page_y) {
  const mp_Affine& a = state.mp_zoom_affine;
  double px = a[0] * x + a[2] * y + a[4];
  double py = a[1] * x + a[3] * y + a[5];
  page_x = px;
  page_y = py;
}

void DPage_to_L3(const double& page_x, const double& page_y, double& x, double& y) {
  const mp_Affine& i = state.mp_zoom_inverse;
  double mx = i[0] * page_x + i[2] * page_y + i[4];
  double my = i[1] * page_x + i[3] * page_y + i[5];
  x = mx;
  y = my;
}

void DSave_mp_State() {
  if (!state.mp_zoom_set) mp::stop_with(" ERROR: Must DSet_Zoom before DSave_mp_State");
  state.mp_state_saved = true;
  saved_state = state;
}

void DRestore_mp_State() {
  if (!state.mp_state_saved)
    mp::stop_with(" ERROR: Must CALL DSave_mp_State() before CALL DRestore_mp_State()");
  state = saved_state;
}
