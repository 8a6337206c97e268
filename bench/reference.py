#!/usr/bin/env python3
"""The residual-misfit analysis written the way a user would script it with numpy and pandas.

Run in a run folder (see make_run.py):  reference.py [--params pbench.tdi] [--json out.json]
  [--eigenvalues FILE]

It reads the parameter file, the .GPS, .GP2 (pandas' C reader) and .tdo files,
pairs the run's benchmarks with the .GPS benchmarks and reduces the covariance,
decomposes it with numpy.linalg.eigh, reads the Sigma_Inflater log, drops null
perturbations, assigns eigen-modes greedily, splits the misfit, solves the
amplitudes with numpy.linalg.lstsq and computes the class-1 and class-2
ellipses.  It prints a summary and the times of the read, the eigen-decomposition
and the rest, and writes every result to a JSON file for comparison.
"""

import argparse
import json
import re
import resource
import sys
import time

import numpy as np
import pandas as pd

T_START = time.perf_counter()


def first_token(line):
    """First token of a parameter-file line: ends at a blank, comma, colon or '='."""
    s = line.rstrip("\n").lstrip(" ")
    m = re.search(r"[ ,:=]", s[1:])
    token = s if m is None else s[: m.start() + 1]
    token = token[:80]
    return "none" if token.lower() == "none" else token


def read_params(path):
    with open(path) as f:
        lines = f.readlines()
    name_token = first_token(lines[0])
    return name_token, first_token(lines[15]), first_token(lines[16])


def read_benchmarks(path):
    """A .GPS or .tdo file: three header lines, then whitespace-separated records."""
    return pd.read_csv(path, skiprows=3, header=None, delim_whitespace=True, engine="c")


def fold(dlon):
    dlon = np.where(dlon > 180, dlon - 360, dlon)
    dlon = np.where(dlon > 180, dlon - 360, dlon)
    dlon = np.where(dlon < -180, dlon + 360, dlon)
    return np.where(dlon < -180, dlon + 360, dlon)


def measures(v):
    s = np.hypot(v[0::2], v[1::2])
    return [float(s.mean()), float(np.sqrt((s**2).mean())), float(s.max(initial=0.0))]


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--params", default="pbench.tdi")
    ap.add_argument("--log", default="Sigma_Inflater_log.txt")
    ap.add_argument("--json", default="reference_results.json")
    ap.add_argument("--eigenvalues", help="also write the eigenvalues, one a line")
    args = ap.parse_args()
    times = {}

    # ------------------------------------------------------------- read ----
    t0 = time.perf_counter()
    name_token, gps_file, gp2_file = read_params(args.params)
    if gp2_file == "none":
        sys.exit("no .GP2 file in this run")
    gps = read_benchmarks(gps_file)
    N = len(gps)
    gps_lon = gps[0].to_numpy(float)
    gps_lat = gps[1].to_numpy(float)

    triples = pd.read_csv(gp2_file, header=None, delim_whitespace=True, engine="c",
                          names=["i", "j", "v"], dtype={"i": np.int32, "j": np.int32, "v": np.float64})
    i = triples["i"].to_numpy() - 1
    j = triples["j"].to_numpy() - 1
    v = triples["v"].to_numpy()
    del triples
    if np.any((i == j) & (v <= 0)):
        sys.exit("non-positive diagonal element in the .GP2 file")
    full = np.zeros((2 * N, 2 * N))
    full[i, j] = v
    full[j, i] = v
    del i, j, v

    tdo = read_benchmarks("g" + name_token + ".tdo")
    M = len(tdo)
    lon = tdo[0].to_numpy(float)
    lat = tdo[1].to_numpy(float)
    vEsig_3, vNsig_3, corre_3 = (tdo[c].to_numpy(float) for c in (4, 5, 6))
    sitename = tdo[8].astype(str).tolist()
    err_E, err_N = tdo[9].to_numpy(float), tdo[10].to_numpy(float)
    times["read"] = time.perf_counter() - t0

    # ------------------------------------------- pairing and reduction ----
    t1 = time.perf_counter()
    if M == N:
        bench_to_gps = np.arange(N)
        internal = full
    else:
        if M > N:
            sys.exit("more run benchmarks than .GPS benchmarks")
        unused = np.ones(N, bool)
        bench_to_gps = np.empty(M, dtype=np.int64)
        for b in range(M):
            d = fold(gps_lon - lon[b]) ** 2 + (gps_lat - lat[b]) ** 2
            d[~unused] = np.inf
            k = int(np.argmin(d))
            bench_to_gps[b] = k
            unused[k] = False
        comp = np.stack([2 * bench_to_gps, 2 * bench_to_gps + 1], axis=1).ravel()
        internal = full[np.ix_(comp, comp)]
        del full
    gps_to_bench = np.full(N, -1)
    gps_to_bench[bench_to_gps] = np.arange(M)
    times["reduce"] = time.perf_counter() - t1

    # ------------------------------------------------------------ eigen ----
    t2 = time.perf_counter()
    eigenvalues, eigenvectors = np.linalg.eigh(internal)
    times["eigen"] = time.perf_counter() - t2

    # ------------------------------------------------------------- rest ----
    t3 = time.perf_counter()
    n = 2 * M
    if not np.all(eigenvalues > 0):
        sys.exit("covariance is not positive definite")
    misfit = np.empty(n)
    misfit[0::2] = -err_E
    misfit[1::2] = -err_N
    misfit_coef = eigenvectors.T @ misfit
    sigma_modes = eigenvectors * np.sqrt(eigenvalues)

    # Sigma_Inflater log
    with open(args.log) as f:
        log_lines = [line.rstrip("\n")[:132] for line in f]
    keywords = ("REFERENCE-FRAME", "VOLCANO", "POST-SEISMIC", "OPENING CRACK", "EXTRA")
    P = sum(1 for line in log_lines if line.startswith(keywords))
    pos = 4
    kinds, text1, text2 = [], [], []
    pert_vectors = np.zeros((n, P))
    for p in range(P):
        kinds.append(log_lines[pos][:15].ljust(15))
        text1.append(log_lines[pos + 1])
        text2.append(log_lines[pos + 2])
        pos += 4
        while not log_lines[pos].startswith("-----"):
            x, y, vE, vN = (float(t) for t in re.split(r"[ ,]+", log_lines[pos].strip())[:4])
            k = int(np.argmin(fold(x - gps_lon) ** 2 + (y - gps_lat) ** 2))
            b = gps_to_bench[k]
            if b >= 0:
                pert_vectors[2 * b, p] = vE
                pert_vectors[2 * b + 1, p] = vN
            pos += 1
        pos += 1
    pert_class = np.array([1 if k == "REFERENCE-FRAME" else 2 for k in kinds])

    # null perturbations
    pert_norm = np.linalg.norm(pert_vectors, axis=0)
    keep = pert_norm > 0
    n_null = int(P - keep.sum())
    pert_vectors, pert_norm, pert_class = pert_vectors[:, keep], pert_norm[keep], pert_class[keep]
    kinds = [k for k, ok in zip(kinds, keep) if ok]
    text1 = [t for t, ok in zip(text1, keep) if ok]
    text2 = [t for t, ok in zip(text2, keep) if ok]
    P = int(keep.sum())
    if P == 0:
        sys.exit("no perturbation vectors remain")
    pert_unit = pert_vectors / pert_norm

    # greedy assignment to the nearest free 1-sigma mode, either sign
    taken = np.zeros(n, bool)
    pert_eigen = np.empty(P, dtype=np.int64)
    for p in range(P):
        vp = pert_vectors[:, p : p + 1]
        d_minus = ((vp - sigma_modes) ** 2).sum(axis=0)
        d_plus = ((vp + sigma_modes) ** 2).sum(axis=0)
        d = np.stack([d_minus, d_plus], axis=1)
        d[taken] = np.inf
        best = int(np.argmin(d.ravel())) // 2     # first of the minus, plus, minus, ... order
        pert_eigen[p] = best
        taken[best] = True
    eigen_class = np.full(n, 3)
    eigen_class[pert_eigen] = pert_class

    # misfit split
    assigned = eigen_class != 3
    misfit_12 = eigenvectors @ np.where(assigned, misfit_coef, 0.0)
    misfit_3 = eigenvectors @ np.where(assigned, 0.0, misfit_coef)

    # least-squares amplitudes
    amplitudes = np.linalg.lstsq(pert_unit, misfit_12, rcond=None)[0]
    report = []
    for p in range(P):
        report.append(dict(kind=kinds[p], text=(text1[p] if kinds[p].startswith("EXTRA") else text2[p]).rstrip(),
                           measures=measures(amplitudes[p] * pert_unit[:, p]),
                           amplitude=float(amplitudes[p]), sigma_units=float(amplitudes[p] / pert_norm[p])))
    misfit_1 = pert_unit[:, pert_class == 1] @ amplitudes[pert_class == 1]
    misfit_2 = pert_unit[:, pert_class == 2] @ amplitudes[pert_class == 2]

    # class-1 and class-2 ellipses from the perturbation vectors
    ellipses = {}
    for c in (1, 2):
        e = pert_vectors[0::2, pert_class == c]
        u = pert_vectors[1::2, pert_class == c]
        sEE, sEN, sNN = (e * e).sum(1), (e * u).sum(1), (u * u).sum(1)
        ok = (sEE > 0) & (sNN > 0)
        vE = np.where(ok, np.sqrt(sEE), 0.0)
        vN = np.where(ok, np.sqrt(sNN), 0.0)
        corre = np.where(ok, sEN / np.where(ok, vE * vN, 1.0), 0.0)
        ellipses[c] = (vE, vN, corre)
    times["rest"] = time.perf_counter() - t3
    times["reduce_and_rest"] = times["reduce"] + times["rest"]

    table1 = dict(classes_12=measures(misfit_12), class_3=measures(misfit_3), total=measures(misfit))
    table2 = dict(class_1=measures(misfit_1), class_2=measures(misfit_2), class_3=measures(misfit_3),
                  total=measures(misfit))
    rows = [[float(lon[b]), float(lat[b]), *(float(a[b]) for a in ellipses[1]), *(float(a[b]) for a in ellipses[2]),
             float(vEsig_3[b]), float(vNsig_3[b]), float(corre_3[b]), sitename[b]] for b in range(M)]
    peak_kb = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
    result = dict(n=n, M=M, N=N, n_null=n_null, P=P, pert_eigen=[int(k) + 1 for k in pert_eigen],
                  eigenvalue_min=float(eigenvalues[0]), eigenvalue_max=float(eigenvalues[-1]),
                  assigned_eigenvalues=[float(eigenvalues[k]) for k in pert_eigen],
                  table1=table1, table2=table2, perturbations=report, ellipse_rows=rows,
                  times=times, peak_rss_kb=peak_kb, seconds_since_start=time.perf_counter() - T_START)
    with open(args.json, "w") as f:
        json.dump(result, f)
    if args.eigenvalues:
        np.savetxt(args.eigenvalues, eigenvalues, fmt="%.17e")

    print("reference: n = %d, M = %d, N = %d, P = %d (%d null), modes %s"
          % (n, M, N, P, n_null, result["pert_eigen"]))
    for r in report:
        print("  %s amplitude %8.3f mm/a, %7.3f sigma" % (r["kind"], r["amplitude"], r["sigma_units"]))
    print("reference times: read %.2f s, eigen %.2f s, reduce+rest %.2f s, peak RSS %.0f MB"
          % (times["read"], times["eigen"], times["reduce_and_rest"], peak_kb / 1024))


if __name__ == "__main__":
    main()
