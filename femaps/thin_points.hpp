// An evenly spread subset of a set of points in space, so that a map can
// label or mark only some of them without clumps.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "projection/uvec.hpp"

// Keeps about one point in `thinner`: point 1 first, then greedily the point
// farthest (in squared Euclidean distance) from all points kept so far, the
// last of equal distances winning.  With fewer than two points keep is not
// touched; otherwise its first n flags are set (keep grows to n when
// shorter).  A thinner below 1 stops the run.
void DThin_Points(std::span<const Uvec> points, const std::int32_t& n, const std::int32_t& thinner,
                  std::vector<bool>& keep);
