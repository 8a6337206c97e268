#!/usr/bin/env bash
# The benchmark's smoke run at n = 500: generates two small runs (one with the
# run's benchmarks equal to the .GPS benchmarks, one with benchmarks left out,
# a shuffled .tdo and a null perturbation), runs the program with piped answers
# and the numpy reference on each, and checks that they agree on the amplitudes,
# the tables and the ellipses; on the first run it also checks the eigenvalues
# of the DSYEVD driver against numpy's, and that the comparison notices one
# changed amplitude.  Times are not checked.
#
#   smoke.sh RESID_TRIAGE DSYEVD_DRIVER [WORK_FOLDER]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
program=$(realpath "$1")
driver=$(realpath "$2")
work=${3:-$(mktemp -d)}
python=${PYTHON:-/usr/bin/python3}
export OPENBLAS_NUM_THREADS=${OPENBLAS_NUM_THREADS:-2}
mkdir -p "$work"

run_variant() {
  local name=$1; shift
  local dir="$work/$name"
  rm -rf "$dir"
  "$python" "$here/make_run.py" --n 500 --out "$dir" "$@"
  (cd "$dir" && "$python" "$here/reference.py" --eigenvalues eigenvalues_numpy.txt >reference.out)
  "$python" "$here/time_run.py" --cwd "$dir" --json "$dir/program_times.json" \
    --transcript "$dir/console.txt" --stderr "$dir/stderr.txt" --answer "Which parameter file was used?=pbench.tdi" \
    --until "Linear-algebra section completed." -- "$program"
  "$python" - "$dir/program_times.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
if not r["reached_until"]:
    sys.exit("smoke: the program did not reach the end of the analysis (exit status %d)" % r["exit_status"])
PY
  "$python" "$here/compare.py" --log "$dir/Resid_Triage_log.txt" --reference "$dir/reference_results.json"
}

run_variant same_benchmarks
"$driver" "$work/same_benchmarks/bench.GP2" 500 "$work/same_benchmarks/eigenvalues_dsyevd.txt" >/dev/null
"$python" "$here/compare.py" --eigenvalues "$work/same_benchmarks/eigenvalues_dsyevd.txt" \
  "$work/same_benchmarks/eigenvalues_numpy.txt"
# The comparison must notice a changed value: the first amplitude moved by 0.01.
"$python" - "$work/same_benchmarks/Resid_Triage_log.txt" "$work/changed_log.txt" <<'PY'
import re, sys
text = open(sys.argv[1]).read()
m = re.search(r"Amplitude of this perturbation = (.{7})", text)
moved = "%7.3f" % (float(m.group(1)) + 0.01)
open(sys.argv[2], "w").write(text[: m.start(1)] + moved + text[m.end(1):])
PY
if "$python" "$here/compare.py" --log "$work/changed_log.txt" \
     --reference "$work/same_benchmarks/reference_results.json" >/dev/null; then
  echo "smoke: the comparison did not notice a changed amplitude" >&2
  exit 1
fi
run_variant left_out --extra-gps 6 --null --shuffle
echo "smoke: the program and the numpy reference agree"
