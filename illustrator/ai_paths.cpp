// The path store, and the routines that build paths on levels 1 and 2 and
// hand each one on when it ends: level-1 paths to the writer, level-2 paths
// to the window clipper.
#include "illustrator/ai_paths.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/format.hpp"
#include "illustrator/ai_clip.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_write.hpp"

namespace {

constexpr double kNoPoint = -9999.0;   // ai_last_x, ai_last_y of no open level-1 or level-2 path

// The lowest slot at the level; 0 when there is none.
std::int32_t lowest_slot(const ai_Paths& a, std::int32_t level) {
  // Counting starts at 1 because index 0 of the per-slot arrays is unused. A clipper's working
  // slot has level -1, so a search for level 0 or for a drawing level passes over it.
  for (std::int32_t s = 1; s <= ai_Paths::ai_max_paths; ++s) {
    if (a.path_level(s) == level) return s;
  }
  return 0;
}

// The lowest free slot of the store, as DFind_Free_Slot.
std::int32_t free_slot(const ai_Paths& a) {
  // The count is tested before the search so that a full store, 100 in use against 99, gets its
  // own message. Finding no slot after that means the count and the levels disagree.
  if (a.paths_in_use() > ai_Paths::ai_max_paths - 1) {
    Traceback_With(ff::format("(' ERROR: Increase ai_max_paths over current ',I4)", {ai_Paths::ai_max_paths}));
  }
  const std::int32_t s = lowest_slot(a, 0);
  if (s == 0) Traceback_With(" ERROR: Inconsistent state variables.");
  return s;
}

bool page_level(std::int32_t level) { return level == 1 || level == 2; }

}  // namespace

void ai_Paths::reserve_point(std::int32_t s, std::int32_t k) {
  // Point k needs k + 1 entries because the start is point 0.
  const std::size_t need = static_cast<std::size_t>(k) + 1;
  const std::size_t have = ai_points[s].size();
  if (have >= need) return;
  // Grow geometrically up to the longest path; a slot keeps its size for the
  // paths that reuse it.
  const std::size_t cap = static_cast<std::size_t>(ai_longest) + 1;
  // An empty slot gets 64 entries, then 128, 256 and so on to 65536; the next doubling, 131072, is
  // cut to 100001, the start plus ai_longest points.
  const std::size_t size = std::max(need, std::min(cap, std::max<std::size_t>(64, 2 * have)));
  ai_points[s].resize(size);
  // Both arrays must grow together, since set_point compares k with the size of ai_points alone.
  ai_curve[s].resize(size);
}

std::int32_t ai_Paths::open_path(std::int32_t level, const std::array<double, 6>& start) {
  ai_path_open = true;
  const std::int32_t s = free_slot(*this);
  claim_slot(s, level);
  set_point(s, 0, start, false);
  // A reused slot still holds the count of its former path, and set_point does not change it.
  ai_point_count[s] = 0;
  ai_open_slot = s;
  ai_open_level = level;
  // Other levels give the six reals their own layout, so the last point stays at kNoPoint for
  // them.
  if (page_level(level)) {
    ai_last_x = start[0];
    ai_last_y = start[1];
  }
  return s;
}

void ai_Paths::refuse_more_points() const {
  Traceback_With(ff::format("(' ERROR: Increase ai_longest from current ',I6)", {ai_longest}));
}

void ai_Paths::end_path(bool closed, bool stroke, bool fill) {
  const std::int32_t s = ai_open_slot;
  // Until these are stored the slot shows the flags of whatever path used it before, because
  // claim_slot leaves them alone.
  ai_path_closed[s] = closed;
  ai_path_stroke[s] = stroke;
  ai_path_fill[s] = fill;
  ai_path_open = false;
  ai_last_x = kNoPoint;
  ai_last_y = kNoPoint;
}

std::int32_t ai_Paths::take_working_slot(std::int32_t source, const std::array<double, 6>& start) {
  // The source path keeps its own slot meanwhile, so clipping needs one more free slot than the
  // paths themselves.
  const std::int32_t w = free_slot(*this);
  claim_slot(w, -1);
  ai_path_closed[w] = ai_path_closed[source];
  ai_path_stroke[w] = ai_path_stroke[source];
  ai_path_fill[w] = ai_path_fill[source];
  set_point(w, 0, start, false);
  ai_point_count[w] = 0;
  return w;
}

void ai_Paths::append_working_point(std::int32_t w, const std::array<double, 6>& p, bool curve) {
  if (ai_point_count[w] >= ai_longest) {
    Traceback_With(ff::format("(' ERROR: Path length > ai_longest =',I6)", {ai_longest}));
  }
  push_point(w, p, curve);
}

void ai_Paths::claim_slot(std::int32_t s, std::int32_t level) {
  ai_path_level[s] = level;
  // Working slots count as in use but belong to no level; without the test, level -1 would index
  // before the array. The slot must be free, or its old level would stay counted.
  if (level > 0) ai_level_count[level] += 1;
  ai_paths_in_use += 1;
}

void ai_Paths::move_slot(std::int32_t s, std::int32_t level) {
  // The slot stays occupied, so ai_paths_in_use does not change.
  if (ai_path_level[s] > 0) ai_level_count[ai_path_level[s]] -= 1;
  ai_path_level[s] = level;
  ai_level_count[level] += 1;
}

void ai_Paths::release_slot(std::int32_t s) {
  // Call this once per claim: a second release would lower ai_paths_in_use again. The points keep
  // their storage for the next path.
  if (ai_path_level[s] > 0) ai_level_count[ai_path_level[s]] -= 1;
  ai_path_level[s] = 0;
  ai_paths_in_use -= 1;
}

namespace {

// The checks of every step of a level-1 or level-2 path: one is open, on
// level 1 or 2, with room for another point.
void check_step(const ai_Paths& a, const char* not_open, const char* routine) {
  // This comes first because the open level and slot keep their values after a path ends and would
  // pass the later checks.
  if (!a.path_open()) Traceback_With(not_open);
  if (!page_level(a.open_level())) {
    Traceback_With(ff::format(std::string("(' ERROR: Cannot ") + routine + " in path on level ',I2)",
                              {a.open_level()}));
  }
  // A full path stops here even when the step would turn out to be a repeat and add nothing.
  a.require_room();
}

// Distance of c from the line through p0 along the unit vector u.
double off_line(double cx, double cy, double x0, double y0, double ux, double uy) {
  const double vx = cx - x0, vy = cy - y0;
  // The vector (ux, uy) must have length 1. From (0, 0) along (1, 0), the point (3, 0.4) gives
  // along 3 and distance 0.4. The line has no ends, so a point beyond the segment still measures
  // only its sideways offset.
  const double along = vx * ux + vy * uy;
  return std::hypot(vx - along * ux, vy - along * uy);
}

// Whether a curve from (x0, y0) may be tested for straightness without
// overflow; non-finite or huge coordinates stay curves (the writer refuses
// them by their printed form).
bool tame(std::initializer_list<double> values) {
  for (double v : values) {
    // isless is false for a NaN, so the negation rejects NaN as well as infinity.
    if (!std::isless(std::fabs(v), 1e150)) return false;
  }
  return true;
}

}  // namespace

std::int32_t DFind_Free_Slot() { return free_slot(ai_paths()); }

std::int32_t DFind_Path_at_Level(std::int32_t level) {
  const std::int32_t s = lowest_slot(ai_paths(), level);
  if (s == 0) Traceback_With(ff::format("(' ERROR: No path found at requested level ',I2)", {level}));
  return s;
}

void DNew_L12_Path(std::int32_t level, double x, double y) {
  ai_Paths& a = ai_paths();
  if (!page_level(level)) {
    Traceback_With(ff::format("(' ERROR: Level ',I2,' not allowed in DNew_L12_Path.')", {level}));
  }
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot DNew_L12_Path before DBegin_Page.");
  if (a.path_open()) Traceback_With(" ERROR: Cannot DNew_L12_Path with a path open.");
  if (level == 2) ai_require_usable("DNew_L12_Path", {x, y});
  a.open_path(level, {x, y, 0, 0, 0, 0});
}

void DLine_To_L12(double x, double y) {
  ai_Paths& a = ai_paths();
  check_step(a, " ERROR: Cannot DLine_To_L1 before DNew_L1_Path.", "DLine_To_L12");
  if (a.open_level() == 2) ai_require_usable("DLine_To_L12", {x, y});
  // The comparison is exact, so only true repeats are dropped. After a curve the last point is the
  // curve's end, not a control point.
  if (x == a.last_x() && y == a.last_y()) return;
  a.append_point({x, y, 0, 0, 0, 0}, false);
}

void DCurve_To_L12(double x1, double y1, double x2, double y2, double x3, double y3) {
  ai_Paths& a = ai_paths();
  check_step(a, " ERROR: Cannot DCurve_To_L12 before DNew_L1_Path.", "DCurve_To_L12");
  if (a.open_level() == 2) ai_require_usable("DCurve_To_L12", {x1, y1, x2, y2, x3, y3});
  const double x0 = a.last_x(), y0 = a.last_y();
  // A curve that returns to its starting point has no chord to measure against and is kept as a
  // curve.
  if (!(x3 == x0 && y3 == y0) && tame({x0, y0, x1, y1, x2, y2, x3, y3})) {
    const double length = std::hypot(x3 - x0, y3 - y0);
    if (length > 0.0) {
      const double ux = (x3 - x0) / length, uy = (y3 - y0) / length;
      // A Bezier curve stays within the hull of its four points, so replacing it moves the drawing
      // by at most half a point. From (0, 0) to (10, 0), controls (3, 0.4) and (7, -0.3) give a
      // line; a control at (3, 0.6) keeps the curve.
      if (off_line(x1, y1, x0, y0, ux, uy) <= 0.5 && off_line(x2, y2, x0, y0, ux, uy) <= 0.5) {
        DLine_To_L12(x3, y3);
        return;
      }
    }
  }
  a.append_point({x1, y1, x2, y2, x3, y3}, true);
}

void DEnd_L12_Path(bool closed, bool stroke, bool fill) {
  ai_Paths& a = ai_paths();
  if (!a.path_open()) Traceback_With(" ERROR: Cannot DEnd_L12_Path when path not open.");
  if (!page_level(a.open_level())) Traceback_With(" ERROR: Cannot DEnd_L12_path when other level open.");
  if (!stroke && !fill) Traceback_With(" ERROR: DEnd_L12_path with neither fill nor stroke.");
  const std::int32_t level = a.open_level();
  // The clipper receives the closing edge as a real segment: (0, 0), (10, 0), (10, 10) gains a
  // further point (0, 0). This must precede end_path, after which DLine_To_L12 would find no open
  // path. Level 1 passes on only the closed flag.
  if (level == 2 && (closed || fill)) {
    const std::array<double, 6> start = a.point(a.open_slot(), 0);
    if (!(a.last_x() == start[0] && a.last_y() == start[1])) DLine_To_L12(start[0], start[1]);
  }
  a.end_path(closed, stroke, fill);
  if (level == 1) {
    DWrite_L1_Paths();
  } else {
    DProcess_L2_Paths();
  }
}

void DCircle_on_L12(std::int32_t level, double x, double y, double radius, bool stroke, bool fill) {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot DCircle_on_L12 before DBegin_Page.");
  if (ai_paths().path_open()) Traceback_With(" ERROR: Cannot DCircle_on_L12 with another path already open.");
  if (!page_level(level)) {
    Traceback_With(ff::format("(' ERROR: Illegal level to DCircle_on_L12: ',I4)", {level}));
  }
  if (level == 2) ai_require_usable("DCircle_on_L12", {x, y});
  if (std::isless(radius, 0.0)) {
    Traceback_With(ff::format("(' ERROR: Negative radius to Circle_on_L12: ',1P,E9.2)", {radius}));
  }
  // A radius of 0.05 or NaN draws nothing and returns quietly, while -0.05 has already been
  // refused.
  if (!std::isgreaterequal(radius, 0.1)) return;   // too small, or not a number
  if (level == 2) ai_require_usable("DCircle_on_L12", {radius});
  const double r = radius, k = 0.5523 * radius;
  DNew_L12_Path(level, x + r, y);
  // Four quarter curves run counterclockwise from the right. Each control lies 0.5523 * r /
  // sqrt(2), about 0.39 r, from its chord, so DCurve_To_L12 turns the quarters into straight lines
  // up to a radius of about 1.28; at radius 2 the offset is 0.78 and they stay curves.
  DCurve_To_L12(x + r, y + k, x + k, y + r, x, y + r);
  DCurve_To_L12(x - k, y + r, x - r, y + k, x - r, y);
  DCurve_To_L12(x - r, y - k, x - k, y - r, x, y - r);
  DCurve_To_L12(x + k, y - r, x + r, y - k, x + r, y);
  // The last quarter ends on the same x + r, y as the start, so no closing segment is added on
  // level 2.
  DEnd_L12_Path(true, stroke, fill);
}
