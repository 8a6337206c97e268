// Finite-element grids of the value maps and the locators that find the
// element holding a point.
//
// A grid is learnt once after it is read (each element's centre, its
// neighbours across its three sides and, on the sphere, its flat area) and is
// then queried many times.  The locators walk from element to neighbouring
// element toward the point; a caller that queries neighbouring points in turn
// passes the previous answer as the starting element.
//
// Numbering: node and element numbers are 1-based values as in the grid
// files; node n is stored at index n - 1 and element e at index e - 1.
// Internal coordinates s1, s2, s3 sum to 1, sk = 1 at local node k and 0 on
// the side opposite it (from local node k mod 3 + 1 to (k + 1) mod 3 + 1).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "projection/uvec.hpp"

template <std::size_t D>
class ck_Centre_Index;  // femaps/centre_index.hpp

// A point of the plane.
struct ck_XY {
  double x = 0.0;
  double y = 0.0;
  bool operator==(const ck_XY&) const = default;
};

using ck_Corners = std::array<std::int32_t, 3>;  // three node numbers
using ck_Nodes6 = std::array<std::int32_t, 6>;   // corners 1-3, then midsides 1-2, 2-3, 3-1
using ck_Neighbors =
    std::array<std::int32_t, 3>;  // across the side opposite local node k; 0 = none

// Spherical 3-node triangles, nodes counter-clockwise seen from outside.
struct ck_Sphere_Grid {
  std::int32_t numnod = 0;
  std::int32_t numel = 0;
  std::vector<Uvec> node_uvec;
  std::vector<ck_Corners> nodes;
  // Learnt:
  std::vector<double> area;  // flat triangle through the node unit vectors
  std::vector<Uvec> center;  // unit vector of the mean of the three nodes
  std::vector<ck_Neighbors> neighbor;
};

// Planar 6-node (quadratic) triangles, corners counter-clockwise.
struct ck_Plane_Grid {
  std::int32_t numnod = 0;
  std::int32_t numel = 0;
  std::vector<ck_XY> node_xy;
  std::vector<ck_Nodes6> nodes;
  // Learnt:
  std::vector<ck_XY> center;  // the point at s1 = s2 = 0.33333333
  std::vector<ck_Neighbors> neighbor;
};

// The planar locator's list of the elements entered by the current walk.
struct ck_Plane_Walk {
  std::vector<std::int32_t> visited;
};
ck_Plane_Walk& ck_plane_walk();

// ----------------------------------------------------------- learning --
// area, center and neighbor are resized to numel.  A node number outside the
// node list stops the run.  With show_progress the console line counts the
// elements.
void DLearn_3Node_Sphere_Grid(const std::int32_t& numel, std::span<const ck_Corners> nodes,
                              std::span<const Uvec> node_uvec, const bool& show_progress,
                              std::vector<double>& area, std::vector<Uvec>& center,
                              std::vector<ck_Neighbors>& neighbor);
void DLearn_6Node_Plane_Grid(const std::int32_t& numel, std::span<const ck_Nodes6> nodes,
                             std::span<const ck_XY> node_xy, const bool& show_progress,
                             std::vector<ck_XY>& center, std::vector<ck_Neighbors>& neighbor);
// The same for a whole grid.
void DLearn_3Node_Sphere_Grid(ck_Sphere_Grid& grid, const bool& show_progress);
void DLearn_6Node_Plane_Grid(ck_Plane_Grid& grid, const bool& show_progress);

// ----------------------------------------------------------- locating --
// Finds the element holding u and u's internal coordinates there.  fresh_start:
// start at the element whose centre is nearest to u (found false when that
// centre is about 57 degrees or more away); otherwise start at `element`.
// When the walk leaves the grid, found is false and element and s are as they
// were (0 after a fresh start).  A walk that comes back to an element it has
// left ends there, with the coordinates clamped onto that element.
void DLocate_in_3Node_Sphere_Grid(const Uvec& u, const bool& fresh_start, const std::int32_t& numel,
                                  std::span<const ck_Corners> nodes,
                                  std::span<const Uvec> node_uvec, std::span<const Uvec> center,
                                  std::span<const double> area,
                                  std::span<const ck_Neighbors> neighbor, bool& found,
                                  std::int32_t& element, double& s1, double& s2, double& s3);
// Finds the element holding (x, y) by Newton steps on each element's
// quadratic mapping.  Without a fresh start the caller's element and s1, s2
// are the first guess.  found is false off the grid (element and s are then
// those of the last element tried) and when the walk goes back and forth.
void DLocate_in_6Node_Plane_Grid(const bool& fresh_start, const double& x, const double& y,
                                 std::span<const ck_XY> center,
                                 std::span<const ck_Neighbors> neighbor,
                                 std::span<const ck_Nodes6> nodes, const std::int32_t& numel,
                                 std::span<const ck_XY> node_xy, std::int32_t& element, double& s1,
                                 double& s2, double& s3, bool& found);

// The same two locators with the nearest centre of a fresh start taken from
// an index of the grid's centres: the same answers, without a scan of every
// centre.
void DLocate_in_3Node_Sphere_Grid(const Uvec& u, const bool& fresh_start, const std::int32_t& numel,
                                  std::span<const ck_Corners> nodes,
                                  std::span<const Uvec> node_uvec, std::span<const Uvec> center,
                                  std::span<const double> area,
                                  std::span<const ck_Neighbors> neighbor, bool& found,
                                  std::int32_t& element, double& s1, double& s2, double& s3,
                                  const ck_Centre_Index<3>& index);
void DLocate_in_6Node_Plane_Grid(const bool& fresh_start, const double& x, const double& y,
                                 std::span<const ck_XY> center,
                                 std::span<const ck_Neighbors> neighbor,
                                 std::span<const ck_Nodes6> nodes, const std::int32_t& numel,
                                 std::span<const ck_XY> node_xy, std::int32_t& element, double& s1,
                                 double& s2, double& s3, bool& found,
                                 const ck_Centre_Index<2>& index);

// Internal coordinates of u in a spherical element with no inside test:
// areas across the element's centre direction over its learnt flat area.
void DDumb_s123(const std::int32_t& element, const Uvec& u, std::span<const ck_Corners> nodes,
                std::span<const Uvec> node_uvec, std::span<const Uvec> center,
                std::span<const double> area, double& s1, double& s2, double& s3);

// Forces internal coordinates into their triangle: one negative coordinate
// becomes 0 and the other two are rescaled; with two negative, the largest
// becomes 1 and the others 0.
void DClamp_s123(std::array<double, 3>& s);
