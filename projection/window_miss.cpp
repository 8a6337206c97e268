#include "projection/window_miss.hpp"

#include <array>
#include <cmath>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/forward.hpp"
#include "projection/mp_constants.hpp"
#include "projection/mp_state.hpp"

namespace {

// All four edge lines, in the bits of DWindow_Edges_Clear.
constexpr unsigned kAnyEdge = 15;

// Whether every point within `arc` of p lies beyond the circle of a wall.
bool ball_beyond_a_wall(const Uvec& p, double arc) {
  for (const mp_Rind_Wall& w : mp_state().mp_rind_walls) {
    if (!w.used) continue;
    const double a = arc * (1.0 + 1e-9) + 1e-12;
    if (dot(p, w.B) > a * DVec_Length(w.B) && dot(p, w.A) > w.maxdot + a * DVec_Length(w.A)) return true;
  }
  return false;
}

// Whether the set-up is one the test can vouch for.
bool test_applies() {
  const mp_State& s = mp_state();
  if (!ai_page().ai_page_open || !s.mp_zoom_set || !s.mp_projection_set || ai_paths().path_open()) return false;
  using enum mp_Projection;
  const mp_Projection n = s.mp_projection_number;
  return n == mercator || (n >= stereographic && n <= gnomonic);
}

// Whether every point within `arc` of p lies clear of the Mercator's seam
// (the half great circle of frame longitude pi, poles included), so that
// any two of them have frame longitudes within pi of each other on the
// principal branch, with a reference or without.  The distance from the
// seam has a sine of at least the distance off the frame axis (frame u1 of
// 0 or more) or off the plane of the seam (u1 below 0).
bool clear_of_seam(const Uvec& p, double arc) {
  const std::array<Uvec, 3>& f = mp_state().mp_frame;
  const double u1 = dot(p, f[0]), u2 = dot(p, f[1]);
  const double sine = u1 >= 0.0 ? std::sqrt(u1 * u1 + u2 * u2) : std::fabs(u2);
  return sine > arc * (1.0 + 1e-9) + 1e-9 && arc < 1.0;
}

// The page shift of a whole turn of Mercator longitude: a point's page
// point on another branch of the seam lies one or two of these away.
std::array<double, 2> seam_shift(double x, double y, double px, double py) {
  const mp_State& s = mp_state();
  const mp_Rotation& r = s.mp_output_rotation;
  const double X = 2.0 * mp::kPi * s.mp_radius_meters;
  double dx = r[0] * X, dy = r[1] * X;
  if (s.mp_xy_frame_used) {
    const mp_Affine& a = s.mp_xy_affine;
    const double ex = a[0] * dx + a[2] * dy, ey = a[1] * dx + a[3] * dy;
    dx = ex;
    dy = ey;
  }
  double qx = 0.0, qy = 0.0;
  DL3_to_Page(x + dx, y + dy, qx, qy);
  return {qx - px, qy - py};
}

// The edge lines that the page points of every point within the sample's
// ball lie clear beyond; all four for a ball beyond a rind wall (nothing is
// drawn there); none where the reach is unknown.
unsigned sample_edges(const Line_Sample& s, const Page_Reach& reach, bool seam) {
  if (ball_beyond_a_wall(s.p, s.arc)) return kAnyEdge;
  double x = 0.0, y = 0.0, px = 0.0, py = 0.0;
  DUvec_to_L3(s.p, x, y);
  DL3_to_Page(x, y, px, py);
  const double r = reach(s.p, s.arc, x, y, px, py);
  if (!std::isfinite(r)) return 0;
  unsigned edges = DWindow_Edges_Clear(px, py, r);
  // The drawing projects a point near another of its piece, within three
  // of the sample's arcs of the sample (contract of the samples).
  if (seam && edges != 0 && !clear_of_seam(s.p, 3.5 * s.arc)) {
    const std::array<double, 2> v = seam_shift(x, y, px, py);
    for (double k : {-2.0, -1.0, 1.0, 2.0}) {
      const double rounding = 1e-9 * (std::fabs(k * v[0]) + std::fabs(k * v[1]));
      edges &= DWindow_Edges_Clear(px + k * v[0], py + k * v[1], r + rounding);
    }
  }
  return edges;
}

}  // namespace

bool DLine_Surely_Off_Window(const std::vector<Line_Sample>& samples, bool closed) {
  if (samples.empty() || !test_applies()) return false;
  const bool seam = mp_state().mp_projection_number == mp_Projection::mercator;
  const Page_Reach reach;
  const unsigned first = sample_edges(samples.front(), reach, seam);
  unsigned previous = first;
  if (first == 0) return false;
  for (std::size_t i = 1; i < samples.size(); ++i) {
    const unsigned edges = sample_edges(samples[i], reach, seam);
    if ((edges & previous) == 0) return false;
    previous = edges;
  }
  return !closed || (previous & first) != 0;
}
