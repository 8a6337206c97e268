// Paths on the map plane (drawing level 3: metres, before the zoom), circles
// about map-plane points, and text placed at points of levels 3 to 7.
//
// A level-3 path is held in the shared path store while it is open.  Point 0
// is the start (x, y, 0, 0, 0, 0); a straight step is (x, y, 0, 0, 0, 0)
// with its curve flag false, a cubic Bezier step (x1, y1, x2, y2, x3, y3)
// with its curve flag true.  Ending the path sends it at once through the
// zoom to the page, where it is clipped to the map window and written.
//
// The text routines take the angle in radians counter-clockwise on the page,
// the size in points, hjust (0 left, 0.5 centred, 1 right) and voff as the
// page writer's level-2 text does; a blank text writes nothing.
#pragma once

#include <cstdint>
#include <string_view>

#include "projection/uvec.hpp"

void DNew_L3_Path(const double& x, const double& y);
// A step to the current point is dropped.
void DLine_To_L3(const double& x, const double& y);
// Never dropped as a repeat.
void DCurve_To_L3(const double& x1, const double& y1, const double& x2, const double& y2,
                  const double& x3, const double& y3);
// A filled path whose last point is not its start gets a straight step back
// to it; a closed path is otherwise closed only by its paint operator.
void DEnd_L3_Path(const bool& close, const bool& stroke, const bool& fill);

// A circle of the given radius in metres about a map-plane point, drawn on
// level 2 (so it is clipped to the map window).
void DCircle_on_L3(const double& x, const double& y, const double& radius, const bool& stroke,
                   const bool& fill);

// Text at a map-plane point; add_map_rotation turns it with the map.
void DL3_Text(const double& x, const double& y, const double& angle, const bool& add_map_rotation,
              const std::int32_t& size, const double& hjust, const double& voff,
              std::string_view text);
// Text at a point of the sphere, written only when the point lies inside or
// on the rind.  relative: the angle is measured from the map direction of the
// local parallel (east) rather than from the page's x axis.
void DL45_Text(const Uvec& p, const double& angle, const bool& relative, const std::int32_t& size,
               const double& hjust, const double& voff, std::string_view text);
// The same for a point the caller knows to lie inside the rind: no rind test.
void DL4_Text(const Uvec& p, const double& angle, const bool& relative, const std::int32_t& size,
              const double& hjust, const double& voff, std::string_view text);
// Text at (theta, phi) in radians (level 6) or (longitude, latitude) in
// degrees (level 7).
void DL67_Text(const std::int32_t& level, const double& a, const double& b, const double& angle,
               const bool& relative, const std::int32_t& size, const double& hjust,
               const double& voff, std::string_view text);
