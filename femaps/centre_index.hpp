// An index of the learnt element centres of a grid, for the fresh starts of
// the locators.  A fresh start looks for the element whose centre has the
// smallest squared distance from the point (the first of equal distances);
// scanning every centre makes each fresh start cost the whole grid.  The
// index finds the same element in about log(numel) steps: its boxes are
// passed over only when their nearest corner is strictly farther than the
// best centre so far, and that corner distance is computed with the same
// roundings as the distance of any centre inside, so it is never larger.
//
// An index holds its own copy of the centres: build it after learning and
// again after the grid is learnt anew.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "femaps/grids.hpp"
#include "projection/uvec.hpp"

template <std::size_t D>
class ck_Centre_Index {
 public:
  using Point = std::array<double, D>;

  ck_Centre_Index() = default;
  explicit ck_Centre_Index(std::vector<Point> centres);

  std::int32_t size() const { return static_cast<std::int32_t>(points_.size()); }
  // The number (1-based) of the first centre with the smallest squared
  // distance from q below `limit`; 0 when none is below it.
  std::int32_t nearest(const Point& q, double limit) const;

  // The squared distance the locators use: the coordinate differences
  // squared and summed in order.
  static double squared_distance(const Point& q, const Point& c) {
    double d = q[0] - c[0];
    double sum = d * d;
    for (std::size_t a = 1; a < D; ++a) {
      d = q[a] - c[a];
      sum = sum + d * d;
    }
    return sum;
  }

 private:
  struct Box {
    Point lo, hi;
    std::uint32_t begin = 0, end = 0;  // range of order_
    std::int32_t low = -1, high = -1;  // children, -1 for a leaf
  };
  std::int32_t build(std::uint32_t begin, std::uint32_t end);
  void search(std::int32_t box, const Point& q, double& best, std::int32_t& best_number) const;

  std::vector<Point> points_;
  std::vector<std::uint32_t> order_;
  std::vector<Box> boxes_;
};

using ck_Sphere_Centre_Index = ck_Centre_Index<3>;
using ck_Plane_Centre_Index = ck_Centre_Index<2>;

ck_Sphere_Centre_Index make_centre_index(std::span<const Uvec> center);
ck_Plane_Centre_Index make_centre_index(std::span<const ck_XY> center);
