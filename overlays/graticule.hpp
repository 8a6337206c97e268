// Coordinate references of a map: the graticule of parallels and meridians
// and its border ticks with degree labels (projected maps), and the wire mesh
// of constant map-plane x and y with its border ticks and kilometre labels
// ((x, y) maps).  The caller sets stroke colour and width for the graticule
// and the mesh; the border routines draw the window frame (width 2), then
// ticks and labels (width 1, "foreground"), and leave that style set.
#pragma once

#include <cstdint>

// Parallels and meridians every `minutes` of arc (>= 1), with a small cross
// at each pole.  Needs a page, a zoom and a projection.
void DGraticule(const std::int32_t& minutes);
// The window border with ticks and labels where the graticule's meridians and
// parallels cross it.
void DBorder_Ticks_on_Sphere(const std::int32_t& minutes);

// Lines of constant map-plane x and y every `kilometers` (>= 1), over the
// whole map window.  Needs a page and a zoom.
void DWire_Mesh(const std::int32_t& kilometers);
// The window border with ticks and kilometre labels where the mesh crosses it.
void DBorder_Ticks_in_Plane(const std::int32_t& kilometers);
