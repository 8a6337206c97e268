#!/usr/bin/env python3
"""Deterministic mutation fuzzing of the files resid_triage reads.

Each round takes one end-to-end case (its run folder and its console
answers), changes one input file in a scratch copy (or one typed answer of
the map dialogues), runs the program with a time limit and a limit on its
address space, and checks that the run ends cleanly: exit status 0 or 2, no
signal, no sanitizer report, no hang, and every file it was given left as it
was.  The limit turns an allocation sized from a hostile count into a failure
the program must report.  The same seed gives the same rounds.

Some rounds of the case that draws every overlay instead choose a projection
and move points of the benchmark and overlay files onto the places where the
projection's formulas break down (the poles, the projection point and its
antipode, the cone's apex and the opposite pole, the oblique Mercator's
poles, the seam behind the projection point), exactly or a hair away; every
map such a run writes must then pass the whole-map check (ai_extent_check).

    fuzz_inputs.py --program build/analysis/resid_triage [--extent-check build/tests/ai_extent_check]
                   [--seed 1] [--count 150] [--memory-mb 3072]
"""
import math
import argparse
import hashlib
import os
import random
import re
import resource
import shutil
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CASES = ["analytic", "class_maps", "example"]
# The inputs of the map overlays (basemap, grid, fault traces, volcanoes) and
# the settings file: the case that draws every overlay mutates them in most
# of its rounds, and its typed answers in some.
OVERLAY_CASE = "class_maps"
OVERLAY_INPUTS = ["coast.dig", "grid.feg", "faults.trc", "Volcanoes.dat", "Chart_Kit.ini"]
ANSWERS = "answers.txt"

# Files a run writes by design (the settings file is rewritten on purpose),
# and files of the example folder the program never reads.
WRITTEN = re.compile(r"^(Resid_Triage_log\.txt|g_unfit_residuals-class\d\.ai|.*\.feg\.dig|Chart_Kit\.ini)$")
NOT_READ = {"answers.txt", "make_example.py", ".gitignore"}


def prepare(case, run):
    """Copies the case's files into run, the way run_case.cmake does: the
    chain of base folders first, the farthest first, then the case's input."""
    cdir = os.path.join(HERE, "cases", case)
    layers = [cdir]
    while os.path.exists(os.path.join(layers[0], "base")):
        with open(os.path.join(layers[0], "base")) as f:
            layers.insert(0, os.path.normpath(os.path.join(layers[0], f.read().strip())))
    for layer in layers:
        inp = os.path.join(layer, "input")
        if os.path.isdir(inp):
            for name in os.listdir(inp):
                shutil.copy(os.path.join(inp, name), run)
        elif layer != cdir:
            for name in os.listdir(layer):
                if name in NOT_READ or WRITTEN.match(name) and name != "Chart_Kit.ini":
                    continue
                shutil.copy(os.path.join(layer, name), run)
    return os.path.join(cdir, "answers.txt")


NUMBER = re.compile(rb"[-+]?\d+(\.\d*)?([eEdD][-+]?\d+)?")
COUNT = re.compile(rb"^\s*\d+\s*$")
WILD = [b"1e308", b"-1e308", b"9e999", b"1d-320", b"NaN", b"nan", b"Inf", b"-Infinity", b"0", b"-0.0",
        b"99999999999", b"999999999", b"-2147483648", b"2147483648", b"1e-300", b"-1", b"1.5", b"++1", b"1.2.3",
        b".", b"1e160", b"95", b"600", b"1e300"]


def mutate_answers(rng, data):
    """One typed answer replaced by a wild number, or a wild answer put before it."""
    lines = lines_of(data)
    i = rng.randrange(len(lines))
    wild = rng.choice(WILD) + b"\n"
    if rng.random() < 0.5:
        return "answer", b"".join(lines[:i] + [wild] + lines[i + 1:])
    return "extra_answer", b"".join(lines[:i] + [wild] + lines[i:])


def lines_of(data):
    return data.splitlines(keepends=True) or [b""]


def mutate(rng, data):
    """One change of one kind; returns (description, new bytes or None to delete)."""
    kinds = ["truncate", "delete_line", "duplicate_line", "swap_lines", "letter", "number", "number",
             "number", "long_line", "crlf", "empty", "binary", "remove_file", "blank_line", "huge_count"]
    kind = rng.choice(kinds)
    lines = lines_of(data)
    i = rng.randrange(len(lines))
    if kind == "truncate":
        return kind, data[: rng.randrange(len(data) + 1)]
    if kind == "delete_line":
        return kind, b"".join(lines[:i] + lines[i + 1:])
    if kind == "duplicate_line":
        return kind, b"".join(lines[: i + 1] + lines[i:])
    if kind == "swap_lines":
        j = rng.randrange(len(lines))
        lines[i], lines[j] = lines[j], lines[i]
        return kind, b"".join(lines)
    if kind == "letter":
        digits = [k for k, c in enumerate(data) if 48 <= c <= 57]
        if not digits:
            return kind, data + b"x"
        k = rng.choice(digits)
        return kind, data[:k] + rng.choice([b"x", b"O", b"l", b" ", b"-"]) + data[k + 1:]
    if kind == "number":
        spans = [m.span() for m in NUMBER.finditer(data)]
        if not spans:
            return kind, data
        a, b = rng.choice(spans)
        return kind, data[:a] + rng.choice(WILD) + data[b:]
    if kind == "long_line":
        filler = rng.choice([b"1 ", b"x", b" ", b"9"]) * rng.choice([300, 5000, 200000])
        return kind, b"".join(lines[:i] + [filler + b"\n"] + lines[i:])
    if kind == "crlf":
        sep = rng.choice([b"\r\n", b"\r", b"\n\r"])
        return kind, b"".join(l.rstrip(b"\n") + sep if rng.random() < 0.5 else l for l in lines)
    if kind == "empty":
        return kind, b""
    if kind == "binary":
        k = rng.randrange(len(data) + 1)
        junk = bytes(rng.choice([0, 9, 12, 26, 127, 128, 255, rng.randrange(256)]) for _ in range(rng.randrange(1, 9)))
        return kind, data[:k] + junk + data[k:]
    if kind == "huge_count":
        # A line that holds one whole number (a count) made far larger than
        # the file could fulfil.
        counts = [k for k, l in enumerate(lines) if COUNT.match(l)]
        if not counts:
            return kind, data
        k = rng.choice(counts)
        lines[k] = rng.choice([b"999999999", b"2147483647", b"99999999"]) + b"\n"
        return kind, b"".join(lines)
    if kind == "blank_line":
        return kind, b"".join(lines[:i] + [b"\n"] + lines[i:])
    return kind, None  # remove_file


# ------------------------------------------------ projection singularities --

INI = "Chart_Kit.ini"


def ini_set(lines, key, field):
    """Sets the value field of the settings line of that key."""
    for k, line in enumerate(lines):
        if line.rstrip().endswith(b"= " + key):
            lines[k] = field.encode() + b" = " + key + b"\n"
            return
    raise KeyError(key)


def ini_get(lines, key):
    for line in lines:
        if line.rstrip().endswith(b"= " + key):
            return float(line.split(b"=")[0])
    raise KeyError(key)


def antipode(lon, lat):
    return (lon + 180.0 if lon <= 0 else lon - 180.0, -lat)


def travelled(lon, lat, azimuth, arc):
    """The point an arc (radians) from (lon, lat) along the azimuth (radians)."""
    la, lo = math.radians(lat), math.radians(lon)
    lat2 = math.asin(max(-1.0, min(1.0, math.sin(la) * math.cos(arc) + math.cos(la) * math.sin(arc) * math.cos(azimuth))))
    lon2 = lo + math.atan2(math.sin(azimuth) * math.sin(arc) * math.cos(la), math.cos(arc) - math.sin(la) * math.sin(lat2))
    return ((math.degrees(lon2) + 540.0) % 360.0 - 180.0, math.degrees(lat2))


# Files whose points move, and how a point line of each is recognised and written.
def dig_point(line):
    return line[:2] in (b" +", b" -")


def trace_point(line):
    parts = line.split()
    return len(parts) == 2 and all(NUMBER.fullmatch(p) for p in parts)


def feg_node(lines, k):
    parts = lines[k].split()
    return len(parts) == 3 and 2 <= k and all(NUMBER.fullmatch(p) for p in parts) and k < 2 + int(lines[1])


def place_volcano(line, lon, lat):
    """Columns 62-67 and 69 the latitude, 71-77 and 79 the longitude."""
    text = line.rstrip(b"\r\n").ljust(79)
    fields = b"%6.3f %c %7.3f %c" % (abs(lat), b"S"[0] if lat < 0 else b"N"[0], abs(lon), b"W"[0] if lon < 0 else b"E"[0])
    return text[:61] + fields + text[79:] + b"\n"


def place_tdo(line, lon, lat):
    """The first two F9.3 fields."""
    return b"%9.3f%9.3f" % (lon, lat) + line[18:]


def singular_round(rng, run):
    """A projection with its singular places on the data: returns a description."""
    ini_path = os.path.join(run, INI)
    with open(ini_path, "rb") as f:
        ini = f.readlines()
    lon, lat = ini_get(ini, b"lon"), ini_get(ini, b"lat")
    data = [(10.0, 40.0), (11.0, 40.5), (12.0, 41.0), (14.4, 40.8)]   # benchmarks and a volcano
    projection = rng.randint(1, 10)
    lon, lat = rng.choice([(lon, lat), (lon, lat)] + data)
    axis = rng.choice([(0.0, 90.0), (0.0, -90.0), (lon, lat), antipode(lon, lat), (lon + 1.0, lat + 0.5)] + data)
    gap = rng.choice([0.0, 0.02, 0.5235987755982989])
    belt = rng.choice([math.pi / 2, 0.0, 0.7, math.pi])
    ini_set(ini, b"projection_choice", "%12d" % projection)
    ini_set(ini, b"lon", "%12.5f" % lon)
    ini_set(ini, b"lat", "%12.5f" % lat)
    ini_set(ini, b"cone_lon", "%12.5f" % axis[0])
    ini_set(ini, b"cone_lat", "%12.5f" % axis[1])
    ini_set(ini, b"standard_parallel_gap_radians", "%12.9f" % gap)
    ini_set(ini, b"belt_azimuth_radians", "%12.9f" % belt)
    with open(ini_path, "wb") as f:
        f.writelines(ini)

    places = [(0.0, 90.0), (0.0, -90.0), (lon, lat), antipode(lon, lat), axis, antipode(*axis),
              (lon + 180.0 if lon <= 0 else lon - 180.0, lat), (180.0, lat), (-180.0, lat),
              travelled(lon, lat, belt + math.pi / 2, math.pi / 2), travelled(lon, lat, belt - math.pi / 2, math.pi / 2)]
    moved = []
    for _ in range(rng.randint(1, 6)):
        name = rng.choice(["coast.dig", "faults.trc", "grid.feg", "Volcanoes.dat", "gtest_run.tdo"])
        path = os.path.join(run, name)
        with open(path, "rb") as f:
            lines = f.readlines()
        plon, plat = rng.choice(places)
        if rng.random() < 0.3:   # a hair away
            plon += rng.choice([-1, 1]) * rng.choice([1e-9, 1e-6, 1e-3])
            plat = max(-90.0, min(90.0, plat + rng.choice([-1, 1]) * rng.choice([1e-9, 1e-6, 1e-3])))
        if name == "coast.dig":
            ks = [k for k, l in enumerate(lines) if dig_point(l)]
            new = lambda l: b" %+.9f %+.9f\n" % (plon, plat)
        elif name == "faults.trc":
            ks = [k for k, l in enumerate(lines) if trace_point(l)]
            new = lambda l: b" %.9f %.9f\n" % (plon, plat)
        elif name == "grid.feg":
            ks = [k for k in range(len(lines)) if feg_node(lines, k)]
            new = lambda l: l.split()[0] + b" %.9f %.9f\n" % (plon, plat)
        elif name == "Volcanoes.dat":
            ks = list(range(len(lines)))
            new = lambda l: place_volcano(l, plon, plat)
        else:
            ks = list(range(3, len(lines)))
            new = lambda l: place_tdo(l, plon, plat)
        if not ks:
            continue
        k = rng.choice(ks)
        lines[k] = new(lines[k])
        with open(path, "wb") as f:
            f.writelines(lines)
        moved.append(f"{name}:{k + 1}->({plon:.9g},{plat:.9g})")
    return f"projection {projection} at ({lon:g},{lat:g}) axis ({axis[0]:g},{axis[1]:g}) gap {gap:g} belt {belt:g}: " + \
        " ".join(moved)


def map_problems(extent_check, run, given):
    """The whole-map check of every map the run wrote."""
    maps = sorted(os.path.join(run, n) for n in os.listdir(run) if n.endswith(".ai") and n not in given)
    if not maps or not extent_check:
        return []
    p = subprocess.run([extent_check] + maps, stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
    if p.returncode == 0:
        return []
    return ["map check: " + p.stdout.decode("latin-1").strip().splitlines()[0][:300]]


def digest(run):
    out = {}
    for name in sorted(os.listdir(run)):
        p = os.path.join(run, name)
        if os.path.isfile(p) and not WRITTEN.match(name):
            with open(p, "rb") as f:
                out[name] = hashlib.sha256(f.read()).hexdigest()
    return out


# A trapped floating-point operation is reported by the handler, but it is a
# fault of the code all the same.
SANITIZER = re.compile(r"(Sanitizer|runtime error:|SUMMARY:|floating-point exception)")


def limit_memory(memory_mb):
    """The child's address-space limit (none for 0: sanitizers reserve far more)."""
    if not memory_mb:
        return None
    limit = memory_mb * 1024 * 1024

    def apply():
        resource.setrlimit(resource.RLIMIT_AS, (limit, limit))
    return apply


def one_round(program, extent_check, case, rng, scratch, timeout, memory_mb, verbose):
    run = os.path.join(scratch, "run")
    shutil.rmtree(run, ignore_errors=True)
    os.makedirs(run)
    answers = prepare(case, run)
    candidates = sorted(n for n in os.listdir(run) if n not in NOT_READ)
    singular = case == OVERLAY_CASE and rng.random() < 0.3
    if singular:
        target = "singular"
        kind = singular_round(rng, run)
    elif case == OVERLAY_CASE and rng.random() < 0.7:
        target = rng.choice(OVERLAY_INPUTS + [ANSWERS])
    else:
        target = rng.choice(candidates)
    if singular:
        pass
    elif target == ANSWERS:
        with open(answers, "rb") as f:
            kind, new = mutate_answers(rng, f.read())
        answers = os.path.join(run, ANSWERS)
        with open(answers, "wb") as f:
            f.write(new)
    else:
        path = os.path.join(run, target)
        with open(path, "rb") as f:
            kind, new = mutate(rng, f.read())
        if new is None:
            os.remove(path)
        else:
            with open(path, "wb") as f:
                f.write(new)
    given = set(os.listdir(run))
    before = digest(run)
    env = dict(os.environ, OPENBLAS_NUM_THREADS="1")
    with open(answers, "rb") as stdin:
        try:
            p = subprocess.run([program], cwd=run, stdin=stdin, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                               timeout=timeout, env=env, preexec_fn=limit_memory(memory_mb))
        except subprocess.TimeoutExpired:
            return f"{case}/{target} {kind}: hang (over {timeout} s)", run
    problems = []
    if p.returncode < 0:
        problems.append(f"signal {-p.returncode}")
    elif p.returncode not in (0, 2):
        problems.append(f"status {p.returncode}")
    err = p.stderr.decode("latin-1")
    if SANITIZER.search(err):
        problems.append("report: " + err.strip().splitlines()[0][:200])
    if p.returncode == 2 and " RUNTIME ERROR: " not in err:
        problems.append("status 2 without a run-time error message")
    after = digest(run)
    changed = sorted(n for n in before if before.get(n) != after.get(n))
    if changed:
        problems.append("changed input files: " + ", ".join(changed))
    if singular:
        problems += map_problems(extent_check, run, given)
    if problems:
        return f"{case}/{target} {kind}: " + "; ".join(problems), run
    if verbose:
        last = (err.strip().splitlines() or p.stdout.decode("latin-1").strip().splitlines() or [""])[-1]
        print(f"  {case}/{target} {kind}: status {p.returncode}: {last[:120]}")
    return None, run


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--extent-check", help="the whole-map check (ai_extent_check) for the maps of singular rounds")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--count", type=int, default=150)
    ap.add_argument("--timeout", type=float, default=20.0)
    ap.add_argument("--memory-mb", type=int, default=3072, help="address-space limit of the program; 0 for none")
    ap.add_argument("--verbose", action="store_true", help="one line for every round")
    ap.add_argument("--keep", help="folder where the run folders of failing rounds are kept")
    args = ap.parse_args()
    failures = 0
    with tempfile.TemporaryDirectory(prefix="rt_fuzz_") as scratch:
        for n in range(args.count):
            rng = random.Random(args.seed * 1000003 + n)
            case = rng.choice(CASES)
            problem, run = one_round(os.path.abspath(args.program), args.extent_check and os.path.abspath(args.extent_check),
                                     case, rng, scratch, args.timeout, args.memory_mb, args.verbose)
            if problem:
                failures += 1
                print(f"round {n}: {problem}")
                if args.keep:
                    dest = os.path.join(args.keep, f"round{n}")
                    shutil.rmtree(dest, ignore_errors=True)
                    shutil.copytree(run, dest)
    print(f"{args.count} rounds, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
