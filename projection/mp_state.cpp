/*
 * Holds the single run-wide projection state, one saved copy of it and the xy unit size, and maps
 * between map-plane metres and page points. DSet_Zoom builds the forward and inverse affines that
 * the two point conversions use, so it must come before them. Saving and restoring swap the state
 * as a whole, but the xy unit size lies outside it and is not affected.
 */
#include "projection/mp_state.hpp"

#include <cmath>

#include "illustrator/ai_page.hpp"
#include "console/stops.hpp"
#include "projection/xy_units.hpp"

namespace {

// The projection library's run state.
struct mp_Library_State {
  mp_State state;
  mp_State saved_state;  // the one saved copy
  double xy_meters_per_unit = 1.0;
};
mp_Library_State library;

// These references stay valid after a reset, because that assigns new values into the same object.
mp_State& state = library.state;
mp_State& saved_state = library.saved_state;

}  // namespace

mp_State& mp_state() { return state; }

double& ck_xy_meters_per_unit() { return library.xy_meters_per_unit; }

void Reset_Projection_State() { library = mp_Library_State{}; }

void DSet_Zoom(const double& scale_denominator, const double& x_center, const double& y_center,
               const double& rotation) {
  // Copied first, since the arguments are references and may name fields of the state that are
  // overwritten below.
  const double s = scale_denominator, x0 = x_center, y0 = y_center, r = rotation;
  const double xc = ai_page().ai_window_x_center;
  const double yc = ai_page().ai_window_y_center;
  state.mp_zoom_set = true;
  state.mp_scale_denominator = s;
  state.mp_meters_per_point = s / mp::kPointsPerMeter;
  state.mp_x_center_meters = x0;
  state.mp_y_center_meters = y0;
  state.mp_rotation_radians = r;

  const double b = mp::kPointsPerMeter / s;
  const double a11 = b * std::cos(r), a21 = b * std::sin(r), a12 = -b * std::sin(r),
               a22 = b * std::cos(r);
  // The last two terms put the map centre on the window centre. The window is read only now, so a
  // later change to it needs another call.
  state.mp_zoom_affine = {a11, a21, a12, a22, xc - a11 * x0 - a12 * y0, yc - a21 * x0 - a22 * y0};

  const double o = s / mp::kPointsPerMeter;
  const double i11 = o * std::cos(r), i12 = o * std::sin(r), i21 = -o * std::sin(r),
               i22 = o * std::cos(r);
  // The rotation is transposed and the scale inverted, so no matrix has to be solved.
  state.mp_zoom_inverse = {i11, i21, i12, i22, x0 - i11 * xc - i12 * yc, y0 - i21 * xc - i22 * yc};
}

void DL3_to_Page(const double& x, const double& y, double& page_x, double& page_y) {
  const mp_Affine& a = state.mp_zoom_affine;
  // Both results are formed before either is stored, so the outputs may be the same variables as
  // the inputs.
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
  if (!state.mp_zoom_set) Traceback_With(" ERROR: Must DSet_Zoom before DSave_mp_State");
  // Set before the copy, so the restored state also carries the flag and can be restored again.
  state.mp_state_saved = true;
  saved_state = state;
}

void DRestore_mp_State() {
  if (!state.mp_state_saved)
    Traceback_With(" ERROR: Must CALL DSave_mp_State() before CALL DRestore_mp_State()");
  state = saved_state;
}
