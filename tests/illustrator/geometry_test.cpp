/*
 * Runs the plane-geometry routines on inputs whose answers can be worked by hand: segments,
 * cubics, Beziers, circles, sorting, the map window and stored paths. Beyond values, the tests pin
 * the order of roots, which outputs stay untouched and how the message of a refused call begins.
 * Counts start at -1, so a routine that fails to set its count shows up. Most tests only call a
 * function and read its outputs. The window test sets the shared map window first, and the path
 * tests store paths through ai_paths() and then name them by slot number.
 */
#include "illustrator/ai_geometry.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "illustrator/ai_page.hpp"
#include "illustrator/ai_paths.hpp"
#include "tests/support/console_capture.hpp"

namespace {

constexpr double kUnset = -777.0;   // marks outputs a routine must leave alone

// One row: the two segments by their end points, then the expected count and outputs in call
// order. t1 runs along the first segment and t2 along the second; a and b are the two possible
// points. In "collinear overlap", x 0..2 against 1..3 meets from x = 1 (t1a 0.5, t2a 0) to x = 2
// (t1b 1, t2b 0.5).
struct SegmentCase {
  const char* name;
  double x1, y1, x2, y2, x3, y3, x4, y4;
  int n;
  double xa, ya, xb, yb, t1a, t2a, t1b, t2b;
};

// The outputs follow three patterns. Lines that are not parallel set t1a and t2a even on a miss,
// zero t1b and t2b, leave b alone and set a only on a hit. Parallel lines write every output, with
// zeros where there is no point. A zero-length segment sets only the count, to 0.
TEST(SegmentsIntersect, CasesAndWhichOutputsAreSet) {
  const double u = kUnset;
  const SegmentCase cases[] = {
      {"unit-square diagonals", 0, 0, 1, 1, 0, 1, 1, 0, 1, 0.5, 0.5, u, u, 0.5, 0.5, 0, 0},
      {"crossing outside both", 0, 0, 1, 0, 2, -1, 2, 1, 0, u, u, u, u, 2, 0.5, 0, 0},
      {"vertical against horizontal", 1, -1, 1, 1, 0, 0, 2, 0, 1, 1, 0, u, u, 0.5, 0.5, 0, 0},
      {"collinear overlap", 0, 0, 2, 0, 1, 0, 3, 0, 2, 1, 0, 2, 0, 0.5, 0, 1, 0.5},
      {"collinear touch", 0, 0, 1, 0, 1, 0, 2, 0, 1, 1, 0, 0, 0, 1, 0, 0, 0},
      {"collinear touch, reversed", 1, 0, 2, 0, 0, 0, 1, 0, 1, 1, 0, 0, 0, 0, 1, 0, 0},
      {"collinear apart", 0, 0, 1, 0, 2, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"parallel one apart", 0, 0, 1, 0, 0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      // Segments that cross at a small angle have their crossing, however
      // small the angle; nearly vertical ones too.
      {"crossing at 1e-6 rad", 0, 0, 2, 0, 0, -1e-6, 2, 1e-6, 1, 1, 0, u, u, 0.5, 0.5, 0, 0},
      {"both nearly vertical, crossing", 0, 0, 1e-5, 1, 1e-5, 0, 0, 1, 1, 5e-6, 0.5, u, u, 0.5, 0.5, 0, 0},
      {"collinear diagonal overlap", 0, 0, 2, 2, 1, 1, 3, 3, 2, 1, 1, 2, 2, 0.5, 0, 1, 0.5},
      {"parallel diagonals apart", 0, 0, 1, 1, 0, 1e-9, 1, 1 + 1e-9, 0, 0, 0, 0, 0, 0, 0, 0, 0},
      {"vertical collinear overlap", 5, 0, 5, 2, 5, 1, 5, 3, 2, 5, 1, 5, 2, 0.5, 0, 1, 0.5},
      {"vertical collinear touch", 5, 0, 5, 2, 5, 2, 5, 3, 1, 5, 2, 0, 0, 1, 0, 0, 0},
      {"first of zero length", 1, 1, 1, 1, 0, 0, 2, 2, 0, u, u, u, u, u, u, u, u},
      {"second of zero length", 0, 0, 2, 2, 1, 1, 1, 1, 0, u, u, u, u, u, u, u, u},
  };
  for (const SegmentCase& c : cases) {
    std::int32_t n = -1;
    // Reset for each row, so that a value left from the row before cannot pass for an untouched
    // output.
    double xa = u, ya = u, xb = u, yb = u, t1a = u, t2a = u, t1b = u, t2b = u;
    DSegments_Intersect(c.x1, c.y1, c.x2, c.y2, c.x3, c.y3, c.x4, c.y4, n, xa, ya, xb, yb, t1a,
                        t2a, t1b, t2b);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(n, c.n);
    const double got[] = {xa, ya, xb, yb, t1a, t2a, t1b, t2b};
    const double want[] = {c.xa, c.ya, c.xb, c.yb, c.t1a, c.t2a, c.t1b, c.t2b};
    for (int k = 0; k < 8; ++k) EXPECT_DOUBLE_EQ(got[k], want[k]) << "output " << k;
  }
}

// Coefficients go from the cubic term down. A double root of a quadratic is given twice, but a
// triple root of a cubic once. With 1e-9 as the cubic term the true cubic has a third root near t
// = -1e9; the solver drops it and gives the two of the quadratic.
TEST(SolveCubic, BranchesAndRootOrder) {
  struct Case {
    const char* name;
    double a3, a2, a1, a0;
    std::vector<double> roots;   // in the solver's order
  } cases[] = {
      {"three real roots in trigonometric order", 1, -6, 11, -6, {1, 3, 2}},
      {"near-zero cubic term is a quadratic", 1e-9, 1, 0, -1, {-1, 1}},
      {"one real root", 1, 0, 0, -8, {2}},
      {"triple root (t-1)^3", 1, -3, 3, -1, {1}},
      {"triple root at 0", 2, 0, 0, 0, {0}},
      {"double root at 0 of a2 t^2", 0, 3, 0, 0, {0, 0}},
      {"double root of (t-2)^2", 0, 1, -4, 4, {2, 2}},
      {"linear", 0, 0, 2, -1, {0.5}},
      {"constant", 0, 0, 0, 5, {}},
      {"all coefficients zero", 0, 0, 0, 0, {}},
      {"negative discriminant", 0, 1, 0, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t n = -1;
    std::array<double, 3> roots{kUnset, kUnset, kUnset};
    DSolve_Cubic(c.a3, c.a2, c.a1, c.a0, n, roots);
    // Must end the test on a mismatch: the loop below uses n to index the expected roots, and a
    // larger n would read past them.
    ASSERT_EQ(n, static_cast<int>(c.roots.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_FALSE(std::isnan(roots[i]));
      EXPECT_NEAR(roots[i], c.roots[i], 1e-5) << "root " << i;
    }
  }
}

TEST(SolveCubic, SingleRealRootIsExact) {
  // Cut points on the window edges come from this branch: its cube root must
  // be a true one.
  const double cases[][4] = {{1, 0, 1, -10}, {1, 0, 0, -8}, {2, -3, 5, -1}, {-1, 0.5, -3, 40}};
  for (const auto& c : cases) {
    std::int32_t n = -1;
    std::array<double, 3> roots{};
    DSolve_Cubic(c[0], c[1], c[2], c[3], n, roots);
    ASSERT_EQ(n, 1);
    const double t = roots[0];
    // Puts the root back into the polynomial, as not all of these have a neat root to compare
    // with. For the first, t = 2 gives 8 + 2 - 10 = 0. The four cubics never turn back, so one
    // real root is the only right count.
    EXPECT_NEAR(((c[0] * t + c[1]) * t + c[2]) * t + c[3], 0.0, 1e-12) << t;
  }
}

TEST(SolveCubic, DoubleRootsNeverGiveNaN) {
  // (t-1)^2 (t-2) and (t-1)^2 (t+1): the discriminant is 0 up to rounding.
  const double cases[][4] = {{1, -4, 5, -2}, {1, -1, -1, 1}, {3, -12, 15, -6}};
  for (const auto& c : cases) {
    std::int32_t n = -1;
    std::array<double, 3> roots{};
    DSolve_Cubic(c[0], c[1], c[2], c[3], n, roots);
    // Rounding can put the discriminant on either side of 0, so the number of roots is left open
    // and only its lower bound is checked.
    ASSERT_GE(n, 1);
    for (int i = 0; i < n; ++i) {
      const double t = roots[i];
      ASSERT_FALSE(std::isnan(t));
      const double residual = ((c[0] * t + c[1]) * t + c[2]) * t + c[3];
      // The polynomial is flat at a double root, so this is a loose test of t itself: near t = 1
      // in the first case the residual is about the square of the error, and 1e-5 lets t be off by
      // about 0.003.
      EXPECT_NEAR(residual, 0.0, 1e-5) << t;
    }
  }
}

TEST(BezierSegmentIntersect, CrossingsOfAnArchWithALine) {
  // The arch (300,500) (350,700) (450,700) (500,500) over the line y = 583,
  // given right to left as a window's top edge is.
  std::int32_t n = -1;
  std::array<double, 3> t{}, s{}, x{}, y{};
  DBezier_Segment_Intersect(300, 500, 350, 700, 450, 700, 500, 500, 769.5, 583, 25.5, 583, n, t,
                            s, x, y);
  // The arch has height 500 + 600 t (1 - t), so y = 583 needs t (1 - t) = 83/600, which gives t =
  // 0.5 +- 0.334166.
  ASSERT_EQ(n, 2);
  EXPECT_NEAR(t[0], 0.834166, 1e-6);   // the solver's order, not sorted
  EXPECT_NEAR(t[1], 0.165834, 1e-6);
  for (int i = 0; i < 2; ++i) {
    EXPECT_NEAR(y[i], 583.0, 1e-9);
    // s runs from the segment's first end, here the right one: 0 at x = 769.5 and 1 at x = 25.5,
    // 744 units on.
    EXPECT_NEAR(s[i], (769.5 - x[i]) / 744.0, 1e-12);
  }
  // The same line cut short misses the second crossing (s outside [0, 1]).
  DBezier_Segment_Intersect(300, 500, 350, 700, 450, 700, 500, 500, 400, 583, 25.5, 583, n, t, s,
                            x, y);
  // The crossing near x = 471.5 now lies before the start at x = 400 (s about -0.19) and is
  // dropped; the one near x = 328.5 moves up to index 0.
  ASSERT_EQ(n, 1);
  EXPECT_NEAR(t[0], 0.165834, 1e-6);
}

TEST(BezierSegmentIntersect, DegenerateCurvesAndSegments) {
  std::int32_t n = -1;
  std::array<double, 3> t{}, s{}, x{}, y{};
  // A curve lying on the segment's line: no crossing, no stop.
  DBezier_Segment_Intersect(10, 0, 20, 0, 30, 0, 10, 0, 0, 0, 100, 0, n, t, s, x, y);
  EXPECT_EQ(n, 0);
  // A curve starting on the line, tangent to it there: a double root at t = 0.
  DBezier_Segment_Intersect(10, 0, 20, 0, 30, 10, 40, 30, 0, 0, 100, 0, n, t, s, x, y);
  // Heights 0, 0, 10, 30 make y = 30 t^2: the cubic term cancels, and the quadratic's double root
  // counts as two crossings.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(t[0], 0.0);
  EXPECT_EQ(t[1], 0.0);

  ConsoleCapture con("\n");
  rt::RunStop stop = expect_stop(
      [&] { DBezier_Segment_Intersect(0, 0, 1, 1, 2, 1, 3, 0, 5, 5, 5, 5, n, t, s, x, y); });
  EXPECT_EQ(stop.status, 0);
  // rfind with position 0 finds the text only at the very start, so this is a prefix test; what
  // follows the dashes is left open.
  EXPECT_EQ(con.text().rfind("\nERROR: Line segment has zero length.\n-----", 0), 0u);
}

TEST(MidAndSubBezier, EvaluationAndSubdivision) {
  double x = 0, y = 0;
  DMid_Bezier(0, 0, 0, 1, 1, 1, 1, 0, 0.5, x, y);
  EXPECT_DOUBLE_EQ(x, 0.5);
  // At t = 0.5 the weights are 1/8, 3/8, 3/8, 1/8, and the two middle points at height 1 give
  // 0.75.
  EXPECT_DOUBLE_EQ(y, 0.75);

  // A straight Bezier with control points at thirds stays one from 0.25 to 0.75.
  double q[8];
  DSub_Bezier(0, 0, 1, 2, 2, 4, 3, 6, 0.25, 0.75, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
  // The curve is x = 3t, y = 6t, so the piece runs from (0.75, 1.5) to (2.25, 4.5) with its
  // control points at thirds between them.
  const double want[8] = {0.75, 1.5, 1.25, 2.5, 1.75, 3.5, 2.25, 4.5};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(q[k], want[k], 1e-14) << k;

  // The arch cut at its crossing with y = 583 keeps the exact start and end.
  const double tc = (600.0 - std::sqrt(160800.0)) / 1200.0;
  DSub_Bezier(300, 500, 350, 700, 450, 700, 500, 500, 0, tc, q[0], q[1], q[2], q[3], q[4], q[5],
              q[6], q[7]);
  EXPECT_EQ(q[0], 300.0);
  EXPECT_EQ(q[1], 500.0);
  // The first control point lies tc = 0.165834 of the way from the curve's start to its own first
  // control point: 300 + 50 tc and 500 + 200 tc.
  EXPECT_NEAR(q[2], 308.2917, 1e-4);
  EXPECT_NEAR(q[3], 533.1668, 1e-4);
  EXPECT_NEAR(q[4], 317.9585, 1e-4);
  EXPECT_NEAR(q[5], 560.8335, 1e-4);
  EXPECT_NEAR(q[7], 583.0, 1e-9);
  DSub_Bezier(300, 500, 350, 700, 450, 700, 500, 500, 1 - tc, 1, q[0], q[1], q[2], q[3], q[4],
              q[5], q[6], q[7]);
  // Compared without tolerance, like the start above: a piece that reaches t = 1 must end on the
  // curve's own end point, not on a rounded one. The arch is symmetric, so 1 - tc is its other
  // crossing.
  EXPECT_EQ(q[6], 500.0);
  EXPECT_EQ(q[7], 500.0);

  // Reversed piece: from 1 to 0 is the whole curve backwards.
  DSub_Bezier(0, 0, 0, 1, 1, 1, 1, 0, 1, 0, q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7]);
  const double back[8] = {1, 0, 1, 1, 0, 1, 0, 0};
  for (int k = 0; k < 8; ++k) EXPECT_NEAR(q[k], back[k], 1e-14) << k;
}

// An empty range is refused even inside 0..1, as with 0.5 to 0.5, whereas a descending one such as
// 1 to 0 is accepted by the test above.
TEST(MidAndSubBezier, OutOfRangeParametersStop) {
  double x = 0, y = 0, q[8];
  struct Case {
    std::string message;
    std::function<void()> call;
  } cases[] = {
      {"\nERROR: Invalid t =  1.500E+00 sent to DMid_Bezier.",
       [&] { DMid_Bezier(0, 0, 1, 1, 2, 1, 3, 0, 1.5, x, y); }},
      {"\nERROR: Invalid t = -1.000E-03 sent to DMid_Bezier.",
       [&] { DMid_Bezier(0, 0, 1, 1, 2, 1, 3, 0, -0.001, x, y); }},
      {"\nERROR: Internal coordinates out of range:    0.50000   0.50000",
       [&] {
         DSub_Bezier(0, 0, 1, 1, 2, 1, 3, 0, 0.5, 0.5, q[0], q[1], q[2], q[3], q[4], q[5], q[6],
                     q[7]);
       }},
      {"\nERROR: Internal coordinates out of range:    0.00000   1.10000",
       [&] {
         DSub_Bezier(0, 0, 1, 1, 2, 1, 3, 0, 0, 1.1, q[0], q[1], q[2], q[3], q[4], q[5], q[6],
                     q[7]);
       }},
  };
  for (const auto& c : cases) {
    // A fresh capture for each case, made before the call, so that its text begins with this
    // case's message.
    ConsoleCapture con("\n");
    rt::RunStop stop = expect_stop(c.call);
    EXPECT_EQ(stop.status, 0);
    EXPECT_EQ(con.text().rfind(c.message + "\n-----", 0), 0u) << con.text();
  }
}

// Of two points the one with the larger t comes first: the secant from x = -20 to 20 gives t =
// 0.75 (x = 10) before t = 0.25 (x = -10). Solutions beyond the segment's ends are dropped, as t =
// -0.5 is for the segment that starts at the centre. A zero-length segment gives no points even on
// the circle.
TEST(CircleSegmentIntersect, SecantTangentAndMisses) {
  struct Case {
    const char* name;
    double x1, y1, x2, y2;
    std::vector<std::array<double, 4>> points;   // t, x, y, angle
  } cases[] = {
      {"secant through the centre", -20, 0, 20, 0, {{0.75, 10, 0, 0}, {0.25, -10, 0, M_PI}}},
      {"one end inside", 0, 0, 0, 20, {{0.5, 0, 10, M_PI / 2}}},
      {"tangent gives the point twice", -10, 10, 10, 10, {{0.5, 0, 10, M_PI / 2}, {0.5, 0, 10, M_PI / 2}}},
      {"inside, no contact", -1, 0, 1, 0, {}},
      {"zero length on the circle", 10, 0, 10, 0, {}},
      {"zero length off the circle", 5, 0, 5, 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t n = -1;
    std::array<double, 2> ang{}, t{}, x{}, y{};
    DCircle_Segment_Intersect(0, 0, 10, c.x1, c.y1, c.x2, c.y2, n, ang, t, x, y);
    ASSERT_EQ(n, static_cast<int>(c.points.size()));
    for (int i = 0; i < n; ++i) {
      EXPECT_NEAR(t[i], c.points[i][0], 1e-12);
      EXPECT_NEAR(x[i], c.points[i][1], 1e-12);
      EXPECT_NEAR(y[i], c.points[i][2], 1e-12);
      EXPECT_NEAR(ang[i], c.points[i][3], 1e-12);
    }
  }
  // A zero radius about a point of the segment: the angle there is 0.
  std::int32_t n = -1;
  std::array<double, 2> ang{}, t{}, x{}, y{};
  DCircle_Segment_Intersect(0, 0, 0, 0, 0, 2, 0, n, ang, t, x, y);
  // Counted twice like a tangent, as both solutions fall on the segment's start.
  ASSERT_EQ(n, 2);
  EXPECT_EQ(ang[0], 0.0);
}

TEST(SortAscending, ExchangeOrderAndCompanions) {
  // Ties: the exchange sort moves equal keys in its own way; the companions
  // record where each entry went.
  std::vector<double> a = {3, 1, 2, 1, 3, 0};
  std::vector<double> b = {0, 1, 2, 3, 4, 5};
  std::vector<double> c = {10, 11, 12, 13, 14, 15};
  DSort_Ascending(6, a, b, c);
  EXPECT_EQ(a, (std::vector<double>{0, 1, 1, 2, 3, 3}));
  // Tells this sort from a stable one: the 1 from entry 3 lands before the 1 from entry 1, and the
  // 3 from entry 4 before the 3 from entry 0. A stable sort would give 5, 1, 3, 2, 0, 4.
  EXPECT_EQ(b, (std::vector<double>{5, 3, 1, 2, 4, 0}));
  EXPECT_EQ(c, (std::vector<double>{15, 13, 11, 12, 14, 10}));

  // Only the first n entries take part; n <= 1 does nothing.
  std::vector<double> d = {2, 1, 0};
  DSort_Ascending(2, d);
  EXPECT_EQ(d, (std::vector<double>{1, 2, 0}));
  DSort_Ascending(1, d);
  DSort_Ascending(0, d);
  EXPECT_EQ(d, (std::vector<double>{1, 2, 0}));

  // Four companions.
  std::vector<double> k = {2, 1}, p = {1, 2}, q = {3, 4}, r = {5, 6}, s = {7, 8};
  DSort_Ascending(2, k, p, q, r, s);
  EXPECT_EQ(p, (std::vector<double>{2, 1}));
  EXPECT_EQ(s, (std::vector<double>{8, 7}));
}

TEST(WindowInOut, EdgesCornersAndOutside) {
  // Limits go in as x low, x high, y low, y high. The window is shared state and stays set after
  // this test.
  DSet_Map_Window(25.5, 769.5, 25.5, 583.0);
  struct { double x, y; char code; } cases[] = {
      {400, 300, 'I'},   {25.5, 25.5, 'B'}, {769.5, 583, 'B'}, {25.5, 300, 'B'},
      {400, 583, 'B'},   {25.499, 300, 'O'}, {400, 583.001, 'O'}, {769.501, 300, 'O'},
      {400, 25.499, 'O'},
  };
  // 'B' is for points exactly on an edge or corner; 0.001 beyond it is already 'O'.
  for (const auto& c : cases) EXPECT_EQ(DWindow_InOut(c.x, c.y), c.code) << c.x << " " << c.y;
}

// Stores a path of straight segments, or of curves when given six values a
// point, and gives its slot.
std::int32_t store_path(const std::vector<std::array<double, 6>>& pts, bool curves) {
  ai_Paths& a = ai_paths();
  const std::int32_t slot = a.open_path(1, pts[0]);
  // The start point has its x, y in the first two values. A straight point does too, while a curve
  // point holds both control points first and its end in the last two. pts must not be empty,
  // since pts[0] opens the path.
  for (std::size_t k = 1; k < pts.size(); ++k) a.append_point(pts[k], curves);
  a.end_path(true, true, false);
  return slot;
}

// Four Bezier quarters, counterclockwise from the rightmost point and back to it, so the path
// closes on itself. For centre (50, 50) and r = 10, k is 5.523 and the first quarter has control
// points (60, 55.523) and (55.523, 60) and ends at (50, 60).
std::vector<std::array<double, 6>> circle(double x, double y, double r) {
  const double k = 0.5523 * r;
  return {{x + r, y, 0, 0, 0, 0},
          {x + r, y + k, x + k, y + r, x, y + r},
          {x - k, y + r, x - r, y + k, x - r, y},
          {x - r, y - k, x - k, y - r, x, y - r},
          {x + k, y - r, x + r, y - k, x + r, y}};
}

TEST(PathAreaAndInOut, SquaresAndCircles) {
  const std::vector<std::array<double, 6>> ccw = {
      {0, 0, 0, 0, 0, 0}, {1, 0, 0, 0, 0, 0}, {1, 1, 0, 0, 0, 0}, {0, 1, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}};
  const std::vector<std::array<double, 6>> cw(ccw.rbegin(), ccw.rend());
  double area = 0;
  bool negative = true;
  // The slot numbers are asserted because the table further down names paths by them; the store
  // must be empty when this test starts.
  ASSERT_EQ(store_path(ccw, false), 1);
  DPath_Area(1, area, negative);
  EXPECT_DOUBLE_EQ(area, 1.0);
  EXPECT_FALSE(negative);
  ASSERT_EQ(store_path(cw, false), 2);
  DPath_Area(2, area, negative);
  // The area comes back without sign; the direction is only in the flag, true for the clockwise
  // copy.
  EXPECT_DOUBLE_EQ(area, 1.0);
  EXPECT_TRUE(negative);

  ASSERT_EQ(store_path(circle(50, 50, 10), true), 3);
  DPath_Area(3, area, negative);
  // The area of the four Beziers, not of a true circle, which would be 314.1593.
  EXPECT_NEAR(area, 314.2499, 1e-4);
  EXPECT_FALSE(negative);

  // Slot 2 shows that direction does not change the answer. For slot 3 the edge at y = 50 is at x
  // = 60, with a point 0.1 to either side.
  struct { std::int32_t slot; double x, y; char code; } cases[] = {
      {1, 0.5, 0.5, 'I'}, {1, 1.5, 0.5, 'O'}, {1, 1.0, 0.5, 'B'}, {1, 0.0, 0.0, 'B'},
      {1, 0.5, -0.5, 'O'}, {2, 0.25, 0.75, 'I'}, {2, -0.25, 0.75, 'O'},
      {3, 50, 50, 'I'},   {3, 59.9, 50, 'I'}, {3, 60.1, 50, 'O'},
      {3, 50, 70, 'O'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DPath_InOut(c.x, c.y, c.slot), c.code) << c.slot << ": " << c.x << " " << c.y;
  }
}

TEST(PathAreaAndInOut, AnEdgeAlmostAlongTheRayStillCounts) {
  // A sliver about the origin whose lower edge crosses the ray from the
  // origin (toward its far point) at 7.5e-5 rad: one crossing, inside.
  const double fx = 90730.09269, fy = 105362.646363, len = std::hypot(fx, fy);
  const double ux = fx / len, uy = fy / len, nx = -uy, ny = ux;
  // Takes u along the ray and n across it, so the sliver can be laid out as if the ray were the x
  // axis. The lower edge rises 1.5e-3 over 20 and meets the ray at u = 3.33; the upper edge and
  // the right end stay above it. The layout depends on (fx, fy) being the direction in which the
  // ray is cast.
  const auto at = [&](double u, double n) { return std::array<double, 6>{u * ux + n * nx, u * uy + n * ny, 0, 0, 0, 0}; };
  const std::int32_t s =
      store_path({at(-10, -1e-3), at(10, 5e-4), at(10, 2.5e-3), at(-10, 1e-3), at(-10, -1e-3)}, false);
  EXPECT_EQ(DPath_InOut(0.0, 0.0, s), 'I');
  // This point is about 0.0065 across the ray, above the upper edge, which is at 0.00175 there.
  EXPECT_EQ(DPath_InOut(0.0, 0.01, s), 'O');
}

}  // namespace
