// The visibility test of a sphere point.
#include "illustrator/ai_geometry.hpp"
#include "projection/forward.hpp"
#include "projection/mp_state.hpp"
#include "projection/rind.hpp"
#include "projection/rind_clip.hpp"

// A point beyond the rind is rejected before it is projected; points exactly on the rind or window
// edge still pass.
bool DVisible(const Uvec& p) {
  if (DRind_InOut(p) == 'O') return false;
  double x = 0.0, y = 0.0, px = 0.0, py = 0.0;
  DUvec_to_L3(p, x, y);
  DL3_to_Page(x, y, px, py);
  return DWindow_InOut(px, py) != 'O';
}
