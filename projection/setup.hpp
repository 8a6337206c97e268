// Projection set-ups.  Each builds the projection's own frame (so that every
// projection may be oblique), its constants and output rotation, the rind
// walls and seam, finishes the rind, and records where the projection's plane
// sits in the map plane.  Projection numbers: 1 Mercator, 2 Lambert Conformal
// Conic, 3 Albers Equal-Area Conic, 4 Polyconic, 5 Geometric Conic,
// 6 Stereographic, 7 Lambert Azimuthal Equal-Area, 8 Azimuthal Equidistant,
// 9 Orthographic, 10 Gnomonic.
//
// radius: planet radius (metres); P: projection point; belt azimuth and
// y azimuth in radians clockwise from north; gap: angular distance between
// the standard parallels (0 or less: a cone tangent at P's parallel).  The
// optional x, y, y azimuth place P in the map plane; passing any of them
// turns the map-plane affine on.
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
