#!/usr/bin/env python3
"""Writes a large, consistent modelling run for timing the residual-misfit analysis.

The run folder gets:
  pbench.tdi              parameter file (name token, .GPS and .GP2 names)
  bench.GPS               benchmark positions, velocities and standard deviations
  bench.GP2               the covariance as a dense upper triangle of (row, column, value)
  g_bench.tdo             the run's benchmarks with their unfit misfits
  Sigma_Inflater_log.txt  the perturbations that were added to the covariance
  run_meta.json           what was generated (counts, seed, perturbations)

The covariance is the block-diagonal .GPS covariance plus v v^T for every
perturbation vector v, built from the vectors exactly as the log lists them, so
the log's vectors are the ones in the matrix.  Three reference-frame
perturbations cover every benchmark and make the matrix dense.

Usage: make_run.py --n 10000 --out DIR [--extra-gps K] [--null] [--shuffle] [--seed S]
  n is the number of velocity components of the run (twice its benchmarks);
  --extra-gps adds K .GPS benchmarks (at the eastern edge) that the run left out;
  --null adds one perturbation whose vectors lie only at those left-out benchmarks;
  --shuffle lists the run's benchmarks in the .tdo in random order.
"""

import argparse
import json
import os
import sys
import time

import numpy as np

EARTH_RADIUS_KM = 6371.0
LON0, LAT0 = -118.0, 36.0          # centre of the network, degrees
HALF_LON, HALF_LAT = 6.0, 4.5      # half-widths of the network, degrees


# ----------------------------------------------------------------- geometry --
def unit_vectors(lon_deg, lat_deg):
    lon, lat = np.radians(lon_deg), np.radians(lat_deg)
    return np.stack([np.cos(lat) * np.cos(lon), np.cos(lat) * np.sin(lon), np.sin(lat)], axis=-1)


def local_east_north(lon_deg, lat_deg):
    lon, lat = np.radians(lon_deg), np.radians(lat_deg)
    east = np.stack([-np.sin(lon), np.cos(lon), np.zeros_like(lon)], axis=-1)
    north = np.stack([-np.sin(lat) * np.cos(lon), -np.sin(lat) * np.sin(lon), np.cos(lat)], axis=-1)
    return east, north


def rotation_field(axis, rate_mm_per_a_per_km, lon, lat):
    """East and north velocity (mm/a) of a rigid rotation about axis (a unit vector)."""
    r = unit_vectors(lon, lat) * EARTH_RADIUS_KM
    v = np.cross(axis * rate_mm_per_a_per_km, r)
    east, north = local_east_north(lon, lat)
    return np.einsum("ij,ij->i", v, east), np.einsum("ij,ij->i", v, north)


def plane_offsets_km(lon, lat, lon_c, lat_c):
    """Local east and north offsets (km) from a centre, flat-Earth approximation."""
    dx = (lon - lon_c) * np.cos(np.radians(lat_c)) * np.pi / 180.0 * EARTH_RADIUS_KM
    dy = (lat - lat_c) * np.pi / 180.0 * EARTH_RADIUS_KM
    return dx, dy


# --------------------------------------------------------------- formatting --
def fixed_width_lines(columns, width):
    """Fixed-width text lines from integer and fixed-point columns, vectorised.

    columns: list of (kind, values, field_width[, decimals]) with kind "i" for
    integers and "f" for reals; each field is right-justified.  Returns the
    bytes of all lines, each ended by a line feed.
    """
    count = len(columns[0][1])
    buf = np.full((count, width), ord(" "), dtype=np.uint8)
    buf[:, -1] = ord("\n")
    end = 0
    for col in columns:
        kind, values, field = col[0], col[1], col[2]
        end += field
        if kind == "i":
            _put_int(buf, end - 1, np.asarray(values, dtype=np.int64), field, None)
        else:
            decimals = col[3]
            scaled = np.rint(np.abs(values) * 10.0**decimals).astype(np.int64)
            whole, frac = np.divmod(scaled, 10**decimals)
            for d in range(decimals):
                buf[:, end - 1 - d] = ord("0") + (frac // 10**d) % 10
            buf[:, end - 1 - decimals] = ord(".")
            negative = (values < 0) & (scaled > 0)
            _put_int(buf, end - 2 - decimals, whole, field - decimals - 1, negative)
    assert end < width
    return buf.tobytes()


def _put_int(buf, last, x, field, negative):
    if np.any(x < 0) or np.any(x >= 10 ** (field - (2 if negative is not None else 1))):
        raise ValueError("value does not fit its field")
    if negative is None:
        negative = x < 0
    digits = np.ones_like(x)
    for d in range(field):
        rest = x // 10**d
        shown = (rest > 0) | (d == 0)
        buf[:, last - d] = np.where(shown, ord("0") + rest % 10, ord(" "))
        if d > 0:
            digits += rest > 0
    sign_col = last - digits
    rows = np.nonzero(negative)[0]
    buf[rows, sign_col[rows]] = ord("-")


def write_upper_triangle(path, cov, decimals=8, chunk=4_000_000):
    """Writes the upper triangle of cov as 'row col value' lines, row by row."""
    n = cov.shape[0]
    iw = len(str(n)) + 1
    big = float(np.max(np.abs(cov)))
    vw = len(str(int(big))) + decimals + 3
    width = iw + iw + vw + 1
    with open(path, "wb") as f:
        row = 0
        while row < n:
            # rows [row, stop) hold at most about chunk entries
            counts = n - np.arange(row, n)
            total = np.cumsum(counts)
            stop = row + max(1, int(np.searchsorted(total, chunk)))
            stop = min(stop, n)
            rows = np.arange(row, stop)
            cnt = n - rows
            starts = np.concatenate(([0], np.cumsum(cnt)[:-1]))
            r = np.repeat(rows, cnt)
            c = np.arange(int(cnt.sum())) - np.repeat(starts, cnt) + r
            f.write(fixed_width_lines([("i", r + 1, iw), ("i", c + 1, iw), ("f", cov[r, c], vw, decimals)], width))
            row = stop
    return n * (n + 1) // 2, width


def fmt4(units):
    """A value held as an integer count of 1e-4 written with four decimals."""
    return "%.4f" % (units / 1e4)


# --------------------------------------------------------------- the run ----
def make_positions(rng, count):
    """Distinct benchmark positions on a 1e-4 degree grid, as integer units."""
    seen = set()
    lon_u = np.empty(count, dtype=np.int64)
    lat_u = np.empty(count, dtype=np.int64)
    k = 0
    while k < count:
        a = int(round((LON0 + rng.uniform(-HALF_LON, HALF_LON)) * 1e4))
        b = int(round((LAT0 + rng.uniform(-HALF_LAT, HALF_LAT)) * 1e4))
        if (a, b) in seen:
            continue
        seen.add((a, b))
        lon_u[k], lat_u[k] = a, b
        k += 1
    return lon_u, lat_u


def nearest(lon, lat, lon_c, lat_c, count):
    """The count benchmarks nearest to a centre, with their offsets and distances (km)."""
    dx, dy = plane_offsets_km(lon, lat, lon_c, lat_c)
    d = np.hypot(dx, dy)
    order = np.argsort(d, kind="stable")[:count]
    return order, dx[order], dy[order], d[order]


def make_perturbations(rng, lon, lat, in_run, null_pert):
    """Perturbation vectors at .GPS benchmarks, as integer units of 1e-4 mm/a."""
    N = len(lon)
    perts = []

    # Reference frame: rotations about the local east, north and vertical axes
    # at the network centre (north and east translations and a spin).
    c = unit_vectors(np.array([LON0]), np.array([LAT0]))[0]
    e, n = (v[0] for v in local_east_north(np.array([LON0]), np.array([LAT0])))
    frame = [
        ("Rotation about the local east axis of the network centre", e, 2.0 / EARTH_RADIUS_KM),
        ("Rotation about the local north axis of the network centre", n, 1.5 / EARTH_RADIUS_KM),
        ("Rotation about the vertical axis of the network centre", c, 1.0 / 450.0),
    ]
    for text, axis, rate in frame:
        vE, vN = rotation_field(axis, rate, lon, lat)
        perts.append(dict(kind="REFERENCE-FRAME", text1=text,
                          text2="Reference-frame loosening of all benchmarks",
                          index=np.arange(N), vE=vE, vN=vN))

    # Local sources, each at the nearest benchmarks of a random run benchmark
    # away from the left-out edge; their lengths are spread apart so that their
    # eigenvalues are well separated.
    local_count = max(8, N // 60)
    centres = rng.choice(np.nonzero(in_run)[0], size=5, replace=False)
    local_sources = [("VOLCANO", 14.0), ("POST-SEISMIC", 11.0), ("OPENING CRACK", 9.0),
             ("EXTRA", 7.0), ("VOLCANO", 5.5)]
    for (kind, length), k in zip(local_sources, centres):
        idx, dx, dy, d = nearest(lon, lat, lon[k], lat[k], local_count)
        scale = max(d[-1], 1.0) / 2.0
        fall = np.exp(-d / scale)
        strike = rng.uniform(0.0, np.pi)
        se, sn = np.sin(strike), np.cos(strike)            # along strike
        side = np.sign(dx * sn - dy * se + 1e-12)          # which side of the line
        if kind == "VOLCANO":
            vE, vN = dx / scale * fall, dy / scale * fall
            text1 = "Volcano at %.3f E, %.3f N" % (lon[k], lat[k])
            text2 = "Inflation of the magma chamber beneath benchmark %d" % (k + 1)
        elif kind == "POST-SEISMIC":
            vE, vN = side * se * fall, side * sn * fall
            text1 = "Afterslip on a fault near %.3f E, %.3f N" % (lon[k], lat[k])
            text2 = "Post-seismic afterslip, strike %.1f degrees" % np.degrees(strike)
        elif kind == "OPENING CRACK":
            vE, vN = side * sn * fall, -side * se * fall
            text1 = "Crack near %.3f E, %.3f N" % (lon[k], lat[k])
            text2 = "Hydrologic opening of a mode-1 crack, strike %.1f degrees" % np.degrees(strike)
        else:
            vE, vN = rng.normal(size=local_count) * fall, rng.normal(size=local_count) * fall
            text1 = "Unstable monuments near benchmark %d" % (k + 1)
            text2 = "Extra noise source"
        norm = np.sqrt(np.sum(vE**2 + vN**2))
        perts.append(dict(kind=kind, text1=text1, text2=text2, index=idx,
                          vE=vE * length / norm, vN=vN * length / norm))

    if null_pert:
        out = np.nonzero(~in_run)[0]
        perts.append(dict(kind="VOLCANO", text1="Volcano beyond the edge of the model",
                          text2="Only benchmarks that the run left out",
                          index=out, vE=np.full(len(out), 3.0), vN=np.full(len(out), -2.0)))

    for p in perts:
        p["uE"] = np.rint(p["vE"] * 1e4).astype(np.int64)
        p["uN"] = np.rint(p["vN"] * 1e4).astype(np.int64)
        del p["vE"], p["vN"]
    return perts


def full_vector(p, N):
    v = np.zeros(2 * N)
    v[2 * p["index"]] = p["uE"] / 1e4
    v[2 * p["index"] + 1] = p["uN"] / 1e4
    return v


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--n", type=int, required=True, help="velocity components of the run (even)")
    ap.add_argument("--out", required=True)
    ap.add_argument("--extra-gps", type=int, default=0)
    ap.add_argument("--null", action="store_true")
    ap.add_argument("--shuffle", action="store_true", help="list the run's benchmarks in the .tdo in random order")
    ap.add_argument("--seed", type=int, default=20261221)
    args = ap.parse_args()
    if args.n < 40 or args.n % 2:
        sys.exit("make_run: n must be even and at least 40")
    if args.shuffle and args.extra_gps < 1:
        sys.exit("make_run: --shuffle needs --extra-gps of at least 1 (with as many benchmarks in the run as in "
                 "the .GPS file, the run keeps the .GPS order)")
    if args.null and args.extra_gps < 1:
        sys.exit("make_run: --null needs --extra-gps of at least 1")

    t0 = time.perf_counter()
    rng = np.random.default_rng(args.seed)
    M = args.n // 2
    N = M + args.extra_gps
    os.makedirs(args.out, exist_ok=True)

    lon_u, lat_u = make_positions(rng, N)
    # The left-out benchmarks are the easternmost ones (beyond the model's edge).
    order = np.argsort(lon_u, kind="stable")
    in_run = np.ones(N, bool)
    in_run[order[M:]] = False
    lon, lat = lon_u / 1e4, lat_u / 1e4

    # .GPS velocities and their standard deviations
    sigE_u = np.rint(rng.uniform(0.5, 2.5, N) * 100).astype(np.int64)   # F6.2
    sigN_u = np.rint(rng.uniform(0.5, 2.5, N) * 100).astype(np.int64)
    corr_u = np.rint(rng.uniform(-0.3, 0.3, N) * 1e4).astype(np.int64)  # F7.4
    sigE, sigN, corr = sigE_u / 100, sigN_u / 100, corr_u / 1e4
    vel_E = rng.normal(0.0, 10.0, N)
    vel_N = rng.normal(0.0, 10.0, N)

    perts = make_perturbations(rng, lon, lat, in_run, args.null)
    V = np.stack([full_vector(p, N) for p in perts], axis=1)            # 2N x P

    # Covariance: .GPS blocks plus the outer products of the perturbations.
    cov = V @ V.T
    k = np.arange(N)
    cov[2 * k, 2 * k] += sigE**2
    cov[2 * k + 1, 2 * k + 1] += sigN**2
    cov[2 * k, 2 * k + 1] += corr * sigE * sigN
    cov[2 * k + 1, 2 * k] += corr * sigE * sigN

    # Unfit misfit of the run: perturbations at random multiples of their
    # length, plus noise within the .GPS uncertainties.
    coef = rng.uniform(-1.5, 1.5, V.shape[1])
    misfit = V @ coef
    z = rng.normal(size=(N, 2))
    misfit[2 * k] += sigE * z[:, 0]
    misfit[2 * k + 1] += sigN * (corr * z[:, 0] + np.sqrt(1 - corr**2) * z[:, 1])
    err_E, err_N = -misfit[0::2], -misfit[1::2]

    site = ["S%06d" % (i + 1) for i in range(N)]

    # parameter file
    tdi = ["_bench          name token of this run"] + ["%d  (not read)" % i for i in range(2, 8)]
    tdi += ["1.0             a number the analysis skips"]
    tdi += ["%d  (not read)" % i for i in range(9, 13)]
    tdi += ["bench_faults.dig fault traces"]
    tdi += ["%d  (not read)" % i for i in (14, 15)]
    tdi += ["bench.GPS       benchmark velocities", "bench.GP2       velocity covariance"]
    tdi += ["%d  (not read)" % i for i in (18, 19)]
    tdi += ["bench.feg       finite-element grid", "end of the parameters"]
    with open(os.path.join(args.out, "pbench.tdi"), "w") as f:
        f.write("\n".join(tdi) + "\n")

    # .GPS file
    with open(os.path.join(args.out, "bench.GPS"), "w") as f:
        f.write("Benchmark velocities of a generated network of %d benchmarks\n" % N)
        f.write("(F10.4,1X,F9.4,2(1X,F7.2),2(1X,F6.2),1X,F7.4,1X,A8,1X,A12)\n")
        f.write("      Elon      Nlat      vE      vN   sigE   sigN    corr FRAME    SITE\n")
        for i in range(N):
            f.write("%10.4f %9.4f %7.2f %7.2f %6.2f %6.2f %7.4f %-8s %s\n" % (
                lon[i], lat[i], vel_E[i], vel_N[i], sigE[i], sigN[i], corr[i], "NAM14", site[i]))

    # .GP2 file (the .GPS order, both components per benchmark)
    t1 = time.perf_counter()
    lines, width = write_upper_triangle(os.path.join(args.out, "bench.GP2"), cov)
    t_gp2 = time.perf_counter() - t1

    # .tdo file: the run's benchmarks in .GPS order
    with open(os.path.join(args.out, "g_bench.tdo"), "w") as f:
        f.write("Benchmarks still in the solution, with their unfit velocity misfits\n")
        f.write("(F10.4,1X,F9.4,2(1X,F8.3),2(1X,F6.2),1X,F7.4,1X,A9,1X,A12,2(1X,F9.4))\n")
        f.write("      Elon      Nlat    vE_mod   vN_mod  vEsig  vNsig   corre STATUS    "
                "SITE         err_E     err_N\n")
        run_order = np.nonzero(in_run)[0]
        if args.shuffle:
            run_order = rng.permutation(run_order)
        for i in run_order:
            f.write("%10.4f %9.4f %8.3f %8.3f %6.2f %6.2f %7.4f %-9s %-12s %9.4f %9.4f\n" % (
                lon[i], lat[i], vel_E[i] + err_E[i], vel_N[i] + err_N[i], sigE[i], sigN[i],
                corr[i], "inside", site[i], err_E[i], err_N[i]))

    # Sigma_Inflater log
    rule_eq, rule_dash = "=" * 79, "-" * 79
    with open(os.path.join(args.out, "Sigma_Inflater_log.txt"), "w") as f:
        f.write("Sigma_Inflater log of a generated run\n")
        f.write("Input: bench_original.GP2 with %d benchmarks; output: bench.GP2\n" % N)
        f.write("Perturbations added: %d\n" % len(perts))
        f.write(rule_eq + "\n")
        for p in perts:
            f.write(p["kind"] + "\n" + p["text1"] + "\n" + p["text2"] + "\n")
            f.write("      Elon      Nlat        vE        vN\n")
            f.write("".join("%10.4f %9.4f %9s %9s\n" % (lon[i], lat[i], fmt4(e), fmt4(u))
                            for i, e, u in zip(p["index"], p["uE"], p["uN"])))
            f.write(rule_dash + "\n")
        f.write(rule_eq + "\n")
        f.write("The perturbation vectors above were added to the covariance as v v^T.\n")
        f.write("Sigma_Inflater finished.\n")
        f.write(rule_eq + "\n")

    meta = dict(n=args.n, M=M, N=N, extra_gps=args.extra_gps, seed=args.seed,
                perturbations=[dict(kind=p["kind"], vectors=int(len(p["index"]))) for p in perts],
                gp2_lines=lines, gp2_bytes=lines * width, gp2_seconds=round(t_gp2, 2),
                seconds=round(time.perf_counter() - t0, 2))
    with open(os.path.join(args.out, "run_meta.json"), "w") as f:
        json.dump(meta, f, indent=1)
    print("make_run: n = %d (M = %d, N = %d), %d perturbations, .GP2 %d lines (%.0f MB) in %.1f s, total %.1f s"
          % (args.n, M, N, len(perts), lines, lines * width / 1e6, t_gp2, meta["seconds"]))


if __name__ == "__main__":
    main()
