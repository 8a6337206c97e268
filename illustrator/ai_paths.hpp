// The path store shared by every drawing level, and the page-level paths of
// levels 1 (page points) and 2 (page points clipped to the map window).
//
// Slots are numbered 1 to ai_max_paths and levels 1 to 7.  Points are
// numbered 0 (the start) to point_count(s).  On levels 1 to 3 a straight
// segment's end point is (x, y, 0, 0, 0, 0) with curve false, a Bezier segment
// is (x1, y1, x2, y2, x3, y3) with curve true; levels 4 to 7 keep their own
// layouts in the same six reals and flag.  Each slot's point arrays grow on
// demand and keep their capacity.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

// The store changes only through its methods: a path is opened, extended
// and ended (open_path, append_point, end_path), a clipper takes a working
// slot and builds its path there (take_working_slot, append_working_point),
// and a slot changes its level only through claim_slot, move_slot and
// release_slot, which keep the level counts right.  Every stop below is a
// Traceback with the message quoted.
class ai_Paths {
 public:
  static constexpr std::int32_t ai_max_paths = 100;
  static constexpr std::int32_t ai_longest = 100000;   // points after the start point

  // ------------------------------------------------------------- reading --

  // Per slot s (1 to ai_max_paths): its level (0 free, 1 to 7 a path of that
  // level, -1 a clipper's working slot); its closed, stroke and fill flags,
  // set when its path ends (a working slot's are those of its source); its
  // points after the start point, 0 to ai_longest; point k (0 to
  // point_count(s)) and whether it ends a curve (k 1 to point_count(s)).
  std::int32_t path_level(std::int32_t s) const { return ai_path_level[s]; }
  bool path_closed(std::int32_t s) const { return ai_path_closed[s]; }
  bool path_stroke(std::int32_t s) const { return ai_path_stroke[s]; }
  bool path_fill(std::int32_t s) const { return ai_path_fill[s]; }
  std::int32_t point_count(std::int32_t s) const { return ai_point_count[s]; }
  const std::array<double, 6>& point(std::int32_t s, std::int32_t k) const { return ai_points[s][k]; }
  bool curve(std::int32_t s, std::int32_t k) const { return ai_curve[s][k] != 0; }
  // Points slot s holds room for without growing.
  std::size_t room(std::int32_t s) const { return ai_points[s].size(); }

  // Slots holding a path of the level (1 to 7), the open one included, and
  // slots in use (paths of every level and working slots).
  std::int32_t level_count(std::int32_t level) const { return ai_level_count[level]; }
  std::int32_t paths_in_use() const { return ai_paths_in_use; }

  // The open path: whether one is open, and its level and slot (which keep
  // their values after it ends, until the next path opens).
  bool path_open() const { return ai_path_open; }
  std::int32_t open_level() const { return ai_open_level; }
  std::int32_t open_slot() const { return ai_open_slot; }
  // End point of the last segment of the open level-1 or level-2 path (its
  // start point before the first); -9999.0 when no such path is open.
  double last_x() const { return ai_last_x; }
  double last_y() const { return ai_last_y; }

  // ------------------------------------------------------- the open path --

  // Opens a path of the level (1 to 7) at its start point in the lowest free
  // slot and returns that slot.  No path may be open: each level's opening
  // routine refuses that first, with its own message.  Stops as
  // DFind_Free_Slot does when no slot is free.
  std::int32_t open_path(std::int32_t level, const std::array<double, 6>& start);
  // The longest-path check of the open path: stops with " ERROR: Increase
  // ai_longest from current 100000" when it already holds ai_longest points
  // after its start.  A routine whose step may add nothing checks first.
  void require_room() const {
    if (ai_point_count[ai_open_slot] >= ai_longest) refuse_more_points();
  }
  // Appends point p to the open path, with its curve flag, after the
  // longest-path check; the point is stored as it is (no repeat is dropped).
  void append_point(const std::array<double, 6>& p, bool curve) {
    require_room();
    push_point(ai_open_slot, p, curve);
    if (ai_open_level == 1 || ai_open_level == 2) {   // a page level
      ai_last_x = curve ? p[4] : p[0];
      ai_last_y = curve ? p[5] : p[1];
    }
  }
  // Ends the open path with its flags.  It keeps its slot and level for the
  // routine that reduces, clips or writes it.
  void end_path(bool closed, bool stroke, bool fill);

  // -------------------------------------------------------- working slots --

  // Takes the lowest free slot as a clipper's working slot (level -1) for
  // the path in slot source: its flags are the source's and its point 0 is
  // start.  Returns it; the clipper releases it.  Stops as DFind_Free_Slot.
  std::int32_t take_working_slot(std::int32_t source, const std::array<double, 6>& start);
  // Appends point p to working slot w; stops with " ERROR: Path length >
  // ai_longest =100000" when w holds ai_longest points after its start.
  void append_working_point(std::int32_t w, const std::array<double, 6>& p, bool curve);

  // ---------------------------------------------------------------- slots --

  // Rewrites point k (0 to point_count(s)) of slot s in place, as the
  // routines do that carry a path from one level to the next.
  void set_point(std::int32_t s, std::int32_t k, const std::array<double, 6>& p, bool curve) {
    if (static_cast<std::size_t>(k) >= ai_points[s].size()) reserve_point(s, k);
    ai_points[s][k] = p;
    ai_curve[s][k] = curve ? 1 : 0;
  }

  // The only changes of a slot's level; each keeps the level counts and the
  // slots in use right.  A free slot takes a path of a level 1 to 7, or -1
  // for a clipper's working slot; a slot's path moves to another level 1 to
  // 7; a slot in use becomes free.
  void claim_slot(std::int32_t s, std::int32_t level);
  void move_slot(std::int32_t s, std::int32_t level);
  void release_slot(std::int32_t s);

 private:
  // Makes room for point k (0 to ai_longest) of slot s.
  void reserve_point(std::int32_t s, std::int32_t k);
  // Stores p as the point after the last of slot s.
  void push_point(std::int32_t s, const std::array<double, 6>& p, bool curve) {
    const std::int32_t k = ai_point_count[s] + 1;
    set_point(s, k, p, curve);
    ai_point_count[s] = k;
  }
  // The stop of require_room.
  [[noreturn]] void refuse_more_points() const;

  // Index 0 of the per-slot and per-level arrays is unused.
  std::array<std::int32_t, ai_max_paths + 1> ai_path_level{};
  std::array<bool, ai_max_paths + 1> ai_path_closed{};
  std::array<bool, ai_max_paths + 1> ai_path_stroke{};
  std::array<bool, ai_max_paths + 1> ai_path_fill{};
  std::array<std::int32_t, ai_max_paths + 1> ai_point_count{};
  std::array<std::vector<std::array<double, 6>>, ai_max_paths + 1> ai_points;
  // 1 for a curve step: bytes rather than bits, read and written at every step.
  std::array<std::vector<std::uint8_t>, ai_max_paths + 1> ai_curve;

  std::array<std::int32_t, 8> ai_level_count{};
  std::int32_t ai_paths_in_use = 0;
  bool ai_path_open = false;
  std::int32_t ai_open_level = 0;
  std::int32_t ai_open_slot = 1;
  double ai_last_x = -9999.0;
  double ai_last_y = -9999.0;
};
// The one path store; assigning ai_Paths{} restores the values before any call.
ai_Paths& ai_paths();

void DNew_L12_Path(std::int32_t level, double x, double y);
void DLine_To_L12(double x, double y);
void DCurve_To_L12(double x1, double y1, double x2, double y2, double x3, double y3);
void DEnd_L12_Path(bool closed, bool stroke, bool fill);
void DCircle_on_L12(std::int32_t level, double x, double y, double radius, bool stroke, bool fill);

// The lowest free slot (not marked used); the caller claims it
// (ai_Paths::claim_slot).  Stops with " ERROR: Increase ai_max_paths over
// current  100" when every slot is in use, and with " ERROR: Inconsistent
// state variables." when the slots in use were miscounted and none is free.
std::int32_t DFind_Free_Slot();
// The lowest slot holding a path of the level; stops with " ERROR: No path
// found at requested level " and the level when there is none.
std::int32_t DFind_Path_at_Level(std::int32_t level);
