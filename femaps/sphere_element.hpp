// Functions of one spherical 3-node element: internal coordinates, flat
// area, the vector nodal functions that interpolate a horizontal velocity
// given at the nodes, their derivatives, and the speed with its gradient.
//
// An element is three node vectors u1, u2, u3, counter-clockwise seen from
// outside the sphere, named by a caller-chosen element number.  The work per
// element is kept in caches under that number: a call with the cached
// number uses the cached plane, node directions and frames and does not
// check them against its node arguments, so a caller that moves on to
// another triangle must pass another number.
// Valid numbers are positive; a call with a number below 1 always works from
// its node arguments.
//
// Horizontal vectors are given by their south component (along DLocal_Theta,
// increasing colatitude) and east component (along DLocal_Phi).
#pragma once

#include <array>
#include <cstdint>

#include "projection/uvec.hpp"

// Plane of the nodes for DSphere_Triangle_s123.
struct ck_S123_Cache {
  std::int32_t element = -999;
  Uvec nu;                // unit normal of the plane through the nodes
  double d = 0.0;         // nu . u1, the plane's distance from the centre
  double two_area = 0.0;  // twice the flat area of the node triangle
};
ck_S123_Cache& ck_s123_cache();

// Node directions for the nodal functions and their derivatives.
struct ck_Nodal_Cache {
  std::int32_t element = -999;
  std::array<Uvec, 3> N;  // node unit vectors
  std::array<Uvec, 3> T;  // south at each node
  std::array<Uvec, 3> P;  // east at each node
};
ck_Nodal_Cache& ck_nodal_cache();             // nodal functions and the speed
ck_Nodal_Cache& ck_nodal_derivative_cache();  // nodal derivatives and the gradient

// Nodal-function table nf(i, d, c): node i = 1..3 fastest, then node
// direction d (1 south, 2 east), then component at the point c (1 south,
// 2 east).  The derivative table adds x last: 1 colatitude, 2 longitude.
using ck_Nodal_Functions = std::array<double, 12>;
using ck_Nodal_Derivatives = std::array<double, 24>;
constexpr std::size_t nf_index(int i, int d, int c) {
  return static_cast<std::size_t>((i - 1) + 3 * (d - 1) + 6 * (c - 1));
}
constexpr std::size_t dnf_index(int i, int d, int c, int x) {
  return nf_index(i, d, c) + static_cast<std::size_t>(12 * (x - 1));
}

// Internal coordinates of p by central projection onto the plane of the
// nodes, and its code: 'I' inside, 'B' on a side or at a node, 'O' outside.
// A point on the far side gets s1 = -444, s2 = -555, s3 = 1000.
void DSphere_Triangle_s123(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                           const Uvec& u3, const Uvec& p, char& code, double& s1, double& s2,
                           double& s3);

// Area of the flat triangle a, b, c; a clockwise or collapsed triangle stops
// the run.
double DSphere_Triangle_Area(const Uvec& a, const Uvec& b, const Uvec& c);

// The nodal-function table at p: the velocity at p is, for its component c,
// the sum over nodes of nf(i, 1, c) south_i + nf(i, 2, c) east_i.
void DNodal_Functions_3Node_Sphere(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                                   const Uvec& u3, const Uvec& p, ck_Nodal_Functions& nf);

// Derivatives of that table with respect to colatitude and longitude.
void DNodal_Derivatives_3Node_Sphere(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                                     const Uvec& u3, const Uvec& p, ck_Nodal_Derivatives& dnf);

// Speed at p of the velocity interpolated from the node velocities, and its
// gradient (south and east components, per radian of arc).  Where the
// velocity vanishes the speed is 0 and the gradient outputs are not set.
void DVelocity_Size_in_3Node_Sphere(const std::int32_t& element, const Uvec& u1, const Uvec& u2,
                                    const Uvec& u3, const double& south1, const double& east1,
                                    const double& south2, const double& east2, const double& south3,
                                    const double& east3, const Uvec& p, double& speed,
                                    double& speed_south, double& speed_east);
