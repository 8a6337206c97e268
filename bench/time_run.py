#!/usr/bin/env python3
"""Runs a console program with answers given prompt by prompt, and times it from outside.

  time_run.py --cwd DIR --json OUT [--answer 'PROMPT TEXT=ANSWER']... [--until TEXT]
              [--mark 'NAME=TEXT']... [--transcript FILE] [--stderr FILE] -- COMMAND [ARGS...]

Every time the program's output stops at a prompt (text ending in "?: ", "]: "
or "Press [Enter]..."), the time is noted and an answer is written: the answer
given for the first --answer whose prompt text appears in that prompt, else an
empty line (the prompt's default).  Once the output holds the --until text, the
next prompt is noted and the console input is closed, so the run ends there.
A mark NAME is the time of the first prompt at which the output holds TEXT
(output is flushed at prompts, so that is when the program got there).
The JSON holds the wall time, the marks, the peak resident memory (the child's maximum
RSS), the exit status and, for every prompt, its time and its last line.
"""

import argparse
import json
import os
import re
import select
import subprocess
import sys
import time

PROMPT_END = re.compile(rb"(\?: |\]: |Press \[Enter\]\.\.\.)$")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--cwd", default=".")
    ap.add_argument("--json", required=True)
    ap.add_argument("--answer", action="append", default=[])
    ap.add_argument("--until")
    ap.add_argument("--mark", action="append", default=[])
    ap.add_argument("--transcript")
    ap.add_argument("--stderr", help="keep the program's error output in this file (shown when --until is missed)")
    ap.add_argument("command", nargs=argparse.REMAINDER)
    args = ap.parse_args()
    command = args.command[1:] if args.command[:1] == ["--"] else args.command
    if not command:
        sys.exit("time_run: no command")
    answers = [a.split("=", 1) for a in args.answer]
    wanted = [m.split("=", 1) for m in args.mark]
    marks = {}

    start = time.perf_counter()
    err_file = open(args.stderr, "wb") if args.stderr else None
    proc = subprocess.Popen(command, cwd=args.cwd, stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err_file,
                            bufsize=0)
    out = bytearray()
    prompts = []
    stdin_open = True
    if not args.until and not answers:
        proc.stdin.close()
        stdin_open = False
    fd = proc.stdout.fileno()
    while True:
        ready, _, _ = select.select([fd], [], [])
        chunk = os.read(fd, 1 << 20)
        if not chunk:
            break
        out += chunk
        if not stdin_open or not PROMPT_END.search(out[-32:]):
            continue
        # The program waits at a prompt.
        now = time.perf_counter() - start
        tail = out[-400:].decode(errors="replace")
        last = tail.replace("\r", "\n").split("\n")[-1]
        prompts.append([round(now, 4), last])
        for name, text in wanted:
            if name not in marks and text.encode() in out:
                marks[name] = round(now, 4)
        if args.until and args.until.encode() in out:
            proc.stdin.close()
            stdin_open = False
            continue
        reply = ""
        for prompt_text, answer in answers:
            if prompt_text in tail:
                reply = answer
                break
        try:
            proc.stdin.write((reply + "\n").encode())
        except BrokenPipeError:
            stdin_open = False
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    if stdin_open:
        proc.stdin.close()
    code = os.waitstatus_to_exitcode(status)
    reached = bool(args.until and args.until.encode() in out)
    if err_file:
        err_file.close()
        if args.until and not reached:
            with open(args.stderr, errors="replace") as f:
                sys.stderr.write(f.read())
    if args.transcript:
        with open(args.transcript, "wb") as f:
            f.write(out)
    result = dict(command=command, wall_seconds=round(wall, 4), peak_rss_kb=usage.ru_maxrss, exit_status=code, marks=marks,
                  reached_until=reached, prompts=prompts,
                  user_seconds=round(usage.ru_utime, 3), system_seconds=round(usage.ru_stime, 3))
    with open(args.json, "w") as f:
        json.dump(result, f, indent=1)
    name = " ".join(os.path.basename(c) for c in command[:2])
    how = "exit status %d" % code
    if args.until:
        how = ("input closed after %r, " % args.until if reached else "did NOT reach %r, " % args.until) + how
    print("time_run: %s: %.2f s wall, peak RSS %.0f MB, %s" % (name, wall, usage.ru_maxrss / 1024, how))


if __name__ == "__main__":
    main()
