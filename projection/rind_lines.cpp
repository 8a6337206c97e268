// Clipping of level-5 paths at the rind as lines.
#include <array>
#include <cmath>
#include <vector>

#include "illustrator/ai_geometry.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/project_paths.hpp"
#include "projection/rind.hpp"
#include "projection/rind_clip.hpp"
#include "projection/sphere_paths.hpp"

namespace {

bool shown(char code) { return code == 'I' || code == 'B'; }

// The vertex that step k of a level-4/5 slot ends at (k = 0: the start).
Uvec vertex(const ai_Paths& a, std::int32_t s, std::int32_t k) {
  const std::array<double, 6>& v = a.ai_points[s][k];
  if (k > 0 && a.ai_curve[s][k]) return {v[3], v[4], v[5]};
  return {v[0], v[1], v[2]};
}

}  // namespace

bool DVisible(const Uvec& p) {
  if (DRind_InOut(p) == 'O') return false;
  double x = 0.0, y = 0.0, px = 0.0, py = 0.0;
  DUvec_to_L3(p, x, y);
  DL3_to_Page(x, y, px, py);
  return DWindow_InOut(px, py) != 'O';
}

void DProcess_L5_Paths() {
  ai_Paths& a = ai_paths();
  const mp_State& m = mp_state();
  std::vector<char> inside;
  std::vector<double> bearing;
  std::vector<char> keep;
  while (a.ai_level_count[5] > 0) {
    const std::int32_t s = DFind_Path_at_Level(5);
    const bool stroke = a.ai_path_stroke[s], fill = a.ai_path_fill[s];
    const std::int32_t n = a.ai_point_count[s];
    if (n == 0) {
      if (shown(DRind_InOut(vertex(a, s, 0)))) {
        a.move_slot(s, 4);
        DProcess_L4_Paths();
      } else {
        a.release_slot(s);
      }
      continue;
    }

    inside.assign(n + 1, 0);
    bearing.assign(n + 1, 0.0);
    keep.assign(n + 1, 0);
    for (std::int32_t k = 0; k <= n; ++k) {
      const Uvec v = vertex(a, s, k);
      inside[k] = shown(DRind_InOut(v));
      if (m.mp_seam_defined) bearing[k] = DRelative_Compass(m.mp_seam_axis, v);
    }
    bool all = true, none = true;
    for (std::int32_t k = 1; k <= n; ++k) {
      keep[k] = inside[k - 1] && inside[k];
      all = all && keep[k];
      none = none && !keep[k];
    }
    if (m.mp_seam_defined && !none) {
      const double seam = m.mp_seam_azimuth;
      for (std::int32_t k = 1; k <= n; ++k) {
        const double d0 = bearing[k - 1] - seam, d1 = bearing[k] - seam;
        if (std::cos(d0) > 0.0 && std::cos(d1) > 0.0 && std::sin(d0) * std::sin(d1) <= 0.0) {
          keep[k] = false;
          all = false;
        }
      }
    }

    if (all) {
      a.move_slot(s, 4);
      DProcess_L4_Paths();
      continue;
    }
    if (none) {
      a.release_slot(s);
      DProcess_L4_Paths();
      continue;
    }

    // Runs of kept steps, each its own open level-4 path.
    bool open = false;
    for (std::int32_t k = 1; k <= n; ++k) {
      if (keep[k]) {
        if (!open) {
          DNew_L45_Path(4, vertex(a, s, k - 1));
          open = true;
        }
        const std::array<double, 6> v = a.ai_points[s][k];
        if (a.ai_curve[s][k]) {
          DSmall_To_L45({v[0], v[1], v[2]}, {v[3], v[4], v[5]});
        } else {
          DGreat_To_L45({v[0], v[1], v[2]});
        }
      } else if (open) {
        DEnd_L45_Path(false, stroke, fill);
        open = false;
      }
    }
    if (open) DEnd_L45_Path(false, stroke, fill);
    a.release_slot(s);
    DProcess_L4_Paths();
  }
}
