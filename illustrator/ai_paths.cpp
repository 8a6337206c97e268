/*
 * Gathers page-level paths point by point in a slot of the path store and hands each finished one
 * on, level 1 and level 2 going separate ways. DNew_L12_Path starts a path, lines and curves
 * extend it, and DEnd_L12_Path finishes it; only one path can be open at a time. These calls share
 * the open slot, the open level and the last point. A call out of order or a full store stops the
 * run.
 */
#include "illustrator/ai_paths.hpp"

#include <algorithm>
#include <cmath>

#include "console/format.hpp"
#include "illustrator/ai_clip.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_write.hpp"

void ai_Paths::reserve_point(std::int32_t s, std::int32_t k) {
  // Points count from 0, so point k needs k + 1 entries. ai_curve is resized together with
  // ai_points, so one size speaks for both.
  const std::size_t need = static_cast<std::size_t>(k) + 1;
  const std::size_t have = ai_points[s].size();
  if (have >= need) return;
  // Grow geometrically up to the longest path; a slot keeps its size for the
  // paths that reuse it.
  const std::size_t cap = static_cast<std::size_t>(ai_longest) + 1;
  // The first point makes 64 entries, then 128, 256 and so on; after 65536 the cap gives 100001,
  // enough for point ai_longest.
  const std::size_t size = std::max(need, std::min(cap, std::max<std::size_t>(64, 2 * have)));
  ai_points[s].resize(size);
  ai_curve[s].resize(size);
}

void ai_Paths::set_point(std::int32_t s, std::int32_t k, const std::array<double, 6>& p, bool curve) {
  reserve_point(s, k);
  ai_points[s][k] = p;
  ai_curve[s][k] = curve;
}

namespace {

// The lowest slot at the level; 0 when there is none.
std::int32_t lowest_slot(const ai_Paths& a, std::int32_t level) {
  for (std::int32_t s = 1; s <= ai_Paths::ai_max_paths; ++s) {
    if (a.ai_path_level[s] == level) return s;
  }
  return 0;
}

void check_room_for_path(const ai_Paths& a) {
  if (a.ai_paths_in_use > ai_Paths::ai_max_paths - 1) {
    Traceback_With(ff::format("(' ERROR: Increase ai_max_paths over current ',I4)", {ai_Paths::ai_max_paths}));
  }
}

void check_room_for_point(const ai_Paths& a) {
  if (a.ai_point_count[a.ai_open_slot] >= ai_Paths::ai_longest) {
    Traceback_With(ff::format("(' ERROR: Increase ai_longest from current ',I6)", {ai_Paths::ai_longest}));
  }
}

void append(ai_Paths& a, const std::array<double, 6>& p, bool curve) {
  const std::int32_t s = a.ai_open_slot;
  const std::int32_t k = a.ai_point_count[s] + 1;
  a.set_point(s, k, p, curve);
  a.ai_point_count[s] = k;
}

// Distance of c from the line through p0 along the unit vector u.
double off_line(double cx, double cy, double x0, double y0, double ux, double uy) {
  const double vx = cx - x0, vy = cy - y0;
  // Taking away the part of the offset that runs along u leaves the perpendicular part; this holds
  // only for a u of length 1.
  const double along = vx * ux + vy * uy;
  return std::hypot(vx - along * ux, vy - along * uy);
}

// Whether a curve from (x0, y0) may be tested for straightness without
// overflow; non-finite or huge coordinates stay curves (the writer refuses
// them by their printed form).
bool tame(std::initializer_list<double> values) {
  for (double v : values) {
    // isless is false for a NaN, so a NaN fails too. Below 1e150 the product of two values stays
    // under 1e300, within the range of a double.
    if (!std::isless(std::fabs(v), 1e150)) return false;
  }
  return true;
}

}  // namespace

std::int32_t DFind_Free_Slot() {
  const ai_Paths& a = ai_paths();
  check_room_for_path(a);
  const std::int32_t s = lowest_slot(a, 0);
  // The room check has passed, so finding no slot of level 0 means that ai_paths_in_use and the
  // slot levels disagree.
  if (s == 0) Traceback_With(" ERROR: Inconsistent state variables.");
  return s;
}

std::int32_t DFind_Path_at_Level(std::int32_t level) {
  const std::int32_t s = lowest_slot(ai_paths(), level);
  if (s == 0) Traceback_With(ff::format("(' ERROR: No path found at requested level ',I2)", {level}));
  return s;
}

void DNew_L12_Path(std::int32_t level, double x, double y) {
  ai_Paths& a = ai_paths();
  if (level != 1 && level != 2) {
    Traceback_With(ff::format("(' ERROR: Level ',I2,' not allowed in DNew_L12_Path.')", {level}));
  }
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot DNew_L12_Path before DBegin_Page.");
  if (a.ai_path_open) Traceback_With(" ERROR: Cannot DNew_L12_Path with a path open.");
  if (level == 2) ai_require_usable("DNew_L12_Path", {x, y});
  a.ai_path_open = true;
  // The slot still counts as free until its level is set below; ai_paths_in_use, the level and
  // ai_level_count must change together.
  const std::int32_t s = DFind_Free_Slot();
  a.ai_paths_in_use += 1;
  a.ai_last_x = x;
  a.ai_last_y = y;
  a.set_point(s, 0, {x, y, 0, 0, 0, 0}, false);
  a.ai_open_slot = s;
  a.ai_open_level = level;
  a.ai_path_level[s] = level;
  a.ai_level_count[level] += 1;
  // The start is point 0 and is not counted, so the first segment becomes point 1.
  a.ai_point_count[s] = 0;
}

void DLine_To_L12(double x, double y) {
  ai_Paths& a = ai_paths();
  if (!a.ai_path_open) Traceback_With(" ERROR: Cannot DLine_To_L1 before DNew_L1_Path.");
  if (a.ai_open_level != 1 && a.ai_open_level != 2) {
    Traceback_With(ff::format("(' ERROR: Cannot DLine_To_L12 in path on level ',I2)", {a.ai_open_level}));
  }
  check_room_for_point(a);
  if (a.ai_open_level == 2) ai_require_usable("DLine_To_L12", {x, y});
  // A segment of no length is dropped, by exact comparison; a full path has already stopped the
  // run above, even for such a point.
  if (x == a.ai_last_x && y == a.ai_last_y) return;
  a.ai_last_x = x;
  a.ai_last_y = y;
  append(a, {x, y, 0, 0, 0, 0}, false);
}

void DCurve_To_L12(double x1, double y1, double x2, double y2, double x3, double y3) {
  ai_Paths& a = ai_paths();
  if (!a.ai_path_open) Traceback_With(" ERROR: Cannot DCurve_To_L12 before DNew_L1_Path.");
  if (a.ai_open_level != 1 && a.ai_open_level != 2) {
    Traceback_With(ff::format("(' ERROR: Cannot DCurve_To_L12 in path on level ',I2)", {a.ai_open_level}));
  }
  check_room_for_point(a);
  if (a.ai_open_level == 2) ai_require_usable("DCurve_To_L12", {x1, y1, x2, y2, x3, y3});
  const double x0 = a.ai_last_x, y0 = a.ai_last_y;
  // A curve that ends where it began has no chord to measure against and stays a curve.
  if (!(x3 == x0 && y3 == y0) && tame({x0, y0, x1, y1, x2, y2, x3, y3})) {
    const double length = std::hypot(x3 - x0, y3 - y0);
    if (length > 0.0) {
      const double ux = (x3 - x0) / length, uy = (y3 - y0) / length;
      // With both control points within 0.5 point of the chord's line, the curve is stored as a
      // straight segment. From (0, 0) to (100, 0), control points (30, 0.4) and (70, -0.4) give a
      // line; a 0.6 in either keeps the curve.
      if (off_line(x1, y1, x0, y0, ux, uy) <= 0.5 && off_line(x2, y2, x0, y0, ux, uy) <= 0.5) {
        DLine_To_L12(x3, y3);
        return;
      }
    }
  }
  a.ai_last_x = x3;
  a.ai_last_y = y3;
  append(a, {x1, y1, x2, y2, x3, y3}, true);
}

void DEnd_L12_Path(bool closed, bool stroke, bool fill) {
  ai_Paths& a = ai_paths();
  if (!a.ai_path_open) Traceback_With(" ERROR: Cannot DEnd_L12_Path when path not open.");
  if (a.ai_open_level != 1 && a.ai_open_level != 2) {
    Traceback_With(" ERROR: Cannot DEnd_L12_path when other level open.");
  }
  if (!stroke && !fill) Traceback_With(" ERROR: DEnd_L12_path with neither fill nor stroke.");
  const std::int32_t s = a.ai_open_slot;
  const std::int32_t level = a.ai_open_level;
  if (level == 2 && (closed || fill)) {
    const double x0 = a.ai_points[s][0][0], y0 = a.ai_points[s][0][1];
    // The closing side must be a real segment on level 2. A closed square given as (0, 0), (10,
    // 0), (10, 10), (0, 10) gains a fourth segment back to (0, 0). This has to come before
    // ai_path_open is cleared, since DLine_To_L12 needs an open path.
    if (!(a.ai_last_x == x0 && a.ai_last_y == y0)) DLine_To_L12(x0, y0);
  }
  a.ai_path_closed[s] = closed;
  a.ai_path_stroke[s] = stroke;
  a.ai_path_fill[s] = fill;
  a.ai_path_open = false;
  a.ai_last_x = -9999.0;
  a.ai_last_y = -9999.0;
  if (level == 1) {
    DWrite_L1_Paths();
  } else {
    DProcess_L2_Paths();
  }
}

void DCircle_on_L12(std::int32_t level, double x, double y, double radius, bool stroke, bool fill) {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot DCircle_on_L12 before DBegin_Page.");
  if (ai_paths().ai_path_open) Traceback_With(" ERROR: Cannot DCircle_on_L12 with another path already open.");
  if (level != 1 && level != 2) {
    Traceback_With(ff::format("(' ERROR: Illegal level to DCircle_on_L12: ',I4)", {level}));
  }
  if (level == 2) ai_require_usable("DCircle_on_L12", {x, y});
  if (std::isless(radius, 0.0)) {
    Traceback_With(ff::format("(' ERROR: Negative radius to Circle_on_L12: ',1P,E9.2)", {radius}));
  }
  if (!std::isgreaterequal(radius, 0.1)) return;   // too small, or not a number
  if (level == 2) ai_require_usable("DCircle_on_L12", {radius});
  // 0.5523 is the usual Bezier factor for a quarter circle. Radius 10 about (0, 0) gives k = 5.523
  // and a first quarter from (10, 0) to (0, 10) with control points (10, 5.523) and (5.523, 10).
  // These lie k / 1.414 off the chord, so up to a radius of about 1.28 DCurve_To_L12 turns the
  // quarters into straight lines.
  const double r = radius, k = 0.5523 * radius;
  DNew_L12_Path(level, x + r, y);
  DCurve_To_L12(x + r, y + k, x + k, y + r, x, y + r);
  DCurve_To_L12(x - k, y + r, x - r, y + k, x - r, y);
  DCurve_To_L12(x - r, y - k, x - k, y - r, x, y - r);
  DCurve_To_L12(x + k, y - r, x + r, y - k, x + r, y);
  // The last quarter ends on the same x + r, y as the start, so no closing segment is added.
  DEnd_L12_Path(true, stroke, fill);
}
