/*
 * Finds the stored centre nearest to a point with a tree of bounding boxes laid over a permutation
 * of the points. The constructor builds the tree by halving ranges of order_, and nearest() walks
 * it from the root, skipping boxes that cannot hold a better centre. The points themselves stay in
 * place, so a position in points_ plus 1 remains the caller's element number.
 */
#include "femaps/centre_index.hpp"

#include <algorithm>

#include "femaps/grids.hpp"

namespace {

// A range of up to this many centres is scanned directly; 9 centres are split into 4 and 5.
constexpr std::uint32_t kLeafSize = 8;

}  // namespace

template <std::size_t D>
ck_Centre_Index<D>::ck_Centre_Index(std::vector<Point> centres) : points_(std::move(centres)) {
  order_.resize(points_.size());
  for (std::uint32_t i = 0; i < order_.size(); ++i) order_[i] = i;
  if (!points_.empty()) {
    boxes_.reserve(2 * points_.size() / kLeafSize + 2);
    build(0, static_cast<std::uint32_t>(points_.size()));
  }
}

// Box of order_[begin, end), split at the median of its widest extent.
template <std::size_t D>
std::int32_t ck_Centre_Index<D>::build(std::uint32_t begin, std::uint32_t end) {
  Box box;
  box.begin = begin;
  box.end = end;
  box.lo = box.hi = points_[order_[begin]];
  for (std::uint32_t k = begin + 1; k < end; ++k) {
    const Point& p = points_[order_[k]];
    for (std::size_t a = 0; a < D; ++a) {
      box.lo[a] = std::min(box.lo[a], p[a]);
      box.hi[a] = std::max(box.hi[a], p[a]);
    }
  }
  // The box is stored before its children are built, so the root is box 0, where nearest() starts.
  const auto number = static_cast<std::int32_t>(boxes_.size());
  boxes_.push_back(box);
  if (end - begin <= kLeafSize) return number;

  std::size_t axis = 0;
  for (std::size_t a = 1; a < D; ++a)
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  // At least 9 entries are left here, so neither half is empty, even when all centres coincide.
  std::uint32_t middle = begin + (end - begin) / 2;
  std::nth_element(
      order_.begin() + begin, order_.begin() + middle, order_.begin() + end,
      [&](std::uint32_t i, std::uint32_t j) { return points_[i][axis] < points_[j][axis]; });
  std::int32_t low = build(begin, middle);
  std::int32_t high = build(middle, end);
  // Looked up again by number, because the recursive calls may have moved the vector's storage.
  boxes_[static_cast<std::size_t>(number)].low = low;
  boxes_[static_cast<std::size_t>(number)].high = high;
  return number;
}

template <std::size_t D>
std::int32_t ck_Centre_Index<D>::nearest(const Point& q, double limit) const {
  double best = limit;
  std::int32_t best_number = 0;
  if (!boxes_.empty()) search(0, q, best, best_number);
  return best_number;
}

template <std::size_t D>
void ck_Centre_Index<D>::search(std::int32_t number, const Point& q, double& best,
                                std::int32_t& best_number) const {
  const Box& box = boxes_[static_cast<std::size_t>(number)];
  // The nearest point of the box, a lower bound on the distance of every
  // centre in it.
  Point corner = q;
  for (std::size_t a = 0; a < D; ++a) corner[a] = std::clamp(q[a], box.lo[a], box.hi[a]);
  // Strictly greater: a box at exactly the best distance may still hold an equal centre with a
  // lower number.
  if (squared_distance(q, corner) > best) return;
  if (box.low < 0) {
    for (std::uint32_t k = box.begin; k < box.end; ++k) {
      const std::uint32_t i = order_[k];
      const auto candidate = static_cast<std::int32_t>(i) + 1;
      double d = squared_distance(q, points_[i]);
      // The scan order is permuted, so ties are settled by number. While best_number is 0, best is
      // still the caller's limit, and a centre exactly at that limit is not taken.
      if (d < best || (d == best && best_number != 0 && candidate < best_number)) {
        best = d;
        best_number = candidate;
      }
    }
    return;
  }
  // The child on the point's side first.
  const Box& low = boxes_[static_cast<std::size_t>(box.low)];
  std::size_t axis = 0;
  // Must choose the same axis as build(), ties included, for the side test to fit the split. The
  // order of the visits affects speed, not the result.
  for (std::size_t a = 1; a < D; ++a)
    if (box.hi[a] - box.lo[a] > box.hi[axis] - box.lo[axis]) axis = a;
  bool low_first = q[axis] <= low.hi[axis];
  search(low_first ? box.low : box.high, q, best, best_number);
  search(low_first ? box.high : box.low, q, best, best_number);
}

// The member bodies are in this source file, so each dimension in use has to be instantiated here.
template class ck_Centre_Index<2>;
template class ck_Centre_Index<3>;

ck_Sphere_Centre_Index make_centre_index(std::span<const Uvec> center) {
  std::vector<ck_Sphere_Centre_Index::Point> points;
  points.reserve(center.size());
  for (const Uvec& c : center) points.push_back({c.x, c.y, c.z});
  return ck_Sphere_Centre_Index(std::move(points));
}

ck_Plane_Centre_Index make_centre_index(std::span<const ck_XY> center) {
  std::vector<ck_Plane_Centre_Index::Point> points;
  points.reserve(center.size());
  for (const ck_XY& c : center) points.push_back({c.x, c.y});
  return ck_Plane_Centre_Index(std::move(points));
}
