#!/usr/bin/env bash
# The shipped example run under callgrind, with one OpenBLAS thread: prints
# the instructions of the whole run and of its main parts.  Not a test.
#
#   bash bench/example_instructions.sh [build folder]     (default: build)
#
# Needs valgrind (bench/setup.sh installs it) and a built resid_triage.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
program="$build/analysis/resid_triage"
[ -x "$program" ] || { echo "no $program: build it first" >&2; exit 1; }
run=$(mktemp -d "${TMPDIR:-/tmp}/example_instructions.XXXXXX")
trap 'rm -rf "$run"' EXIT
cp -r examples/. "$run"
rm -f "$run"/g_unfit_residuals-class[123].ai "$run"/Resid_Triage_log.txt
(cd "$run" && OPENBLAS_NUM_THREADS=1 valgrind --tool=callgrind --callgrind-out-file=callgrind.out \
   "$program" < answers.txt > console.txt 2> valgrind.txt)
total=$(grep -m1 '^summary:' "$run/callgrind.out" | awk '{print $2}')
parts=$(callgrind_annotate --inclusive=yes "$run/callgrind.out" 2>/dev/null)
part() {   # the inclusive instructions of the first function whose name matches $2, as $1
  printf '%s\n' "$parts" | grep -m1 -E "$2" |
    awk -v name="$1" -v total="$total" '{gsub(",", "", $1); printf "  %-32s %7.3f G  %5.1f %%\n", name, $1 / 1e9, 100 * $1 / total}'
}
awk -v t="$total" 'BEGIN {printf "example run under callgrind, one OpenBLAS thread: %d instructions, %.3f G (goal at most 0.5 G: %s)\n", t, t / 1e9, t <= 5e8 ? "met" : "NOT met"}'
part "graticule (DGraticule)" ':DGraticule\('
part "misfit vectors and ellipses" 'Misfit_Vector_Layer\('
part "eigen-decomposition" 'Eigen_Analysis\('
part "  of the drawing: rind clipping" 'clip_level5_paths\('
part "  level 4 to the page" ':DProcess_L4_Paths\('
part "  window clipping and writing" ':DProcess_L2_Paths\('
