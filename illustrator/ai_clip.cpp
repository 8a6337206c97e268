// Clipping of level-2 paths to the map window.  Every segment of a level-2
// path is split at its crossings with the window edges into pieces, each
// classified by the InOut codes of its end point and its midpoint.  Stroked
// paths are then written as their visible runs; filled paths are rebuilt as
// closed polygons that follow the window boundary where the region leaves the
// window.
#include "illustrator/ai_clip.hpp"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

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

struct Point {
  double x, y;
  bool operator==(const Point&) const = default;
};

// One piece of the split path: its segment (a straight end point, or the two
// control points and the end of a curve) and its classification.
struct Piece {
  std::array<double, 6> p{};   // x, y, 0, 0, 0, 0  or  x1, y1, x2, y2, x3, y3
  bool curve = false;
  char end_code = 'O';         // InOut code of the end point ('B' at a crossing)
  char mid_code = 'O';         // InOut code of the midpoint
  double perim = 0.0;          // perimeter coordinate of a crossing
  bool perim_from_crossing = false;
  Point end() const { return curve ? Point{p[4], p[5]} : Point{p[0], p[1]}; }
};

// Working state of one call that clips the level-2 paths.  The working slot
// is reserved in the store while a path is clipped; its pieces are kept here
// with their classification.
struct Clip_State {
  std::int32_t source = 0;       // the level-2 slot
  std::int32_t work = 0;         // the reserved working slot
  Point start{};
  char start_code = 'O';
  bool inside = false;
  std::vector<Piece> pieces;     // pieces 1..m are pieces[0..m-1]
  // Crossing list of the segment being split.
  std::vector<double> key, perim, cx, cy;
};

// The four window edges in perimeter order: bottom, right, top, left.
struct Edge {
  double ax, ay, bx, by;
};
std::array<Edge, 4> window_edges() {
  const ai_Page& pg = ai_page();
  const double l = pg.ai_window_left, r = pg.ai_window_right;
  const double b = pg.ai_window_bottom, t = pg.ai_window_top;
  return {Edge{l, b, r, b}, Edge{r, b, r, t}, Edge{r, t, l, t}, Edge{l, t, l, b}};
}

char code_of(Point q) { return DWindow_InOut(q.x, q.y); }
bool in_or_on(char code) { return code == 'I' || code == 'B'; }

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

Piece line_piece(Point from, Point to, char end_code, double perim, bool from_crossing) {
  Piece piece;
  piece.p = {to.x, to.y, 0.0, 0.0, 0.0, 0.0};
  piece.end_code = end_code;
  piece.mid_code = DWindow_InOut(0.5 * (from.x + to.x), 0.5 * (from.y + to.y));
  piece.perim = perim;
  piece.perim_from_crossing = from_crossing;
  return piece;
}

Piece curve_piece(Point from, const std::array<double, 6>& c, char end_code, double perim,
                  bool from_crossing) {
  Piece piece;
  piece.p = c;
  piece.curve = true;
  piece.end_code = end_code;
  double mx = 0.0, my = 0.0;
  DMid_Bezier(from.x, from.y, c[0], c[1], c[2], c[3], c[4], c[5], 0.5, mx, my);
  piece.mid_code = DWindow_InOut(mx, my);
  piece.perim = perim;
  piece.perim_from_crossing = from_crossing;
  return piece;
}

void clear_crossings(Clip_State& st) {
  st.key.clear();
  st.perim.clear();
  st.cx.clear();
  st.cy.clear();
}
void add_crossing(Clip_State& st, double key, double perim, double x, double y) {
  st.key.push_back(key);
  st.perim.push_back(perim);
  st.cx.push_back(x);
  st.cy.push_back(y);
}
void sort_crossings(Clip_State& st) {
  const auto n = static_cast<std::int32_t>(st.key.size());
  if (n >= 2) DSort_Ascending(n, st.key, st.perim, st.cx, st.cy);
}

// A Bezier segment from the current point with controls c1, c2 and end c3.
void split_curve(Clip_State& st, Point& current, const std::array<double, 6>& c) {
  const Point p0 = current;
  const Point p3{c[4], c[5]};
  const char e = code_of(p3);
  if (e == 'O') st.inside = false;

  clear_crossings(st);
  const std::array<Edge, 4> edges = window_edges();
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const Edge& ed = edges[k];
    std::int32_t n = 0;
    std::array<double, 3> t{}, s{}, x{}, y{};
    DBezier_Segment_Intersect(p0.x, p0.y, c[0], c[1], c[2], c[3], c[4], c[5], ed.ax, ed.ay, ed.bx,
                              ed.by, n, t, s, x, y);
    for (std::int32_t i = 0; i < n; ++i) add_crossing(st, t[i], static_cast<double>(k) + s[i], x[i], y[i]);
    if (n > 0) st.inside = false;
  }
  sort_crossings(st);

  if (st.key.empty()) {
    append_piece(st, curve_piece(p0, c, e, 0.0, false));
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
  for (std::size_t m = 0; m < st.key.size(); ++m) {
    const double t_m = st.key[m];
    if (!(t_m <= 0.0 || t_prev >= 1.0 || t_prev >= t_m)) {
      const std::array<double, 6> q = cut(t_prev, t_m);
      append_piece(st, curve_piece(current, q, 'B', st.perim[m], true));
      current = Point{q[4], q[5]};
    }
    t_prev = t_m;
  }
  const double t_last = st.key.back();
  if (t_last < 1.0) append_piece(st, curve_piece(current, cut(t_last, 1.0), e, 0.0, false));
  current = p3;
}

// A straight segment from the current point to q.
void split_line(Clip_State& st, Point& current, Point q) {
  const char e = code_of(q);
  const char here = st.pieces.empty() ? st.start_code : st.pieces.back().end_code;
  if (here != 'O' && e != 'O') {
    append_piece(st, line_piece(current, q, e, 0.0, false));
    current = q;
    return;
  }
  st.inside = false;
  clear_crossings(st);
  const std::array<Edge, 4> edges = window_edges();
  for (std::size_t k = 0; k < edges.size(); ++k) {
    const Edge& ed = edges[k];
    std::int32_t n = 0;
    double xa = 0, ya = 0, xb = 0, yb = 0, t1a = 0, t2a = 0, t1b = 0, t2b = 0;
    DSegments_Intersect(current.x, current.y, q.x, q.y, ed.ax, ed.ay, ed.bx, ed.by, n, xa, ya, xb,
                        yb, t1a, t2a, t1b, t2b);
    auto dist2 = [&](double x, double y) {
      return (x - current.x) * (x - current.x) + (y - current.y) * (y - current.y);
    };
    if (n >= 1) add_crossing(st, dist2(xa, ya), static_cast<double>(k) + t2a, xa, ya);
    if (n == 2) add_crossing(st, dist2(xb, yb), static_cast<double>(k) + t2b, xb, yb);
  }
  sort_crossings(st);
  for (std::size_t m = 0; m < st.key.size(); ++m) {
    const Point cross{st.cx[m], st.cy[m]};
    if (cross == current) continue;
    append_piece(st, line_piece(current, cross, 'B', st.perim[m], true));
    current = cross;
  }
  if (!(current == q)) append_piece(st, line_piece(current, q, e, 0.0, false));
  current = q;
}

// Appends piece k to the open path.
void draw_piece(const Piece& piece) {
  if (piece.curve) {
    DCurve_To_L12(piece.p[0], piece.p[1], piece.p[2], piece.p[3], piece.p[4], piece.p[5]);
  } else {
    DLine_To_L12(piece.p[0], piece.p[1]);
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
      visible = in_or_on(before) && in_or_on(piece.end_code);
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

// ------------------------------------------------------------ filled paths --

// Boundary code of a point within 1 point of the window boundary, 0 to 7
// clockwise from the lower-left corner; even codes are corners.
int boundary_code(Point q) {
  const ai_Page& pg = ai_page();
  if (q.x <= pg.ai_window_left + 1.0 && q.y <= pg.ai_window_bottom + 1.0) return 0;
  if (q.x <= pg.ai_window_left + 1.0 && q.y >= pg.ai_window_top - 1.0) return 2;
  if (q.x <= pg.ai_window_left + 1.0) return 1;
  if (q.x >= pg.ai_window_right - 1.0 && q.y <= pg.ai_window_bottom + 1.0) return 6;
  if (q.x >= pg.ai_window_right - 1.0 && q.y >= pg.ai_window_top - 1.0) return 4;
  if (q.x >= pg.ai_window_right - 1.0) return 5;
  if (std::fabs(q.y - pg.ai_window_top) < std::fabs(q.y - pg.ai_window_bottom)) return 3;
  return 7;
}

void append_corner(int code) {
  const ai_Page& pg = ai_page();
  switch (((code % 8) + 8) % 8) {
    case 0: DLine_To_L12(pg.ai_window_left, pg.ai_window_bottom); break;
    case 2: DLine_To_L12(pg.ai_window_left, pg.ai_window_top); break;
    case 4: DLine_To_L12(pg.ai_window_right, pg.ai_window_top); break;
    case 6: DLine_To_L12(pg.ai_window_right, pg.ai_window_bottom); break;
    default: break;   // an edge: no corner
  }
}

// Walks the window boundary from s to n, appending the corners met and n.
void boundary_walk(Point s, Point n, bool clockwise) {
  if (s == n) return;
  if (std::fabs(n.x - s.x) < 1.0 && std::fabs(n.y - s.y) < 1.0) {
    DLine_To_L12(n.x, n.y);
    return;
  }
  const ai_Page& pg = ai_page();
  int a = boundary_code(s), b = boundary_code(n);
  const double c = (n.x - s.x) * (s.y - pg.ai_window_y_center) -
                   (s.x - pg.ai_window_x_center) * (n.y - s.y);
  if (!clockwise) {
    if (a < b || (a == b && a % 2 == 1 && c > 0.0)) a += 8;
    for (int code = a - 1; code >= b + 1; --code) append_corner(code);
  } else {
    if (b < a || (a == b && a % 2 == 1 && c < 0.0)) b += 8;
    for (int code = a + 1; code <= b - 1; ++code) append_corner(code);
  }
  DLine_To_L12(n.x, n.y);
}

// Perimeter coordinate of a point on the boundary: the nearest edge (ties in
// the order bottom, right, top, left) and the parameter along it.
double perimeter_of(Point q) {
  const ai_Page& pg = ai_page();
  const double l = pg.ai_window_left, r = pg.ai_window_right;
  const double b = pg.ai_window_bottom, t = pg.ai_window_top;
  const double dist[4] = {std::fabs(q.y - b), std::fabs(q.x - r), std::fabs(q.y - t),
                          std::fabs(q.x - l)};
  int edge = 0;
  for (int k = 1; k < 4; ++k) {
    if (dist[k] < dist[edge]) edge = k;
  }
  const double width = r - l, height = t - b;
  double along = 0.0;
  switch (edge) {
    case 0: along = width > 0.0 ? (q.x - l) / width : 0.0; break;
    case 1: along = height > 0.0 ? (q.y - b) / height : 0.0; break;
    case 2: along = width > 0.0 ? (r - q.x) / width : 0.0; break;
    default: along = height > 0.0 ? (t - q.y) / height : 0.0; break;
  }
  along = along < 0.0 ? 0.0 : (along > 1.0 ? 1.0 : along);
  return static_cast<double>(edge) + along;
}

bool polygon_closes(Point n, Point first) {
  return std::fabs(n.x - first.x) <= 1.0 && std::fabs(n.y - first.y) <= 1.0;
}

// The filled, unstroked window rectangle.
void write_window() {
  const ai_Page& pg = ai_page();
  DNew_L12_Path(1, pg.ai_window_left, pg.ai_window_bottom);
  DLine_To_L12(pg.ai_window_right, pg.ai_window_bottom);
  DLine_To_L12(pg.ai_window_right, pg.ai_window_top);
  DLine_To_L12(pg.ai_window_left, pg.ai_window_top);
  DLine_To_L12(pg.ai_window_left, pg.ai_window_bottom);
  DEnd_L12_Path(true, false, true);
}

void close_leftover(bool stroke) {
  rt::write_record(" WARNING: A filled path did not close as expected, in DProcess_L2_Paths.");
  rt::write_record("");
  DEnd_L12_Path(true, stroke, true);
}

// Filled output: the part of the filled region that lies in the window, as
// closed polygons.
void write_filled(Clip_State& st) {
  ai_Paths& a = ai_paths();
  const std::int32_t s = st.source;
  const std::size_t m = st.pieces.size();
  bool any_out = false, any_in = false;
  for (const Piece& piece : st.pieces) {
    if (piece.mid_code == 'O') {
      any_out = true;
    } else {
      any_in = true;
    }
  }
  if (!any_out) {   // the path lies in the window: written as it is
    a.move_slot(s, 1);
    DWrite_L1_Paths();
    return;
  }
  if (!any_in) {    // the window may lie inside the path
    const ai_Page& pg = ai_page();
    if (DPath_InOut(pg.ai_window_x_center, pg.ai_window_y_center, s) == 'I') write_window();
    return;
  }

  double area = 0.0;
  bool negative = false;
  DPath_Area(s, area, negative);

  // Transitions between inside and outside pieces, at the end of piece i.
  std::vector<double> tp, tx, ty;
  auto is_in = [&](std::size_t k) { return st.pieces[k - 1].mid_code != 'O'; };
  for (std::size_t i = 1; i <= m; ++i) {
    const std::size_t next = (i == m) ? 1 : i + 1;
    if (is_in(i) == is_in(next)) continue;
    if (static_cast<std::int32_t>(tp.size()) >= kInout_List_Limit) {
      Traceback_With(" ERROR: Increase parameter inout_list_limit.");
    }
    const Piece& piece = st.pieces[i - 1];
    const Point at = piece.end();
    tp.push_back(piece.perim_from_crossing ? piece.perim : perimeter_of(at));
    tx.push_back(at.x);
    ty.push_back(at.y);
  }
  if (negative) {
    for (double& p : tp) p = 4.0 - p;
  }
  if (tp.size() > 2) DSort_Ascending(static_cast<std::int32_t>(tp.size()), tp, tx, ty);

  std::vector<bool> used(m + 1, false);
  for (std::size_t k = 1; k <= m; ++k) used[k] = !is_in(k);

  const bool stroke = a.ai_path_stroke[s];
  bool open = false;
  Point first{};
  int polygons = 0;
  bool warned = false;
  for (;;) {
    std::size_t k = 0;
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t prev = (j == 1) ? m : j - 1;
      if (!used[j] && is_in(j) && !is_in(prev)) {
        k = j;
        break;
      }
    }
    if (k == 0) break;
    if (polygons == kPolygon_Count && !warned) {
      rt::write_record(ff::format(
          "(' WARNING: A filled path needs more than ',I2,' polygons, in DProcess_L2_Paths.')",
          {kPolygon_Count}));
      rt::write_record("");
      warned = true;
    }
    ++polygons;

    bool progress = false;
    bool append = false;
    for (std::size_t step = 0; step < m; ++step) {
      const std::size_t p = (k - 1 + step) % m + 1;
      const Point from = piece_start(st, p);
      if (is_in(p)) {
        if (open) {
          if (std::fabs(from.x - a.ai_last_x) <= 1.0 && std::fabs(from.y - a.ai_last_y) <= 1.0) {
            append = true;
          }
        } else {
          DNew_L12_Path(1, from.x, from.y);
          open = true;
          first = from;
          append = true;
        }
        if (append) {
          draw_piece(st.pieces[p - 1]);
          if (!used[p]) progress = true;
          used[p] = true;
        }
      } else if (append) {
        std::size_t found = tp.size();
        for (std::size_t i = 0; i < tp.size(); ++i) {
          if (tx[i] == from.x && ty[i] == from.y) {
            found = i;
            break;
          }
        }
        if (found == tp.size()) Traceback_With(" ERROR: Boundary point not found in ordered list.");
        const std::size_t after = (found + 1 == tp.size()) ? 0 : found + 1;
        const Point n{tx[after], ty[after]};
        boundary_walk(from, n, negative);
        append = false;
        if (polygon_closes(n, first)) {
          DEnd_L12_Path(true, stroke, true);
          open = false;
          break;
        }
      }
    }
    // A path left open that no piece could join: close it and go on, so the
    // search for the next polygon always advances.
    if (!progress && open) {
      close_leftover(stroke);
      open = false;
    }
  }
  if (open) close_leftover(stroke);
}

}  // namespace

void DProcess_L2_Paths() {
  ai_Paths& a = ai_paths();
  Clip_State st;
  while (a.ai_level_count[2] > 0) {
    const std::int32_t s = DFind_Path_at_Level(2);
    const Point start{a.ai_points[s][0][0], a.ai_points[s][0][1]};
    if (a.ai_point_count[s] == 0) {
      if (in_or_on(code_of(start))) {
        a.move_slot(s, 1);
        DWrite_L1_Paths();
      } else {
        a.release_slot(s);
      }
      continue;
    }

    const std::int32_t w = DFind_Free_Slot();
    a.claim_slot(w, -1);
    a.ai_path_closed[w] = a.ai_path_closed[s];
    a.ai_path_stroke[w] = a.ai_path_stroke[s];
    a.ai_path_fill[w] = a.ai_path_fill[s];
    a.set_point(w, 0, {start.x, start.y, 0, 0, 0, 0}, false);
    a.ai_point_count[w] = 0;

    st.source = s;
    st.work = w;
    st.start = start;
    st.start_code = code_of(start);
    st.inside = in_or_on(st.start_code);
    st.pieces.clear();

    Point current = start;
    const std::int32_t count = a.ai_point_count[s];
    for (std::int32_t k = 1; k <= count; ++k) {
      const std::array<double, 6>& q = a.ai_points[s][k];
      if (a.ai_curve[s][k]) {
        split_curve(st, current, q);
      } else {
        split_line(st, current, Point{q[0], q[1]});
      }
    }

    if (a.ai_path_fill[s]) {
      write_filled(st);
    } else {
      write_stroked(st, a.ai_path_closed[s]);
    }

    if (a.ai_path_level[s] == 2) a.release_slot(s);
    a.release_slot(w);
    DWrite_L1_Paths();
  }
}

void DTrace_Window(double x1, double y1, bool clockwise, double x2, double y2) {
  boundary_walk(Point{x1, y1}, Point{x2, y2}, clockwise);
}
