// The path store shared by every drawing level, and the page-level paths of
// levels 1 (page points) and 2 (page points clipped to the map window).
//
// Slots are numbered 1 to ai_max_paths and levels 1 to 7 (index 0 of the
// per-slot and per-level arrays is unused).  Points are numbered 0 (the start)
// to ai_point_count[s].  On levels 1 to 3 a straight segment's end point is
// (x, y, 0, 0, 0, 0) with ai_curve false, a Bezier segment is (x1, y1, x2, y2,
// x3, y3) with ai_curve true.  Each slot's point arrays grow on demand and keep
// their capacity; write points through set_point (or after reserve_point) and
// read points 0 to ai_point_count[s] directly.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

struct ai_Paths {
  static constexpr std::int32_t ai_max_paths = 100;
  static constexpr std::int32_t ai_longest = 100000;   // points after the start point

  // Per slot: 0 free, 1 to 7 a path of that level, -1 a clipper's working slot.
  std::array<std::int32_t, ai_max_paths + 1> ai_path_level{};
  std::array<bool, ai_max_paths + 1> ai_path_closed{};
  std::array<bool, ai_max_paths + 1> ai_path_stroke{};
  std::array<bool, ai_max_paths + 1> ai_path_fill{};
  std::array<std::int32_t, ai_max_paths + 1> ai_point_count{};
  std::array<std::vector<std::array<double, 6>>, ai_max_paths + 1> ai_points;
  std::array<std::vector<bool>, ai_max_paths + 1> ai_curve;

  // Slots holding a path of each level 1 to 7, the open one included.
  std::array<std::int32_t, 8> ai_level_count{};
  std::int32_t ai_paths_in_use = 0;
  bool ai_path_open = false;
  std::int32_t ai_open_level = 0;
  std::int32_t ai_open_slot = 1;
  double ai_last_x = -9999.0;
  double ai_last_y = -9999.0;

  // Makes room for point k (0 to ai_longest) of slot s.
  void reserve_point(std::int32_t s, std::int32_t k);
  // Stores point k of slot s, making room for it.
  void set_point(std::int32_t s, std::int32_t k, const std::array<double, 6>& p, bool curve);

  // The only changes of a slot's level; each keeps ai_level_count and
  // ai_paths_in_use right.  A free slot takes a path of a level 1 to 7, or
  // -1 for a clipper's working slot; a slot's path moves to another level
  // 1 to 7; a slot in use becomes free.
  void claim_slot(std::int32_t s, std::int32_t level);
  void move_slot(std::int32_t s, std::int32_t level);
  void release_slot(std::int32_t s);
};
// The one path store; assigning ai_Paths{} restores the values before any call.
ai_Paths& ai_paths();

void DNew_L12_Path(std::int32_t level, double x, double y);
void DLine_To_L12(double x, double y);
void DCurve_To_L12(double x1, double y1, double x2, double y2, double x3, double y3);
void DEnd_L12_Path(bool closed, bool stroke, bool fill);
void DCircle_on_L12(std::int32_t level, double x, double y, double radius, bool stroke, bool fill);

// The lowest free slot (not marked used); the caller sets its level and counts it.
std::int32_t DFind_Free_Slot();
// The lowest slot holding a path of the level.
std::int32_t DFind_Path_at_Level(std::int32_t level);
