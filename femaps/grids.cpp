/*
 * Learns triangular finite-element grids and then finds the element that holds a given point, on
 * the sphere with 3-node elements and in the plane with 6-node ones. Learning must come first: it
 * fills the centres, the neighbours and, on the sphere, the flat areas that the locators read. A
 * fresh start picks the element with the nearest centre, by a scan or an index; from there both
 * locators compute internal coordinates and cross to the neighbour opposite a negative one until
 * none calls for a move. The sphere walk commits its answer only at the end, while the plane walk
 * updates the caller's element as it goes and records its path in the list shared through
 * ck_plane_walk.
 */
#include "femaps/grids.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "femaps/centre_index.hpp"

namespace {

// The order of the two tests matters: a negative numel converted to size_t would become a huge
// number, so it is refused before the conversion. Zero passes, and the learning routines then
// produce empty results.
void require_elements(std::int32_t numel, std::size_t available, const char* routine) {
  if (numel < 0 || static_cast<std::size_t>(numel) > available)
    throw std::invalid_argument(std::string(routine) + ": numel exceeds the element list");
}

// The stored position of node n of element e, after checking n.
template <class Point>
const Point& node_at(std::span<const Point> positions, std::int32_t n, std::int32_t e) {
  // Zero and negative numbers are refused by the first test, so the conversion in the second
  // cannot wrap. Callers may index with n - 1 after this call without testing again.
  if (n < 1 || static_cast<std::size_t>(n) > positions.size())
    Traceback_With(" ERROR: Element " + std::to_string(e) + " refers to node " + std::to_string(n) +
              ", which is not in the node list.");
  return positions[static_cast<std::size_t>(n) - 1];
}

// ------------------------------------------------------------ neighbours --
// Two elements are neighbours across a side when one runs it from A to B and
// the other from B to A, comparing positions exactly (node numbers are not
// compared).  Each node gets the number of its position: equal positions,
// coordinate by coordinate, share one number, and a position with a NaN
// (equal to nothing) gets one of its own.  Sides then become pairs of
// position numbers, and all corner sides of the grid are sorted once.

bool has_nan(const Uvec& p) { return std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z); }
bool has_nan(const ck_XY& p) { return std::isnan(p.x) || std::isnan(p.y); }
// Lexicographic order by x, then y, then z. It is a valid sort order only without NaN, which is
// why position_numbers keeps such points out of the sort. Zero and minus zero compare equal here,
// so neither comes before the other.
bool before(const Uvec& a, const Uvec& b) {
  if (a.x != b.x) return a.x < b.x;
  if (a.y != b.y) return a.y < b.y;
  return a.z < b.z;
}
bool before(const ck_XY& a, const ck_XY& b) {
  if (a.x != b.x) return a.x < b.x;
  return a.y < b.y;
}

// Returns one number per node, in the order of the input. Positions with a NaN are numbered first,
// and the sorted ones continue from the same counter, so no number is given to two different
// positions. For positions A, B, A with A before B, order becomes 0, 2, 1 and the result is 0, 1,
// 0.
template <class Point>
std::vector<std::uint32_t> position_numbers(std::span<const Point> positions) {
  std::vector<std::uint32_t> order;
  std::vector<std::uint32_t> number(positions.size());
  std::uint32_t next = 0;
  for (std::uint32_t i = 0; i < positions.size(); ++i) {
    if (has_nan(positions[i]))
      number[i] = next++;
    else
      order.push_back(i);
  }
  // Sorting indices instead of points brings equal positions next to each other while each one's
  // node index is kept for writing its number back.
  std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return before(positions[a], positions[b]);
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    // A new number begins at the first entry and wherever the position differs from the one sorted
    // just before it. Since next has already been advanced, the current group's number is next -
    // 1.
    if (k == 0 || !(positions[order[k - 1]] == positions[order[k]])) ++next;
    number[order[k]] = next - 1;
  }
  return number;
}

// One directed corner side of one element. The order by key puts all elements that run the same
// side the same way in one contiguous block, and the element number settles ties so that a search
// can aim at the start of the block.
struct Side {
  std::uint64_t key;  // position numbers of its first and second node
  std::int32_t element;
  bool operator<(const Side& o) const { return key != o.key ? key < o.key : element < o.element; }
};

// The first node takes the upper 32 bits, so the direction is part of the key: the side from 1 to
// 2 and the side from 2 to 1 get different keys. Both numbers fit whole, so distinct pairs never
// collide.
std::uint64_t side_key(std::uint32_t from, std::uint32_t to) {
  return (static_cast<std::uint64_t>(from) << 32) | to;
}

// Where candidate j stands in the search for a neighbour of e, which tries
// e + 1, e - 1, e + 2, e - 2, ... wrapped cyclically into 1 .. numel; with a
// single element the only candidate is the element itself.  0: not tried.
std::int64_t candidate_rank(std::int32_t e, std::int32_t j, std::int32_t numel) {
  // Without this case the only element would be at distance 0 from itself and count as not tried,
  // although it is the one candidate there is.
  if (numel == 1) return 1;
  // Steps forward from e to j, between 0 and numel - 1. The remainder in C++ may be negative,
  // hence the added numel and the second remainder; 64 bits keep the sums from overflowing.
  std::int64_t forward = ((static_cast<std::int64_t>(j) - e) % numel + numel) % numel;
  if (forward == 0) return 0;
  std::int64_t backward = numel - forward;
  // Forward distances get the odd ranks and backward ones the even ranks. With numel = 5 and e =
  // 2, elements 3, 1, 4, 5 get ranks 1, 2, 3, 4. When both distances are equal, as for e = 1 and j
  // = 3 of 4, the forward rank is used, here 3.
  return forward <= backward ? 2 * forward - 1 : 2 * backward;
}

// corners[e - 1] holds the position numbers of the three corners of e.
void find_neighbors(std::int32_t numel, const std::vector<std::array<std::uint32_t, 3>>& corners,
                    std::vector<ck_Neighbors>& neighbor) {
  // Every element contributes three directed sides, and one sort followed by binary searches
  // replaces comparing every element with every other.
  std::vector<Side> sides;
  sides.reserve(3 * static_cast<std::size_t>(numel));
  for (std::int32_t e = 1; e <= numel; ++e) {
    const auto& c = corners[static_cast<std::size_t>(e) - 1];
    sides.push_back({side_key(c[0], c[1]), e});
    sides.push_back({side_key(c[1], c[2]), e});
    sides.push_back({side_key(c[2], c[0]), e});
  }
  std::sort(sides.begin(), sides.end());
  for (std::int32_t e = 1; e <= numel; ++e) {
    const auto& c = corners[static_cast<std::size_t>(e) - 1];
    for (int k = 0; k < 3; ++k) {
      // The side opposite local node k + 1 runs from A to B; its neighbour
      // runs one of its own sides from B to A.
      std::uint32_t a = c[(k + 1) % 3];
      std::uint32_t b = c[(k + 2) % 3];
      std::uint64_t wanted = side_key(b, a);
      // Element numbers begin at 1, so a probe with element 0 sorts before every real side of the
      // same key and the search lands on the first of them.
      auto it = std::lower_bound(sides.begin(), sides.end(), Side{wanted, 0});
      std::int32_t best = 0;
      std::int64_t best_rank = 0;
      for (; it != sides.end() && it->key == wanted; ++it) {
        std::int64_t rank = candidate_rank(e, it->element, numel);
        // More than one element may run the wanted side. The lowest rank wins, so the choice
        // follows the search order around e and not the sorted order of the elements. Rank 0 drops
        // e itself, which can match when two of its corners share a position; best stays 0 on a
        // side without a match.
        if (rank > 0 && (best == 0 || rank < best_rank)) {
          best = it->element;
          best_rank = rank;
        }
      }
      neighbor[static_cast<std::size_t>(e) - 1][static_cast<std::size_t>(k)] = best;
    }
  }
}

// The console line of the learning passes.
struct Progress {
  bool on;
  const char* text;
  int width;
  Progress(bool show, const char* t, int w) : on(show), text(t), width(w) {
    // The first character of each record is a Fortran-style carriage control: a blank starts a new
    // line, and the plus used by element and done writes over the current one.
    if (on) rt::write_record(std::string(" ") + text);
  }
  void element(std::int32_t e) const {
    if (on) rt::write_record(std::string("+") + text + ff::I(e, width));
  }
  void done(const char* trailer) const {
    // The trailers passed in are padded to two characters more than the number field, so they
    // cover the last element number on the line.
    if (on) rt::write_record(std::string("+") + text + trailer);
  }
};

// ---------------------------------------------------------- 6-node shape --
// Position of a 6-node element at (s1, s2, s3) and its derivatives.
struct Quadratic {
  // One coordinate, x or y, at the six nodes: corners 1 to 3 in v[0] to v[2], then the midsides
  // 1-2, 2-3 and 3-1. The same formulas serve both coordinates.
  double v[6];
  // Each term is 1 at its own node and 0 at the other five. At (1, 0, 0) only v[0] remains; at
  // (0.5, 0.5, 0) the corner terms vanish and 4 * 0.5 * 0.5 leaves exactly v[3].
  double at(double s1, double s2, double s3) const {
    return s1 * (2.0 * s1 - 1.0) * v[0] + s2 * (2.0 * s2 - 1.0) * v[1] +
           s3 * (2.0 * s3 - 1.0) * v[2] + 4.0 * s1 * s2 * v[3] + 4.0 * s2 * s3 * v[4] +
           4.0 * s3 * s1 * v[5];
  }
  // The three derivatives treat s1, s2 and s3 as independent variables. The condition that they
  // sum to 1 is brought in by newton_steps when it solves for the step.
  double d1(double s1, double s2, double s3) const {
    return v[0] * (4.0 * s1 - 1.0) + 4.0 * v[3] * s2 + 4.0 * v[5] * s3;
  }
  double d2(double s1, double s2, double s3) const {
    return v[1] * (4.0 * s2 - 1.0) + 4.0 * v[3] * s1 + 4.0 * v[4] * s3;
  }
  double d3(double s1, double s2, double s3) const {
    return v[2] * (4.0 * s3 - 1.0) + 4.0 * v[4] * s2 + 4.0 * v[5] * s1;
  }
};

// A margin of 0.1 around the triangle. A coordinate beyond it stops the iteration, since the point
// then belongs to some other element and more steps here would be wasted. NaN fails both
// comparisons and stops it too.
bool in_newton_range(double s) { return s >= -0.1 && s <= 1.1; }

// A quotient n / det that would overflow: the step is treated as one that
// cannot be taken.
bool step_too_large(double n, double det) { return std::abs(n) / 1e300 > std::abs(det); }

// Stepped says only that the iteration ended normally; whether the point is inside is read from
// the coordinates. Singular means that no step could be taken from the present coordinates, which
// are left as they were.
enum class Newton { Stepped, Singular };

// Newton steps on the mapping of one 6-node element toward (x, y), from
// (s1, s2) as the first guess.
Newton newton_steps(const Quadratic& qx, const Quadratic& qy, double x, double y, double& s1,
                    double& s2, double& s3) {
  // The caller's s3 is never read. It is derived from s1 and s2 so that the iteration begins with
  // a sum of exactly 1, up to rounding.
  s3 = 1.0 - s1 - s2;
  int steps = 0;
  // Three steps are allowed at first, and each shortened step earns one more, so a distant guess
  // still gets its full steps near the end. The loop is ended by these counts and by the range
  // test, not by the size of the remaining error.
  int allowance = 3;
  do {
    double dx1 = qx.d1(s1, s2, s3), dx2 = qx.d2(s1, s2, s3), dx3 = qx.d3(s1, s2, s3);
    double dy1 = qy.d1(s1, s2, s3), dy2 = qy.d2(s1, s2, s3), dy3 = qy.d3(s1, s2, s3);
    double rx = x - qx.at(s1, s2, s3);
    double ry = y - qy.at(s1, s2, s3);
    // Determinant of three linear equations: the step must close the gap in x, close the gap in y,
    // and have components that sum to 0. The numerators below are Cramer's rule for the same
    // system. It is zero where the mapping folds or collapses.
    double det = dx1 * (dy2 - dy3) + dx2 * (dy3 - dy1) + dx3 * (dy1 - dy2);
    if (det == 0.0) return Newton::Singular;
    double n1 = (dy2 - dy3) * rx - (dx2 - dx3) * ry;
    double n2 = (dy3 - dy1) * rx + (dx1 - dx3) * ry;
    double n3 = (dy1 - dy2) * rx - (dx1 - dx2) * ry;
    if (step_too_large(n1, det) || step_too_large(n2, det) || step_too_large(n3, det))
      return Newton::Singular;
    double ds1 = n1 / det, ds2 = n2 / det, ds3 = n3 / det;
    // In exact arithmetic the components already sum to 0. Taking off their mean removes the
    // rounding error, which would otherwise build up and pull s1 + s2 + s3 away from 1.
    double mean = (ds1 + ds2 + ds3) / 3.0;
    ds1 -= mean;
    ds2 -= mean;
    ds3 -= mean;
    double largest = std::max({std::abs(ds1), std::abs(ds2), std::abs(ds3)});
    // No coordinate moves by more than 0.1 in one step. If the largest change is 0.4, all three
    // are multiplied by 0.25, which keeps the direction of the step and its zero sum.
    if (largest > 0.1) {
      double f = 0.1 / largest;
      ds1 *= f;
      ds2 *= f;
      ds3 *= f;
      ++allowance;
    }
    s1 += ds1;
    s2 += ds2;
    s3 += ds3;
    ++steps;
  } while (steps < allowance && allowance < 41 && in_newton_range(s1) && in_newton_range(s2) &&
           in_newton_range(s3));
  return Newton::Stepped;
}

}  // namespace

// --------------------------------------------------------------- learning --

void DLearn_3Node_Sphere_Grid(const std::int32_t& numel, std::span<const ck_Corners> nodes,
                              std::span<const Uvec> node_uvec, const bool& show_progress,
                              std::vector<double>& area, std::vector<Uvec>& center,
                              std::vector<ck_Neighbors>& neighbor) {
  // This must come before the resizing, because numel is converted to an unsigned size next.
  require_elements(numel, nodes.size(), "DLearn_3Node_Sphere_Grid");
  const auto count = static_cast<std::size_t>(numel);
  neighbor.assign(count, ck_Neighbors{0, 0, 0});
  area.resize(count);
  center.resize(count);
  // Done once for the whole node list, so that nodes stored twice at the same place, for example
  // along a seam, still join their elements.
  std::vector<std::uint32_t> position = position_numbers(node_uvec);
  std::vector<std::array<std::uint32_t, 3>> corners(count);

  Progress progress(show_progress, "Learning the spherical triangles...", 8);
  // Each pass checks all three node numbers through node_at before they are used as plain indices
  // into position further down.
  for (std::int32_t e = 1; e <= numel; ++e) {
    const ck_Corners& n = nodes[static_cast<std::size_t>(e) - 1];
    const Uvec& p1 = node_at(node_uvec, n[0], e);
    const Uvec& p2 = node_at(node_uvec, n[1], e);
    const Uvec& p3 = node_at(node_uvec, n[2], e);
    const std::size_t i = static_cast<std::size_t>(e) - 1;
    // Two edge vectors span a parallelogram twice the size of the flat triangle. The length has no
    // sign, so the order of the nodes does not show in this value.
    area[i] = 0.5 * DVec_Length(cross(p2 - p1, p3 - p2));
    Uvec sum = p1 + p2 + p3;
    DMake_Uvec(Uvec{sum.x / 3.0, sum.y / 3.0, sum.z / 3.0}, center[i]);
    for (int k = 0; k < 3; ++k)
      corners[i][static_cast<std::size_t>(k)] =
          position[static_cast<std::size_t>(n[static_cast<std::size_t>(k)]) - 1];
    progress.element(e);
  }
  // Neighbours need the corners of every element, so they are found only after the loop is
  // complete.
  find_neighbors(numel, corners, neighbor);
  progress.done("DONE      ");
}

void DLearn_6Node_Plane_Grid(const std::int32_t& numel, std::span<const ck_Nodes6> nodes,
                             std::span<const ck_XY> node_xy, const bool& show_progress,
                             std::vector<ck_XY>& center, std::vector<ck_Neighbors>& neighbor) {
  require_elements(numel, nodes.size(), "DLearn_6Node_Plane_Grid");
  const auto count = static_cast<std::size_t>(numel);
  neighbor.assign(count, ck_Neighbors{0, 0, 0});
  center.resize(count);
  std::vector<std::uint32_t> position = position_numbers(node_xy);
  std::vector<std::array<std::uint32_t, 3>> corners(count);

  Progress progress(show_progress, "Learning the planar grid of 6-node triangles...", 6);
  for (std::int32_t e = 1; e <= numel; ++e) {
    const ck_Nodes6& n = nodes[static_cast<std::size_t>(e) - 1];
    ck_XY p[6];
    for (std::size_t k = 0; k < 6; ++k) p[k] = node_at(node_xy, n[k], e);
    // The 6-node interpolation at s1 = s2 = 0.33333333, s3 = 1 - s1 - s2.
    auto middle = [](double v1, double v2, double v3, double v4, double v5, double v6) {
      // The weights sum to 1, so shifting the grid shifts the centre equally. They are not six
      // equal shares: corners count negatively, about -1/9 each, and midsides about 4/9 each,
      // which lets curved sides pull the centre with them.
      return -0.1111111122222222 * (v1 + v2) - 0.11111110888888881 * v3 + 0.4444444355555556 * v4 +
             0.44444444888888873 * (v5 + v6);
    };
    const std::size_t i = static_cast<std::size_t>(e) - 1;
    center[i].x = middle(p[0].x, p[1].x, p[2].x, p[3].x, p[4].x, p[5].x);
    center[i].y = middle(p[0].y, p[1].y, p[2].y, p[3].y, p[4].y, p[5].y);
    // Only corner nodes take part in matching sides; the midside nodes are checked and used for
    // the centre but never compared between elements.
    for (std::size_t k = 0; k < 3; ++k)
      corners[i][k] = position[static_cast<std::size_t>(n[k]) - 1];
    progress.element(e);
  }
  find_neighbors(numel, corners, neighbor);
  progress.done("DONE    ");
}

// The inputs are passed as views of the grid's own vectors. That holds because the learning
// resizes only the other members, never nodes or node_uvec.
void DLearn_3Node_Sphere_Grid(ck_Sphere_Grid& grid, const bool& show_progress) {
  DLearn_3Node_Sphere_Grid(grid.numel, grid.nodes, grid.node_uvec, show_progress, grid.area,
                           grid.center, grid.neighbor);
}

void DLearn_6Node_Plane_Grid(ck_Plane_Grid& grid, const bool& show_progress) {
  DLearn_6Node_Plane_Grid(grid.numel, grid.nodes, grid.node_xy, show_progress, grid.center,
                          grid.neighbor);
}

// ------------------------------------------------------ internal coordinates --

void DDumb_s123(const std::int32_t& element, const Uvec& u, std::span<const ck_Corners> nodes,
                std::span<const Uvec> node_uvec, std::span<const Uvec> center,
                std::span<const double> area, double& s1, double& s2, double& s3) {
  // The element number comes from the caller or from a neighbour table, so it is checked against
  // each array that is indexed by element below.
  if (element < 1 || static_cast<std::size_t>(element) > center.size() ||
      static_cast<std::size_t>(element) > nodes.size() ||
      static_cast<std::size_t>(element) > area.size())
    Traceback_With(" ERROR: element = " + std::to_string(element) + " in DDumb_s123");
  const std::size_t i = static_cast<std::size_t>(element) - 1;
  const Uvec& c = center[i];
  double uc = dot(u, c);
  // At 90 degrees or more the ray along u never meets the projection plane in front of the centre,
  // and the division by uc would fail or mirror the point. A walk that is not a fresh start
  // therefore needs a first element whose centre is less than 90 degrees from u.
  if (uc <= 0.0) Traceback_With(" ERROR: Internal vector >= 90 deg. from element in DDumb_s123");
  // Written as a negated comparison so that a NaN area is refused along with zero and negative
  // ones.
  if (!(area[i] > 0.0))
    Traceback_With(" ERROR: Element " + std::to_string(element) + " has no area in DDumb_s123");
  const Uvec& p1 = node_at(node_uvec, nodes[i][0], element);
  const Uvec& p2 = node_at(node_uvec, nodes[i][1], element);
  const Uvec& p3 = node_at(node_uvec, nodes[i][2], element);
  // Central projection of u onto the plane through node 1 across c.
  Uvec p = (dot(p1, c) / uc) * u;
  // Signed area of the triangle formed by the point and the side opposite node 1, seen along c. It
  // is negative when the point lies beyond that side, which is what the walk looks for. The third
  // coordinate is taken by difference, so the sum holds by construction.
  s1 = 0.5 * dot(c, cross(p3 - p2, p - p3)) / area[i];
  s2 = 0.5 * dot(c, cross(p1 - p3, p - p1)) / area[i];
  s3 = 1.0 - s1 - s2;
}

void DClamp_s123(std::array<double, 3>& s) {
  double m = std::min({s[0], s[1], s[2]});
  if (m >= 0.0) return;
  double big = std::max({s[0], s[1], s[2]});
  // Because the coordinates sum to 1, 1 - m - big is the middle one. For (-0.2, 0.5, 0.7) it is
  // 0.5, so one is negative and the result is 0, 0.5 / 1.2 = 0.4167 and 0.5833. For (-0.3, -0.1,
  // 1.4) it is -0.1, so the result is (0, 0, 1).
  if (1.0 - m - big > 0.0) {
    // One negative: it becomes 0 and the other two share the whole.
    std::size_t low = s[0] == m ? 0 : (s[1] == m ? 1 : 2);
    std::size_t next = (low + 1) % 3;
    std::size_t last = (low + 2) % 3;
    s[low] = 0.0;
    s[next] = s[next] / (1.0 - m);
    // Taken by difference, not by its own division, so that the clamped coordinates sum to 1.
    s[last] = 1.0 - s[next];
  } else {
    // Two negative: the nearest node.
    std::size_t high = s[0] == big ? 0 : (s[1] == big ? 1 : 2);
    s = {0.0, 0.0, 0.0};
    s[high] = 1.0;
  }
}

// --------------------------------------------------------------- locating --

namespace {

// Fresh starts: the first element whose centre has the smallest squared
// distance below the limit, by a scan of every centre or from an index.
template <std::size_t D, class Centre>
struct Nearest_Centre {
  std::span<const Centre> center;
  // Null selects the scan. The object does not own the index or the centres; both must outlive the
  // call it is made for.
  const ck_Centre_Index<D>* index;
  std::int32_t operator()(const typename ck_Centre_Index<D>::Point& q, std::int32_t numel,
                          double limit) const {
    if (index) return index->nearest(q, limit);
    double best = limit;
    std::int32_t found = 0;
    for (std::int32_t j = 1; j <= numel; ++j) {
      double d = ck_Centre_Index<D>::squared_distance(
          q, point_of(center[static_cast<std::size_t>(j) - 1]));
      // The strict comparison keeps the lowest element number among equally near centres. If no
      // centre is below the limit, found stays 0, which callers read as no element.
      if (d < best) {
        best = d;
        found = j;
      }
    }
    return found;
  }
  static std::array<double, 3> point_of(const Uvec& c) { return {c.x, c.y, c.z}; }
  static std::array<double, 2> point_of(const ck_XY& c) { return {c.x, c.y}; }
};

void require_index(std::int32_t numel, std::int32_t indexed, const char* routine) {
  // Equal counts are what this compares. Its callers test it only for a fresh start, the one case
  // in which the index is consulted.
  if (indexed != numel)
    throw std::invalid_argument(std::string(routine) + ": the centre index is not of this grid");
}

void locate_on_sphere(const Uvec& u, bool fresh_start, std::int32_t numel,
                      std::span<const ck_Corners> nodes, std::span<const Uvec> node_uvec,
                      std::span<const Uvec> center, std::span<const double> area,
                      std::span<const ck_Neighbors> neighbor, bool& found, std::int32_t& element,
                      double& s1, double& s2, double& s3, const Nearest_Centre<3, Uvec>& nearest) {
  found = false;
  // The walk moves this copy, so the caller's element and coordinates stay as they are unless
  // finish is reached.
  std::int32_t current = element;
  if (fresh_start) {
    element = 0;
    s1 = s2 = s3 = 0.0;
    require_elements(numel, center.size(), "DLocate_in_3Node_Sphere_Grid");
    // Squared distances between unit vectors reach at most 4, so a limit of 4.01 lets any centre
    // qualify and the nearest one wins. The test on the dot product then rejects points too far
    // from the grid.
    current = nearest({u.x, u.y, u.z}, numel, 4.01);
    if (current == 0) return;
    if (dot(u, center[static_cast<std::size_t>(current) - 1]) < 0.54) return;
  }

  // The walk is fully determined by the element it stands on, so coming back
  // to an element means it would go round for ever: it ends there.  Going
  // back and forth and three-element rounds are caught at once; a longer
  // round is caught once the walk has made more moves than there are
  // elements.
  std::int32_t came_from = 0;  // the element before current
  std::int32_t before_that = 0;
  std::int64_t moves = 0;
  auto finish = [&](std::int32_t at, std::array<double, 3> s) {
    element = at;
    s1 = s[0];
    s2 = s[1];
    s3 = s[2];
    found = true;
  };
  for (;;) {
    std::array<double, 3> s;
    DDumb_s123(current, u, nodes, node_uvec, center, area, s[0], s[1], s[2]);
    // With s = (0.5, -0.3, 0.8) pick is 1: the point lies beyond the side opposite node 2, and the
    // same index selects the neighbour across that side.
    std::size_t pick = (s[0] < s[1] && s[0] < s[2]) ? 0 : ((s[1] < s[0] && s[1] < s[2]) ? 1 : 2);
    if (s[pick] >= 0.0) return finish(current, s);
    if (static_cast<std::size_t>(current) > neighbor.size())
      Traceback_With(" ERROR: element = " + std::to_string(current) +
                " in DLocate_in_3Node_Sphere_Grid");
    std::int32_t next = neighbor[static_cast<std::size_t>(current) - 1][pick];
    // The walk has reached the rim of the grid, and found is still false from the top.
    if (next < 1) return;
    // For a walk 7, 9, 7 the second move has came_from = 7; for 4, 5, 6, 4 the last has
    // before_that = 4. Both start at 0, which no valid neighbour equals. A neighbour equal to
    // current can arise in a grid of one element. The answer is the element about to be
    // re-entered, with its coordinates forced inside.
    if (next == current || next == came_from || next == before_that || moves >= numel) {
      DDumb_s123(next, u, nodes, node_uvec, center, area, s[0], s[1], s[2]);
      DClamp_s123(s);
      return finish(next, s);
    }
    // The shift must run from oldest to newest, or came_from would be overwritten before it is
    // passed on.
    before_that = came_from;
    came_from = current;
    current = next;
    ++moves;
  }
}

void locate_in_plane(bool fresh_start, double x, double y, std::span<const ck_XY> center,
                     std::span<const ck_Neighbors> neighbor, std::span<const ck_Nodes6> nodes,
                     std::int32_t numel, std::span<const ck_XY> node_xy, std::int32_t& element,
                     double& s1, double& s2, double& s3, bool& found,
                     const Nearest_Centre<2, ck_XY>& nearest) {
  found = false;
  if (fresh_start) {
    require_elements(numel, center.size(), "DLocate_in_6Node_Plane_Grid");
    // The caller's element is replaced at once, so it reads 0 if no centre lies below the limit.
    // The coordinates start from the middle of the element as the first guess for Newton.
    element = nearest({x, y}, numel, 3.3e38);
    s1 = s2 = s3 = 1.0 / 3.0;
    if (element == 0) return;
  }

  // The list is emptied here and keeps the path after the return, until the next walk. Reusing it
  // also avoids a new allocation for each query.
  std::vector<std::int32_t>& visited = ck_plane_walk().visited;
  visited.clear();
  for (;;) {
    if (element < 1 || element > numel || static_cast<std::size_t>(element) > nodes.size() ||
        static_cast<std::size_t>(element) > neighbor.size())
      Traceback_With(" ERROR: element = " + std::to_string(element) + " in DLocate_in_6Node_Plane_Grid");
    visited.push_back(element);
    const std::size_t entered = visited.size();
    // Compares the element just entered with the one two entries earlier, the pattern A, B, A.
    // Such a return is tolerated through the first eight entries and ends the walk from the ninth
    // on, with found still false.
    if (entered >= 9 && visited[entered - 1] == visited[entered - 3]) return;
    // After its first element the walk is determined by the element it
    // stands on, so more entries than elements mean it goes round for ever.
    if (entered > static_cast<std::size_t>(numel) + 10) return;

    const std::size_t i = static_cast<std::size_t>(element) - 1;
    Quadratic qx, qy;
    for (std::size_t k = 0; k < 6; ++k) {
      const ck_XY& p = node_at(node_xy, nodes[i][k], element);
      qx.v[k] = p.x;
      qy.v[k] = p.y;
    }
    // A singular mapping ends the walk in this element: found becomes true and the coordinates are
    // those reached before the step that could not be taken.
    if (newton_steps(qx, qy, x, y, s1, s2, s3) == Newton::Singular) {
      found = true;
      return;
    }
    std::size_t side;
    // The tolerance keeps a point on a shared side from being passed back and forth by rounding:
    // s1 = -0.0002 still counts as inside. The sides are tried in order, so (-0.01, -0.2, 1.21)
    // leaves across side 0 even though s2 is more negative.
    if (s1 <= -0.0003)
      side = 0;
    else if (s2 <= -0.0003)
      side = 1;
    else if (s3 <= -0.0003)
      side = 2;
    else {
      found = true;
      return;
    }
    std::int32_t next = neighbor[i][side];
    if (next < 1) return;
    element = next;
    // Coordinates of the old element mean nothing in the new one, so Newton starts again from the
    // middle. This also makes every later move depend on the element alone.
    s1 = s2 = s3 = 1.0 / 3.0;
  }
}

}  // namespace

void DLocate_in_3Node_Sphere_Grid(const Uvec& u, const bool& fresh_start, const std::int32_t& numel,
                                  std::span<const ck_Corners> nodes,
                                  std::span<const Uvec> node_uvec, std::span<const Uvec> center,
                                  std::span<const double> area,
                                  std::span<const ck_Neighbors> neighbor, bool& found,
                                  std::int32_t& element, double& s1, double& s2, double& s3) {
  locate_on_sphere(u, fresh_start, numel, nodes, node_uvec, center, area, neighbor, found, element,
                   s1, s2, s3, Nearest_Centre<3, Uvec>{center, nullptr});
}

void DLocate_in_3Node_Sphere_Grid(const Uvec& u, const bool& fresh_start, const std::int32_t& numel,
                                  std::span<const ck_Corners> nodes,
                                  std::span<const Uvec> node_uvec, std::span<const Uvec> center,
                                  std::span<const double> area,
                                  std::span<const ck_Neighbors> neighbor, bool& found,
                                  std::int32_t& element, double& s1, double& s2, double& s3,
                                  const ck_Centre_Index<3>& index) {
  // A walk from a given element never asks for the nearest centre, so an index of another size is
  // accepted then.
  if (fresh_start) require_index(numel, index.size(), "DLocate_in_3Node_Sphere_Grid");
  locate_on_sphere(u, fresh_start, numel, nodes, node_uvec, center, area, neighbor, found, element,
                   s1, s2, s3, Nearest_Centre<3, Uvec>{center, &index});
}

void DLocate_in_6Node_Plane_Grid(const bool& fresh_start, const double& x, const double& y,
                                 std::span<const ck_XY> center,
                                 std::span<const ck_Neighbors> neighbor,
                                 std::span<const ck_Nodes6> nodes, const std::int32_t& numel,
                                 std::span<const ck_XY> node_xy, std::int32_t& element, double& s1,
                                 double& s2, double& s3, bool& found) {
  locate_in_plane(fresh_start, x, y, center, neighbor, nodes, numel, node_xy, element, s1, s2, s3,
                  found, Nearest_Centre<2, ck_XY>{center, nullptr});
}

void DLocate_in_6Node_Plane_Grid(const bool& fresh_start, const double& x, const double& y,
                                 std::span<const ck_XY> center,
                                 std::span<const ck_Neighbors> neighbor,
                                 std::span<const ck_Nodes6> nodes, const std::int32_t& numel,
                                 std::span<const ck_XY> node_xy, std::int32_t& element, double& s1,
                                 double& s2, double& s3, bool& found,
                                 const ck_Centre_Index<2>& index) {
  if (fresh_start) require_index(numel, index.size(), "DLocate_in_6Node_Plane_Grid");
  locate_in_plane(fresh_start, x, y, center, neighbor, nodes, numel, node_xy, element, s1, s2, s3,
                  found, Nearest_Centre<2, ck_XY>{center, &index});
}
