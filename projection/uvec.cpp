#include "projection/uvec.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "projection/mp_constants.hpp"
#include "console/stops.hpp"

namespace {

using mp::kPi;
using mp::kTwoPi;

// Local east at p.  Within the pole tolerance it is the fixed east (0, 1, 0)
// with its component along p removed, so that it stays perpendicular to p;
// at an exact pole that is (0, 1, 0) itself.
Uvec east_at(const Uvec& p) {
  if (p.x * p.x + p.y * p.y <= mp::kPoleTolerance) return unit(Uvec{0.0, 1.0, 0.0} - p.y * p);
  return unit(Uvec{-p.y, p.x, 0.0});
}

// One circle of DCircles_Intersect, limited to an arc unless whole.  Angles
// about the pole grow counter-clockwise seen from above it (negated
// azimuths); the end angle is raised by 2 pi when it lies below the start.
struct Arc {
  Uvec pole;
  bool whole;
  double start = 0.0;
  double end = 0.0;

  Arc(const Uvec& p, const Uvec& s, const Uvec& e) : pole(p), whole(s == e) {
    if (whole) return;
    start = angle_of(s);
    end = angle_of(e);
    if (start > end) end += kTwoPi;
  }
  double angle_of(const Uvec& q) const { return -DRelative_Compass(pole, q); }
  // The angle a raised by 2 pi when it lies below the start of the arc.
  double unwrap(double a) const { return start > a ? a + kTwoPi : a; }
  bool holds(const Uvec& q) const {
    if (whole) return true;
    double a = unwrap(angle_of(q));
    return start <= a && a <= end;
  }
};

// One circle whole: the other (arc or whole circle) is the shared stretch.
void whole_overlap(const Uvec& from, const Uvec& to, bool& overlap, std::int32_t& count,
                   Uvec& point1, Uvec& point2) {
  point1 = from;
  point2 = to;
  overlap = true;
  count = 2;
}

// Ends the shared stretch of two coincident arcs: one point is a touch, two
// differing points a shared stretch.
void shared_stretch(const Uvec& from, const Uvec& to, bool& overlap, std::int32_t& count,
                    Uvec& point1, Uvec& point2) {
  point1 = from;
  point2 = to;
  overlap = !(from == to);
  count = overlap ? 2 : 1;
}

}  // namespace

// ------------------------------------------------------ vector algebra --

void refuse_zero_uvec() { Traceback_With(" ERROR: Cannot DMake_Uvec of (0.0D0, 0.0D0, 0.0D0)."); }

void DCross(const Uvec& a, const Uvec& b, Uvec& c) { c = cross(a, b); }

double DDot(const Uvec& a, const Uvec& b) { return dot(a, b); }

// ---------------------------------------------------- local directions --

void DLocal_North_East(const Uvec& p, Uvec& north, Uvec& east) {
  Uvec e = east_at(p);
  north = cross(p, e);
  east = e;
}

void DLocal_Phi(const Uvec& p, Uvec& east) {
  if (p.x == 0.0 && p.y == 0.0) Traceback_With(" ERROR: DLocal_Phi was requested for N or S pole.");
  east = unit(Uvec{-p.y, p.x, 0.0});
}

void DLocal_Theta(const Uvec& p, Uvec& south) {
  double s = std::sqrt(p.x * p.x + p.y * p.y);
  // s underflows to 0 only for a point that is a pole to within 1e-154.
  if (!(s > 0.0)) Traceback_With(" ERROR: DLocal_Theta was requested for N or S pole.");
  south = unit(Uvec{p.x * p.z / s, p.y * p.z / s, -s});
}

// ---------------------------------------------- azimuths and distances --

double DRelative_Compass(const Uvec& from, const Uvec& to) {
  if (to == from || to == -from) return 0.0;
  Uvec c = cross(from, to);
  if (is_zero(c)) return 0.0;  // parallel in floating point: as for the same point
  Uvec travel = cross(unit(c), from);
  Uvec east = east_at(from);
  Uvec north = cross(from, east);
  return std::atan2(dot(travel, east), dot(travel, north));
}

double DCompass(const Uvec& from, const Uvec& to) {
  if (from.x == 0.0 && from.y == 0.0)
    Traceback_With(" ERROR: DCompass undefined at N or S pole.  Use DRelative_Compass.");
  if (to == from) Traceback_With(" ERROR: DCompass bearing from point to itself undefined.");
  if (to == -from) Traceback_With(" ERROR: DCompass bearing from point to antipode undefined.");
  Uvec travel = cross(unit(cross(from, to)), from);
  Uvec south, east;
  DLocal_Theta(from, south);
  DLocal_Phi(from, east);
  return std::atan2(dot(travel, east), -dot(travel, south));
}

double DAzimuth_of_Vector(const Uvec& p, const Uvec& v) {
  Uvec south, east;
  DLocal_Theta(p, south);
  DLocal_Phi(p, east);
  double e = dot(v, east);
  double n = -dot(v, south);
  if (e == 0.0 && n == 0.0) return 0.0;
  return std::atan2(e, n);
}

double DArc_Distance(const Uvec& a, const Uvec& b) {
  return std::atan2(DVec_Length(cross(a, b)), dot(a, b));
}

void DTravel_Uvec(const double& azimuth, const Uvec& start, const double& arc, Uvec& pole,
                  Uvec& end) {
  const Uvec s = start;
  Uvec east = east_at(s);
  Uvec north = cross(s, east);
  Uvec k = std::sin(azimuth) * north - std::cos(azimuth) * east;

  // Rodrigues: R = cos r I + (1 - cos r) k k^T + sin r [k]x.
  double c = std::cos(arc);
  double sn = std::sin(arc);
  double v = 1.0 - c;
  double r11 = c + v * k.x * k.x, r12 = v * k.x * k.y - sn * k.z, r13 = v * k.x * k.z + sn * k.y;
  double r21 = v * k.y * k.x + sn * k.z, r22 = c + v * k.y * k.y, r23 = v * k.y * k.z - sn * k.x;
  double r31 = v * k.z * k.x - sn * k.y, r32 = v * k.z * k.y + sn * k.x, r33 = c + v * k.z * k.z;

  pole = k;
  end = {r11 * s.x + r12 * s.y + r13 * s.z, r21 * s.x + r22 * s.y + r23 * s.z,
         r31 * s.x + r32 * s.y + r33 * s.z};
}

void DPoint_Along_Great(const Uvec& A, const Uvec& B, const double& t, Uvec& C,
                        double& azimuth) {
  const Uvec a = A, b = B;
  double az0 = DRelative_Compass(a, b);
  double d = t * DArc_Distance(a, b);
  Uvec pole, c;
  DTravel_Uvec(az0, a, d, pole, c);
  azimuth = t >= 0.5 ? kPi + DRelative_Compass(c, a) : DRelative_Compass(c, b);
  C = c;
}

// ------------------------------------------------ coordinate conversions --

namespace {

void check_latitude(double lat) {
  if (lat > 90.0 || lat < -90.0) Traceback_With(" ERROR: Latitude outside legal range.");
}

// Longitude folded into (-180, 180].
double fold_longitude(double lon) {
  if (lon > 180.0) lon -= 360.0;
  if (lon <= -180.0) lon += 360.0;
  return lon;
}

}  // namespace

void DLonLat_to_Uvec(const double& lon, const double& lat, Uvec& u) {
  check_latitude(lat);
  double t = (90.0 - lat) * mp::kDegToRad;
  double p = lon * mp::kDegToRad;
  u = {std::sin(t) * std::cos(p), std::sin(t) * std::sin(p), std::cos(t)};
}

void DUvec_to_LonLat(const Uvec& u, double& lon, double& lat) {
  double c = 0.0, l = 0.0;
  double h2 = u.x * u.x + u.y * u.y;
  if (h2 != 0.0) {
    c = std::atan2(std::sqrt(h2), u.z);
    l = std::atan2(u.y, u.x);
  } else {
    c = u.z > 0.0 ? 0.0 : kPi;
  }
  double la = 90.0 - std::abs(c) * mp::kRadToDeg;
  if (la <= -90.0) la = -90.0;
  lon = fold_longitude(l * mp::kRadToDeg);
  lat = la;
}

void DLonLat_to_ThetaPhi(const double& lon, const double& lat, double& theta, double& phi) {
  check_latitude(lat);
  theta = (90.0 - lat) * mp::kDegToRad;
  phi = lon * mp::kDegToRad;
}

void DThetaPhi_to_LonLat(const double& theta, const double& phi, double& lon, double& lat) {
  double la = 90.0 - std::abs(theta) * mp::kRadToDeg;
  if (la < -90.0) la = -90.0;
  lon = fold_longitude(phi * mp::kRadToDeg);
  lat = la;
}

void DThetaPhi_to_Uvec(const double& theta, const double& phi, Uvec& u) {
  u = {std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta)};
}

void DUvec_to_ThetaPhi(const Uvec& u, double& theta, double& phi) {
  double h2 = u.x * u.x + u.y * u.y;
  if (h2 == 0.0) {
    double t = u.z > 0.0 ? 0.0 : kPi;
    phi = 0.0;
    theta = t;
    return;
  }
  double t = std::atan2(std::sqrt(h2), u.z);
  phi = std::atan2(u.y, u.x);
  theta = t;
}

double angle_difference_bound(double cos1, double cos2) {
  // Two angles differ by at most the difference of their cosines over the
  // least sine between them.
  const double largest = std::max(std::fabs(cos1), std::fabs(cos2)) + 1e-12;
  if (!(largest < 1.0 - 1e-6)) return std::numeric_limits<double>::infinity();
  return (std::fabs(cos1 - cos2) + 1e-12) / std::sqrt((1.0 - largest) * (1.0 + largest));
}

// ------------------------------------------------------ small numerics --

double DMod_360(const double& x) { return std::fmod(x + 720.0, 360.0); }

std::int32_t DCeiling(const double& x) {
  double t = std::trunc(x);
  if (x > 0.0 && x > t) t += 1.0;
  if (!(t >= -2147483648.0 && t <= 2147483647.0))
    Traceback_With(" ERROR: DCeiling was given a real outside the 32-bit integer range.");
  return static_cast<std::int32_t>(t);
}

// -------------------------------------------------- circle intersection --

void DCircles_Intersect(const Uvec& pole1, const double& cos1, const Uvec& start1,
                        const Uvec& end1, const Uvec& pole2, const double& cos2,
                        const Uvec& start2, const Uvec& end2, bool& overlap,
                        std::int32_t& count, Uvec& point1, Uvec& point2) {
  // The outputs may share storage with the inputs: work on copies.
  const Uvec p1 = pole1, s1 = start1, e1 = end1, p2 = pole2, s2 = start2, e2 = end2;
  const double c1 = cos1, c2 = cos2;
  overlap = false;
  count = 0;
  if (c1 >= 1.0 || c1 <= -1.0 || c2 >= 1.0 || c2 <= -1.0) return;

  const Arc arc1(p1, s1, e1);
  const Arc arc2(p2, s2, e2);

  const double K = dot(p1, p2);
  const double L = 1.0 - K * K;
  const bool parallel = L <= mp::kNearlyParallelPoles;
  const bool same_pole = DVec_Length(p1 - p2) <= mp::kSamePole || (parallel && K > 0.0);
  const bool opposite_pole = !same_pole && (DVec_Length(p1 + p2) <= mp::kSamePole ||
                                            (parallel && K < 0.0));

  if (same_pole) {
    if (c1 != c2) return;
    if (arc1.whole) return whole_overlap(s2, e2, overlap, count, point1, point2);
    if (arc2.whole) return whole_overlap(s1, e1, overlap, count, point1, point2);
    // Arc 2's angles taken into arc 1's turn, and the other way round, so an
    // arc that runs across the +-pi cut still meets the other.
    double a2s = arc1.unwrap(arc2.start);
    double a2e = arc2.end + (a2s - arc2.start);
    if (a2s <= arc1.end)
      return shared_stretch(s2, arc1.end >= a2e ? e2 : e1, overlap, count, point1, point2);
    double a1s = arc2.unwrap(arc1.start);
    double a1e = arc1.end + (a1s - arc1.start);
    if (a1s <= arc2.end)
      return shared_stretch(s1, arc2.end >= a1e ? e1 : e2, overlap, count, point1, point2);
    return;
  }

  if (opposite_pole) {
    if (c1 != -c2) return;
    if (arc1.whole) return whole_overlap(s2, e2, overlap, count, point1, point2);
    if (arc2.whole) return whole_overlap(s1, e1, overlap, count, point1, point2);
    // Arc 2 in the angles of circle 1 runs from its end (k) to its start (m).
    double k = arc1.angle_of(e2);
    double m = arc1.angle_of(s2);
    if (k > m) m += kTwoPi;
    double ku = arc1.unwrap(k);
    double mu = m + (ku - k);
    if (ku <= arc1.end) {
      if (mu <= arc1.end) return shared_stretch(s2, e2, overlap, count, point1, point2);
      return shared_stretch(e2, e1, overlap, count, point1, point2);
    }
    double a1s = k > arc1.start ? arc1.start + kTwoPi : arc1.start;
    double a1e = arc1.end + (a1s - arc1.start);
    if (a1s <= m) return shared_stretch(s1, m >= a1e ? e1 : s2, overlap, count, point1, point2);
    return;
  }

  if (L == 0.0) Traceback_With(" ERROR: Determinant = 0.0D0 in DCircles_Intersect");
  const Uvec x0 = ((c1 - K * c2) / L) * p1 + ((c2 - K * c1) / L) * p2;
  const double P = DVec_Length(x0);
  if (P == 1.0) {
    if (arc1.holds(x0) && arc2.holds(x0)) {
      point1 = x0;
      count = 1;
    }
    return;
  }
  if (P > 1.0) return;
  const Uvec n = unit(cross(p1, p2));
  const double h = std::sqrt(1.0 - P * P);
  const Uvec cand1 = x0 + h * n;
  const Uvec cand2 = x0 - h * n;
  point1 = cand1;
  point2 = cand2;
  if (arc1.holds(cand1) && arc2.holds(cand1)) count = 1;
  if (!(arc1.holds(cand2) && arc2.holds(cand2))) return;
  if (count == 1) {
    count = 2;
  } else {
    count = 1;
    point1 = cand2;
  }
}

namespace {

// The slack about an arc before it is compared with a circle, 1e-5 radians
// (64 m on the Earth).  The crossings DCircles_Intersect reports lie within
// about 1e-8 of both arcs for circles meeting at an angle or touching, 1e-7
// where their poles count as one (a step along a wall), and up to about
// 1.2e-5 off both circles where a circle some 1e-7 across touches one a few
// milliradians across, which this slack still covers: the wall tests fail
// for a slack of 7e-6 or less.
constexpr double kClearSin = 1e-5;
constexpr double kClearCos = 0.99999999995;   // sqrt(1 - kClearSin^2)
// Below this a length (of the arc's circle, or of an end off the pole) is
// too short to give the arc's midpoint to well within the slack.
constexpr double kWellDefined = 1e-6;
// How far from no turn, half a turn or a whole turn, in the sine of the
// turn times the shorter distance of an end from the pole, the sense of the
// turn is taken as certain.
constexpr double kSenseMargin = 1e-10;

// Sine of an angle in [0, pi] from its cosine; 0 outside (-1, 1).
double sine_of(double c) { return c > -1.0 && c < 1.0 ? std::sqrt((1.0 - c) * (1.0 + c)) : 0.0; }

}  // namespace

ArcCap arc_cap(const Uvec& pole, double cos_radius, const Uvec& start, const Uvec& end) {
  const double sr = sine_of(cos_radius);
  // The whole circle lies in the cap about its pole.
  Uvec centre = pole;
  double cb = cos_radius, sb = sr;
  // The arc lies in the cap about its midpoint that reaches its ends: along
  // a circle the distance from a point grows with the turn away from it, up
  // to half a turn.  The ends are taken onto the circle along their azimuths
  // about the pole, as DCircles_Intersect takes them, and the sense of the
  // turn from the one to the other gives the side of the midpoint.  Near no
  // turn, half a turn or a whole turn that sense is uncertain (the rounded
  // azimuths decide it), and the cap of the whole circle serves.
  const Uvec s = start - dot(start, pole) * pole;
  const Uvec e = end - dot(end, pole) * pole;
  const double ls = DVec_Length(s), le = DVec_Length(e);
  if (!(start == end) && sr > kWellDefined && ls > kWellDefined && le > kWellDefined) {
    const Uvec us = (1.0 / ls) * s, ue = (1.0 / le) * e;
    const double sine = dot(cross(us, ue), pole);   // of the turn; below 0 beyond half a turn
    // The azimuths of the ends are rounded by about 1e-16 / min(ls, le).
    if (std::fabs(sine) * std::min(ls, le) > kSenseMargin) {
      const Uvec bisector = us + ue;   // toward the midpoint of the shorter way round
      const Uvec mid = cos_radius * pole + ((sine > 0.0 ? sr : -sr) / DVec_Length(bisector)) * bisector;
      const Uvec s_on = cos_radius * pole + sr * us;
      const double c = dot(mid, s_on);
      if (c > cb) {
        centre = mid;
        cb = c;
        sb = DVec_Length(cross(mid, s_on));
      }
    }
  }
  return {centre, cb * kClearCos - sb * kClearSin, sb * kClearCos + cb * kClearSin};
}

namespace {

// The cap about `centre` whose chord radius squared is chord2 (below 0.5),
// widened by the slack.
ArcCap cap_reaching(const Uvec& centre, double chord2) {
  const double cb = 1.0 - chord2 / 2.0, sb = std::sqrt(chord2 * (1.0 - chord2 / 4.0));
  return {centre, cb * kClearCos - sb * kClearSin, sb * kClearCos + cb * kClearSin};
}

}  // namespace

ArcCap great_arc_cap(const Uvec& start, const Uvec& end) {
  // Along a great arc the chord from its start grows with the distance.
  const Uvec d = end - start;
  const double chord2 = dot(d, d);
  if (!(chord2 >= 1e-16 && chord2 < 0.5)) return {};
  return cap_reaching(start, chord2);
}

ArcCap short_small_arc_cap(const Uvec& pole, const Uvec& start, const Uvec& end) {
  if (!unit_length(pole) || !unit_length(start) || !unit_length(end)) return {};
  const double ps = dot(pole, start), pe = dot(pole, end);
  // Start's place on the circle lies within the difference of its radius
  // and end's (infinite for an end next to the pole's axis).
  const double off = angle_difference_bound(ps, pe);
  // The turn's sine and cosine, times the distances of the ends off the
  // axis; the sense of a turn above a nanoradian is certain.
  const double sine = dot(pole, cross(start, end)), cosine = dot(start, end) - ps * pe;
  if (!(cosine > 0.0 && sine > 1e-9 * cosine)) return {};
  // Along a circle the distance from end grows with the turn away from it,
  // up to half a turn.
  const Uvec d = end - start;
  const double chord = std::sqrt(dot(d, d)) + off;
  if (!(chord * chord < 0.5)) return {};
  return cap_reaching(end, chord * chord);
}

bool arc_clear_of_circle(const ArcCap& cap, const Uvec& pole, double cos_radius) {
  const double c = cos_radius;
  if (!(c > -1.0 && c < 1.0)) return true;   // no circle: DCircles_Intersect finds nothing
  if (!(cap.cos_reach > 0.0)) return false;
  const double s = sine_of(c);
  const double d = dot(cap.centre, pole);   // cosine of the distance of the cap centre
  // Farther: centre beyond radius + reach, which stays below pi.
  if (s * cap.cos_reach + c * cap.sin_reach > 0.0 && d < c * cap.cos_reach - s * cap.sin_reach) return true;
  // Nearer: centre within radius - reach, which stays above 0.
  return s * cap.cos_reach - c * cap.sin_reach > 0.0 && d > c * cap.cos_reach + s * cap.sin_reach;
}

bool arcs_apart(const ArcCap& a, const ArcCap& b) {
  // Both reaches below a quarter turn: centres farther apart than their sum.
  return a.cos_reach > 0.0 && b.cos_reach > 0.0 &&
         dot(a.centre, b.centre) < a.cos_reach * b.cos_reach - a.sin_reach * b.sin_reach;
}
