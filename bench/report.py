#!/usr/bin/env python3
"""Prints the benchmark table of one or more run folders written by run.sh.

  report.py RUN_FOLDER...

Each folder holds run_meta.json (the generator), reference_results.json (the
numpy pipeline's own phase times), reference_times.json and program_times.json
(wall time, peak RSS and prompt marks taken from outside by time_run.py),
driver.json (DSYEVD alone) and driver_ftz.json (DSYEVD alone with denormals
flushed to zero, the floating-point mode the program runs in).

For the numpy pipeline, read and eigen are its own timers and rest is the wall
time less both (interpreter start, imports, reduction and everything after the
eigen-decomposition).  For resid_triage, read runs from the start to the prompt
that follows the .GP2 read, eigen from there to the prompt for the
Sigma_Inflater log (so it also holds the .tdo read, the reduction and the
misfit coefficients), and rest is the wall time less both.
"""

import json
import os
import sys

GOAL_RATIO = {4000: 0.8, 10000: 0.85}


def load(folder, name):
    with open(os.path.join(folder, name)) as f:
        return json.load(f)


def table(folder):
    meta = load(folder, "run_meta.json")
    ref = load(folder, "reference_results.json")
    ref_run = load(folder, "reference_times.json")
    prog = load(folder, "program_times.json")
    drv = load(folder, "driver.json")
    drv_ftz = load(folder, "driver_ftz.json")
    n = meta["n"]
    n2 = 8.0 * n * n

    rows = []
    r_read, r_eigen = ref["times"]["read"], ref["times"]["eigen"]
    r_total = ref_run["wall_seconds"]
    rows.append(("numpy/pandas", r_read, r_eigen, r_total - r_read - r_eigen, r_total, ref_run["peak_rss_kb"]))
    marks = prog.get("marks", {})
    p_total = prog["wall_seconds"]
    ok = prog.get("reached_until") and "read" in marks and "eigen" in marks
    if ok:
        p_read = marks["read"]
        p_eigen = marks["eigen"] - marks["read"]
        rows.append(("resid_triage", p_read, p_eigen, p_total - p_read - p_eigen, p_total, prog["peak_rss_kb"]))

    threads = os.environ.get("OPENBLAS_NUM_THREADS", "default (%d cores)" % os.cpu_count())
    out = []
    out.append("n = %d (M = %d benchmarks), .GP2 %d lines, %.0f MB; OpenBLAS threads: %s"
               % (n, meta["M"], meta["gp2_lines"], meta["gp2_bytes"] / 1e6, threads))
    out.append("%-14s %9s %9s %9s %9s %11s %8s" % ("", "read", "eigen", "rest", "total", "peak RSS", "n^2 dbl"))
    for name, read, eigen, rest, total, kb in rows:
        out.append("%-14s %8.2fs %8.2fs %8.2fs %8.2fs %8.0f MB %8.2f"
                   % (name, read, eigen, rest, total, kb / 1024, kb * 1024 / n2))
    out.append("%-14s %9s %8.2fs   (plain; %.2fs with denormals flushed to zero, as in the program)"
               % ("DSYEVD alone", "", drv["dsyevd_seconds"], drv_ftz["dsyevd_seconds"]))
    if not ok:
        out.append("resid_triage did not reach the end of the analysis (exit status %d)" % prog["exit_status"])
        return "\n".join(out)

    ratio = p_total / r_total
    rate = meta["gp2_bytes"] / 1e6 / p_read
    eig = p_eigen / drv_ftz["dsyevd_seconds"]
    mem = prog["peak_rss_kb"] * 1024 / n2
    goal = GOAL_RATIO.get(n)
    out.append("ratio of totals, resid_triage / numpy: %.3f%s"
               % (ratio, "" if goal is None else "   (goal at most %.2f: %s)" % (goal, "met" if ratio <= goal else "NOT met")))
    out.append(".GP2 read rate (whole read phase): %.0f MB/s   (goal at least 300: %s)"
               % (rate, "met" if rate >= 300 else "NOT met"))
    out.append("eigen phase / DSYEVD alone in the same mode: %.3f   (goal at most 1.10: %s)"
               % (eig, "met" if eig <= 1.10 else "NOT met"))
    out.append("peak memory: %.2f n^2 doubles%s" % (mem, "   (goal at n = 10000: at most 3.3: %s)"
                                                     % ("met" if mem <= 3.3 else "NOT met") if n == 10000 else ""))
    return "\n".join(out)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: report.py RUN_FOLDER...")
    print("\n\n".join(table(folder) for folder in sys.argv[1:]))


if __name__ == "__main__":
    main()
