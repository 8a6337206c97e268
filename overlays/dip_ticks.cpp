/*
 * Computes the corner points of fault symbols and arrows and passes them to sym::plane_path on the
 * page or map plane, or to sym::great_path on the sphere. Both dip-tick routines shift the anchor
 * by the offset, then choose a shape by style letter with the same proportions, so a shape changed
 * in one should be changed in the other. DLocal_Vector_on_Sphere reduces a vector to an end point
 * and a kind, and DVector_on_Sphere draws it.
 */
#include "overlays/dip_ticks.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_style.hpp"
#include "overlays/symbol_paths.hpp"
#include "projection/sphere_paths.hpp"

namespace {

using sym::plane_path;
using sym::Pt;

constexpr double kPi = angle::kPi;
constexpr double kPiOver2 = angle::kHalfPi;
constexpr double kPiOver4 = angle::kQuarterPiArrows;
constexpr double kTwoPi = angle::kTwoPiArrows;
constexpr double kFourPi = angle::kFourPiArrows;
constexpr double kArcCap = 3.14159;   // longest arc that sizes an arrow head

}  // namespace

void DDipTick_in_Plane(const std::int32_t& level, const double& x, const double& y,
                       const double& angle, const char& style_byte, const double& size,
                       const double& offset) {
  if (level < 1 || level > 3) {
    Traceback_With(ff::format("(' ERROR: Illegal level = ',I2,' for DDipTick_in_Plane.')", {level}));
  }
  sym::require_finite("DDipTick_in_Plane", {x, y, angle, size, offset});
  double S = size;
  double O = offset;
  // Level 3 coordinates are metres, so both lengths are converted before a corner is computed;
  // levels 1 and 2 use points directly.
  if (level == 3) {
    S *= sym::plane_meters_per_point();
    O *= sym::plane_meters_per_point();
  }
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  const Pt center{x, y};
  const Pt B{x + O * c, y + O * s};
  const Pt along{c, s};      // away from the trace
  const Pt across{s, -c};    // to the right of `along`
  const sym::PlanePath path{level};
  switch (style_byte) {
    case 'D': {
      const Pt K1 = B + 0.5 * S * across;
      const Pt K2 = K1 + S * along;
      const Pt K3 = K2 - S * across;
      const Pt K4 = K1 - S * across;
      plane_path(path, {K1, K2, K3, K4, K1}, true, false, true);
      break;
    }
    case 'N':
      plane_path(path, {B, B + S * along}, false, true, false);
      break;
    case 'T':
    case 'P':
    case 'S': {
      // 0.577 is tan 30 degrees: with a height of S, this half base makes the triangle
      // equilateral.
      const Pt A1 = B + 0.577 * S * across;
      const Pt A3 = B - 0.577 * S * across;
      const bool outlined = style_byte == 'T';
      plane_path(path, {A1, B + S * along, A3, A1}, true, outlined, !outlined);
      break;
    }
    case 'L':
    case 'R': {
      // The barb direction and the shaft direction of the first half-arrow.
      const Pt barb = style_byte == 'L' ? Pt{c + s, s - c} : Pt{c - s, c + s};
      const Pt shaft = style_byte == 'L' ? -1.0 * across : across;
      // With angle 0, S = 10, no offset and the centre at the origin, 'L' has barb (1, -1) and
      // shaft (0, 1): it starts at P1 = (5, -5), has its tip at P2 = (5, 5) and ends its barb at
      // P3 = (7, 3).
      const Pt P1 = B + 0.5 * S * barb;
      const Pt P2 = P1 + S * shaft;
      const Pt P3 = P2 + 0.2 * S * barb;
      plane_path(path, {P1, P2, P3}, false, true, false);
      // 2 * center - P reflects a point through the centre, so the second half-arrow lies across
      // the trace at the same offset and points the opposite way.
      const Pt twice = 2.0 * center;
      plane_path(path, {twice - P1, twice - P2, twice - P3}, false, true, false);
      break;
    }
    default:
      Traceback_With(" ERROR: Illegal style_byte (" + std::string(1, style_byte) +
                ") to DDipTick_in_Plane.");
  }
}

void DDipTick_on_Sphere(const Uvec& point, const double& azimuth, const char& style_byte,
                        const double& size, const double& offset) {
  using sym::great_path;
  using sym::travel;
  sym::require_finite("DDipTick_on_Sphere", {point.x, point.y, point.z, azimuth, size, offset});
  const double k = sym::radians_per_point(point);
  const double S = size * k;
  const double O = offset * k;
  const double az = azimuth;
  const Uvec B = travel(az, point, O);
  switch (style_byte) {
    case 'D': {
      const Uvec K1 = travel(az + kPiOver2, B, 0.5 * S);
      const Uvec K2 = travel(az, K1, S);
      const Uvec K3 = travel(az - kPiOver2, K2, S);
      const Uvec K4 = travel(az + kPi, K3, S);
      great_path(true, false, true, K1, K2, K3, K4, K1);
      break;
    }
    case 'N':
      great_path(false, true, false, B, travel(az, B, S));
      break;
    case 'T':
    case 'P':
    case 'S': {
      const Uvec A1 = travel(az + kPiOver2, B, 0.577 * S);
      const bool outlined = style_byte == 'T';
      great_path(true, outlined, !outlined, A1, travel(az, B, S), travel(az - kPiOver2, B, 0.577 * S),
                 A1);
      break;
    }
    case 'L':
    case 'R': {
      // Start and tip lie 45 degrees to either side of az at 0.707 S, hence S apart as in the
      // plane. Azimuths grow clockwise, so for 'L' the start is on the right and the tip on the
      // left; a negative q swaps them for 'R'.
      const double q = style_byte == 'L' ? kPiOver4 : -kPiOver4;
      const Uvec B2 = travel(az + kPi, point, O);
      const Uvec V = travel(az - q, B, 0.707 * S);
      great_path(false, true, false, travel(az + q, B, 0.707 * S), V, travel(az + q, V, 0.283 * S));
      const Uvec V2 = travel(az + kPi - q, B2, 0.707 * S);
      great_path(false, true, false, travel(az + kPi + q, B2, 0.707 * S), V2,
                 travel(az + kPi + q, V2, 0.283 * S));
      break;
    }
    case ' ':
      break;
    default:
      rt::write_record(" ERROR: Illegal style_byte (" + std::string(1, style_byte) +
                       ") to DDipTick_on_Sphere.");
      rt::write_record(" No dip tick or movement sense will be displayed for this fault.");
  }
}

void DVector_in_Plane(const std::int32_t& level, const double& x1, const double& y1,
                      const double& x2, const double& y2) {
  if (level < 1 || level > 3) {
    Traceback_With(ff::format("(' ERROR: Illegal level = ',I2,' for DVector_in_Plane.')", {level}));
  }
  sym::require_finite("DVector_in_Plane", {x1, y1, x2, y2});
  const sym::PlanePath path{level};
  DBegin_Group();
  plane_path(path, {{x1, y1}, {x2, y2}}, false, true, false);
  const double dx = x2 - x1;
  const double dy = y2 - y1;
  // The head scales with the arrow: its barbs end 1/6 of the length behind the tip and 1/15 to
  // each side. From (0, 0) to (30, 0) they end at (25, 2) and (25, -2).
  plane_path(path,
             {{x2 - 0.1666667 * dx - 0.0666667 * dy, y2 - 0.1666667 * dy + 0.0666667 * dx},
              {x2, y2},
              {x2 - 0.1666667 * dx + 0.0666667 * dy, y2 - 0.1666667 * dy - 0.0666667 * dx}},
             false, true, false);
  DEnd_Group();
}

void DVector_on_Sphere(const Uvec& from, const Uvec& to, const std::int32_t& kind) {
  using sym::travel;
  if (kind < 1 || kind > 4) {
    Traceback_With(ff::format("(' ERROR: Illegal kind = ',I2,' for DVector_on_Sphere.')", {kind}));
  }
  // Equal ends define no circle: kind 1 has no length to draw, and the other kinds would take
  // their pole from a zero cross product.
  if (from == to) {
    if (kind == 1) return;
    Traceback_With(" ERROR: Great circle from point to itself is nonunique.");
  }
  DBegin_Group();
  const double d = DArc_Distance(from, to);
  Uvec pole;
  double q = d;
  DNew_L45_Path(5, from);
  switch (kind) {
    case 1:
      DGreat_To_L45(to);
      break;
    case 2:
      // The pole is 90 degrees from both points, so the small circle about it is their great
      // circle. The order of the cross product sets the sense of turn, and so the short or the
      // long way.
      DMake_Uvec(cross(to, from), pole);
      DSmall_To_L45(pole, to);
      q = kTwoPi - d;
      break;
    case 3:
      DMake_Uvec(cross(from, to), pole);
      // Returning to the start first makes the full turn; q holds the total arc for sizing the
      // head.
      DSmall_To_L45(pole, from);
      DSmall_To_L45(pole, to);
      q = kTwoPi + d;
      break;
    default:
      DMake_Uvec(cross(to, from), pole);
      DSmall_To_L45(pole, from);
      DSmall_To_L45(pole, to);
      q = kFourPi - d;
      break;
  }
  DEnd_L45_Path(false, true, false);

  // 0.1795 and 0.3805 are the length and angle of a step 1/6 back and 1/15 sideways, the plane
  // arrow's barb. The cap gives an arc of 7.28 radians barbs of 0.564 instead of 1.307.
  const double h = std::min(q, kArcCap) * 0.1795;
  double b = DRelative_Compass(to, from);
  // The compass bearing looks back along the short way; long-way arrows arrive from the opposite
  // side.
  if (kind == 2 || kind == 4) b += kPi;
  sym::great_path(false, true, false, travel(b + 0.3805, to, h), to, travel(b + 0.3805 - 0.761, to, h));

  // The tick follows the pole, at right angles to the path. Kind 1 sets no pole and must not get
  // here.
  if (kind >= 3) {
    const double e = std::min(q, kArcCap) * 0.0666667;
    Uvec a, z;
    DMake_Uvec(from + e * pole, a);
    DMake_Uvec(from - e * pole, z);
    sym::great_path(false, true, false, a, z);
  }
  DEnd_Group();
}

void DLocal_Vector_on_Sphere(const Uvec& point, const double& south, const double& east,
                             const double& scale, const bool& use_inverse_scale_factor) {
  sym::require_finite("DLocal_Vector_on_Sphere", {point.x, point.y, point.z, south, east, scale});
  double s = scale;
  if (use_inverse_scale_factor) s *= DInverse_Scale_Factor(point);
  if (s == 0.0 || (south == 0.0 && east == 0.0)) return;
  // hypot: a vector of huge components must not overflow on its way to the arc.
  const double a = std::hypot(south, east) * s / mp_state().mp_radius_meters;
  const double length = std::fabs(a);
  std::int32_t kind = 1;
  // The end point alone forgets whole turns, so the kind restores them: 4 radians gives kind 2, 7
  // leaves 0.72 after a turn and gives 3, 10 leaves 3.72 and gives 4. A negative scale makes a
  // negative and travels backwards, but the kind depends on its size alone.
  if (length < kPi) {
    kind = 1;
  } else if (length < kTwoPi) {
    kind = 2;
  } else {
    kind = std::fmod(length, kTwoPi) < kPi ? 3 : 4;
  }
  const double azimuth = std::atan2(east, -south);
  DVector_on_Sphere(point, sym::travel(azimuth, point, a), kind);
}
