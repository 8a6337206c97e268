/*
 * Thins a point list by farthest-point selection, holding for each point the squared distance to
 * its nearest kept point, so a round costs one pass to pick and one to update. Keeping everything
 * returns early; otherwise the first n flags are cleared before any pick.
 */
#include "femaps/thin_points.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "console/runtime.hpp"
#include "console/stops.hpp"

namespace {

double squared_distance(const Uvec& a, const Uvec& b) {
  Uvec d = a - b;
  return d.x * d.x + d.y * d.y + d.z * d.z;
}

}  // namespace

void DThin_Points(std::span<const Uvec> points, const std::int32_t& n, const std::int32_t& thinner,
                  std::vector<bool>& keep) {
  if (n < 2) return;
  if (thinner < 1) {
    rt::write_record(" Error: thinner must be a positive integer.");
    Traceback();
  }
  if (static_cast<std::size_t>(n) > points.size())
    throw std::invalid_argument("DThin_Points: n exceeds the point list");
  const auto count = static_cast<std::size_t>(n);
  if (keep.size() < count) keep.resize(count);
  if (thinner == 1) {
    std::fill_n(keep.begin(), count, true);
    return;
  }
  std::fill_n(keep.begin(), count, false);
  // Rounded to nearest, halves up: 10 points with thinner 4 give 2.5, so m is 3. A result of 0 or
  // 1 leaves point 1 alone kept.
  const long m = std::lround(static_cast<double>(n) / static_cast<double>(thinner));
  keep[0] = true;
  // For each point the squared distance to the nearest kept point.
  std::vector<double> nearest(count);
  nearest[0] = 0.0;
  for (std::size_t i = 1; i < count; ++i) nearest[i] = squared_distance(points[i], points[0]);
  for (long round = 1; round < m; ++round) {
    std::size_t picked = 0;
    double best = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
      if (nearest[i] >= best) {
        best = nearest[i];
        picked = i;
      }
    }
    keep[picked] = true;
    for (std::size_t i = 0; i < count; ++i) {
      if (nearest[i] > 0.0)
        nearest[i] = std::min(nearest[i], squared_distance(points[i], points[picked]));
    }
  }
}
