// Plane geometry of the page writer: intersections of line segments, cubic
// Bezier segments and circles, a real-root solver for cubics, Bezier
// evaluation and sub-division, an ascending sort with companion arrays, and
// the InOut code ('I', 'B', 'O') of a point against the map window or a stored
// closed path.  The routines keep no state.
//
// A cubic Bezier segment P0, P1, P2, P3 is evaluated in power form,
//   B(t) = P0 + a1 t + a2 t^2 + a3 t^3,
//   a1 = 3 (P1 - P0), a2 = 3 (P0 + P2) - 6 P1, a3 = 3 (P1 - P2) - P0 + P3.
#pragma once

#include <array>
#include <cstdint>
#include <span>

// Intersection of the segments (x1,y1)-(x2,y2) and (x3,y3)-(x4,y4).
// n = 0, 1 or 2 (2: a collinear overlap, from (xa,ya) to (xb,yb)).
// t1a, t2a: parameters of the first point along the first and second segment;
// t1b, t2b: those of the second point.  What is set:
//  - either segment of zero length: n = 0 and nothing else;
//  - not parallel (segments that cross at any angle above the rounding of
//    their directions, about 1e-14 rad): t1a, t2a always (even when n = 0),
//    t1b = t2b = 0,
//    (xa, ya) only when n = 1, (xb, yb) never;
//  - parallel and apart, or collinear without contact: n = 0, all eight 0;
//  - collinear touching in one point: n = 1, (xb, yb) = (0, 0), t1b = t2b = 0.
void DSegments_Intersect(double x1, double y1, double x2, double y2,
                         double x3, double y3, double x4, double y4,
                         std::int32_t& n, double& xa, double& ya, double& xb, double& yb,
                         double& t1a, double& t2a, double& t1b, double& t2b);

// Crossings of the Bezier P0..P3 with the segment (ax,ay)-(bx,by), in the
// solver's root order: Bezier parameters t, segment parameters s, points x, y.
// A segment of zero length stops the run.
void DBezier_Segment_Intersect(double p0x, double p0y, double p1x, double p1y,
                               double p2x, double p2y, double p3x, double p3y,
                               double ax, double ay, double bx, double by,
                               std::int32_t& n, std::array<double, 3>& t,
                               std::array<double, 3>& s, std::array<double, 3>& x,
                               std::array<double, 3>& y);

// Real roots of a3 t^3 + a2 t^2 + a1 t + a0 = 0, not sorted.  A cubic term
// below 1.0E-6 of the largest other coefficient is ignored.  An equation with
// every coefficient 0 has no root (n = 0).
void DSolve_Cubic(double a3, double a2, double a1, double a0,
                  std::int32_t& n, std::array<double, 3>& roots);

// B(t) for t in [0, 1]; any other t stops the run.
void DMid_Bezier(double p0x, double p0y, double p1x, double p1y,
                 double p2x, double p2y, double p3x, double p3y,
                 double t, double& x, double& y);

// The piece of the Bezier between t1 and t2 (both in [0, 1], not equal;
// t1 > t2 gives the reversed piece) as start, two control points and end.
void DSub_Bezier(double p0x, double p0y, double p1x, double p1y,
                 double p2x, double p2y, double p3x, double p3y,
                 double t1, double t2,
                 double& q0x, double& q0y, double& q1x, double& q1y,
                 double& q2x, double& q2y, double& q3x, double& q3y);

// Points where the segment (x1,y1)-(x2,y2) meets the circle about (cx,cy) of
// radius r: angles about the centre, segment parameters t, points x, y.
// A tangent segment gives the same point twice.
void DCircle_Segment_Intersect(double cx, double cy, double r,
                               double x1, double y1, double x2, double y2,
                               std::int32_t& n, std::array<double, 2>& angles,
                               std::array<double, 2>& t, std::array<double, 2>& x,
                               std::array<double, 2>& y);

// Sorts a[0..n-1] ascending by exchanges (i < j, swapped when a[i] > a[j]),
// swapping the same entries of every companion given (an empty span is none).
// Equal values are moved only as the exchanges move them; callers rely on it.
void DSort_Ascending(std::int32_t n, std::span<double> a,
                     std::span<double> b = {}, std::span<double> c = {},
                     std::span<double> d = {}, std::span<double> e = {});

// InOut code of (x, y) against the closed map window: 'O' outside, 'B' on
// one of its four edge lines, 'I' inside.
char DWindow_InOut(double x, double y);

// InOut code of (x, y) against the closed path stored in the slot (levels 1
// to 3 layout), by a ray to a far point; the path must end at its start.
char DPath_InOut(double x, double y, std::int32_t slot);

// Area enclosed by the path stored in the slot (the integral of x dy along
// it); negative is true for a clockwise path.
void DPath_Area(std::int32_t slot, double& area, bool& negative);

// Appends to the open level-1 or level-2 path the window corners met when
// walking the window boundary from (x1, y1) to (x2, y2), clockwise or
// counter-clockwise, then (x2, y2).  Both points should lie within 1 point of
// the boundary.
void DTrace_Window(double x1, double y1, bool clockwise, double x2, double y2);
