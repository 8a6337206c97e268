#!/usr/bin/env bash
# The benchmark in one command, from a fresh clone:
#   bash bench/run.sh [n ...]          (default: 4000 10000; n = velocity components)
# Installs what it needs, builds the program and the DSYEVD driver (Release),
# generates a run per n in bench/runs/n<n> (kept for the next time), runs the
# numpy reference, resid_triage with piped answers and the driver on the same
# files, and prints the table of read, eigen, rest, total and peak memory.
# The machine's load average is noted before and after each size of a pass.
# OpenBLAS uses its default threads; set BENCH_THREADS to fix a count for all three.
# BENCH_REPEAT=k runs every timing k times in turn; the table takes the best of
# each (the machine may be shared) and shows the spread of the totals.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
python=${PYTHON:-/usr/bin/python3}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(4000 10000)
repeat=${BENCH_REPEAT:-1}
if [ -n "${BENCH_THREADS:-}" ]; then export OPENBLAS_NUM_THREADS=$BENCH_THREADS; fi

bash bench/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j4 --target resid_triage dsyevd_driver

folders=()
for n in "${sizes[@]}"; do
  dir="$root/bench/runs/n$n"
  if [ ! -f "$dir/run_meta.json" ] || ! grep -q "\"n\": $n," "$dir/run_meta.json"; then
    rm -rf "$dir"
    "$python" bench/make_run.py --n "$n" --out "$dir"
  fi
  rm -f "$dir"/*-r[0-9]*.json "$dir"/load-r[0-9]*.txt
  folders+=("$dir")
done
# Pass by pass, each size in turn and within it the three side by side, so
# that a change of the machine's load falls on all of them alike.
for r in $(seq 1 "$repeat"); do
  for n in "${sizes[@]}"; do
    dir="$root/bench/runs/n$n"
    cat /proc/loadavg >"$dir/load-r$r.txt"
    echo "== n = $n, pass $r of $repeat: numpy reference"
    "$python" bench/time_run.py --cwd "$dir" --json "$dir/reference_times-r$r.json" \
      -- "$python" "$root/bench/reference.py" --json "reference_results-r$r.json"
    echo "== n = $n, pass $r of $repeat: resid_triage"
    rm -f "$dir/Resid_Triage_log.txt"
    "$python" bench/time_run.py --cwd "$dir" --json "$dir/program_times-r$r.json" \
      --transcript "$dir/console.txt" --stderr "$dir/stderr.txt" --answer "Which parameter file was used?=pbench.tdi" \
      --until "Linear-algebra section completed." \
      --mark "files=need to be available:" --mark "read=has also been read." \
      --mark "eigen=Sigma_Inflater log-file?" \
      -- "$root/build/analysis/resid_triage" || true
    if [ -f "$dir/Resid_Triage_log.txt" ]; then
      "$python" bench/compare.py --log "$dir/Resid_Triage_log.txt" --reference "$dir/reference_results-r$r.json" || true
    fi
    echo "== n = $n, pass $r of $repeat: DSYEVD alone in the program's floating-point mode, on huge pages and on the heap"
    build/bench/dsyevd_driver --ftz "$dir/bench.GP2" "$n" >"$dir/driver_ftz-r$r.json"
    build/bench/dsyevd_driver --ftz --small-pages "$dir/bench.GP2" "$n" >"$dir/driver_small-r$r.json"
    cat /proc/loadavg >>"$dir/load-r$r.txt"
  done
done
echo
"$python" bench/report.py "${folders[@]}" | tee "$root/bench/runs/results.txt"
