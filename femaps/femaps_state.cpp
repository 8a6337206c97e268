/*
 * Keeps the run state in one function-local static, built on first use, into which every accessor
 * returns a reference.
 */
#include "femaps/femaps_state.hpp"

ck_Femaps_State& ck_femaps_state() {
  static ck_Femaps_State state;
  return state;
}

// Assigns over the same object, so references obtained earlier stay valid and see the defaults.
void Reset_Femaps_State() { ck_femaps_state() = ck_Femaps_State{}; }

ck_Plane_Walk& ck_plane_walk() { return ck_femaps_state().walk; }
ck_S123_Cache& ck_s123_cache() { return ck_femaps_state().s123; }
ck_Nodal_Cache& ck_nodal_cache() { return ck_femaps_state().nodal; }
ck_Nodal_Cache& ck_nodal_derivative_cache() { return ck_femaps_state().nodal_derivative; }
ck_Velocity_Work& ck_velocity_work() { return ck_femaps_state().velocity; }
ck_Contour_6Node_Work& ck_contour_6node_work() { return ck_femaps_state().quadratic; }
