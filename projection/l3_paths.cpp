/*
 * Builds one map-plane path at a time in the shared path store, and turns circles and text into
 * page-level calls. A path runs from DNew_L3_Path through line and curve steps to DEnd_L3_Path,
 * which hands it on for drawing; mp_current_l3 carries the end of the latest step between these
 * calls. Text on the sphere passes down a chain: DL67_Text makes a unit vector, DL45_Text tests it
 * against the rind, and sphere_text projects and zooms it. Path calls made out of order stop with
 * a message.
 */
#include "projection/l3_paths.hpp"

#include <array>
#include <cmath>

#include "console/format.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_text.hpp"
#include "projection/forward.hpp"
#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"
#include "projection/project_paths.hpp"
#include "projection/rind.hpp"

namespace {

// Points per metre of the circle radius (not the zoom's 2834.645688).
constexpr double kCirclePointsPerMeter = 2834.6;
// No real point of the map plane lies here: the current point of no path.
constexpr double kNoPoint = -9e25;

// An empty text counts as blank too, since the search then finds nothing; a tab does not.
bool blank(std::string_view text) { return text.find_first_not_of(' ') == std::string_view::npos; }

// The checks of every step: a level-3 path open, with room for one more point.
void check_step(const char* routine) {
  // The store is shared by the drawing levels, so an open path may belong to another one; its
  // level is tested before a map-plane step may join it.
  const ai_Paths& a = ai_paths();
  if (!a.path_open()) {
    Traceback_With(std::string(" ERROR: Cannot ") + routine + " before DNew_L3_Path.");
  }
  if (a.open_level() != 3) {
    Traceback_With(ff::format("(' ERROR: Cannot " + std::string(routine) + " in path on level ',I2)",
                             {a.open_level()}));
  }
  a.require_room();
}

// Text at a point of the sphere known to be shown.
void sphere_text(const Uvec& p, double angle, bool relative, std::int32_t size, double hjust,
                 double voff, std::string_view text) {
  double x = 0.0, y = 0.0;
  DUvec_to_L3(p, x, y);
  double px = 0.0, py = 0.0;
  DL3_to_Page(x, y, px, py);
  double page_angle = angle;
  // At a pole there is no parallel to measure from, so the angle then counts from the page's x
  // axis even when relative is set.
  if (relative && std::fabs(p.z) < 1.0) {
    // Measured from the map direction of the parallel: toward the point one
    // degree of longitude further east.
    const double r = std::sqrt(p.x * p.x + p.y * p.y);
    // Keeping r and z while adding one degree leaves q on the parallel of p.
    const double l = std::atan2(p.y, p.x) + mp::kDegToRad;
    const Uvec q{r * std::cos(l), r * std::sin(l), p.z};
    double qx = 0.0, qy = 0.0, qpx = 0.0, qpy = 0.0;
    // With p as reference, q stays beside p across the seam. For a seam at longitude 180 and p at
    // 179.5, q at 180.5 would otherwise land at the far edge and turn the text about half round.
    DUvec_to_L3_Near(q, p, qx, qy);
    DL3_to_Page(qx, qy, qpx, qpy);
    page_angle = std::atan2(qpy - py, qpx - px) + angle;
  }
  DL2_Text(px, py, page_angle, size, hjust, voff, text);
}

}  // namespace

void DNew_L3_Path(const double& x, const double& y) {
  ai_Paths& a = ai_paths();
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot DNew_L3_Path before DBegin_Page.");
  if (!mp_state().mp_zoom_set) Traceback_With(" ERROR: Must DSet_Zoom before DNew_L3_Path.");
  if (a.path_open()) Traceback_With(" ERROR: Cannot DNew_L3_Path with a path open.");
  a.open_path(3, {x, y, 0, 0, 0, 0});
  // Makes a first line step back to the start count as a repeat.
  mp_state().mp_current_l3 = {x, y};
}

void DLine_To_L3(const double& x, const double& y) {
  check_step("DLine_To_L3");
  std::array<double, 2>& current = mp_state().mp_current_l3;
  // The comparison is exact, so a step differing in the last bit is kept. It follows check_step,
  // so even a repeat stops when no path is open.
  if (x == current[0] && y == current[1]) return;
  ai_paths().append_point({x, y, 0, 0, 0, 0}, false);
  current = {x, y};
}

void DCurve_To_L3(const double& x1, const double& y1, const double& x2, const double& y2,
                  const double& x3, const double& y3) {
  check_step("DCurve_To_L3");
  ai_paths().append_point({x1, y1, x2, y2, x3, y3}, true);
  // Only the end point becomes current, not the control points; a line step to (x3, y3) straight
  // after is dropped.
  mp_state().mp_current_l3 = {x3, y3};
}

void DEnd_L3_Path(const bool& close, const bool& stroke, const bool& fill) {
  ai_Paths& a = ai_paths();
  if (!a.path_open()) Traceback_With(" ERROR: Cannot DEnd_L3_Path when path not open.");
  if (a.open_level() != 3) {
    Traceback_With(ff::format("(' ERROR: Cannot DEnd_L3_path when other level open:',I3)", {a.open_level()}));
  }
  if (!stroke && !fill) Traceback_With(" ERROR: DEnd_L3_path with neither fill nor stroke.");
  std::array<double, 2>& current = mp_state().mp_current_l3;
  // Must run while the path is still open. A filled path (0,0), (10,0), (10,10) gets a fourth
  // point (0,0); one already back at (0,0) gets none.
  if (fill) {
    const std::array<double, 6> start = a.point(a.open_slot(), 0);
    if (current[0] != start[0] || current[1] != start[1]) a.append_point({start[0], start[1], 0, 0, 0, 0}, false);
  }
  a.end_path(close, stroke, fill);
  // Cleared only after the closing test above has used it.
  current = {kNoPoint, kNoPoint};
  DProcess_L3_Paths();
}

void DCircle_on_L3(const double& x, const double& y, const double& radius, const bool& stroke,
                   const bool& fill) {
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot DCircle_on_L3 before DBegin_Page.");
  const mp_State& m = mp_state();
  if (!m.mp_zoom_set) Traceback_With(" ERROR: Cannot DCircle_on_L3 before DSet_Zoom.");
  if (ai_paths().path_open()) {
    Traceback_With(" ERROR: Cannot DCircle_on_L3 with another path already open.");
  }
  if (radius < 0.0) {
    Traceback_With(ff::format("(' ERROR: Negative radius to DCircle_on_L3: ',1PE9.2)", {radius}));
  }
  double px = 0.0, py = 0.0;
  DL3_to_Page(x, y, px, py);
  // Ground metres over the scale denominator give metres on paper: 1000 m at 1 : 1000000 is 0.001
  // m, or 2.8346 points. Rotation does not matter to a radius.
  const double points = radius / m.mp_scale_denominator * kCirclePointsPerMeter;
  DCircle_on_L12(2, px, py, points, stroke, fill);
}

void DL3_Text(const double& x, const double& y, const double& angle, const bool& add_map_rotation,
              const std::int32_t& size, const double& hjust, const double& voff,
              std::string_view text) {
  if (blank(text)) return;
  const double page_angle = add_map_rotation ? angle + mp_state().mp_rotation_radians : angle;
  double px = 0.0, py = 0.0;
  DL3_to_Page(x, y, px, py);
  DL2_Text(px, py, page_angle, size, hjust, voff, text);
}

void DL45_Text(const Uvec& p, const double& angle, const bool& relative, const std::int32_t& size,
               const double& hjust, const double& voff, std::string_view text) {
  if (blank(text)) return;
  const char code = DRind_InOut(p);
  // A point with any other code is skipped silently, without a stop.
  if (code != 'I' && code != 'B') return;
  sphere_text(p, angle, relative, size, hjust, voff, text);
}

void DL4_Text(const Uvec& p, const double& angle, const bool& relative, const std::int32_t& size,
              const double& hjust, const double& voff, std::string_view text) {
  if (blank(text)) return;
  sphere_text(p, angle, relative, size, hjust, voff, text);
}

void DL67_Text(const std::int32_t& level, const double& a, const double& b, const double& angle,
               const bool& relative, const std::int32_t& size, const double& hjust,
               const double& voff, std::string_view text) {
  // Comes before the level and range tests, so a blank text never stops, whatever the other
  // arguments.
  if (blank(text)) return;
  Uvec p;
  if (level == 6) {
    // The bounded angle is the first argument on level 6 but the second on level 7; the
    // longitude-like one is not range-checked here.
    if (a < 0.0 || a > mp::kPi) Traceback_With(" ERROR: Illegal colatitude theta for DL67_Text.");
    DThetaPhi_to_Uvec(a, b, p);
  } else if (level == 7) {
    if (b > 90.0 || b < -90.0) Traceback_With(" ERROR: Illegal latitude for DL67_Text.");
    DLonLat_to_Uvec(a, b, p);
  } else {
    Traceback_With(ff::format("(' ERROR: DL67_Text cannot accept level ',I2,'.')", {level}));
  }
  DL45_Text(p, angle, relative, size, hjust, voff, text);
}
