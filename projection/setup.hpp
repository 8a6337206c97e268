// Projection set-ups, one per projection.  Each makes its projection the one
// that the forward and inverse projections and the sphere paths use: it
// builds the projection's own frame (so that every projection may be
// oblique), its constants and output rotation, the rind walls and seam,
// finishes the rind, and records where the projection's plane sits in the
// map plane.  Nothing else of the projection state changes (the zoom stays
// as DSet_Zoom left it), and no page need be open.  Projection numbers:
// 1 Mercator, 2 Lambert Conformal Conic, 3 Albers Equal-Area Conic,
// 4 Polyconic, 5 Geometric Conic, 6 Stereographic, 7 Lambert Azimuthal
// Equal-Area, 8 Azimuthal Equidistant, 9 Orthographic, 10 Gnomonic.
//
// Arguments, all in:
//  radius     planet radius, metres; positive (not checked).
//  P          the projection point, any non-zero vector: for the Mercator a
//             point of the belt (the circle of tangency), for the conics a
//             point of the small circle midway between the standard
//             parallels (the Polyconic: of its principal meridian), for the
//             azimuthals the point of tangency.
//  belt_azimuth  radians clockwise from north, the belt's direction at P;
//             an azimuth and its opposite give the same map (one whose sine
//             is exactly 0 runs due north).
//  cone_axis  the pole of the cone, any non-zero vector at most 1.396
//             radians (80 degrees) from P.
//  gap        radians between the two standard parallels; 0 or less (for
//             the Lambert Conformal Conic up to 1e-6) is a cone tangent at
//             P's parallel.
//  x, y, y_azimuth  where P falls in the map plane (metres) and the azimuth
//             of the plane's +y axis there (radians clockwise from north);
//             each absent one counts 0, and passing any of them turns the
//             map-plane affine on.
//
// Stops, each with its " ERROR: " line and Traceback: a zero P or cone axis,
// or P on the cone axis (the DMake_Uvec message); P more than 80 degrees
// from the cone axis; a Lambert Conformal Conic whose poleward standard
// parallel reaches the pole; an Albers whose poleward parallel lies more
// than 0.01 radian beyond it (less is taken as the pole) or whose other
// parallel lies within 0.01 radian of the cone's equator.
#pragma once

#include <optional>

#include "projection/uvec.hpp"

using mp_Opt = std::optional<double>;

void DSet_Mercator(const double& radius, const Uvec& P, const double& belt_azimuth,
                   mp_Opt x = {}, mp_Opt y = {}, mp_Opt y_azimuth = {});
void DSet_Lambert_Conformal_Conic(const double& radius, const Uvec& P, const Uvec& cone_axis,
                                  const double& gap, mp_Opt x = {}, mp_Opt y = {},
                                  mp_Opt y_azimuth = {});
void DSet_Albers_Equal_Area_Conic(const double& radius, const Uvec& P, const Uvec& cone_axis,
                                  const double& gap, mp_Opt x = {}, mp_Opt y = {},
                                  mp_Opt y_azimuth = {});
void DSet_Polyconic(const double& radius, const Uvec& P, const Uvec& cone_axis, mp_Opt x = {},
                    mp_Opt y = {}, mp_Opt y_azimuth = {});
void DSet_Geometric_Conic(const double& radius, const Uvec& P, const Uvec& cone_axis,
                          mp_Opt x = {}, mp_Opt y = {}, mp_Opt y_azimuth = {});
void DSet_Stereographic(const double& radius, const Uvec& P, mp_Opt x = {}, mp_Opt y = {},
                        mp_Opt y_azimuth = {});
void DSet_Lambert_Azimuthal_Equal_Area(const double& radius, const Uvec& P, mp_Opt x = {},
                                       mp_Opt y = {}, mp_Opt y_azimuth = {});
void DSet_Azimuthal_Equidistant(const double& radius, const Uvec& P, mp_Opt x = {},
                                mp_Opt y = {}, mp_Opt y_azimuth = {});
void DSet_Orthographic(const double& radius, const Uvec& P, mp_Opt x = {}, mp_Opt y = {},
                       mp_Opt y_azimuth = {});
void DSet_Gnomonic(const double& radius, const Uvec& P, mp_Opt x = {}, mp_Opt y = {},
                   mp_Opt y_azimuth = {});
