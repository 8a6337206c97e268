// Clipping of level-2 paths to the map window.  Every segment of a level-2
// path is split at its crossings with the window edges into pieces, each
// classified by the InOut codes of its end point and its midpoint.  Stroked
// paths are then written as their visible runs; filled paths are rebuilt as
// closed polygons that follow the window boundary where the region leaves the
// window.
//
// The window edges are axis-aligned, so a straight segment is intersected with
// them exactly: a crossing at a segment end is that end, and a crossing lies
// exactly on its edge.  Curve crossings are put exactly on their edge too.  A
// crossing within a hair of a segment end that lies on the boundary is that
// end, and one within a hair of a window corner is the corner.
//
// A filled path paints what PostScript's nonzero winding rule paints of it.
// Its runs of pieces inside the window (chains) enter and leave the window at
// boundary points; each excursion outside between two chains is equivalent,
// for every point of the window, to the walk along the window boundary that
// turns as far round the window as the excursion does.  Those walks give the
// winding number next to every stretch of the boundary.  When no chains cross,
// the region is traced as polygons: the chains with zero winding on one side,
// joined by the boundary stretches of nonzero winding.  Otherwise the chains
// joined by those walks form one path whose nonzero fill is the region.
#include "illustrator/ai_clip.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "console/angles.hpp"
#include "console/format.hpp"
#include "console/runtime.hpp"
#include "console/stops.hpp"
#include "illustrator/ai_geometry.hpp"
#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "illustrator/ai_write.hpp"

namespace {

constexpr std::int32_t kInout_List_Limit = 400;  // transitions of one filled path
constexpr std::int32_t kPolygon_Count = 10;      // polygons before a warning
constexpr double kPi = angle::kPiWindow;
constexpr double kTwo_Pi = 2.0 * kPi;

struct Point {
  double x, y;
  bool operator==(const Point&) const = default;
};

// The map window of the path being clipped, and the distance below which a
// computed crossing is taken to be at a segment end or a window corner.
struct Window {
  double l, r, b, t, xc, yc, snap;
};
Window window() {
  const ai_Page& pg = ai_page();
  Window w{pg.ai_window_left, pg.ai_window_right, pg.ai_window_bottom, pg.ai_window_top,
           pg.ai_window_x_center, pg.ai_window_y_center, 0.0};
  const double size = std::max({std::fabs(w.l), std::fabs(w.r), std::fabs(w.b), std::fabs(w.t)});
  w.snap = 1.0E-9 * (1.0 + size);
  return w;
}

// One piece of the split path: its segment (a straight end point, or the two
// control points and the end of a curve) and its classification.
struct Piece {
  std::array<double, 6> p{};   // x, y, 0, 0, 0, 0  or  x1, y1, x2, y2, x3, y3
  bool curve = false;
  char end_code = 'O';         // InOut code of the end point ('B' at a crossing)
  char mid_code = 'O';         // InOut code of the midpoint
  Point end() const { return curve ? Point{p[4], p[5]} : Point{p[0], p[1]}; }
};

// One crossing of the segment being split: its parameter along the segment
// and its point.
struct Crossing {
  double t;
  Point at;
};

// Working state of one call that clips the level-2 paths.  The working slot
// is reserved in the store while a path is clipped; its pieces are kept here
// with their classification.
struct Clip_State {
  std::int32_t source = 0;       // the level-2 slot
  std::int32_t work = 0;         // the reserved working slot
  Window win{};
  Point start{};
  char start_code = 'O';
  bool inside = false;
  std::vector<Piece> pieces;     // pieces 1..m are pieces[0..m-1]
  std::vector<Crossing> crossings;
};

char code_of(Point q) { return DWindow_InOut(q.x, q.y); }
bool in_or_on(char code) { return code == 'I' || code == 'B'; }
bool near(Point a, Point b, double d) { return std::fabs(a.x - b.x) <= d && std::fabs(a.y - b.y) <= d; }

// Start point of piece k (1-based): the end of piece k-1, or the path's start.
Point piece_start(const Clip_State& st, std::size_t k) {
  return k == 1 ? st.start : st.pieces[k - 2].end();
}
char code_before(const Clip_State& st, std::size_t k) {
  return k == 1 ? st.start_code : st.pieces[k - 2].end_code;
}

void append_piece(Clip_State& st, const Piece& piece) {
  // The pieces, as the points after the working slot's start, stay below
  // the store's longest path.
  if (static_cast<std::int32_t>(st.pieces.size()) + 1 >= ai_Paths::ai_longest) {
    Traceback_With(" ERROR: Path length > ai_longest =" + ff::I(ai_Paths::ai_longest, 6));
  }
  st.pieces.push_back(piece);
}

Piece line_piece(Point from, Point to, char end_code) {
  Piece piece;
  piece.p = {to.x, to.y, 0.0, 0.0, 0.0, 0.0};
  piece.end_code = end_code;
  piece.mid_code = DWindow_InOut(0.5 * (from.x + to.x), 0.5 * (from.y + to.y));
  return piece;
}

Piece curve_piece(Point from, const std::array<double, 6>& c, char end_code) {
  Piece piece;
  piece.p = c;
  piece.curve = true;
  piece.end_code = end_code;
  double mx = 0.0, my = 0.0;
  DMid_Bezier(from.x, from.y, c[0], c[1], c[2], c[3], c[4], c[5], 0.5, mx, my);
  piece.mid_code = DWindow_InOut(mx, my);
  return piece;
}

// A crossing point moved onto a window corner it all but touches.
Point onto_corner(const Window& w, Point q) {
  const double xs[2] = {w.l, w.r}, ys[2] = {w.b, w.t};
  for (double x : xs) {
    for (double y : ys) {
      if (near(q, Point{x, y}, w.snap)) return Point{x, y};
    }
  }
  return q;
}

// The crossing of the segment from a to q at parameter t and point p: that end
// of the segment when p is within a hair of it and it lies on the boundary,
// otherwise p, moved onto a window corner it all but touches.
Crossing snapped(const Window& w, Point a, Point q, double t, Point p) {
  if (near(p, a, w.snap) && code_of(a) == 'B') return {0.0, a};
  if (near(p, q, w.snap) && code_of(q) == 'B') return {1.0, q};
  return {t, onto_corner(w, p)};
}

// Adds the crossings of the segment a-q with the edge line u = at (u the x
// coordinate for a vertical edge, y for a horizontal one), lo <= v <= hi
// along it.  The arithmetic is exact where it can be: an end on the line is
// the crossing itself.
void edge_line_crossings(Clip_State& st, Point a, Point q, bool vertical, double at, double lo,
                         double hi) {
  const double ua = vertical ? a.x : a.y, uq = vertical ? q.x : q.y;
  const double va = vertical ? a.y : a.x, vq = vertical ? q.y : q.x;
  // The rounding of the interpolation below: a crossing this close to a
  // corner or to an end on the boundary is there.
  Window w = st.win;
  w.snap = 16.0 * std::numeric_limits<double>::epsilon() *
           std::max({1.0, std::fabs(ua), std::fabs(uq), std::fabs(va), std::fabs(vq), std::fabs(at),
                     std::fabs(lo), std::fabs(hi)});
  auto point = [&](double v) { return vertical ? Point{at, v} : Point{v, at}; };
  auto add = [&](double t, Point p) { st.crossings.push_back(snapped(w, a, q, t, p)); };
  const double da = ua - at, dq = uq - at;
  if (da == 0.0 && dq == 0.0) {   // along the edge line: the ends of the overlap
    const double v0 = std::max(std::min(va, vq), lo), v1 = std::min(std::max(va, vq), hi);
    if (v0 > v1) return;
    for (double v : {v0, v1}) add((v - va) / (vq - va), point(v));
    return;
  }
  if ((da < 0.0 && dq < 0.0) || (da > 0.0 && dq > 0.0)) return;
  double t, v;
  if (da == 0.0) {
    t = 0.0;
    v = va;
  } else if (dq == 0.0) {
    t = 1.0;
    v = vq;
  } else {
    t = da / (da - dq);
    v = va + t * (vq - va);
  }
  if (v < lo - w.snap || v > hi + w.snap) return;
  v = std::clamp(v, lo, hi);
  if (t == 0.0) {
    add(0.0, a);
  } else if (t == 1.0) {
    add(1.0, q);
  } else {
    add(t, point(v));
  }
}

void sort_crossings(Clip_State& st) {
  std::stable_sort(st.crossings.begin(), st.crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.t < b.t; });
}

// Whether the box [x0, x1] x [y0, y1] lies beyond one edge line of the
// window by more than m.
bool box_beyond_an_edge(const Window& w, double x0, double x1, double y0, double y1, double m) {
  return x1 < w.l - m || x0 > w.r + m || y1 < w.b - m || y0 > w.t + m;
}

// Whether the Bezier from p0 with controls and end c lies, with its control
// points, well inside the window or well beyond one edge line, so that it
// meets no edge.  "Well" is far beyond what DBezier_Segment_Intersect may
// make of a curve that does not meet an edge (the cubic term it drops as
// too small is below a millionth of the others).
bool curve_clear_of_edges(const Window& w, Point p0, const std::array<double, 6>& c) {
  const double xs[4] = {p0.x, c[0], c[2], c[4]}, ys[4] = {p0.y, c[1], c[3], c[5]};
  double m = 1.0 + std::fabs(w.l) + std::fabs(w.r) + std::fabs(w.b) + std::fabs(w.t);
  for (int i = 0; i < 4; ++i) m += std::fabs(xs[i]) + std::fabs(ys[i]);
  m *= 1e-4;
  const auto [x0, x1] = std::minmax({xs[0], xs[1], xs[2], xs[3]});
  const auto [y0, y1] = std::minmax({ys[0], ys[1], ys[2], ys[3]});
  const bool inside = x0 > w.l + m && x1 < w.r - m && y0 > w.b + m && y1 < w.t - m;
  return inside || box_beyond_an_edge(w, x0, x1, y0, y1, m);
}

// A Bezier segment from the current point with controls c1, c2 and end c3.
void split_curve(Clip_State& st, Point& current, const std::array<double, 6>& c) {
  const Window& w = st.win;
  const Point p0 = current;
  const Point p3{c[4], c[5]};
  const char e = code_of(p3);
  if (e == 'O') st.inside = false;

  st.crossings.clear();
  if (curve_clear_of_edges(w, p0, c)) {
    append_piece(st, curve_piece(p0, c, e));
    current = p3;
    return;
  }
  const std::array<std::array<double, 4>, 4> edges = {{{w.l, w.b, w.r, w.b},
                                                       {w.r, w.b, w.r, w.t},
                                                       {w.r, w.t, w.l, w.t},
                                                       {w.l, w.t, w.l, w.b}}};
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const std::array<double, 4>& ed = edges[k];
    std::int32_t n = 0;
    std::array<double, 3> t{}, s{}, x{}, y{};
    DBezier_Segment_Intersect(p0.x, p0.y, c[0], c[1], c[2], c[3], c[4], c[5], ed[0], ed[1], ed[2],
                              ed[3], n, t, s, x, y);
    if (n > 0) st.inside = false;
    for (std::int32_t i = 0; i < n; ++i) {
      // On its edge exactly; at a curve end or a corner when all but there.
      const Point at = (k % 2 == 1) ? Point{ed[0], std::clamp(y[i], w.b, w.t)}
                                    : Point{std::clamp(x[i], w.l, w.r), ed[1]};
      st.crossings.push_back(snapped(w, p0, p3, t[i], at));
    }
  }
  sort_crossings(st);

  if (st.crossings.empty()) {
    append_piece(st, curve_piece(p0, c, e));
    current = p3;
    return;
  }
  auto cut = [&](double t1, double t2) {
    std::array<double, 8> q{};
    DSub_Bezier(p0.x, p0.y, c[0], c[1], c[2], c[3], c[4], c[5], t1, t2, q[0], q[1], q[2], q[3],
                q[4], q[5], q[6], q[7]);
    return std::array<double, 6>{q[2], q[3], q[4], q[5], q[6], q[7]};
  };
  double t_prev = 0.0;
  for (const Crossing& cr : st.crossings) {
    // A crossing at the current point (a curve end, a corner met on two
    // edges, a double root) makes no piece.
    if (cr.t > 0.0 && t_prev < 1.0 && t_prev < cr.t && !(cr.at == current)) {
      std::array<double, 6> q = cut(t_prev, cr.t);
      q[4] = cr.at.x;
      q[5] = cr.at.y;
      append_piece(st, curve_piece(current, q, 'B'));
      current = cr.at;
      t_prev = cr.t;
    } else {
      t_prev = std::max(t_prev, cr.t);
    }
  }
  if (t_prev < 1.0 && !(current == p3)) append_piece(st, curve_piece(current, cut(t_prev, 1.0), e));
  current = p3;
}

// Whether the segment a-q lies beyond one edge line of the window by far
// more than the rounding of edge_line_crossings, which then finds nothing.
bool clearly_beyond_an_edge(const Window& w, Point a, Point q) {
  const double m = 1e-9 * (1.0 + std::fabs(a.x) + std::fabs(a.y) + std::fabs(q.x) + std::fabs(q.y) +
                           std::fabs(w.l) + std::fabs(w.r) + std::fabs(w.b) + std::fabs(w.t));
  return box_beyond_an_edge(w, std::min(a.x, q.x), std::max(a.x, q.x), std::min(a.y, q.y), std::max(a.y, q.y), m);
}

// A straight segment from the current point to q.
void split_line(Clip_State& st, Point& current, Point q) {
  if (q == current) return;
  const Window& w = st.win;
  const char e = code_of(q);
  const char here = st.pieces.empty() ? st.start_code : st.pieces.back().end_code;
  if (here != 'O' && e != 'O') {
    append_piece(st, line_piece(current, q, e));
    current = q;
    return;
  }
  st.inside = false;
  if (clearly_beyond_an_edge(w, current, q)) {
    append_piece(st, line_piece(current, q, e));
    current = q;
    return;
  }
  st.crossings.clear();
  edge_line_crossings(st, current, q, false, w.b, w.l, w.r);
  edge_line_crossings(st, current, q, true, w.r, w.b, w.t);
  edge_line_crossings(st, current, q, false, w.t, w.l, w.r);
  edge_line_crossings(st, current, q, true, w.l, w.b, w.t);
  sort_crossings(st);
  for (const Crossing& cr : st.crossings) {
    if (cr.at == current) continue;
    append_piece(st, line_piece(current, cr.at, 'B'));
    current = cr.at;
  }
  if (!(current == q)) append_piece(st, line_piece(current, q, e));
  current = q;
}

// Appends the piece to the open path.
void draw_piece(const Piece& piece) {
  if (piece.curve) {
    DCurve_To_L12(piece.p[0], piece.p[1], piece.p[2], piece.p[3], piece.p[4], piece.p[5]);
  } else {
    DLine_To_L12(piece.p[0], piece.p[1]);
  }
}

// Appends the piece run backwards, from its end to its start `from`.
void draw_piece_reversed(const Piece& piece, Point from) {
  if (piece.curve) {
    DCurve_To_L12(piece.p[2], piece.p[3], piece.p[0], piece.p[1], from.x, from.y);
  } else {
    DLine_To_L12(from.x, from.y);
  }
}

// Stroked, unfilled output: the visible runs as open level-1 paths.
void write_stroked(const Clip_State& st, bool closed) {
  bool open = false;
  if (in_or_on(st.start_code)) {
    DNew_L12_Path(1, st.start.x, st.start.y);
    open = true;
  }
  for (std::size_t k = 1; k <= st.pieces.size(); ++k) {
    const Piece& piece = st.pieces[k - 1];
    const char before = code_before(st, k);
    bool visible;
    if (piece.curve) {
      if (before == 'I' || piece.end_code == 'I') {
        visible = true;
      } else if (before == 'O' || piece.end_code == 'O') {
        visible = false;
      } else {
        visible = piece.mid_code == 'I';
      }
    } else {
      // Between two boundary points a straight piece lies inside; one that
      // does not was cut at a corner it passes a hair outside.
      visible = in_or_on(before) && in_or_on(piece.end_code) && piece.mid_code != 'O';
    }
    if (visible) {
      if (!open) {
        const Point s = piece_start(st, k);
        DNew_L12_Path(1, s.x, s.y);
        open = true;
      }
      draw_piece(piece);
    } else if (open) {
      DEnd_L12_Path(false, true, false);
      open = false;
    }
  }
  if (open) DEnd_L12_Path(st.inside && closed, true, false);
}

// ---------------------------------------------------------- the boundary --

// Perimeter coordinate of a point on (or next to) the window boundary, 0 to
// 4 counter-clockwise from the lower-left corner: the nearest edge (ties in
// the order bottom, right, top, left) and the fraction along it.  Equal points
// get equal coordinates, whether vertices or crossings.
double perimeter_of(const Window& w, Point q) {
  const double dist[4] = {std::fabs(q.y - w.b), std::fabs(q.x - w.r), std::fabs(q.y - w.t),
                          std::fabs(q.x - w.l)};
  int edge = 0;
  for (int k = 1; k < 4; ++k) {
    if (dist[k] < dist[edge]) edge = k;
  }
  const double width = w.r - w.l, height = w.t - w.b;
  double along = 0.0;
  switch (edge) {
    case 0: along = width > 0.0 ? (q.x - w.l) / width : 0.0; break;
    case 1: along = height > 0.0 ? (q.y - w.b) / height : 0.0; break;
    case 2: along = width > 0.0 ? (w.r - q.x) / width : 0.0; break;
    default: along = height > 0.0 ? (w.t - q.y) / height : 0.0; break;
  }
  const double p = static_cast<double>(edge) + std::clamp(along, 0.0, 1.0);
  return p >= 4.0 ? p - 4.0 : p;
}

Point corner_at(const Window& w, long n) {
  switch (((n % 4) + 4) % 4) {
    case 0: return {w.l, w.b};
    case 1: return {w.r, w.b};
    case 2: return {w.r, w.t};
    default: return {w.l, w.t};
  }
}

// Appends the corners passed when going d along the perimeter from p (d > 0
// counter-clockwise, d < 0 clockwise, whole turns included), then n.
void walk_perimeter(const Window& w, double p, double d, Point n) {
  if (d > 0.0) {
    for (long k = static_cast<long>(std::floor(p)) + 1; static_cast<double>(k) < p + d; ++k) {
      const Point c = corner_at(w, k);
      DLine_To_L12(c.x, c.y);
    }
  } else if (d < 0.0) {
    for (long k = static_cast<long>(std::ceil(p)) - 1; static_cast<double>(k) > p + d; --k) {
      const Point c = corner_at(w, k);
      DLine_To_L12(c.x, c.y);
    }
  }
  DLine_To_L12(n.x, n.y);
}

// The walk from s to n the given way round, never more than once round.
void boundary_walk(const Window& w, Point s, Point n, bool clockwise) {
  if (s == n) return;
  const double ps = perimeter_of(w, s), pn = perimeter_of(w, n);
  double d = clockwise ? ps - pn : pn - ps;
  if (d < 0.0) d += 4.0;
  walk_perimeter(w, ps, clockwise ? -d : d, n);
}

// The angle swept about the window centre from a to b along a straight line
// that misses the centre.
double turn(const Window& w, Point a, Point b) {
  const double ax = a.x - w.xc, ay = a.y - w.yc, bx = b.x - w.xc, by = b.y - w.yc;
  return std::atan2(ax * by - ay * bx, ax * bx + ay * by);
}

// The angle swept about the window centre by a piece lying outside the
// window or on its boundary.
double piece_turn(const Window& w, Point from, const Piece& piece) {
  if (!piece.curve) return turn(w, from, piece.end());
  const std::array<double, 6>& c = piece.p;
  auto at = [&](double t) {
    double x = 0.0, y = 0.0;
    DMid_Bezier(from.x, from.y, c[0], c[1], c[2], c[3], c[4], c[5], t, x, y);
    return Point{x, y};
  };
  // Steps of less than a radian, so that none is taken the wrong way round.
  double sum = 0.0;
  struct Step { double t0, t1; Point a, b; int depth; };
  std::vector<Step> todo;
  constexpr int kSteps = 8;
  Point prev = from;
  for (int i = 1; i <= kSteps; ++i) {
    const double t = static_cast<double>(i) / kSteps;
    const Point q = (i == kSteps) ? piece.end() : at(t);
    todo.push_back({static_cast<double>(i - 1) / kSteps, t, prev, q, 0});
    prev = q;
  }
  while (!todo.empty()) {
    const Step s = todo.back();
    todo.pop_back();
    const double a = turn(w, s.a, s.b);
    if (std::fabs(a) <= 1.0 || s.depth >= 40) {
      sum += a;
      continue;
    }
    const double tm = 0.5 * (s.t0 + s.t1);
    const Point m = at(tm);
    todo.push_back({s.t0, tm, s.a, m, s.depth + 1});
    todo.push_back({tm, s.t1, m, s.b, s.depth + 1});
  }
  return sum;
}

// The angle from the lower-left corner to the boundary point at perimeter
// coordinate p, seen from the centre: 0 to 2 pi, increasing with p (opposite
// corners lie half a turn apart).
double perimeter_angle(const Window& w, double p, Point q) {
  double a = std::atan2(q.y - w.yc, q.x - w.xc) - std::atan2(w.b - w.yc, w.l - w.xc);
  const double lo = (p < 2.0) ? -0.5 * kPi : 0.5 * kPi;
  while (a < lo) a += kTwo_Pi;
  while (a >= lo + kTwo_Pi) a -= kTwo_Pi;
  return a;
}

// ------------------------------------------------------------ filled paths --

// A run of inside pieces first..last (1-based, running on past m to 1):
// it enters the window at `entry` and leaves it at `exit`.
struct Chain {
  std::size_t first = 0, last = 0;
  Point entry{}, exit{};
  double p_entry = 0.0, p_exit = 0.0;
  double walk = 0.0;          // perimeter walk equivalent to the excursion after it
  std::size_t i_entry = 0, i_exit = 0;   // places in the sorted transitions
};

struct Transition {
  double p;
  std::size_t chain;
  bool entry;
};

// Whether piece k runs through the window: its midpoint is inside, or it
// lies on the boundary only by rounding (an end of it is inside).  A piece
// along the boundary, like one outside, belongs to an excursion.
bool inner(const Clip_State& st, std::size_t k) {
  const Piece& piece = st.pieces[k - 1];
  if (piece.mid_code == 'I') return true;
  return piece.mid_code == 'B' && (code_before(st, k) == 'I' || piece.end_code == 'I');
}

void draw_chain(const Clip_State& st, const Chain& c, bool forward) {
  const std::size_t m = st.pieces.size();
  const std::size_t count = (c.last + m - c.first) % m + 1;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t k = forward ? (c.first - 1 + i) % m + 1 : (c.last - 1 + m - i) % m + 1;
    if (forward) {
      draw_piece(st.pieces[k - 1]);
    } else {
      draw_piece_reversed(st.pieces[k - 1], piece_start(st, k));
    }
  }
}

// --- whether any two inside pieces meet, other than neighbours at their
// common point (curves taken as fine polygons).
struct Span {
  Point a, b;
  std::size_t seq;
  double x0, x1, y0, y1;
};

double orient(Point a, Point b, Point c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}
bool on_span(const Span& s, Point q) {
  return orient(s.a, s.b, q) == 0.0 && q.x >= s.x0 && q.x <= s.x1 && q.y >= s.y0 && q.y <= s.y1;
}
bool spans_meet(const Span& s, const Span& u) {
  const double o1 = orient(s.a, s.b, u.a), o2 = orient(s.a, s.b, u.b);
  const double o3 = orient(u.a, u.b, s.a), o4 = orient(u.a, u.b, s.b);
  if (((o1 < 0.0 && o2 > 0.0) || (o1 > 0.0 && o2 < 0.0)) &&
      ((o3 < 0.0 && o4 > 0.0) || (o3 > 0.0 && o4 < 0.0))) {
    return true;
  }
  return on_span(s, u.a) || on_span(s, u.b) || on_span(u, s.a) || on_span(u, s.b);
}

bool chains_meet(const Clip_State& st) {
  std::vector<Span> spans;
  const std::size_t m = st.pieces.size();
  std::size_t seq = 0;
  auto add = [&](Point a, Point b, std::size_t at) {
    spans.push_back({a, b, at, std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y),
                     std::max(a.y, b.y)});
  };
  for (std::size_t k = 1; k <= m; ++k) {
    const Piece& piece = st.pieces[k - 1];
    const Point from = piece_start(st, k);
    if (!inner(st, k)) {
      seq += 2;   // not a neighbour of what follows
      continue;
    }
    if (!piece.curve) {
      add(from, piece.end(), seq++);
      continue;
    }
    constexpr int kFlat = 16;
    Point prev = from;
    for (int i = 1; i <= kFlat; ++i) {
      Point q = piece.end();
      if (i < kFlat) {
        const std::array<double, 6>& c = piece.p;
        DMid_Bezier(from.x, from.y, c[0], c[1], c[2], c[3], c[4], c[5],
                    static_cast<double>(i) / kFlat, q.x, q.y);
      }
      if (!(q == prev)) add(prev, q, seq++);
      prev = q;
    }
  }
  const std::size_t total = seq;
  std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.x0 < b.x0; });
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const Span& s = spans[i];
    for (std::size_t j = i + 1; j < spans.size() && spans[j].x0 <= s.x1; ++j) {
      const Span& u = spans[j];
      if (u.y0 > s.y1 || u.y1 < s.y0) continue;
      const std::size_t lo = std::min(s.seq, u.seq), hi = std::max(s.seq, u.seq);
      const bool neighbours = (hi == lo + 1) || (lo == 0 && hi + 1 == total);
      if (neighbours) {
        // Only a fold back over the common point counts.
        const Span& first = (s.seq == lo) == (hi == lo + 1) ? s : u;
        const Span& second = (&first == &s) ? u : s;
        if (first.b == second.a) {
          if (on_span(first, second.b) || on_span(second, first.a)) return true;
          continue;
        }
      }
      if (spans_meet(s, u)) return true;
    }
  }
  return false;
}

// The filled, unstroked window rectangle.
void write_window(const Window& w) {
  DNew_L12_Path(1, w.l, w.b);
  DLine_To_L12(w.r, w.b);
  DLine_To_L12(w.r, w.t);
  DLine_To_L12(w.l, w.t);
  DLine_To_L12(w.l, w.b);
  DEnd_L12_Path(true, false, true);
}

// One path: the chains in their order, each excursion replaced by its
// equivalent walk along the boundary.  Its nonzero fill is the region.
void write_joined(const Clip_State& st, const std::vector<Chain>& chains, bool stroke) {
  const Window& w = st.win;
  DNew_L12_Path(1, chains[0].entry.x, chains[0].entry.y);
  for (std::size_t c = 0; c < chains.size(); ++c) {
    draw_chain(st, chains[c], true);
    const Chain& next = chains[(c + 1) % chains.size()];
    walk_perimeter(w, chains[c].p_exit, chains[c].walk, next.entry);
  }
  DEnd_L12_Path(true, stroke, true);
}

// Hands the level-2 path in slot s on unchanged as a level-1 path.
void write_as_it_is(std::int32_t s) {
  ai_paths().move_slot(s, 1);
  DWrite_L1_Paths();
}

// A path that is a single point: written when the point lies in the window,
// dropped otherwise.
void write_point_path(std::int32_t s, char code) {
  if (in_or_on(code)) {
    write_as_it_is(s);
    return;
  }
  ai_paths().release_slot(s);
}

// Whether no piece of the path has its midpoint outside the window.
bool lies_in_window(const Clip_State& st) {
  return std::none_of(st.pieces.begin(), st.pieces.end(), [](const Piece& p) { return p.mid_code == 'O'; });
}

// The chains of a path that leaves the window, in the order of their first
// pieces: each a longest run of inner pieces, with the points where it
// enters and leaves the window and their perimeter coordinates.
std::vector<Chain> chains_of(const Clip_State& st) {
  const std::size_t m = st.pieces.size();
  std::vector<Chain> chains;
  for (std::size_t k = 1; k <= m; ++k) {
    const std::size_t prev = (k == 1) ? m : k - 1;
    if (!inner(st, k) || inner(st, prev)) continue;
    Chain c;
    c.first = c.last = k;
    while (inner(st, c.last % m + 1)) c.last = c.last % m + 1;
    c.entry = piece_start(st, c.first);
    c.exit = st.pieces[c.last - 1].end();
    c.p_entry = perimeter_of(st.win, c.entry);
    c.p_exit = perimeter_of(st.win, c.exit);
    chains.push_back(c);
  }
  return chains;
}

// The angle swept about the window centre by the whole path, for a path
// that never enters the window: a whole number of turns.
double path_sweep(const Clip_State& st) {
  double sweep = 0.0;
  for (std::size_t k = 1; k <= st.pieces.size(); ++k) {
    sweep += piece_turn(st.win, piece_start(st, k), st.pieces[k - 1]);
  }
  return sweep;
}

// Each chain's walk: the signed perimeter distance from its exit to the next
// chain's entry (the first after the last) that turns as far round the
// window centre as the excursion between them does.
void set_walks(const Clip_State& st, std::vector<Chain>& chains) {
  const Window& w = st.win;
  const std::size_t m = st.pieces.size();
  for (std::size_t c = 0; c < chains.size(); ++c) {
    Chain& ch = chains[c];
    const Chain& next = chains[(c + 1) % chains.size()];
    double sweep = 0.0;
    for (std::size_t k = ch.last % m + 1; k != next.first; k = k % m + 1) {
      sweep += piece_turn(w, piece_start(st, k), st.pieces[k - 1]);
    }
    const double along = perimeter_angle(w, next.p_entry, next.entry) -
                         perimeter_angle(w, ch.p_exit, ch.exit);
    const double turns = static_cast<double>(std::lround((sweep - along) / kTwo_Pi));
    ch.walk = next.p_entry - ch.p_exit + 4.0 * turns;
  }
}

// The chain ends in perimeter order (ends at one coordinate in chain order,
// entry first), each chain told its places among them.
std::vector<Transition> transitions_of(std::vector<Chain>& chains) {
  std::vector<Transition> tr;
  for (std::size_t c = 0; c < chains.size(); ++c) {
    tr.push_back({chains[c].p_entry, c, true});
    tr.push_back({chains[c].p_exit, c, false});
  }
  std::stable_sort(tr.begin(), tr.end(), [](const Transition& x, const Transition& y) { return x.p < y.p; });
  for (std::size_t j = 0; j < tr.size(); ++j) {
    (tr[j].entry ? chains[tr[j].chain].i_entry : chains[tr[j].chain].i_exit) = j;
  }
  return tr;
}

// The winding number next to each stretch of boundary between the sorted
// transitions (stretch j runs from transition j to j + 1, the last back
// round to the first), from the chains' walks.  False when two transitions
// share a coordinate, or rounding broke the rules the numbers keep; the
// region is then written as the joined path.
bool find_windings(const std::vector<Transition>& tr, const std::vector<Chain>& chains,
                   std::vector<long>& wind) {
  const std::size_t n = tr.size();
  for (std::size_t j = 0; j < n; ++j) {
    if (tr[j].p == tr[(j + 1) % n].p) return false;
  }
  wind.assign(n, 0);
  for (std::size_t j = 0; j < n; ++j) {
    const double lo = tr[j].p, hi = (j + 1 < n) ? tr[j + 1].p : tr[0].p + 4.0;
    const double q = 0.5 * (lo + hi);
    long sum = 0;
    for (const Chain& c : chains) {
      sum += std::lround(std::floor((c.p_exit + c.walk - q) / 4.0) - std::floor((c.p_exit - q) / 4.0));
    }
    wind[j] = sum;
  }
  // Crossing a chain end changes the winding number by one, and a chain
  // that meets no other has the same winding on its left at both ends (and
  // on its right).
  for (std::size_t j = 0; j < n; ++j) {
    if (wind[j] != wind[(j + n - 1) % n] + (tr[j].entry ? -1 : 1)) return false;
  }
  for (const Chain& c : chains) {
    if (wind[(c.i_entry + n - 1) % n] != wind[c.i_exit]) return false;
  }
  return true;
}

// The winding number on the left and on the right of a chain.
long left_of(const Chain& c, const std::vector<long>& wind) {
  return wind[(c.i_entry + wind.size() - 1) % wind.size()];
}
long right_of(const Chain& c, const std::vector<long>& wind) { return wind[c.i_entry]; }

// The place of the first transition after `from` the given way round that
// bounds a stretch of zero winding on the far side of it (`from` itself when
// there is none).
std::size_t next_zero_stretch(const std::vector<long>& wind, std::size_t from, bool ccw) {
  const std::size_t n = wind.size();
  std::size_t j = from;
  do {
    j = ccw ? (j + 1) % n : (j + n - 1) % n;
  } while (wind[ccw ? j : (j + n - 1) % n] != 0 && j != from);
  return j;
}

// One polygon from the entry of chain c0, which has zero winding on exactly
// one side: the chains, each run the way that keeps the region on the same
// side, joined by the boundary stretches of nonzero winding, until the walk
// comes back to c0's entry; marks the chains it draws as traced.
void trace_polygon(const Clip_State& st, const std::vector<Chain>& chains, const std::vector<Transition>& tr,
                   const std::vector<long>& wind, std::size_t c0, std::vector<bool>& traced, bool stroke) {
  // The region lies left of the starting chain: go on counter-clockwise.
  const bool ccw = right_of(chains[c0], wind) == 0;
  DNew_L12_Path(1, chains[c0].entry.x, chains[c0].entry.y);
  std::size_t c = c0;
  bool forward = true;
  for (std::size_t guard = 0; guard <= chains.size(); ++guard) {
    draw_chain(st, chains[c], forward);
    traced[c] = true;
    const std::size_t from = forward ? chains[c].i_exit : chains[c].i_entry;
    const Transition& at = tr[next_zero_stretch(wind, from, ccw)];
    const Chain& next = chains[at.chain];
    const Point to = at.entry ? next.entry : next.exit;
    double d = ccw ? at.p - tr[from].p : tr[from].p - at.p;
    if (d <= 0.0) d += 4.0;
    walk_perimeter(st.win, tr[from].p, ccw ? d : -d, to);
    c = at.chain;
    forward = at.entry;
    if (c == c0 && forward) break;
  }
  DEnd_L12_Path(true, stroke, true);
}

// The region of chains that do not cross, as polygons: one from every chain
// with zero winding on one side that no earlier polygon drew (with a warning
// past kPolygon_Count of them); the window rectangle when no chain has such
// a side and the boundary has nonzero winding.
void trace_region(const Clip_State& st, const std::vector<Chain>& chains, const std::vector<Transition>& tr,
                  const std::vector<long>& wind, bool stroke) {
  std::vector<bool> traced(chains.size(), false);
  bool any_edge = false;
  int polygons = 0;
  for (std::size_t c0 = 0; c0 < chains.size(); ++c0) {
    const bool on_edge = (left_of(chains[c0], wind) == 0) != (right_of(chains[c0], wind) == 0);
    if (!on_edge) continue;
    any_edge = true;
    if (traced[c0]) continue;
    if (polygons == kPolygon_Count) {
      rt::write_record(ff::format(
          "(' WARNING: A filled path needs more than ',I2,' polygons, in DProcess_L2_Paths.')",
          {kPolygon_Count}));
      rt::write_record("");
    }
    ++polygons;
    trace_polygon(st, chains, tr, wind, c0, traced, stroke);
  }
  if (!any_edge && wind[0] != 0) write_window(st.win);
}

// Filled output: the part of the filled region that lies in the window, as
// closed polygons.  A path in the window is written as it is; one that
// never enters it gives the window rectangle when it winds round the window
// centre, nothing otherwise; the rest is traced from its chains, or written
// as their joined path where chains cross or the windings are unclear.
// Stops when the chain ends pass the transition limit.
void write_filled(Clip_State& st) {
  if (lies_in_window(st)) {
    write_as_it_is(st.source);
    return;
  }
  std::vector<Chain> chains = chains_of(st);
  if (chains.empty()) {
    if (std::lround(path_sweep(st) / kTwo_Pi) != 0) write_window(st.win);
    return;
  }
  if (2 * chains.size() > static_cast<std::size_t>(kInout_List_Limit)) {
    Traceback_With(" ERROR: Increase parameter inout_list_limit.");
  }
  set_walks(st, chains);
  const bool stroke = ai_paths().path_stroke(st.source);
  const std::vector<Transition> tr = transitions_of(chains);
  std::vector<long> wind;
  if (!find_windings(tr, chains, wind) || chains_meet(st)) {
    write_joined(st, chains, stroke);
    return;
  }
  trace_region(st, chains, tr, wind, stroke);
}

// Paths reduced from the map levels arrive here without passing the
// level-2 entry checks: every coordinate of slot s must be printable.
void require_usable(const ai_Paths& a, std::int32_t s) {
  for (std::int32_t k = 0; k <= a.point_count(s); ++k) {
    const std::array<double, 6>& q = a.point(s, k);
    ai_require_usable("DProcess_L2_Paths", {q[0], q[1]});
    if (k > 0 && a.curve(s, k)) ai_require_usable("DProcess_L2_Paths", {q[2], q[3], q[4], q[5]});
  }
}

// The level-2 path of slot s, with points after its start, split into
// classified pieces in st, a fill's missing closing side included, with a
// working slot taken for it.
void split_path(Clip_State& st, std::int32_t s) {
  ai_Paths& a = ai_paths();
  st.source = s;
  st.start = Point{a.point(s, 0)[0], a.point(s, 0)[1]};
  st.work = a.take_working_slot(s, {st.start.x, st.start.y, 0, 0, 0, 0});
  st.win = window();
  st.start_code = code_of(st.start);
  st.inside = in_or_on(st.start_code);
  st.pieces.clear();
  Point current = st.start;
  for (std::int32_t k = 1; k <= a.point_count(s); ++k) {
    const std::array<double, 6>& q = a.point(s, k);
    if (a.curve(s, k)) {
      split_curve(st, current, q);
    } else {
      split_line(st, current, Point{q[0], q[1]});
    }
  }
  // A fill closes the path: the closing side, when it is missing, counts.
  if (a.path_fill(s) && !(current == st.start)) split_line(st, current, st.start);
}

// Clips the level-2 path of slot s, which has points after its start, and
// writes what is visible; frees its slot and the working slot.
void clip_path(Clip_State& st, std::int32_t s) {
  ai_Paths& a = ai_paths();
  split_path(st, s);
  if (!a.path_fill(s)) {
    write_stroked(st, a.path_closed(s));
  } else if (st.pieces.empty()) {   // a single point, repeated
    write_point_path(s, st.start_code);
  } else {
    write_filled(st);
  }
  if (a.path_level(s) == 2) a.release_slot(s);
  a.release_slot(st.work);
}

}  // namespace

void DProcess_L2_Paths() {
  ai_Paths& a = ai_paths();
  Clip_State st;
  while (a.level_count(2) > 0) {
    const std::int32_t s = DFind_Path_at_Level(2);
    require_usable(a, s);
    if (a.point_count(s) == 0) {
      write_point_path(s, DWindow_InOut(a.point(s, 0)[0], a.point(s, 0)[1]));
      continue;
    }
    clip_path(st, s);
    DWrite_L1_Paths();
  }
}

void DTrace_Window(double x1, double y1, bool clockwise, double x2, double y2) {
  boundary_walk(window(), Point{x1, y1}, Point{x2, y2}, clockwise);
}
