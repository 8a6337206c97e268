#!/usr/bin/env python3
"""Writes the example run of Resid_Triage into this folder.

A synthetic but realistic network: 200 benchmarks scattered over a region of
the eastern Mediterranean, each with its own velocity uncertainty ellipse.
The covariance of the .GP2 file is that base covariance augmented, as
Sigma_Inflater does it, with the outer products of five perturbation vectors:
three reference-frame rotations (about three perpendicular axes through the
centre of the Earth), the inflation of a volcano and the afterslip of a fault.
The run's unfit misfits (.tdo) are a combination of those perturbations plus
noise drawn from the base uncertainties.  One benchmark is left out of the run.

Run it with python3 from this folder; the output is the same every time.
"""
import math
import random

random.seed(20260905)

N = 200
LEFT_OUT = 57                     # 1-based .GPS benchmark the run leaves out
R_EARTH_MM = 6.371e9              # mm, so that rotations come out in mm/a

# Benchmarks.
sites = []
for k in range(N):
    lon = 20.0 + 10.0 * random.random()
    lat = 35.0 + 7.0 * random.random()
    sE = 0.4 + 0.8 * random.random()
    sN = 0.4 + 0.8 * random.random()
    rho = -0.3 + 0.6 * random.random()
    sites.append((lon, lat, sE, sN, rho, "S%03d" % (k + 1)))


def unit(lon, lat):
    a, b = math.radians(lon), math.radians(lat)
    return (math.cos(b) * math.cos(a), math.cos(b) * math.sin(a), math.sin(b))


def east_north(lon, lat, v):
    a, b = math.radians(lon), math.radians(lat)
    east = (-math.sin(a), math.cos(a), 0.0)
    north = (-math.sin(b) * math.cos(a), -math.sin(b) * math.sin(a), math.cos(b))
    return (sum(x * y for x, y in zip(v, east)), sum(x * y for x, y in zip(v, north)))


def rotation(axis, rate_deg_per_Ma):
    w = [rate_deg_per_Ma * math.pi / 180.0 * 1e-6 * c for c in axis]   # rad/a
    out = []
    for lon, lat, *_ in sites:
        r = unit(lon, lat)
        v = (w[1] * r[2] - w[2] * r[1], w[2] * r[0] - w[0] * r[2], w[0] * r[1] - w[1] * r[0])
        out.append(east_north(lon, lat, [c * R_EARTH_MM for c in v]))
    return out


def km_between(lon1, lat1, lon2, lat2):
    a, b = unit(lon1, lat1), unit(lon2, lat2)
    return 6371.0 * math.acos(max(-1.0, min(1.0, sum(x * y for x, y in zip(a, b)))))


def volcano(lon0, lat0, peak_mm, radius_km):
    out = []
    for lon, lat, *_ in sites:
        d = km_between(lon0, lat0, lon, lat)
        if d > 3 * radius_km or d == 0:
            out.append(None)
            continue
        s = peak_mm * (d / radius_km) / (1 + (d / radius_km) ** 2) ** 1.5
        ux = (lon - lon0) * math.cos(math.radians(lat0))
        uy = lat - lat0
        n = math.hypot(ux, uy)
        out.append((s * ux / n, s * uy / n))
    return out


def afterslip(lon0, lat0, strike_deg, slip_mm, width_km):
    out = []
    se, sn = math.sin(math.radians(strike_deg)), math.cos(math.radians(strike_deg))
    for lon, lat, *_ in sites:
        x = (lon - lon0) * 111.2 * math.cos(math.radians(lat0))
        y = (lat - lat0) * 111.2
        across = x * sn - y * se
        along = x * se + y * sn
        if abs(across) > 4 * width_km or abs(along) > 150:
            out.append(None)
            continue
        # Right-lateral afterslip: parallel to the fault, opposite on each side.
        s = 0.5 * slip_mm * math.atan(across / width_km) * 2 / math.pi * math.exp(-(along / 120.0) ** 2)
        out.append((-s * se, -s * sn))
    return out


perturbations = [
    ("REFERENCE-FRAME rotation 1", "Loosening of the reference frame",
     "Rotation about the axis through 0 E, 0 N at 0.015 degrees/Ma", rotation((1, 0, 0), 0.015)),
    ("REFERENCE-FRAME rotation 2", "Loosening of the reference frame",
     "Rotation about the axis through 90 E, 0 N at 0.015 degrees/Ma", rotation((0, 1, 0), 0.015)),
    ("REFERENCE-FRAME rotation 3", "Loosening of the reference frame",
     "Rotation about the polar axis at 0.015 degrees/Ma", rotation((0, 0, 1), 0.015)),
    ("VOLCANO", "Caldera of the southern Aegean", "Point inflation source at 25.4 E, 36.4 N, 30 km scale",
     volcano(25.4, 36.4, 6.0, 30.0)),
    ("POST-SEISMIC", "Afterslip on a strike-slip fault",
     "Right-lateral afterslip near 23.5 E, 39.5 N, striking N60E", afterslip(23.5, 39.5, 60.0, 8.0, 20.0)),
]
amplitudes = [1.3, -0.8, 0.6, 1.1, 0.9]   # of each perturbation in the misfit

# Covariance: base 2x2 blocks plus the outer products of the perturbations.
n2 = 2 * N
vecs = []
for _, _, _, pv in perturbations:
    v = [0.0] * n2
    for k, e in enumerate(pv):
        if e is not None:
            v[2 * k], v[2 * k + 1] = e
    vecs.append(v)
cov = {}
for k, (lon, lat, sE, sN, rho, name) in enumerate(sites):
    cov[(2 * k, 2 * k)] = sE * sE
    cov[(2 * k + 1, 2 * k + 1)] = sN * sN
    cov[(2 * k, 2 * k + 1)] = rho * sE * sN
for v in vecs:
    nz = [r for r in range(n2) if v[r] != 0.0]
    for a in nz:
        for b in nz:
            if a <= b:
                cov[(a, b)] = cov.get((a, b), 0.0) + v[a] * v[b]

with open("example.gp2", "w") as f:
    for (a, b) in sorted(cov):
        f.write("%d %d %.6E\n" % (a + 1, b + 1, cov[(a, b)]))

with open("example.gps", "w") as f:
    f.write("Synthetic benchmark velocities of the example network (mm/a)\n")
    f.write("(2F10.4,5F9.3,1X,A8,1X,A8)\n")
    f.write("      Elon      Nlat       vE       vN      sgE      sgN     corr ref      site\n")
    for k, (lon, lat, sE, sN, rho, name) in enumerate(sites):
        f.write("%10.4f%10.4f%9.3f%9.3f%9.3f%9.3f%9.3f %-8s %-8s\n"
                % (lon, lat, 0.0, 0.0, sE, sN, rho, "GNSS", name))

with open("gexample.tdo", "w") as f:
    f.write("Benchmark velocities and unfit misfits of the example run (mm/a)\n")
    f.write("(2F10.4,2F9.3,3F7.3,A9,A8,2F9.3)\n")
    f.write("      Elon      Nlat  vE_model vN_model  sgE    sgN   corr ref      site        errE     errN\n")
    for k, (lon, lat, sE, sN, rho, name) in enumerate(sites):
        if k + 1 == LEFT_OUT:
            continue
        # Noise with the benchmark's own ellipse.
        g1, g2 = random.gauss(0, 1), random.gauss(0, 1)
        nE = sE * g1
        nN = sN * (rho * g1 + math.sqrt(1 - rho * rho) * g2)
        mE = nE + sum(a * v[2 * k] for a, v in zip(amplitudes, vecs))
        mN = nN + sum(a * v[2 * k + 1] for a, v in zip(amplitudes, vecs))
        f.write("%10.4f%10.4f%9.3f%9.3f%7.3f%7.3f%7.3f %-8s%-8s%9.3f%9.3f\n"
                % (lon, lat, 0.0, 0.0, sE, sN, rho, "GNSS", name, -mE, -mN))

with open("Sigma_Inflater_log.txt", "w") as f:
    f.write("Sigma_Inflater: velocity covariance augmented with perturbation vectors\n")
    f.write("Input: example.gps   Output: example.gp2\n")
    f.write("=" * 79 + "\n")
    f.write("Perturbations (longitude, latitude, east and north velocity in mm/a):\n")
    for (kind, text1, text2, pv) in perturbations:
        f.write(kind + "\n" + text1 + "\n" + text2 + "\n")
        f.write("      Elon      Nlat        vE        vN\n")
        for k, e in enumerate(pv):
            if e is not None:
                f.write("%10.4f%10.4f%10.5f%10.5f\n" % (sites[k][0], sites[k][1], e[0], e[1]))
        f.write("-" * 79 + "\n")
    f.write("=" * 79 + "\n")
    f.write("5 perturbation vectors were added to the covariance of 200 benchmarks.\n")
    f.write("=" * 79 + "\n")

lines = ["example   name token of the example run"] + ["(not read by Resid_Triage)"] * 19
lines[7] = "1.0"
lines[12] = "none"
lines[15] = "example.gps"
lines[16] = "example.gp2"
lines[19] = "none"
with open("p_example.tdi", "w") as f:
    f.write("\n".join(lines) + "\n")

with open("answers.txt", "w") as f:
    f.write("\n\n\np_example.tdi\n\n\n\n\n\n\n\n\n")
