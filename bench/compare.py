#!/usr/bin/env python3
"""Checks that the program's run log and the numpy reference agree.

  compare.py --log Resid_Triage_log.txt --reference reference_results.json
             [--eigenvalues A.txt B.txt]

Compares the perturbation count, the null count, every perturbation's kind, m1,
m2, m3, amplitude and amplitude in units of sigma, both tables of amplitude
measures, and the ellipse table (positions, the nine ellipse columns, site
names), each within the rounding of its printed field.  With --eigenvalues it
also compares two lists of eigenvalues (the DSYEVD driver's and numpy's) within
1e-9 of the largest.  Exit status 1 on any difference.
"""

import argparse
import json
import re
import sys

RULE = "-" * 79


def field(text):
    text = text.strip()
    if text and set(text) == {"*"}:
        return None
    return float(text)


def m_line(line):
    m = re.fullmatch(r"m1 = (.{7}) mm/a, m2 = (.{7}) mm/a, m3 = (.{7}) mm/a", line)
    if not m:
        raise ValueError("not a measures line: %r" % line)
    return [field(g) for g in m.groups()]


class Checker:
    def __init__(self):
        self.checked = 0
        self.failures = []

    def close(self, what, printed, exact, tol):
        self.checked += 1
        if printed is None:
            # asterisks: the value must be too wide for its field
            if abs(exact) < 99.0:
                self.failures.append("%s: printed asterisks, reference %.6f" % (what, exact))
        elif abs(printed - exact) > tol:
            self.failures.append("%s: printed %.6f, reference %.6f" % (what, printed, exact))

    def equal(self, what, a, b):
        self.checked += 1
        if a != b:
            self.failures.append("%s: %r != %r" % (what, a, b))


def find(lines, text, start=0):
    for k in range(start, len(lines)):
        if lines[k] == text:
            return k
    raise ValueError("line not found in the log: %r" % text)


def check_log(lines, ref, ck):
    k = next(k for k, l in enumerate(lines) if l.startswith("Attempting to solve over-determined linear system"))
    P = int(re.search(r"amplitudes of\s+(\d+) perturbations", lines[k]).group(1))
    ck.equal("perturbations", P, ref["P"])
    null_lines = [l for l in lines if l.startswith("Actually, ")]
    n_null = 0
    if null_lines:
        m = re.match(r"Actually, ONE perturbation", null_lines[0])
        n_null = 1 if m else int(re.match(r"Actually,\s+(\d+) perturbations", null_lines[0]).group(1))
    ck.equal("null perturbations", n_null, ref["n_null"])

    # first table
    t1 = ref["table1"]
    for label, key in (("Classes 1 & 2 = Frame-loosening residuals & local noise residuals:", "classes_12"),
                       ("Class 3 = Residuals controlled by original .GPS uncertainties:", "class_3"),
                       ("Total unfit velocity residuals (Classes 1, 2, & 3):", "total")):
        got = m_line(lines[find(lines, label) + 1])
        for name, a, b in zip(("m1", "m2", "m3"), got, t1[key]):
            ck.close("table 1 %s %s" % (key, name), a, b, 0.0011)

    # per perturbation
    k = find(lines, "Amplitude measures of each perturbation added by Sigma_Inflater")
    k = find(lines, RULE, k) + 1
    for p, r in enumerate(ref["perturbations"]):
        ck.equal("perturbation %d kind" % (p + 1), lines[k], r["kind"])
        ck.equal("perturbation %d description" % (p + 1), lines[k + 1], r["text"])
        for name, a, b in zip(("m1", "m2", "m3"), m_line(lines[k + 2]), r["measures"]):
            ck.close("perturbation %d %s" % (p + 1, name), a, b, 0.0011)
        amp = re.fullmatch(r"Amplitude of this perturbation = (.{7}) mm/a", lines[k + 3]).group(1)
        sig = re.fullmatch(r"Amplitude in units of sigma \(dimensionless\) = (.{7})", lines[k + 4]).group(1)
        ck.close("perturbation %d amplitude" % (p + 1), field(amp), r["amplitude"], 0.0011)
        ck.close("perturbation %d amplitude in sigma" % (p + 1), field(sig), r["sigma_units"], 0.0011)
        ck.equal("perturbation %d rule" % (p + 1), lines[k + 5], RULE)
        k += 6

    # second table
    t2 = ref["table2"]
    start = find(lines, "Class 1 = Unfit velocity residuals attributed to reference frame error:")
    for label, key in (("Class 1 = Unfit velocity residuals attributed to reference frame error:", "class_1"),
                       ("Class 2 = Unfit velocity residuals attributed to local noise sources:", "class_2"),
                       ("Class 3 = Residuals controlled by original .GPS uncertainties:", "class_3"),
                       ("Total unfit GPS velocity residuals (Classes 1, 2, & 3):", "total")):
        got = m_line(lines[find(lines, label, start) + 1])
        for name, a, b in zip(("m1", "m2", "m3"), got, t2[key]):
            ck.close("table 2 %s %s" % (key, name), a, b, 0.0011)

    # ellipse table
    k = find(lines, "   Elon   Nlat  vEsig vNsig corre vEsig vNsig corre vEsig vNsig corre SITE") + 1
    cols = ["Elon", "Nlat", "vEsig_1", "vNsig_1", "corre_1", "vEsig_2", "vNsig_2", "corre_2",
            "vEsig_3", "vNsig_3", "corre_3"]
    for b, row in enumerate(ref["ellipse_rows"]):
        line = lines[k + b]
        values = [field(line[0:8]), field(line[8:15])] + [field(line[15 + 6 * c: 21 + 6 * c]) for c in range(9)]
        for c, (a, e) in enumerate(zip(values, row[:11])):
            tol = 0.0011 if c < 2 else 0.011
            ck.close("ellipse row %d %s" % (b + 1, cols[c]), a, e, tol)
        ck.equal("ellipse row %d site" % (b + 1), line[70:].rstrip(), row[11])
    ck.equal("end of the analysis", lines[k + len(ref["ellipse_rows"]) + 1], "Linear-algebra section completed.")


def check_eigenvalues(a_path, b_path, ck):
    with open(a_path) as f:
        a = [float(x) for x in f]
    with open(b_path) as f:
        b = [float(x) for x in f]
    ck.equal("eigenvalue count", len(a), len(b))
    scale = max(abs(x) for x in a + b)
    worst = max(abs(x - y) for x, y in zip(a, b))
    ck.checked += len(a) - 1
    if worst > 1e-9 * scale:
        ck.failures.append("eigenvalues differ by %.3e (largest %.3e)" % (worst, scale))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--log")
    ap.add_argument("--reference")
    ap.add_argument("--eigenvalues", nargs=2)
    args = ap.parse_args()
    ck = Checker()
    if args.log:
        with open(args.log) as f:
            lines = f.read().split("\n")
        with open(args.reference) as f:
            ref = json.load(f)
        try:
            check_log(lines, ref, ck)
        except (ValueError, AttributeError, IndexError, StopIteration) as e:
            ck.failures.append("log layout: %s" % e)
    if args.eigenvalues:
        check_eigenvalues(*args.eigenvalues, ck)
    for line in ck.failures[:40]:
        print("compare: " + line)
    if ck.failures:
        print("compare: %d of %d values differ" % (len(ck.failures), ck.checked))
        sys.exit(1)
    print("compare: all %d values agree" % ck.checked)


if __name__ == "__main__":
    main()
