/*
 * Records paths drawn directly on the sphere, step by step, and passes each finished path down to
 * the clipping and projection stages. Levels 4 and 5 take unit vectors, level 6 takes colatitude
 * and longitude in radians, and level 7 takes longitude and latitude in degrees. A path is opened,
 * extended by great-circle or small-circle steps, then ended, and ending it starts the processing.
 * A level-7 path is rewritten in place as level 6 and then as level 5, where it is clipped as
 * lines or as a region. The steps share the one open path and the current position in the
 * projection state, which every step must leave at its own end point.
 */
#include "projection/sphere_paths.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "console/format.hpp"
#include "console/runtime.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "projection/mp_constants.hpp"
#include "console/stops.hpp"
#include "projection/mp_state.hpp"
#include "projection/project_paths.hpp"
#include "projection/rind_clip.hpp"

namespace {

using mp::kDegToRad;
using mp::kPi;

// Largest difference of the two radii of a small-circle step (radians).
constexpr double kSmallRadiusTolerance = 0.04;
// A chord shorter than this makes a small circle through three points a great one.
constexpr double kThroughChord = 0.001;

// Both limits are legal, so the poles are accepted, and a NaN fails both comparisons and is
// refused. Only this angle is tested; the longitude may have any value.
bool colatitude_ok(double theta) { return theta >= 0.0 && theta <= kPi; }
bool latitude_ok(double lat) { return lat >= -90.0 && lat <= 90.0; }

// The two angles swap roles between the levels: level 6 passes colatitude first, level 7 longitude
// first. At level 7, a = 90 and b = 60 give colatitude (90 - 60) degrees = 0.5236 and longitude
// 1.5708 radians.
Uvec to_uvec(std::int32_t level, double a, double b) {
  Uvec u;
  if (level == 6) {
    DThetaPhi_to_Uvec(a, b, u);
  } else {
    DThetaPhi_to_Uvec((90.0 - b) * kDegToRad, a * kDegToRad, u);
  }
  return u;
}

// The checks of every step: a path open, of the family (4 and 5, or 6 and
// 7), with room for one more point.
void check_step(const char* routine, const char* opener, std::int32_t low) {
  const ai_Paths& a = ai_paths();
  if (!a.path_open()) {
    Traceback_With(std::string(" ERROR: Cannot ") + routine + " before " + opener + ".");
  }
  // With low = 4 levels 4 and 5 pass, with low = 6 levels 6 and 7.
  if (a.open_level() != low && a.open_level() != low + 1) {
    Traceback_With(ff::format("(' ERROR: Cannot " + std::string(routine) + " in path on level ',I2)",
                             {a.open_level()}));
  }
  a.require_room();
}

void check_opening(const char* routine) {
  const std::string name(routine);
  if (!ai_page().ai_page_open) Traceback_With(" ERROR: Cannot " + name + " before DBegin_Page.");
  if (!mp_state().mp_zoom_set) Traceback_With(" ERROR: Must DSet_Zoom before " + name + ".");
  if (!mp_state().mp_projection_set) {
    Traceback_With(" ERROR: Must set map projection before " + name + ".");
  }
  if (ai_paths().path_open()) Traceback_With(" ERROR: Cannot " + name + " with a path open.");
}

// Whether the angular radii of `from` and `to` about `pole` surely differ by
// no more than the tolerance, from the cosines alone (angle_difference_bound);
// vectors off unit length by more than rounding are left to the full check.
bool radii_surely_agree(const Uvec& from, const Uvec& pole, const Uvec& to) {
  if (!unit_length(from) || !unit_length(pole) || !unit_length(to)) return false;
  // A bound within 1e-9 of the tolerance counts as unsure, so that rounding here cannot pass a
  // step which the full check would stop.
  return angle_difference_bound(dot(from, pole), dot(pole, to)) <= kSmallRadiusTolerance - 1e-9;
}

// Stops when the angular radii of `from` and `to` about `pole` differ by
// more than the tolerance.
void check_small_radii(const Uvec& from, const Uvec& pole, const Uvec& to) {
  const double r1 = DArc_Distance(from, pole);
  const double r2 = DArc_Distance(pole, to);
  // Radii of 0.50 and 0.53 pass, since they differ by 0.03; 0.50 and 0.55 stop the run.
  if (std::fabs(r1 - r2) > kSmallRadiusTolerance) {
    rt::write_record(" ERROR: Initial and final radii of small circle in DSmall_To_L45");
    rt::write_record(ff::format("(' are ',F6.4,' and ',F6.4,', which disagree by more than')", {r1, r2}));
    Traceback_With(ff::format("(' the permitted tolerance of ',F6.4,' radians.')", {kSmallRadiusTolerance}));
  }
}

}  // namespace

// ------------------------------------------------------------ levels 4, 5 --

void DNew_L45_Path(const std::int32_t& level, const Uvec& start) {
  if (level != 4 && level != 5) {
    Traceback_With(ff::format("(' ERROR: Level ',I2,' not allowed in DNew_L45_Path.')", {level}));
  }
  check_opening("DNew_L45_Path");
  // A start or great-circle point fills only the first three numbers; a small-circle step holds
  // its pole in the first three and its end in the last three.
  ai_paths().open_path(level, {start.x, start.y, start.z, 0, 0, 0});
  mp_state().mp_current_uvec = start;
}

void DGreat_To_L45(const Uvec& end) {
  check_step("DGreat_To_L45", "DNew_L45_Path", 4);
  Uvec& current = mp_state().mp_current_uvec;
  // A step to the present position adds no point. The antipode is refused because infinitely many
  // great circles join two opposite points.
  if (end == current) return;
  if (end == -current) Traceback_With(" ERROR: Cannot DGreat_To_L45 to antipode.");
  ai_paths().append_point({end.x, end.y, end.z, 0, 0, 0}, false);
  current = end;
}

void DSmall_To_L45(const Uvec& pole, const Uvec& end) {
  check_step("DSmall_To_L45", "DNew_L45_Path", 4);
  Uvec& current = mp_state().mp_current_uvec;
  // The cheap test on cosines settles the usual case; the arc distances are worked out only when
  // it cannot.
  if (!radii_surely_agree(current, pole, end)) check_small_radii(current, pole, end);
  ai_paths().append_point({pole.x, pole.y, pole.z, end.x, end.y, end.z}, true);
  current = end;
}

void DSmall_Through_L45(const Uvec& through, const Uvec& end) {
  ai_Paths& a = ai_paths();
  if (!a.path_open()) Traceback_With(" ERROR: Cannot DSmall_Through_L45 before DNew_L45_Path.");
  if (a.open_level() != 4 && a.open_level() != 5) {
    Traceback_With(ff::format("(' ERROR: Cannot DSmall_Through_L45 in path on level ',I2)", {a.open_level()}));
  }
  Uvec& c = mp_state().mp_current_uvec;
  if (end == c) {
    Traceback_With(" ERROR: Cannot DSmall_Through_L45 back to present location; nonunique.");
  }
  // When the points lie too close together or two of them coincide, they do not fix a usable
  // plane, so the step becomes a great circle. That call makes its own check for room.
  if (DVec_Length(c - end) < kThroughChord || through == c || through == end) {
    DGreat_To_L45(end);
    return;
  }
  a.require_room();
  // The pole is normal to both chords, hence to the plane of the three points, so all three lie at
  // the same angular radius and no radius check is needed. The order of the factors makes the path
  // run counterclockwise about the pole: from (1,0,0) through (0,1,0) to (-1,0,0) it is (0,0,1).
  const Uvec pole = unit(cross(unit(through - c), unit(end - through)));
  a.append_point({pole.x, pole.y, pole.z, end.x, end.y, end.z}, true);
  c = end;
}

void DEnd_L45_Path(const bool& close, const bool& stroke, const bool& fill, std::optional<bool> region) {
  ai_Paths& a = ai_paths();
  if (!a.path_open()) Traceback_With(" ERROR: Cannot DEnd_L45_Path when path not open.");
  if (a.open_level() != 4 && a.open_level() != 5) {
    Traceback_With(" ERROR: Cannot DEnd_L45_path when other level open.");
  }
  if (!stroke && !fill) Traceback_With(" ERROR: DEnd_L45_path with neither fill nor stroke.");
  a.end_path(close, stroke, fill);
  mp_state().mp_current_uvec = Uvec{};
  if (a.open_level() == 4) {
    // Level-4 paths go straight on without rind clipping, so `region` matters only for level 5.
    DProcess_L4_Paths();
  } else if (region.value_or(false)) {
    DProcess_L5_Regions();
  } else {
    DProcess_L5_Paths();
  }
}

// ------------------------------------------------------------ levels 6, 7 --

void DNew_L67_Path(const std::int32_t& level, const double& a, const double& b) {
  if (level != 6 && level != 7) {
    Traceback_With(ff::format("(' ERROR: Level ',I2,' not allowed in DNew_L67_Path.')", {level}));
  }
  check_opening("DNew_L67_Path");
  ai_Paths& paths = ai_paths();
  const std::int32_t s = paths.open_path(level, {a, b, 0, 0, 0, 0});
  mp_State& m = mp_state();
  if (level == 6) {
    if (!colatitude_ok(a)) Traceback_With(" ERROR: Illegal colatitude theta for DNew_L67_Path.");
    m.mp_current_l6 = {a, b};
  } else {
    if (!latitude_ok(b)) Traceback_With(" ERROR: Illegal latitude theta for DNew_L67_Path.");
    m.mp_current_l7 = {a, b};
  }
  const Uvec u = to_uvec(level, a, b);
  // The unit vector is kept behind the two angles, where DProcess_L6_Paths picks it up for the
  // level-5 path.
  paths.set_point(s, 0, {a, b, u.x, u.y, u.z, 0}, false);
  m.mp_current_uvec = u;
}

void DGreat_To_L67(const double& a, const double& b) {
  check_step("DGreat_To_L67", "DNew_L67_Path", 6);
  mp_State& m = mp_state();
  const std::int32_t level = ai_paths().open_level();
  if (level == 6 && !colatitude_ok(a)) Traceback_With(" ERROR: Illegal colatitude to DGreat_To_L67.");
  if (level == 7 && !latitude_ok(b)) Traceback_With(" ERROR: Illegal latitude to DGreat_To_L67.");
  // The present position is kept separately for each level, in that level's own units and order,
  // so the comparison below needs no conversion.
  std::array<double, 2>& current = level == 6 ? m.mp_current_l6 : m.mp_current_l7;
  if (a == current[0] && b == current[1]) return;
  const Uvec u = to_uvec(level, a, b);
  if (u == -m.mp_current_uvec) Traceback_With(" ERROR: Cannot DGreat_To_L67 to antipode.");
  ai_paths().append_point({a, b, u.x, u.y, u.z, 0}, false);
  current = {a, b};
  m.mp_current_uvec = u;
}

void DSmall_To_L67(const double& pole_a, const double& pole_b, const double& a, const double& b) {
  check_step("DSmall_To_L67", "DNew_L67_Path", 6);
  mp_State& m = mp_state();
  const std::int32_t level = ai_paths().open_level();
  if (level == 6) {
    if (!colatitude_ok(pole_a)) Traceback_With(" ERROR: Illegal pole colatitude to DSmall_To_L67.");
    if (!colatitude_ok(a)) Traceback_With(" ERROR: Illegal colatitude to DSmall_To_L67.");
  } else {
    if (!latitude_ok(pole_b)) Traceback_With(" ERROR: Illegal pole latitude to DSmall_To_L67.");
    if (!latitude_ok(b)) Traceback_With(" ERROR: Illegal latitude to DSmall_To_L67.");
  }
  // Unlike a great-circle step, this one stores angles only, pole first; both pairs become vectors
  // in DProcess_L6_Paths.
  ai_paths().append_point({pole_a, pole_b, a, b, 0, 0}, true);
  (level == 6 ? m.mp_current_l6 : m.mp_current_l7) = {a, b};
  m.mp_current_uvec = to_uvec(level, a, b);
}

void DEnd_L67_Path(const bool& close, const bool& stroke, const bool& fill, std::optional<bool> region) {
  ai_Paths& a = ai_paths();
  if (!a.path_open()) Traceback_With(" ERROR: Cannot DEnd_L67_Path when path not open.");
  const std::int32_t level = a.open_level();
  if (level != 6 && level != 7) Traceback_With(" ERROR: Cannot DEnd_L67_path when other level open.");
  if (!stroke && !fill) Traceback_With(" ERROR: DEnd_L67_path with neither fill nor stroke.");
  // A filled outline must return to its start, so a missing last side is added as a great circle,
  // before end_path while steps are still accepted. The angles are compared as given: a path from
  // longitude 0 that ends at 360 gets the extra step.
  if (fill) {
    const std::array<double, 6> start = a.point(a.open_slot(), 0);
    const double a0 = start[0], b0 = start[1];
    const std::array<double, 2>& current = level == 6 ? mp_state().mp_current_l6 : mp_state().mp_current_l7;
    if (current[0] != a0 || current[1] != b0) DGreat_To_L67(a0, b0);
  }
  a.end_path(close, stroke, fill);
  if (level == 6) {
    DProcess_L6_Paths(region);
  } else {
    DProcess_L7_Paths(region);
  }
}

void DProcess_L7_Paths(std::optional<bool> region) {
  ai_Paths& a = ai_paths();
  while (a.level_count(7) > 0) {
    // Moving the slot to level 6 at the end of each pass lowers the count, which lets the loop
    // finish.
    const std::int32_t s = DFind_Path_at_Level(7);
    const std::int32_t n = a.point_count(s);
    for (std::int32_t k = 0; k <= n; ++k) {
      std::array<double, 6> v = a.point(s, k);
      // A small-circle step holds two angle pairs, pole and end. Other points hold one pair
      // followed by a unit vector, which must not be converted as if it were angles.
      const int pairs = (k > 0 && a.curve(s, k)) ? 2 : 1;
      for (int j = 0; j < 2 * pairs; j += 2) {
        const double lon = v[j], lat = v[j + 1];
        if (!latitude_ok(lat)) Traceback_With(" ERROR: Latitude outside legal range.");
        // Latitude is read before its place is overwritten, because the order of the pair is
        // reversed: (90, 60) in degrees becomes (0.5236, 1.5708) in radians.
        v[j] = (90.0 - lat) * kDegToRad;
        v[j + 1] = lon * kDegToRad;
      }
      a.set_point(s, k, v, a.curve(s, k));
    }
    a.move_slot(s, 6);
    DProcess_L6_Paths(region);
  }
}

void DProcess_L6_Paths(std::optional<bool> region) {
  ai_Paths& a = ai_paths();
  while (a.level_count(6) > 0) {
    const std::int32_t s = DFind_Path_at_Level(6);
    const std::int32_t n = a.point_count(s);
    for (std::int32_t k = 0; k <= n; ++k) {
      const std::array<double, 6> v = a.point(s, k);
      const bool curve = a.curve(s, k);
      if (k > 0 && curve) {
        Uvec pole, end;
        DThetaPhi_to_Uvec(v[0], v[1], pole);
        DThetaPhi_to_Uvec(v[2], v[3], end);
        a.set_point(s, k, {pole.x, pole.y, pole.z, end.x, end.y, end.z}, curve);
      } else {
        // The vector saved when the point was recorded moves to the front, so it is not computed
        // again from the angles.
        a.set_point(s, k, {v[2], v[3], v[4], 0, 0, 0}, curve);
      }
    }
    a.move_slot(s, 5);
    // An absent `region` means clipping as lines. The clipping call takes every pending level-5
    // path, not just this one, so the choice applies to all of them.
    if (region.value_or(false)) {
      DProcess_L5_Regions();
    } else {
      DProcess_L5_Paths();
    }
  }
}
