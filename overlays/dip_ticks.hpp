// Fault symbols drawn at a point of a fault trace, and vector arrows, in the
// plane (drawing levels 1 to 3) and on the sphere (level 5, clipped at the
// rind).  Sizes and offsets are page points; on level 3 and on the sphere they
// are turned into ground lengths at the map scale.  The caller sets stroke
// colour, fill and line width.
//
// Style letters (case-sensitive): "D" dip square, "N" normal-fault tick,
// "T" outlined thrust triangle, "P" or "S" filled triangle, "L" and "R"
// left- and right-lateral half-arrows; on the sphere " " draws nothing.
#pragma once

#include <cstdint>

#include "projection/uvec.hpp"

// The symbol at (x, y), offset along angle (radians counter-clockwise from +x).
void DDipTick_in_Plane(const std::int32_t& level, const double& x, const double& y,
                       const double& angle, const char& style_byte, const double& size,
                       const double& offset);
// The symbol at point, offset along azimuth (radians clockwise from north).
// An unknown letter warns and draws nothing.
void DDipTick_on_Sphere(const Uvec& point, const double& azimuth, const char& style_byte,
                        const double& size, const double& offset);

// A plane arrow from (x1, y1) to (x2, y2), in a group of its own.
void DVector_in_Plane(const std::int32_t& level, const double& x1, const double& y1,
                      const double& x2, const double& y2);
// A great-circle arrow from `from` to `to`: kind 1 the short way, 2 the long
// way round, 3 one full turn and then the short way, 4 a full turn and then
// the long way (3 and 4 get a cross tick at the start).
void DVector_on_Sphere(const Uvec& from, const Uvec& to, const std::int32_t& kind);
// The arrow of a local vector (south, east components) at point; scale is
// metres on the ground per unit of the vector, optionally times the inverse
// scale factor at the point.
void DLocal_Vector_on_Sphere(const Uvec& point, const double& south, const double& east,
                             const double& scale, const bool& use_inverse_scale_factor);
