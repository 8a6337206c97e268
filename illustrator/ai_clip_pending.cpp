// Stand-in until the window clipper lands: every level-2 path is written as it
// is, unclipped, as a level-1 path.  This file goes when the clipper arrives.
#include "illustrator/ai_clip.hpp"

#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_write.hpp"

void DProcess_L2_Paths() {
  ai_Paths& a = ai_paths();
  while (a.ai_level_count[2] >= 1) {
    const std::int32_t s = DFind_Path_at_Level(2);
    a.ai_path_level[s] = 1;
    a.ai_level_count[2] -= 1;
    a.ai_level_count[1] += 1;
  }
  DWrite_L1_Paths();
}
