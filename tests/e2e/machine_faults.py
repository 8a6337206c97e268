#!/usr/bin/env python3
"""Faults of the machine around a run, each staged in a scratch copy of an
end-to-end case and checked against an undisturbed run of the same case:

  log_write_error   the log's file system fills (a file-size limit with
                    SIGXFSZ ignored) at its first line, in the middle and at
                    its last line
  fifo_inputs       a FIFO (and a link to a device) in every place an input
                    file is named: the file's own message, within seconds
  settings_file     SIGINT, SIGTERM and SIGHUP while the temporary settings
                    file exists: none is left behind
  interrupts        the three signals at chosen points of a run (through the
                    program's test seam), and SIGINT from outside while the
                    program waits for an answer in the middle of a map: the
                    log and the open map hold every byte written before, and
                    the process ends by the signal
  console_errors    standard output on /dev/full or on a file that reaches
                    its size limit
  two_runs          a second run in a folder another run is using
  closed_streams    descriptors 0, 1 and 2 closed at the start

    machine_faults.py --program build/analysis/resid_triage --only NAME
"""
import argparse
import os
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
from fuzz_inputs import prepare  # noqa: E402

CASE = "class_maps"     # every input file and every overlay
TIMEOUT = 60.0          # a hang, even under the sanitizers
LOG = "Resid_Triage_log.txt"
MAP1 = "g_unfit_residuals-class1.ai"
ENV = dict(os.environ, OPENBLAS_NUM_THREADS="1")
ENV.pop("RESID_TRIAGE_TEST_SIGNAL", None)
SEAM = "RESID_TRIAGE_TEST_SIGNAL"
LOG_WRITE_ERROR = " RUNTIME ERROR: Write error on Resid_Triage_log.txt.\n"
CONSOLE_WRITE_ERROR = " RUNTIME ERROR: Write error on the console (standard output).\n"


class Failure(Exception):
    pass


def check(condition, what):
    if not condition:
        raise Failure(what)


class Scratch:
    """Run folders in one temporary folder, each a fresh copy of the case."""

    def __init__(self):
        self.root = tempfile.mkdtemp(prefix="rt_machine_")
        self.count = 0

    def folder(self):
        self.count += 1
        run = os.path.join(self.root, str(self.count))
        os.makedirs(run)
        answers = prepare(CASE, run)
        with open(answers, "rb") as f:
            return run, f.read()

    def close(self):
        shutil.rmtree(self.root, ignore_errors=True)


def run(program, folder, answers, stdout=subprocess.PIPE, env=ENV, preexec=None):
    """Runs the program in folder with answers piped in; (status, stdout, stderr)."""
    started = time.monotonic()
    try:
        p = subprocess.run([program], cwd=folder, input=answers, stdout=stdout, stderr=subprocess.PIPE,
                           env=env, timeout=TIMEOUT, preexec_fn=preexec)
    except subprocess.TimeoutExpired:
        raise Failure(f"no end within {TIMEOUT} s in {folder}")
    p.elapsed = time.monotonic() - started
    return p


def read(folder, name):
    with open(os.path.join(folder, name), "rb") as f:
        return f.read()


def without_date(log):
    """The log without its first line, the date stamp."""
    return log[log.index(b"\n"):]


def reference(program, scratch):
    """The undisturbed run: its log (without the date) and its first map."""
    folder, answers = scratch.folder()
    p = run(program, folder, answers)
    check(p.returncode == 0, f"the undisturbed run ended with status {p.returncode}")
    return without_date(read(folder, LOG)), read(folder, MAP1), p.stdout


def file_size_limit(limit):
    def apply():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
    return apply


# ------------------------------------------------------------------ faults --

def log_write_error(program, scratch):
    ref_log, _, _ = reference(program, scratch)
    header = len(b"Resid_Triage_log.txt, produced on 2026. 1. 1 at  1: 1: 1")
    full = header + len(ref_log)
    last = ref_log.rstrip(b"\n").rsplit(b"\n", 1)[1] + b"\n"   # "Linear-algebra section completed."
    check(last == b"Linear-algebra section completed.\n", "the log's last line")
    for limit in [1, header + 1, full // 2, full - len(last), full - 1]:
        folder, answers = scratch.folder()
        # Standard output and error are pipes, which the limit does not touch.
        p = run(program, folder, answers, preexec=file_size_limit(limit))
        err = p.stderr.decode("latin-1")
        check(p.returncode == 2, f"limit {limit}: status {p.returncode}")
        check(err.endswith(LOG_WRITE_ERROR), f"limit {limit}: stderr {err!r}")
        check(b"Graphics" not in p.stdout and b"SUCCESS" not in p.stdout,
              f"limit {limit}: the run went on to the graphics section")
        check(not os.path.exists(os.path.join(folder, MAP1)), f"limit {limit}: a map was begun")
        log = read(folder, LOG)
        check(len(log) == limit, f"limit {limit}: the log holds {len(log)} bytes")


def fifo_inputs(program, scratch):
    # Each file the run names, replaced by a FIFO that nobody writes, and the
    # message its opening gives.
    places = [
        ("p_test.tdi", b"ERROR: This parameter file was not found (in current folder)."),
        ("test.gps", b"ERROR: This .GPS file was not found (in current folder)."),
        ("test.gp2", b"ERROR: This expected .GP2 file was not found (in current folder)."),
        ("gtest_run.tdo", b"ERROR: This expected file was not found (in current folder)."),
        ("Sigma_Inflater_log.txt", b"ERROR: Sigma_Inflater_log.txt not found (in current folder)."),
        ("AI7Frame.ai", b"ERROR: Model .ai file named: AI7Frame.ai\n       was not found"),
        ("coast.dig", b"ERROR: File not found."),
        ("faults.trc", b"ERROR: File not found."),
        ("Volcanoes.dat", b"ERROR: File not found."),
        ("grid.feg", b"ERROR: File not found."),
    ]
    for name, message in places:
        for kind in ["fifo", "device"]:
            folder, answers = scratch.folder()
            path = os.path.join(folder, name)
            check(os.path.exists(path), f"the case has no {name}")
            os.remove(path)
            if kind == "fifo":
                os.mkfifo(path)
            else:
                os.symlink("/dev/zero", path)
            p = run(program, folder, answers)
            check(p.returncode in (0, 2), f"{kind} {name}: status {p.returncode}")
            check(message in p.stdout, f"{kind} {name}: no message {message!r}")
            check(p.elapsed < 20, f"{kind} {name}: {p.elapsed:.1f} s")


def settings_file(program, scratch):
    for sig in [signal.SIGINT, signal.SIGTERM, signal.SIGHUP]:
        folder, answers = scratch.folder()
        old = read(folder, "Chart_Kit.ini")
        p = run(program, folder, answers, env=dict(ENV, **{SEAM: f"{int(sig)}:settings file synced"}))
        check(p.returncode == -sig, f"{sig.name}: status {p.returncode}")
        stray = [n for n in os.listdir(folder) if n.startswith("Chart_Kit.ini.")]
        check(not stray, f"{sig.name}: left {stray}")
        new = read(folder, "Chart_Kit.ini")
        check(new.count(b"\n") == 31 and new != old, f"{sig.name}: Chart_Kit.ini is not the new file")


def map_kept(ref_map, kept, what):
    """The map left by an interrupt holds the bytes written before it: a
    prefix of the undisturbed map past its prolog, up to the start of the
    layer being begun (its group, or its first style line)."""
    check(ref_map.startswith(kept), f"{what}: the map is not a prefix of the undisturbed one")
    check(b"%%EndSetup" in kept, f"{what}: the map holds only {len(kept)} bytes")
    rest = ref_map[len(kept):]
    check(rest.startswith(b"u\r\n") or rest.startswith(b"*u\r\n"),
          f"{what}: the map stops before {rest[:40]!r}")


def interrupts(program, scratch):
    ref_log, ref_map, _ = reference(program, scratch)
    # At a console record: the record is not written, every line before it is.
    analysis = b"\nAttempting eigenvector/eigenvalue analysis"
    cases = [
        (signal.SIGINT, "Attempting eigenvector/eigenvalue analysis", ref_log[:ref_log.index(analysis) + 1], False),
        (signal.SIGTERM, "Working on volcanoes", ref_log, True),
        (signal.SIGHUP, "Working on outline of grid", ref_log, True),
    ]
    for sig, point, log, has_map in cases:
        folder, answers = scratch.folder()
        p = run(program, folder, answers, env=dict(ENV, **{SEAM: f"{int(sig)}:{point}"}))
        what = f"{sig.name} at {point!r}"
        check(p.returncode == -sig, f"{what}: status {p.returncode}")
        check(without_date(read(folder, LOG)) == log, f"{what}: the log is not the one written so far")
        if has_map:
            map_kept(ref_map, read(folder, MAP1), what)
        else:
            check(not os.path.exists(os.path.join(folder, MAP1)), f"{what}: a map")

    # From outside, while the program waits for the size of the volcano
    # symbols on the first map.
    folder, answers = scratch.folder()
    with Dialogue(program, folder, answers) as d:
        d.answer_until(b"How many points high shall symbols be?")
        d.process.send_signal(signal.SIGINT)
        status = d.process.wait(TIMEOUT)
    check(status == -signal.SIGINT, f"SIGINT at a prompt: status {status}")
    check(without_date(read(folder, LOG)) == ref_log, "SIGINT at a prompt: the log")
    map_kept(ref_map, read(folder, MAP1), "SIGINT at a prompt")


class Dialogue:
    """The program answering one line at a time: the next answer is written
    only when the program waits for it, blocked reading its standard input
    after taking the answer before.  The console written by then, flushed
    before every read, is all in the pipe."""

    def __init__(self, program, folder, answers):
        self.answers = answers.splitlines(keepends=True)
        self.process = subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        stderr=subprocess.DEVNULL, env=ENV)
        os.set_blocking(self.process.stdout.fileno(), False)
        self.out = bytearray()
        self.need = 0   # bytes the program must have read before it waits for the next answer

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.kill()
        self.process.wait()
        self.process.stdin.close()
        self.process.stdout.close()

    def _drain(self):
        while True:
            try:
                chunk = os.read(self.process.stdout.fileno(), 65536)
            except BlockingIOError:
                return
            if not chunk:
                return
            self.out += chunk

    def _bytes_read(self):
        with open(f"/proc/{self.process.pid}/io") as f:
            return int(next(l for l in f if l.startswith("rchar:")).split()[1])

    def _waiting(self):
        """Blocked in read(2) on descriptor 0, every answer written so far taken."""
        try:
            with open(f"/proc/{self.process.pid}/syscall") as f:
                call = f.read().split()
            read_so_far = self._bytes_read()
        except OSError:
            return False
        return len(call) > 1 and call[0] == "0" and int(call[1], 16) == 0 and read_so_far >= self.need

    def answer_until(self, text):
        """Answers until the console shows text and the program waits."""
        deadline = time.monotonic() + TIMEOUT
        while True:
            self._drain()
            check(self.process.poll() is None, f"the run ended before {text!r}")
            check(time.monotonic() < deadline, f"no {text!r} within {TIMEOUT} s")
            if not self._waiting():
                time.sleep(0.001)
                continue
            self._drain()
            if text in self.out:
                return
            check(self.answers, f"the answers ran out before {text!r}")
            self.need = self._bytes_read() + len(self.answers[0])
            self.process.stdin.write(self.answers.pop(0))
            self.process.stdin.flush()

    def finish(self):
        """The remaining answers at once; the exit status."""
        self.process.stdin.write(b"".join(self.answers))
        self.process.stdin.close()
        while self.process.poll() is None:
            self._drain()
            time.sleep(0.001)
        return self.process.wait(TIMEOUT)


def console_errors(program, scratch):
    folder, answers = scratch.folder()
    with open("/dev/full", "wb") as full:
        p = run(program, folder, answers, stdout=full)
    check(p.returncode == 2, f"/dev/full: status {p.returncode}")
    check(p.stderr.decode("latin-1") == CONSOLE_WRITE_ERROR, f"/dev/full: stderr {p.stderr!r}")

    # A file that reaches its size limit halfway through the console, past
    # the end of the log.
    _, _, console = reference(program, scratch)
    limit = len(console) // 2
    folder, answers = scratch.folder()
    with open(os.path.join(scratch.root, "console.txt"), "wb") as out:
        p = run(program, folder, answers, stdout=out, preexec=file_size_limit(limit))
    check(p.returncode == 2, f"size limit: status {p.returncode}")
    check(p.stderr.decode("latin-1").endswith(CONSOLE_WRITE_ERROR), f"size limit: stderr {p.stderr!r}")
    with open(os.path.join(scratch.root, "console.txt"), "rb") as f:
        check(console.startswith(f.read()), "size limit: the console written is not the undisturbed one's start")


def two_runs(program, scratch):
    ref_log, _, _ = reference(program, scratch)
    # A second run while the first waits at its first pause: refused before
    # it writes anything, and the first run's log is whole.
    folder, answers = scratch.folder()
    shutil.copy(os.path.join(folder, "p_test.tdi"), os.path.join(folder, "p_other_parameters.tdi"))
    other = answers.replace(b"p_test.tdi", b"p_other_parameters.tdi")
    with Dialogue(program, folder, answers) as first:
        first.answer_until(b"Press [Enter]...")
        second = run(program, folder, other)
        check(second.returncode == 2, f"second run: status {second.returncode}")
        check(second.stderr == b" RUNTIME ERROR: Resid_Triage_log.txt is in use by another run of Resid_Triage"
                               b" in this folder.\n", f"second run: stderr {second.stderr!r}")
        check(second.stdout == b"\n", f"second run: console {second.stdout!r}")
        status = first.finish()
    check(status == 0, f"first run: status {status}")
    check(without_date(read(folder, LOG)) == ref_log, "first run: its log is not whole")

    # Two runs started together, with different parameter files, again and
    # again: whichever starts first, the log is one run's whole log.
    other_folder, _ = scratch.folder()
    shutil.copy(os.path.join(other_folder, "p_test.tdi"), os.path.join(other_folder, "p_other_parameters.tdi"))
    p = run(program, other_folder, other)
    check(p.returncode == 0, f"the other parameter file alone: status {p.returncode}")
    other_log = without_date(read(other_folder, LOG))
    check(other_log != ref_log, "the two logs differ")
    for _ in range(5):
        folder, _ = scratch.folder()
        shutil.copy(os.path.join(folder, "p_test.tdi"), os.path.join(folder, "p_other_parameters.tdi"))
        runs = [subprocess.Popen([program], cwd=folder, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE, env=ENV) for _ in range(2)]
        for r, a in zip(runs, [answers, other]):
            r.communicate(a, timeout=TIMEOUT)
        statuses = [r.returncode for r in runs]
        check(all(s in (0, 2) for s in statuses), f"together: statuses {statuses}")
        check(without_date(read(folder, LOG)) in (ref_log, other_log), "together: a mixed log")


def closed_streams(program, scratch):
    ref_log, ref_map, _ = reference(program, scratch)

    def closing(*fds):
        def apply():
            for fd in fds:
                os.close(fd)
        return apply

    # Standard output closed: the run completes, its log is its own.
    folder, answers = scratch.folder()
    p = run(program, folder, answers, stdout=None, preexec=closing(1))
    check(p.returncode == 0, f"stdout closed: status {p.returncode}")
    check(without_date(read(folder, LOG)) == ref_log, "stdout closed: the log holds more than the log")

    # Standard error closed and a run-time error while the first map is open
    # (the answers end there): the report goes nowhere, not into the map.
    folder, answers = scratch.folder()
    cut = answers[:answers.index(b"coast.dig\n")]
    p = run(program, folder, cut, stdout=subprocess.DEVNULL, preexec=closing(2))
    check(p.returncode == 2, f"stderr closed: status {p.returncode}")
    kept = read(folder, MAP1)
    check(b"RUNTIME ERROR" not in kept and ref_map.startswith(kept) and b"%%EndSetup" in kept,
          "stderr closed: the map holds what is not its own")
    check(without_date(read(folder, LOG)) == ref_log, "stderr closed: the log")

    # All three closed: the console reads the end of its input at once.
    folder, answers = scratch.folder()
    p = subprocess.run([program], cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL, env=ENV, timeout=TIMEOUT, preexec_fn=closing(0, 1, 2))
    check(p.returncode == 2, f"all closed: status {p.returncode}")
    check(without_date(read(folder, LOG)) == b"\n", "all closed: the log holds more than its header")


FAULTS = {f.__name__: f for f in [log_write_error, fifo_inputs, settings_file, interrupts, console_errors, two_runs,
                                   closed_streams]}


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--only", choices=sorted(FAULTS), action="append", help="one fault (repeatable); all by default")
    args = ap.parse_args()
    program = os.path.abspath(args.program)
    failures = 0
    for name in args.only or FAULTS:
        scratch = Scratch()
        try:
            FAULTS[name](program, scratch)
            print(f"{name}: passed")
        except Failure as e:
            failures += 1
            print(f"{name}: FAILED: {e}")
        finally:
            scratch.close()
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
