#!/usr/bin/env bash
# Writes proj_reference.csv: map-plane points (metres, sphere of radius
# 6371000) computed with the PROJ command-line tool `proj` (Debian proj-bin)
# for the ten projections.  The unit tests read only the CSV; run this again
# after changing the cases below.
#
# Columns: case, projection number, projection point lon/lat, cone axis
# lon/lat, belt azimuth or gap (degrees), oblique flag, point lon/lat, x, y.
# Rows with oblique = 0 compare with the map plane as it stands.  Rows with
# oblique = 1 are oblique cones: PROJ is evaluated in the cone's own frame
# (frame longitude from P's meridian, frame latitude from the cone equator),
# and the map-plane point is compared before the output rotation.
set -euo pipefail
cd "$(dirname "$0")"
command -v proj > /dev/null || { echo "needs proj (Debian package proj-bin)" >&2; exit 1; }

python3 - > proj_reference.csv <<'PY'
import math, subprocess

R = 6371000.0

def project(args, points):
    text = "".join("%.15f %.15f\n" % p for p in points)
    out = subprocess.run(["proj", "+R=6371000"] + args.split() + ["-f", "%.6f"],
                         input=text, capture_output=True, text=True, check=True).stdout
    rows = [line.split() for line in out.strip().splitlines()]
    assert len(rows) == len(points), (args, out)
    return rows

def uvec(lon, lat):
    lo, la = math.radians(lon), math.radians(lat)
    return (math.cos(la) * math.cos(lo), math.cos(la) * math.sin(lo), math.sin(la))

def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])

def unit(a):
    n = math.sqrt(sum(c * c for c in a))
    return tuple(c / n for c in a)

def lonlat(u):
    return (math.degrees(math.atan2(u[1], u[0])),
            math.degrees(math.atan2(u[2], math.hypot(u[0], u[1]))))

print("case,number,p_lon,p_lat,axis_lon,axis_lat,angle_deg,oblique,lon,lat,x,y")

def emit(name, number, P, axis, angle, oblique, points, xy):
    for (lon, lat), (x, y) in zip(points, xy):
        print("%s,%d,%r,%r,%r,%r,%r,%d,%r,%r,%s,%s" %
              (name, number, P[0], P[1], axis[0], axis[1], angle, oblique, lon, lat, x, y))

def direct(name, number, P, axis, angle, args, points):
    emit(name, number, P, axis, angle, 0, points, project(args, points))

# A cone about an oblique axis: points given by frame longitude (from P's
# meridian) and frame latitude; PROJ takes them with lon_0 = 0, lat_0 = lat0.
def oblique(name, number, P, axis, gap, args, frame_points):
    A = unit(uvec(*axis))
    p = uvec(*P)
    F2 = unit(cross(A, p))
    F1 = cross(F2, A)
    lat0 = 90.0 - math.degrees(math.acos(max(-1.0, min(1.0, sum(a * b for a, b in zip(p, A))))))
    geo = []
    for lam, phi in frame_points:
        cl, sl = math.cos(math.radians(lam)), math.sin(math.radians(lam))
        cp, sp = math.cos(math.radians(phi)), math.sin(math.radians(phi))
        geo.append(lonlat(tuple(cp * cl * F1[k] + cp * sl * F2[k] + sp * A[k] for k in range(3))))
    full = args.format(lat0=lat0, lat1=lat0 - gap / 2, lat2=lat0 + gap / 2)
    emit(name, number, P, axis, gap, 1, geo, project(full + " +lon_0=0", frame_points))

N, S = (0.0, 90.0), (0.0, -90.0)
P = (10.0, 40.0)
spread = [(25, 55), (-5, 25), (10, 40), (60, 70), (-40, 10), (100, 30), (-120, 60), (175, 80)]

# 1 Mercator: normal, transverse and oblique belts.
direct("merc_normal", 1, (10.0, 0.0), N, 90.0, "+proj=merc +lon_0=10",
       [(25, 55), (-5, 25), (10, 0), (100, 69.9), (-150, -69.9), (179, 30), (-159, -40), (60, 10)])
direct("merc_transverse", 1, P, N, 0.0, "+proj=tmerc +lat_0=40 +lon_0=10",
       [(25, 55), (-5, 25), (10, 40), (40, 10), (-30, -20), (10, 89), (70, 70), (-170, 60)])
direct("merc_oblique_120", 1, P, N, 120.0, "+proj=omerc +lat_0=40 +lonc=10 +alpha=-60",
       [(25, 55), (-5, 25), (10, 40), (60, 10), (-40, 60), (30, -10), (80, 45), (-20, 70)])
direct("merc_oblique_30", 1, P, N, 30.0, "+proj=omerc +lat_0=40 +lonc=10 +alpha=30",
       [(25, 55), (-5, 25), (10, 40), (60, 10), (-40, 60), (30, -10), (80, 45), (-20, 70)])

# 2 Lambert Conformal Conic.
direct("lcc_north", 2, P, N, 20.0, "+proj=lcc +lat_0=40 +lon_0=10 +lat_1=30 +lat_2=50", spread)
direct("lcc_tangent", 2, (0.0, 30.0), N, 0.0, "+proj=lcc +lat_0=30 +lon_0=0 +lat_1=30",
       [(25, 55), (-5, 25), (0, 30), (170, 70), (-170, -10), (90, -14), (-60, 74), (45, 0)])
direct("lcc_south", 2, (150.0, -35.0), S, 16.0,
       "+proj=lcc +lat_0=-35 +lon_0=150 +lat_1=-43 +lat_2=-27",
       [(150, -35), (170, -50), (120, -10), (-35, -70), (160, -79), (60, -20), (-100, -40), (140, 5)])
oblique("lcc_oblique", 2, (20.0, 35.0), (40.0, 75.0), 10.0,
        "+proj=lcc +lat_0={lat0!r} +lat_1={lat1!r} +lat_2={lat2!r}",
        [(0, 5), (0, 30), (40, 20), (-90, 10), (150, 60), (-170, 40), (10, 70), (60, 10)])

# 3 Albers Equal-Area Conic.
direct("aea_north", 3, P, N, 20.0, "+proj=aea +lat_0=40 +lon_0=10 +lat_1=30 +lat_2=50", spread)
direct("aea_tangent", 3, (-100.0, 50.0), N, 0.0, "+proj=aea +lat_0=50 +lon_0=-100 +lat_1=50 +lat_2=50",
       [(-100, 50), (-60, 30), (-150, 70), (20, 84), (70, 10), (-100, 2), (-130, 60), (-90, 45)])
oblique("aea_oblique", 3, (-60.0, -20.0), (-80.0, 30.0), 12.0,
        "+proj=aea +lat_0={lat0!r} +lat_1={lat1!r} +lat_2={lat2!r}",
        [(0, 5), (0, 30), (40, 20), (-90, 10), (150, 60), (-170, 40), (10, 70), (60, 10)])

# 4 Polyconic.
direct("poly_north", 4, P, N, 0.0, "+proj=poly +lat_0=40 +lon_0=10",
       [(25, 55), (-5, 25), (10, 40), (60, 70), (-40, 10), (80, 30), (-60, 85), (10, 5)])
oblique("poly_oblique", 4, (100.0, 10.0), (120.0, 60.0), 0.0, "+proj=poly +lat_0={lat0!r}",
        [(0, 5), (0, 30), (40, 20), (-70, 10), (75, 60), (-20, 40), (10, 80), (60, 5)])

# 5 Geometric Conic: the Central Conic.
direct("ccon_north", 5, P, N, 0.0, "+proj=ccon +lat_1=40 +lon_0=10",
       [(25, 55), (-5, 25), (10, 40), (60, 70), (-40, 10), (100, 30), (-120, 60), (170, 80)])
direct("ccon_south", 5, (150.0, -35.0), S, 0.0, "+proj=ccon +lat_1=-35 +lon_0=150",
       [(150, -35), (170, -50), (120, -10), (-35, -70), (160, -79), (60, -20), (-100, -40), (140, 5)])
oblique("ccon_oblique", 5, (20.0, 35.0), (40.0, 75.0), 0.0, "+proj=ccon +lat_1={lat0!r}",
        [(0, 5), (0, 30), (40, 20), (-90, 10), (150, 60), (-170, 40), (10, 70), (60, 10)])

# 6 to 10: the azimuthals, oblique and polar.
def travel(start, azimuth, distance):
    """lon/lat reached from start (lon/lat) at azimuth by distance (degrees)."""
    lo, la = math.radians(start[0]), math.radians(start[1])
    a, d = math.radians(azimuth), math.radians(distance)
    lat = math.asin(math.sin(la) * math.cos(d) + math.cos(la) * math.sin(d) * math.cos(a))
    lon = lo + math.atan2(math.sin(a) * math.sin(d) * math.cos(la),
                          math.cos(d) - math.sin(la) * math.sin(lat))
    return (math.degrees(math.atan2(math.sin(lon), math.cos(lon))), math.degrees(lat))

hemisphere = [(25, 55), (-5, 25), (10, 40), (99, 40), (-79, 40), (10, -49), (-170, 50), (60, 0)]
hemisphere += [travel(P, a, 89.0) for a in (30.0, 160.0, 290.0)]
near = [(25, 55), (-5, 25), (10, 40), (50, 20), (-30, 60), (10, 0), (-170, 80), (70, 45)]
near += [travel(P, a, 60.0) for a in (30.0, 160.0, 290.0)]
for name, number, proj in [("stere", 6, "stere +k_0=1"), ("laea", 7, "laea"), ("aeqd", 8, "aeqd"),
                           ("ortho", 9, "ortho"), ("gnom", 10, "gnom")]:
    direct(name, number, P, N, 0.0, "+proj=%s +lat_0=40 +lon_0=10" % proj,
           near if number == 10 else hemisphere)
pole_points = [(0, 80), (90, 60), (-135, 10), (45, 1.5), (180, 45)]
direct("stere_north_pole", 6, N, N, 0.0, "+proj=stere +lat_0=90 +lon_0=0 +k_0=1", pole_points)
direct("laea_north_pole", 7, N, N, 0.0, "+proj=laea +lat_0=90 +lon_0=0", pole_points)
direct("aeqd_south_pole", 8, S, N, 0.0, "+proj=aeqd +lat_0=-90 +lon_0=0",
       [(lon, -lat) for lon, lat in pole_points])
PY
echo "wrote $(($(wc -l < proj_reference.csv) - 1)) rows to proj_reference.csv"
