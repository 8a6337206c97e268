#!/usr/bin/env python3
"""Prints the benchmark table of one or more run folders written by run.sh.

  report.py RUN_FOLDER...

Each folder holds run_meta.json (the generator) and, for every pass k,
reference_results-rk.json (the numpy pipeline's own phase times),
reference_times-rk.json and program_times-rk.json (wall time, peak RSS and
prompt marks taken from outside by time_run.py), driver_ftz-rk.json (DSYEVD
alone in the program's floating-point mode, denormals flushed to zero, on
huge pages as the program allocates) and driver_small-rk.json (the same on the
heap's small pages), and load-rk.txt (/proc/loadavg before and after the
pass).  Each time column shows the best pass.

For the numpy pipeline, read and eigen are its own timers and rest is the wall
time less both (interpreter start, imports, reduction and everything after the
eigen-decomposition).  For resid_triage, read runs from the start to the prompt
that follows the .GP2 read, eigen from there to the prompt for the
Sigma_Inflater log (so it also holds the .tdo read, the reduction and the
misfit coefficients), and rest is the wall time less both.  The .GP2 read rate
is the file's size over the time from the pause before the .GPS file is read to
the pause after the .GP2 file is read.
"""

import json
import os
import re
import sys

GOAL_RATIO = {4000: 0.75, 10000: 0.75}
GOAL_EIGEN = 1.02


def load(path):
    with open(path) as f:
        return json.load(f)


def passes(folder, stem):
    """The JSON files stem-r1.json, stem-r2.json, ... of a folder, in pass order."""
    found = []
    for name in os.listdir(folder):
        m = re.fullmatch(re.escape(stem) + r"-r(\d+)\.json", name)
        if m:
            found.append((int(m.group(1)), load(os.path.join(folder, name))))
    if not found:
        raise SystemExit("report: no %s-r*.json in %s" % (stem, folder))
    return [data for _, data in sorted(found, key=lambda x: x[0])]


def best(rows):
    """Per column the best (smallest) time over the passes, the largest peak memory."""
    cols = list(zip(*rows))
    return [min(c) for c in cols[:4]] + [max(cols[4])]


def table(folder):
    meta = load(os.path.join(folder, "run_meta.json"))
    refs = passes(folder, "reference_results")
    ref_runs = passes(folder, "reference_times")
    progs = passes(folder, "program_times")
    drv_ftz = min(d["dsyevd_seconds"] for d in passes(folder, "driver_ftz"))
    drv_small = min(d["dsyevd_seconds"] for d in passes(folder, "driver_small"))
    loads = []
    for name in sorted(os.listdir(folder)):
        if re.fullmatch(r"load-r\d+\.txt", name):
            with open(os.path.join(folder, name)) as f:
                loads += [float(line.split()[0]) for line in f if line.strip()]
    n = meta["n"]
    n2 = 8.0 * n * n

    ref_rows = []
    for ref, run in zip(refs, ref_runs):
        r_read, r_eigen, r_total = ref["times"]["read"], ref["times"]["eigen"], run["wall_seconds"]
        ref_rows.append((r_read, r_eigen, r_total - r_read - r_eigen, r_total, run["peak_rss_kb"]))
    prog_rows = []
    gp2_seconds = min((p["marks"]["read"] - p["marks"]["files"] for p in progs
                       if "files" in p.get("marks", {}) and "read" in p["marks"]), default=None)
    for prog in progs:
        marks = prog.get("marks", {})
        if prog.get("reached_until") and "read" in marks and "eigen" in marks:
            p_read, p_eigen, p_total = marks["read"], marks["eigen"] - marks["read"], prog["wall_seconds"]
            prog_rows.append((p_read, p_eigen, p_total - p_read - p_eigen, p_total, prog["peak_rss_kb"]))
    rows = [("numpy/pandas", best(ref_rows), ref_rows)]
    ok = len(prog_rows) == len(progs)
    if ok:
        rows.append(("resid_triage", best(prog_rows), prog_rows))

    threads = os.environ.get("OPENBLAS_NUM_THREADS", "default (%d cores)" % os.cpu_count())
    out = []
    out.append("n = %d (M = %d benchmarks), .GP2 %d lines, %.0f MB; OpenBLAS threads: %s; best of %d pass%s"
               % (n, meta["M"], meta["gp2_lines"], meta["gp2_bytes"] / 1e6, threads, len(refs),
                  "" if len(refs) == 1 else "es"))
    out.append(("%-14s %9s %9s %9s %9s %11s %8s  %s" % ("", "read", "eigen", "rest", "total", "peak RSS", "n^2 dbl",
                                                      "totals of the passes" if len(refs) > 1 else "")).rstrip())
    for name, (read, eigen, rest, total, kb), all_rows in rows:
        spread = " ".join("%.2f" % r[3] for r in all_rows) if len(all_rows) > 1 else ""
        out.append(("%-14s %8.2fs %8.2fs %8.2fs %8.2fs %8.0f MB %8.2f  %s"
                    % (name, read, eigen, rest, total, kb / 1024, kb * 1024 / n2, spread)).rstrip())
    out.append("%-14s %9s %8.2fs   (huge pages, denormals flushed to zero, as in the program; %.2fs on the heap)"
               % ("DSYEVD alone", "", drv_ftz, drv_small))
    if loads:
        out.append("load average (1 min) before and after each pass: %s" % " ".join("%.1f" % x for x in loads))
    if not ok:
        out.append("resid_triage did not reach the end of the analysis in every pass")
        return "\n".join(out)

    (r_read, r_eigen, r_rest, r_total, r_kb), (p_read, p_eigen, p_rest, p_total, p_kb) = rows[0][1], rows[1][1]
    ratio = p_total / r_total
    rate = meta["gp2_bytes"] / 1e6 / (gp2_seconds if gp2_seconds else p_read)
    eig = p_eigen / drv_ftz
    mem = p_kb * 1024 / n2
    outside = p_total - p_eigen
    goal = GOAL_RATIO.get(n)
    out.append("ratio of totals, resid_triage / numpy: %.3f%s"
               % (ratio, "" if goal is None else "   (goal at most %.2f: %s)" % (goal, "met" if ratio <= goal else "NOT met")))
    out.append(".GP2 read rate (%s): %.0f MB/s   (goal at least 300: %s)"
               % ("the .GPS and .GP2 files" if gp2_seconds else "whole read phase", rate,
                  "met" if rate >= 300 else "NOT met"))
    out.append("eigen phase / DSYEVD alone in the same mode and storage: %.3f   (goal at most %.2f: %s)"
               % (eig, GOAL_EIGEN, "met" if eig <= GOAL_EIGEN else "NOT met"))
    out.append("total / DSYEVD alone: %.3f; outside the eigen phase: read %.1f%%, rest %.1f%% of the total (%.2fs)"
               % (p_total / drv_ftz, 100 * p_read / p_total, 100 * p_rest / p_total, outside))
    out.append("peak memory: %.2f n^2 doubles%s" % (mem, "   (goal at n = 10000: at most 3.3: %s)"
                                                     % ("met" if mem <= 3.3 else "NOT met") if n == 10000 else ""))
    return "\n".join(out)


def main():
    if len(sys.argv) < 2:
        sys.exit("usage: report.py RUN_FOLDER...")
    print("\n\n".join(table(folder) for folder in sys.argv[1:]))


if __name__ == "__main__":
    main()
