// The value-map library's run state in one record: the walk of the planar
// point locator, the element caches of the spherical element functions, and
// the velocity contourer's element counter with its work lists and the
// quadratic contourer's records.  The accessors ck_plane_walk(),
// ck_s123_cache(), ck_nodal_cache(), ck_nodal_derivative_cache(),
// ck_velocity_work() and ck_contour_6node_work() hand out its parts.
#pragma once

#include "femaps/contour_quadratic.hpp"
#include "femaps/grids.hpp"
#include "femaps/sphere_element.hpp"
#include "femaps/velocity_contours.hpp"

struct ck_Femaps_State {
  ck_Plane_Walk walk;
  ck_S123_Cache s123;
  ck_Nodal_Cache nodal;
  ck_Nodal_Cache nodal_derivative;
  ck_Velocity_Work velocity;
  ck_Contour_6Node_Work quadratic;
};

ck_Femaps_State& ck_femaps_state();

// Back to the state before any call.
void Reset_Femaps_State();
