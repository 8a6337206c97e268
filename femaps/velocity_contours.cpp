#include "femaps/velocity_contours.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <span>
#include <string_view>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/numeric.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "femaps/contour_linear.hpp"
#include "femaps/element_levels.hpp"
#include "femaps/sphere_element.hpp"
#include "illustrator/ai_geometry.hpp"
#include "overlays/value_colors.hpp"
#include "projection/sphere_paths.hpp"

namespace {

constexpr double kPi = angle::kPi;
constexpr double kHalfPi = angle::kHalfPi;
constexpr double kTwoPi = angle::kTwoPi;
// Steps of a closed contour around an interior extremum before it is given up.
constexpr std::int32_t kMaxClosedSteps = 100000;
// Speeds within this fraction of an interval of a level count as on it.
constexpr double kOnLevel = 0.001;
// A traced contour is stored as circle arcs tangent to it at their starts;
// an arc ends where the contour has turned from it by about 11 degrees (the
// cosine of the turn below 0.98), so that it stays within some 0.1 % of the
// element's size of the contour.
constexpr double kArcTurn = 0.98;
// An arc ends too where it would pass farther than a fiftieth of a step
// from the points traced along it, or after 32 of them.
constexpr double kArcFit = 0.02;
constexpr int kArcPoints = 32;

// Raised by the element's own additions to a full work list.  Before
// anything is drawn the element is then coloured by its node speeds; in the
// search for closed contours about an interior extremum, what does not fit
// is left out.
struct Space_Exhausted {};

// Returns the new slot's number counted from 1, so callers subtract 1 for the array position. The
// test precedes the increment, which leaves the count valid for the handlers that catch the
// exception.
std::int32_t next_index(std::int32_t& count) {
  if (count >= ck_velocity_workspace) throw Space_Exhausted{};
  return ++count;
}

// The element being drawn and the speed with its gradient at a point.
struct Element {
  Uvec n[3];
  double v[6];   // south, east at nodes 1, 2, 3
  double ci = 1.0;

  // Azimuths run clockwise from north, hence the minus before gs, the south component. A gradient
  // pointing due east (gs 0, ge 1) gives gradient azimuth 90 degrees and contour azimuth 0, north,
  // with the faster side on the right.
  struct Sample {
    double s = 0.0, gs = 0.0, ge = 0.0;
    double gradient_length() const { return std::sqrt(gs * gs + ge * ge); }
    double gradient_azimuth() const { return DAtan2_or_Zero(ge, -gs); }
    // Along the contour, higher speeds on the right.
    double contour_azimuth() const { return DAtan2_or_Zero(gs, ge); }
    double toward(double azimuth) const { return -gs * std::cos(azimuth) + ge * std::sin(azimuth); }
  };

  Sample at(const Uvec& p) const {
    Sample r;
    DVelocity_Size_in_3Node_Sphere(ck_velocity_element(), n[0], n[1], n[2], v[0], v[1], v[2], v[3], v[4],
                                   v[5], p, r.s, r.gs, r.ge);
    return r;
  }
  char code(const Uvec& p, double (&s)[3]) const {
    char c = 'O';
    DSphere_Triangle_s123(ck_velocity_element(), n[0], n[1], n[2], p, c, s[0], s[1], s[2]);
    return c;
  }
};

double compass(const Uvec& a, const Uvec& b) { return DRelative_Compass(a, b); }

Uvec travel(double azimuth, const Uvec& start, double arc) {
  Uvec pole, end;
  DTravel_Uvec(azimuth, start, arc, pole, end);
  return end;
}

Uvec along(const Uvec& a, const Uvec& b, double t, double& azimuth) {
  Uvec c;
  DPoint_Along_Great(a, b, t, c, azimuth);
  return c;
}

double chord2(const Uvec& a, const Uvec& b) {
  const Uvec d = a - b;
  return dot(d, d);
}

std::int32_t add_entry(ck_Velocity_Work& w, const Uvec& p, double level, double direction, bool usable) {
  const std::int32_t n = next_index(w.entry_count) - 1;
  w.entry_point[n] = p;
  w.entry_level[n] = level;
  w.entry_direction[n] = direction;
  w.entry_usable[n] = usable;
  return n;
}

std::int32_t add_piece(ck_Velocity_Work& w, double value, bool on_level, std::int32_t uses, const Uvec& start,
                       const Uvec& end, const Uvec& pole, bool higher_left, std::int32_t previous = 0) {
  const std::int32_t n = next_index(w.piece_count) - 1;
  w.piece_value[n] = value;
  w.piece_on_level[n] = on_level;
  w.piece_uses[n] = uses;
  w.piece_previous[n] = previous;
  w.piece_next[n] = 0;
  if (previous > 0) w.piece_next[previous - 1] = n + 1;
  w.piece_start[n] = start;
  w.piece_end[n] = end;
  w.piece_pole[n] = pole;
  w.piece_higher_left[n] = higher_left;
  w.piece_selected[n] = false;
  return n + 1;
}

void boundary_piece(ck_Velocity_Work& w, const Element& e, const Uvec& p, const Uvec& q, const Uvec& side_pole) {
  Uvec m;
  DMake_Uvec(0.5 * (p + q), m);
  const double value = (Int_Floor(e.at(m).s / e.ci) + 0.5) * e.ci;
  add_piece(w, value, false, 1, p, q, side_pole, true);
}

// The pole of the arc from a to b tangent at a to the azimuth.  Traced arcs
// turn little, so that b lies nearly ahead; where it lies more than 45
// degrees off (a contour ending where it was joined, or traced through a
// node of no velocity), the tangent circle would swing wide of the chord,
// out of the element: the great circle through a and b carries the piece.
Uvec tangent_pole(const Uvec& a, double azimuth, const Uvec& b) {
  Uvec pole;
  if (std::cos(compass(a, b) - azimuth) < 0.7071) {
    DMake_Uvec(cross(a, b), pole);
  } else {
    DPole_of_Tangent_Circle(a, -std::cos(azimuth), std::sin(azimuth), b, pole);
  }
  return pole;
}

// One side of the element, from node i to node j (k across it): its length,
// the speed at its ends, the azimuth at node i toward node j, the rate of
// change of the speed along the side at its ends, and the pole of its great
// circle.
struct Element_Side {
  int i = 0, j = 0, k = 0;
  double arc = 0.0;
  Element::Sample si, sj;
  double alpha = 0.0;
  double d_i = 0.0, d_j = 0.0;
  Uvec pole;
};

Element_Side side_of(const Element& e, int i) {
  Element_Side s;
  s.i = i;
  s.j = (i + 1) % 3;
  s.k = (i + 2) % 3;
  const Uvec& Ni = e.n[s.i];
  const Uvec& Nj = e.n[s.j];
  s.arc = DArc_Distance(Ni, Nj);
  s.si = e.at(Ni);
  s.sj = e.at(Nj);
  s.alpha = compass(Ni, Nj);
  const double beta = kPi + compass(Nj, Ni);
  s.d_i = s.si.toward(s.alpha);
  s.d_j = s.sj.toward(beta);
  DMake_Uvec(cross(Ni, Nj), s.pole);
  return s;
}

// Whether the side lies on a level: the same speed on a level at both ends,
// changing by less than 0.01 interval along it.
bool lies_on_level(const Element& e, const Element_Side& s) {
  return s.si.s == s.sj.s && std::fmod(s.si.s, e.ci) == 0.0 &&
         0.01 * e.ci > std::max(std::fabs(s.d_i), std::fabs(s.d_j)) * s.arc;
}

// A side on a level.  Its line is drawn as it runs; it bounds the band beside
// it inside the element, running counter-clockwise with the element on its
// left as any side piece does: the band of the speed just inside the side's
// middle, where a contour of the level traced along the side would leave it.
// Returns the band piece (1-based).
std::int32_t level_side_pieces(ck_Velocity_Work& w, const Element& e, const Element_Side& s) {
  const Uvec& Ni = e.n[s.i];
  const Uvec& Nj = e.n[s.j];
  const double level = s.si.s;
  Uvec inside;
  DMake_Uvec(0.49995 * (Ni + Nj) + 0.0001 * e.n[s.k], inside);
  const bool above = e.at(inside).s >= level;
  add_piece(w, level, true, 0, Ni, Nj, s.pole, above);
  return add_piece(w, level + (above ? 0.5 : -0.5) * e.ci, false, 1, Ni, Nj, s.pole, true);
}

// The entry at node i of the contour through it, when its speed lies on a
// level and the contour enters the element's angle there.  No contour runs
// from a node of no velocity: the speed, never below 0, does not cross the
// level 0.  Returns whether the node's speed is on a level above 0.
bool node_entry(ck_Velocity_Work& w, const Element& e, const Element_Side& s) {
  if (!(std::fmod(s.si.s, e.ci) == 0.0 && s.si.s > 0.0)) return false;
  const Uvec& Ni = e.n[s.i];
  const double a_k = compass(Ni, e.n[s.k]);
  const double a_j = s.alpha + (a_k > s.alpha ? kTwoPi : 0.0);
  const double psi0 = s.si.contour_azimuth();
  for (double psi : {psi0, psi0 - kPi}) {
    if (a_k > psi) psi += kTwoPi;
    if (a_k < psi && psi < a_j) {
      add_entry(w, Ni, s.si.s, psi, true);
      break;
    }
  }
  return true;
}

// The first crossing of a level above 0 within one sampling step, from u0
// on, of the speed modelled across the step as the cubic from s_prev with
// the end differences a and b (its range lo .. hi): the step parameter of
// the crossing, or nothing.
std::optional<double> first_step_crossing(ck_Velocity_Work& w, double ci, double lo, double hi, double a, double b,
                                          double s_prev, double u0) {
  w.root_count = 0;
  // Levels above 0 only: the model dips below 0 near a node of no
  // velocity, where the speed only touches 0.
  for (std::int32_t m = std::max(Int_Ceiling(lo / ci), 1); m <= Int_Floor(hi / ci); ++m) {
    const double L = m * ci;
    std::int32_t nroots = 0;
    std::array<double, 3> roots{};
    DSolve_Cubic(0.0, 0.5 * (b - a), a, s_prev - L, nroots, roots);
    for (std::int32_t r = 0; r < nroots; ++r) {
      const std::int32_t idx = next_index(w.root_count) - 1;
      w.root_parameter[idx] = roots[r];
      w.root_level[idx] = L;
    }
  }
  const std::size_t nr = static_cast<std::size_t>(w.root_count);
  DSort_Ascending(w.root_count, std::span<double>(w.root_parameter.data(), nr),
                  std::span<double>(w.root_level.data(), nr));
  for (std::int32_t r = 0; r < w.root_count; ++r) {
    const double ur = w.root_parameter[r];
    if (u0 <= ur && ur <= 1.0 && a + (b - a) * ur != 0.0) return ur;
  }
  return std::nullopt;
}

// Walks along a side not on a level in steps of a tenth of it, each step's
// speed modelled as a cubic from the speeds and their rates at its ends,
// widening smin and smax by the speeds met, and adds an entry at every
// crossing of a level and a boundary piece between crossings.  just_crossed:
// node i lies on a level, so that a crossing right at the start is its own.
void sample_side(ck_Velocity_Work& w, const Element& e, const Element_Side& s, bool just_crossed, double& smin,
                 double& smax) {
  const double ci = e.ci;
  const Uvec& Ni = e.n[s.i];
  const Uvec& Nj = e.n[s.j];
  Uvec P = Ni;
  double t_prev = 0.0, s_prev = s.si.s, d_prev = s.d_i;
  while (t_prev < 0.999) {
    const double t = std::min(0.999, t_prev + 0.1);
    double az = 0.0;
    const Uvec X = along(Ni, Nj, t, az);
    const Element::Sample sx = e.at(X);
    const double s_t = sx.s, d_t = sx.toward(az);
    smin = std::min(smin, s_t);
    smax = std::max(smax, s_t);
    const double h = (t - t_prev) * s.arc;
    const double a = (s_t - s_prev) + 0.5 * h * (d_prev - d_t);
    const double b = (s_t - s_prev) + 0.5 * h * (d_t - d_prev);
    double lo = std::min(s_prev, s_t), hi = std::max(s_prev, s_t);
    if (a * b < 0.0) {
      const double u = a / (a - b);
      const double extremum = s_prev + u * (a + 0.5 * (b - a) * u);
      lo = std::min(lo, extremum);
      hi = std::max(hi, extremum);
      smin = std::min(smin, extremum);
      smax = std::max(smax, extremum);
    }
    const std::optional<double> crossing = first_step_crossing(w, ci, lo, hi, a, b, s_prev, just_crossed ? 0.001 : 0.0);
    if (!crossing) {
      t_prev = t;
      s_prev = s_t;
      d_prev = d_t;
      just_crossed = false;
      continue;
    }
    const double t_c = t_prev + (t - t_prev) * *crossing;
    double az_c = 0.0;
    const Uvec C = along(Ni, Nj, t_c, az_c);
    const Element::Sample sc = e.at(C);
    d_prev = sc.toward(az_c);
    const double level = Int_Floor(sc.s / ci + 0.5) * ci;
    const double side_azimuth = t_c < 0.5 ? compass(C, Nj) : kPi + compass(C, Ni);
    const double normal = side_azimuth - kHalfPi;
    const double psi = sc.contour_azimuth();
    add_entry(w, C, level, std::cos(psi - normal) > 0.0 ? psi : psi + kPi, true);
    boundary_piece(w, e, P, C, s.pole);
    P = C;
    t_prev = t_c;
    s_prev = level;
    just_crossed = true;
  }
  boundary_piece(w, e, P, Nj, s.pole);
}

// Samples the sides for the crossings of the levels; returns how many sides
// lie on a level.
int sample_sides(ck_Velocity_Work& w, const Element& e, double& smin, double& smax) {
  int sides_on_level = 0;
  std::int32_t flat_sides[3] = {0, 0, 0};   // their band pieces (1-based)
  for (int i = 0; i < 3; ++i) {
    const Element_Side s = side_of(e, i);
    if (lies_on_level(e, s)) {
      flat_sides[sides_on_level++] = level_side_pieces(w, e, s);
      continue;
    }
    sample_side(w, e, s, node_entry(w, e, s), smin, smax);
  }
  if (sides_on_level == 3) {
    // A plateau on the level, no speed inside leaving it by more than
    // rounding: the whole element lies in one band, the band above the
    // level unless the speed at its centre lies clearly below it.
    const double level = w.piece_value[flat_sides[0] - 2];   // of the side's line, added just before
    Uvec centre;
    DMake_Uvec(e.n[0] + e.n[1] + e.n[2], centre);
    const bool above = e.at(centre).s >= level - kOnLevel * e.ci;
    for (const std::int32_t piece : flat_sides) w.piece_value[piece - 1] = level + (above ? 0.5 : -0.5) * e.ci;
  }
  return sides_on_level;
}

// One step along the contour of level L: h along dir from P, then one
// correction along the gradient back onto the level; sq is the speed there.
Uvec contour_step(const Element& e, const Uvec& P, double dir, double h, double L, Element::Sample& sq) {
  Uvec Q = travel(dir, P, h);
  sq = e.at(Q);
  if (sq.s != L && sq.gradient_length() != 0.0) {
    // A Newton step: aiming for 30 from 30.5 with gradient length 50 per radian travels -0.01
    // radian, that is downhill. The zero-gradient test above prevents a division by zero.
    Q = travel(sq.gradient_azimuth(), Q, (L - sq.s) / sq.gradient_length());
    sq = e.at(Q);
  }
  return Q;
}

// A contour traced from an entry: its level, where it has come to and the
// direction it takes there, the internal coordinates there, the arc under
// way (from A, tangent there to d_A) with the points traced since A, the
// side it keeps the higher speeds on, and the last arc stored (1-based, 0
// none).
struct Trace {
  double L = 0.0;
  Uvec P, A;
  double dir = 0.0, d_A = 0.0;
  double old_s[3] = {0.0, 0.0, 0.0};
  bool keep_left = false;
  std::int32_t last_arc = 0;
  std::array<Uvec, kArcPoints> since{};
  int traced = 0;
};

// Stores the arc under way, from A on to `end`, after the last one.
void store_arc(ck_Velocity_Work& w, Trace& c, const Uvec& end) {
  c.last_arc = add_piece(w, c.L, true, 2, c.A, end, tangent_pole(c.A, c.d_A, end), c.keep_left, c.last_arc);
}

// Whether the arc under way, from A tangent there, on to Q passes within
// kArcFit steps of each of the points traced since A, of which there are
// fewer than kArcPoints.
bool arc_fits(const Trace& c, const Uvec& Q, double h) {
  const Uvec pole = tangent_pole(c.A, c.d_A, Q);
  const double radius = DArc_Distance(pole, c.A);
  bool fits = c.traced < kArcPoints;
  for (int k = 0; k < c.traced && fits; ++k) {
    fits = std::fabs(DArc_Distance(pole, c.since[static_cast<std::size_t>(k)]) - radius) <= kArcFit * h;
  }
  return fits;
}

// Where the step from P (internal coordinates old_s) to Q (new_s, outside
// the element) reaches the boundary: at the first internal coordinate to
// fall to 0 along it.
Uvec boundary_point(const Uvec& P, const Uvec& Q, const double (&old_s)[3], const double (&new_s)[3]) {
  double f = 1.0;
  for (int k = 0; k < 3; ++k) {
    if (old_s[k] > new_s[k]) f = std::min(f, std::min(1.0, old_s[k] / (old_s[k] - new_s[k])));
  }
  double az = 0.0;
  return along(P, Q, f, az);
}

// The contour from entry n leaves the element at Q, the end of its last arc
// when arc_now.  The entry is used up, and so is the entry nearest Q when it
// is of this level and within a step: the contour ends there.  An entry more
// than a full step away is another crossing of the level: the contour left
// where no crossing was found on the sides (it nearly touches a side there)
// and ends where it left.
void join_nearest_entry(ck_Velocity_Work& w, const Element& e, Trace& c, std::int32_t n, const Uvec& Q, bool arc_now,
                        double h) {
  w.entry_usable[n] = false;
  double best = 999.0;
  std::int32_t nearest = -1;
  for (std::int32_t m = 0; m < w.entry_count; ++m) {
    if (m == n) continue;
    const double d = chord2(Q, w.entry_point[m]);
    if (d < best) {
      best = d;
      nearest = m;
    }
  }
  if (!(nearest >= 0 && w.entry_usable[nearest] && std::fabs(w.entry_level[nearest] - c.L) < 0.1 * e.ci &&
        best <= h * h)) {
    return;
  }
  w.entry_usable[nearest] = false;
  const Uvec& end = w.entry_point[nearest];
  if (arc_now) {
    w.piece_end[c.last_arc - 1] = end;
    w.piece_pole[c.last_arc - 1] = tangent_pole(c.A, c.d_A, end);
  } else if (!(end == c.A)) {
    // The step ended on the start of the arc under way: an arc of its own
    // runs on to the joined entry.
    store_arc(w, c, end);
  }
}

// Traces the contour from entry n across the element as arcs; false when it
// does not leave the element within 1001 steps.
//
// A step that would leave the element, or that the correction does not
// bring back within 0.01 interval of the level, is tried again at half its
// length, down to a sixteenth of a step, before the contour is taken to
// leave: a contour that comes close to a side and turns back along it is
// followed round its bend.  Steps grow back to the full length; the tries do
// not count as steps.  A contour that comes back to its own entry, having
// gone away from it, has gone round a loop that touches the side there,
// through a gap narrower than a step: it leaves where it came in.
bool trace_from_entry(ck_Velocity_Work& w, const Element& e, double h, std::int32_t n) {
  Trace c;
  c.L = w.entry_level[n];
  c.dir = w.entry_direction[n];
  c.P = c.A = w.entry_point[n];
  c.d_A = c.dir;
  c.keep_left = e.at(c.P).toward(c.dir - kHalfPi) > 0.0;
  e.code(c.P, c.old_s);
  double length = h;
  bool gone_away = false;
  for (int step = 1; step <= 1001;) {
    Element::Sample sq;
    Uvec Q = contour_step(e, c.P, c.dir, length, c.L, sq);
    double new_s[3];
    const char code = e.code(Q, new_s);
    if ((code == 'O' || std::fabs(sq.s - c.L) > 0.01 * e.ci) && length > h / 16.0) {
      length *= 0.5;   // a try, not a step
      continue;
    }
    ++step;
    if (code != 'O') length = std::min(h, 2.0 * length);
    const double from_start = chord2(Q, w.entry_point[n]);
    gone_away = gone_away || from_start > 9.0 * h * h;
    const bool leaves = code == 'O' || (gone_away && from_start <= h * h);
    if (code == 'O') {
      Q = boundary_point(c.P, Q, c.old_s, new_s);
      sq = e.at(Q);
    }
    const double psi = sq.contour_azimuth() + (c.keep_left ? kPi : 0.0);
    // Where the arc under way no longer fits the points traced since A (the
    // contour bends the other way, or its bend changes), it ends at the last
    // point that fitted.
    if (!leaves && !(c.P == c.A) && !arc_fits(c, Q, h)) {
      store_arc(w, c, c.P);
      c.A = c.P;
      c.d_A = c.dir;
      c.traced = 0;
    }
    const double turn = std::cos(psi - c.d_A);
    bool arc_now = false;
    // Where the contour leaves, the arc under way ends at the last point
    // inside and the last step is an arc of its own: the end of the
    // contour may yet move to the entry it joins.
    if (leaves && !(c.P == c.A)) {
      store_arc(w, c, c.P);
      c.A = c.P;
      c.d_A = c.dir;
    }
    if ((leaves || turn <= kArcTurn) && !(Q == c.A)) {
      store_arc(w, c, Q);
      arc_now = true;
    }
    if (leaves) {
      join_nearest_entry(w, e, c, n, Q, arc_now, h);
      return true;
    }
    if (arc_now) {
      c.A = Q;
      c.d_A = psi;
      c.traced = 0;
    } else {
      c.since[static_cast<std::size_t>(c.traced++)] = Q;
    }
    c.P = Q;
    c.dir = psi;
    for (int k = 0; k < 3; ++k) c.old_s[k] = new_s[k];
  }
  return false;
}

// Traces the contours from the side entries; false when one does not leave
// the element within 1001 steps.  Nothing is drawn here.
bool trace_open_contours(ck_Velocity_Work& w, const Element& e, double h) {
  for (std::int32_t n = 0; n < w.entry_count; ++n) w.entry_usable[n] = true;
  for (std::int32_t n = 0; n < w.entry_count; ++n) {
    if (w.entry_usable[n] && !trace_from_entry(w, e, h, n)) return false;
  }
  return true;
}

// The bands from the lowest to the highest that a piece bounds, those of
// the speeds found among them.
void band_range(const ck_Velocity_Work& w, double ci, double smin, double smax, std::int32_t& first,
                std::int32_t& last) {
  first = Int_Floor(smin / ci);
  last = Int_Ceiling(smax / ci) - 1;
  for (std::int32_t n = 0; n < w.piece_count; ++n) {
    if (w.piece_uses[n] == 0) continue;
    const std::int32_t k = w.piece_on_level[n] ? static_cast<std::int32_t>(std::lround(w.piece_value[n] / ci))
                                               : Int_Floor(w.piece_value[n] / ci);
    first = std::min(first, w.piece_on_level[n] ? k - 1 : k);
    last = std::max(last, k);
  }
}

void draw_bands(ck_Velocity_Work& w, double ci, double smin, double smax, double mid_value, bool low_blue) {
  std::int32_t first_band = 0, last_band = 0;
  band_range(w, ci, smin, smax, first_band, last_band);
  for (std::int32_t k = first_band; k <= last_band; ++k) {
    const double v = (k + 0.5) * ci;
    DSet_Fill_by_Value(v, ci, mid_value, low_blue);
    std::int32_t selected = 0;
    for (std::int32_t n = 0; n < w.piece_count; ++n) {
      w.piece_selected[n] = std::fabs(w.piece_value[n] - v) < 0.75 * ci && w.piece_uses[n] > 0;
      if (!w.piece_selected[n]) continue;
      ++selected;
      const bool hl = w.piece_higher_left[n];
      if (w.piece_on_level[n] && ((w.piece_value[n] < v && !hl) || (w.piece_value[n] > v && hl))) {
        std::swap(w.piece_start[n], w.piece_end[n]);
        w.piece_pole[n] = -w.piece_pole[n];
        std::swap(w.piece_previous[n], w.piece_next[n]);
        w.piece_higher_left[n] = !hl;
      }
    }
    while (selected > 0) {
      std::int32_t n = 0;
      while (!w.piece_selected[n]) ++n;
      const Uvec first = w.piece_start[n];
      DNew_L45_Path(5, first);
      Uvec at = first;
      for (;;) {
        // A piece that starts away from where the band has come to is
        // reached along the great circle inside the element; a step that
        // would end where it starts is left out (it would be a full turn).
        if (!(w.piece_start[n] == at)) DGreat_To_L45(w.piece_start[n]);
        if (!(w.piece_end[n] == w.piece_start[n])) DSmall_To_L45(w.piece_pole[n], w.piece_end[n]);
        at = w.piece_end[n];
        --w.piece_uses[n];
        w.piece_selected[n] = false;
        --selected;
        const Uvec end = w.piece_end[n];
        const std::int32_t next = w.piece_next[n];
        if (next > 0 && w.piece_selected[next - 1]) {
          n = next - 1;
          continue;
        }
        if (selected == 0) break;
        double best = chord2(end, first);
        std::int32_t nearest = -1;
        for (std::int32_t m = 0; m < w.piece_count; ++m) {
          if (!w.piece_selected[m] || w.piece_previous[m] != 0) continue;
          const double d = chord2(end, w.piece_start[m]);
          if (d < best) {
            best = d;
            nearest = m;
          }
        }
        if (nearest < 0) break;
        n = nearest;
      }
      DEnd_L45_Path(true, false, true);
    }
  }
}

// One path per traced contour, its arcs in order, and one per side on a
// level.  A side on a level is stroked even where the element across strokes
// it too: a line drawn twice in one colour looks drawn once, and the edge of
// the mesh has no element across.
void draw_lines(ck_Velocity_Work& w, double ci, double mid_value, bool low_blue) {
  for (std::int32_t n = 0; n < w.piece_count; ++n) {
    if (!w.piece_on_level[n] || w.piece_previous[n] != 0) continue;
    DSet_Stroke_by_Value(w.piece_value[n], ci, mid_value, low_blue);
    DNew_L45_Path(5, w.piece_start[n]);
    std::int32_t m = n;
    for (std::int32_t arcs = 0; arcs < w.piece_count; ++arcs) {
      DSmall_To_L45(w.piece_pole[m], w.piece_end[m]);
      if (w.piece_next[m] == 0) break;
      m = w.piece_next[m] - 1;
    }
    DEnd_L45_Path(false, true, false);
  }
}

// The walk downhill (sign -1) or uphill (+1) from the lowest or highest piece
// for an interior extremum, adding an entry per level passed beyond the
// levels the sides reach.  Returns false, with the walk's entries dropped,
// when it leaves the element.
bool walk_from_pieces(ck_Velocity_Work& w, const Element& e, int sign, double h, double& smin, double& smax,
                      Uvec& centre) {
  const double ci = e.ci;
  const std::int32_t first_entry = w.entry_count;
  double bound = sign < 0 ? smax : smin;
  bool any_on_level = false;
  std::int32_t start = -1;
  for (std::int32_t n = 0; n < w.piece_count; ++n) {
    if (w.piece_on_level[n]) {
      bound = sign < 0 ? std::min(bound, w.piece_value[n]) : std::max(bound, w.piece_value[n]);
      any_on_level = true;
    }
    if (start < 0 || (sign < 0 ? w.piece_value[n] < w.piece_value[start] : w.piece_value[n] > w.piece_value[start])) {
      start = n;
    }
  }
  (void)any_on_level;
  if (start < 0) return false;
  Uvec X = w.piece_start[start];
  Element::Sample sx = e.at(X);
  double step = h;
  for (int s = 1; s <= 28; ++s) {
    if (s > 20) step *= 0.6;
    const Uvec Y = travel(sx.gradient_azimuth(), X, sign * step);
    double coords[3];
    if (e.code(Y, coords) == 'O') {
      w.entry_count = first_entry;
      return false;
    }
    const Element::Sample sy = e.at(Y);
    if (sign < 0 && bound - ci >= sy.s) {
      const std::int32_t lowest_level = std::max(Int_Ceiling(sy.s / ci), 1);   // speeds do not cross 0
      for (std::int32_t m = static_cast<std::int32_t>(std::lround(bound / ci)) - 1; m >= lowest_level; --m) {
        const double L = m * ci;
        double az = 0.0;
        const Uvec E = along(X, Y, sy.s != sx.s ? (L - sx.s) / (sy.s - sx.s) : 0.0, az);
        add_entry(w, E, L, e.at(E).gradient_azimuth() - kHalfPi, true);
      }
      bound = Int_Ceiling(sy.s / ci) * ci;
    }
    if (sign > 0 && sy.s >= bound + ci) {
      for (std::int32_t m = static_cast<std::int32_t>(std::lround(bound / ci)) + 1; m <= Int_Floor(sy.s / ci); ++m) {
        const double L = m * ci;
        double az = 0.0;
        const Uvec E = along(X, Y, sy.s != sx.s ? (L - sx.s) / (sy.s - sx.s) : 0.0, az);
        add_entry(w, E, L, e.at(E).gradient_azimuth() + kHalfPi, false);
      }
      bound = Int_Floor(sy.s / ci) * ci;
    }
    if (sign < 0) {
      smin = std::min(smin, sy.s);
    } else {
      smax = std::max(smax, sy.s);
    }
    X = Y;
    sx = sy;
  }
  centre = X;
  return true;
}

bool walk_to_extremum(ck_Velocity_Work& w, const Element& e, int sign, double h, double& smin, double& smax,
                      Uvec& centre, bool& exhausted) {
  const std::int32_t first_entry = w.entry_count;
  try {
    return walk_from_pieces(w, e, sign, h, smin, smax, centre);
  } catch (const Space_Exhausted&) {
    w.entry_count = first_entry;
    exhausted = true;
    return false;
  }
}

// Brings the difference of two azimuths, at most a full turn apart, to the short way round: 350
// minus 10 degrees gives 340, returned as -20.
double wrap_pi(double a) {
  if (a > kPi) return a - kTwoPi;
  if (a < -kPi) return a + kTwoPi;
  return a;
}

// Traces the closed contours about the interior extrema and draws them.
void closed_contours(ck_Velocity_Work& w, const Element& e, double h, const Uvec& min_centre, const Uvec& max_centre,
                     bool bands, bool lines, double mid_value, bool low_blue, bool& exhausted) {
  const double ci = e.ci;
  w.piece_count = 0;
  std::array<std::int32_t, ck_velocity_workspace + 1> contour_first{};
  std::int32_t contours = 0;
  for (std::int32_t n = 0; n < w.entry_count; ++n) {
    const bool at_minimum = w.entry_usable[n];
    const Uvec& centre = at_minimum ? min_centre : max_centre;
    const double L = w.entry_level[n];
    double dir = w.entry_direction[n];
    Uvec P = w.entry_point[n], A = P;
    double d_A = dir;
    double old_s[3];
    e.code(P, old_s);
    const std::int32_t first_piece = w.piece_count;
    std::int32_t last_arc = 0;
    double sweep = 0.0;
    bool complete = false;
    try {
      for (std::int32_t step = 0; step < kMaxClosedSteps && !complete; ++step) {
        Element::Sample sq;
        Uvec Q = contour_step(e, P, dir, h, L, sq);
        double new_s[3];
        if (e.code(Q, new_s) == 'O') break;
        double psi = sq.contour_azimuth();
        if (std::cos(psi - d_A) < 0.0) psi += kPi;
        const double turn = std::cos(psi - d_A);
        sweep += std::fabs(wrap_pi(compass(centre, P) - compass(centre, Q)));
        if ((turn <= 0.939 || sweep >= kTwoPi) && !(Q == A)) {
          last_arc = add_piece(w, L, true, 1, A, Q, tangent_pole(A, d_A, Q), !at_minimum, last_arc);
          A = Q;
          d_A = psi;
        }
        complete = sweep >= kTwoPi;
        P = Q;
        dir = psi;
        for (int k = 0; k < 3; ++k) old_s[k] = new_s[k];
      }
    } catch (const Space_Exhausted&) {
      // This contour and the ones inside it are left out.
      w.piece_count = first_piece;
      exhausted = true;
      break;
    }
    if (!complete) {
      w.piece_count = first_piece;   // it left the element, or never closed
      continue;
    }
    contour_first[static_cast<std::size_t>(contours++)] = first_piece;
  }
  contour_first[static_cast<std::size_t>(contours)] = w.piece_count;
  if (bands) {
    for (std::int32_t c = 0; c < contours; ++c) {
      const std::int32_t a = contour_first[static_cast<std::size_t>(c)];
      const std::int32_t b = contour_first[static_cast<std::size_t>(c + 1)];
      if (a == b) continue;
      const double L = w.piece_value[a];
      DSet_Fill_by_Value(w.piece_higher_left[a] ? L + 0.5 * ci : L - 0.5 * ci, ci, mid_value, low_blue);
      DNew_L45_Path(5, w.piece_start[a]);
      for (std::int32_t n = a; n < b; ++n) DSmall_To_L45(w.piece_pole[n], w.piece_end[n]);
      DEnd_L45_Path(true, false, true);
    }
  }
  if (lines) draw_lines(w, ci, mid_value, low_blue);
}

// The element coloured and contoured linearly between its three node speeds
// (all 0 for an element without velocity).  Another group than 0, 1 or 2
// draws nothing, yet the range still widens.
void node_speeds_instead(const Uvec& u1, const Uvec& u2, const Uvec& u3, const double (&speeds)[3], double& low,
                         double& high, double ci, double mid_value, bool low_blue, std::int32_t group) {
  if (group < 0 || group > 2) {
    low = std::min({low, speeds[0], speeds[1], speeds[2]});
    high = std::max({high, speeds[0], speeds[1], speeds[2]});
    return;
  }
  DContour_3Node_Scalar_on_Sphere(u1, u2, u3, speeds[0], speeds[1], speeds[2], low, high, ci, mid_value, low_blue,
                                  group);
}

}  // namespace

std::int32_t Next_WorkSpace_Index(std::int32_t& count) {
  if (count >= ck_velocity_workspace) {
    rt::write_record(" ERROR: Space exhausted in Contour_3Node_Sphere_Velocity;");
    rt::write_record("        increase parameter WorkSpace, or increase contour_interval.");
    Traceback();
  }
  return ++count;
}

// The circle makes equal angles with the great circle through A and B at both points, which gives
// its direction at B. Its pole lies on the perpendicular at each, and P1 and P2 are the poles of
// those perpendiculars, so their cross product points to it. For compass 90 degrees from A, 270
// back and tangent 60, a1 is -30 and a2 is 390, or 30.
void DPole_of_Tangent_Circle(const Uvec& A, const double& tangent_south, const double& tangent_east,
                             const Uvec& B, Uvec& pole) {
  const double at = DAtan2_or_Zero(tangent_east, -tangent_south);
  const double a1 = at - kHalfPi;
  const double a2 = kHalfPi + compass(B, A) + compass(A, B) - at;
  Uvec P1, P2, end;
  DTravel_Uvec(a1, A, kHalfPi, P1, end);
  DTravel_Uvec(a2, B, kHalfPi, P2, end);
  DMake_Uvec(cross(P1, P2), pole);
}

void Contour_3Node_Sphere_Velocity(const Uvec& u1, const Uvec& u2, const Uvec& u3,
                                   const double& south1, const double& east1, const double& south2,
                                   const double& east2, const double& south3, const double& east3,
                                   double& low, double& high, const double& contour_interval,
                                   const double& mid_value, const bool& low_blue,
                                   const std::int32_t& group) {
  ck_Velocity_Work work;
  Contour_3Node_Sphere_Velocity(u1, u2, u3, south1, east1, south2, east2, south3, east3, low, high,
                                contour_interval, mid_value, low_blue, group, work);
}

void Contour_3Node_Sphere_Velocity(const Uvec& u1, const Uvec& u2, const Uvec& u3,
                                   const double& south1, const double& east1, const double& south2,
                                   const double& east2, const double& south3, const double& east3,
                                   double& low, double& high, const double& contour_interval,
                                   const double& mid_value, const bool& low_blue,
                                   const std::int32_t& group, ck_Velocity_Work& work) {
  ck_Velocity_Work& w = work;
  ++ck_velocity_element();
  const double ci = contour_interval;
  const double speeds[3] = {std::hypot(south1, east1), std::hypot(south2, east2), std::hypot(south3, east3)};
  double smax = std::max({speeds[0], speeds[1], speeds[2]});
  double smin = std::min({speeds[0], speeds[1], speeds[2]});
  const bool all_zero =
      south1 == 0.0 && east1 == 0.0 && south2 == 0.0 && east2 == 0.0 && south3 == 0.0 && east3 == 0.0;
  if (all_zero || ci >= smax) {
    node_speeds_instead(u1, u2, u3, speeds, low, high, ci, mid_value, low_blue, group);
    return;
  }
  Check_Element_Levels("Contour_3Node_Sphere_Velocity", smin, smax, ci);
  const bool bands = group == 0 || group == 1;
  const bool lines = group == 0 || group == 2;

  Element e;
  e.n[0] = u1;
  e.n[1] = u2;
  e.n[2] = u3;
  const double v[6] = {south1, east1, south2, east2, south3, east3};
  std::copy(v, v + 6, e.v);
  e.ci = ci;

  w.entry_count = 0;
  w.piece_count = 0;
  w.root_count = 0;
  // Steps of a twentieth of side 3, yet no shorter than a 400th of the
  // longest side: 1001 steps then reach across any element, a needle whose
  // side 3 is its short one included.
  const double longest = std::max({DArc_Distance(u1, u2), DArc_Distance(u2, u3), DArc_Distance(u3, u1)});
  const double h = std::max(0.05 * DArc_Distance(u3, u1), longest / 400.0);
  const char* failure = nullptr;
  int sides_on_level = 0;
  try {
    sides_on_level = sample_sides(w, e, smin, smax);
    if (!trace_open_contours(w, e, h)) failure = " WARNING: Integration of contour failed in element ";
  } catch (const Space_Exhausted&) {
    failure = " WARNING: Space exhausted in Contour_3Node_Sphere_Velocity in element ";
  }
  if (failure != nullptr) {
    // Nothing is drawn yet: the element is coloured from its node speeds.
    rt::write_record("");
    rt::write_record(failure + ff::I(ck_velocity_element(), 6));
    rt::write_record("          This element is colored/contoured by its three node speeds.");
    node_speeds_instead(u1, u2, u3, speeds, low, high, ci, mid_value, low_blue, group);
    return;
  }
  if (bands) draw_bands(w, ci, smin, smax, mid_value, low_blue);
  // An element whose three sides lie on a level is a plateau on it: its
  // sides are drawn by the elements around it that slope away from the level.
  if (lines && sides_on_level < 3) draw_lines(w, ci, mid_value, low_blue);

  w.entry_count = 0;
  Uvec min_centre, max_centre;
  bool exhausted = false;
  walk_to_extremum(w, e, -1, h, smin, smax, min_centre, exhausted);
  walk_to_extremum(w, e, +1, h, smin, smax, max_centre, exhausted);
  closed_contours(w, e, h, min_centre, max_centre, bands, lines, mid_value, low_blue, exhausted);
  if (exhausted) {
    rt::write_record("");
    rt::write_record(" WARNING: Space exhausted in Contour_3Node_Sphere_Velocity in element " +
                     ff::I(ck_velocity_element(), 6));
    rt::write_record("          Closed contours about its interior extremum are left out.");
  }

  low = std::min(low, smin);
  high = std::max(high, smax);
}
