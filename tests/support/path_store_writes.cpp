// Compiled once per case by path_store_writes.cmake, never linked.  Case 0
// reads every field of the path store through its accessors and must build;
// each other case writes one field directly, or calls one private helper,
// and must be refused as private.
#include "illustrator/ai_paths.hpp"

double touch(ai_Paths& a) {
#if CASE == 0
  return a.path_level(1) + a.path_closed(1) + a.path_stroke(1) + a.path_fill(1) + a.point_count(1) +
         a.point(1, 0)[0] + a.curve(1, 1) + static_cast<double>(a.room(1)) + a.level_count(1) +
         a.paths_in_use() + a.path_open() + a.open_level() + a.open_slot() + a.last_x() + a.last_y();
#elif CASE == 1
  a.ai_path_level[1] = 1;
#elif CASE == 2
  a.ai_path_closed[1] = true;
#elif CASE == 3
  a.ai_path_stroke[1] = true;
#elif CASE == 4
  a.ai_path_fill[1] = true;
#elif CASE == 5
  a.ai_point_count[1] = 0;
#elif CASE == 6
  a.ai_points[1][0][0] = 0.0;
#elif CASE == 7
  a.ai_curve[1][1] = true;
#elif CASE == 8
  a.ai_level_count[1] = 0;
#elif CASE == 9
  a.ai_paths_in_use = 0;
#elif CASE == 10
  a.ai_path_open = true;
#elif CASE == 11
  a.ai_open_level = 1;
#elif CASE == 12
  a.ai_open_slot = 1;
#elif CASE == 13
  a.ai_last_x = 0.0;
#elif CASE == 14
  a.ai_last_y = 0.0;
#elif CASE == 15
  a.reserve_point(1, 1);
#elif CASE == 16
  a.push_point(1, {}, false);
#endif
  return 0.0;
}
