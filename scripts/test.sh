#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test: once in the normal
# build and once under AddressSanitizer and UndefinedBehaviorSanitizer.
# Besides ctest (one process per test), every unit-test program also runs
# whole, in its own order and shuffled with three seeds, so that no test can
# depend on what an earlier test in the same process left behind.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
jobs=$(nproc)

# One whole run of a unit-test program (seed 0: in its own order), in a
# fresh folder that is also its temporary folder, so that runs side by side
# share no file (its name is kept short: tests type paths into prompts); on
# failure the failed tests, or the end of the output.
run_one_whole() {
  local folder=$1 program=$2 seed=$3
  local args=()
  [ "$seed" = 0 ] || args=(--gtest_shuffle "--gtest_random_seed=$seed")
  mkdir -p "$folder"
  if (cd "$folder" && TEST_TMPDIR="$folder" TMPDIR="$folder" "$program" "${args[@]}" >log.txt 2>&1); then
    echo "Passed whole: $(basename "$program") ${args[*]}"
  else
    echo "FAILED whole: $(basename "$program") ${args[*]}"
    grep -F "[  FAILED  ]" "$folder/log.txt" || tail -n 40 "$folder/log.txt"
    return 1
  fi
}
export -f run_one_whole

run_whole() {
  local build=$1 work status=0 run=0
  work=$(mktemp -d "${TMPDIR:-/tmp}/rtXXXXXX")
  for program in "$(realpath "$build")"/tests/test_*; do
    [ -f "$program" ] && [ -x "$program" ] || continue
    for seed in 0 1 2 3; do echo "$work/$((run += 1)) $program $seed"; done
  done | xargs -P "$jobs" -L 1 bash -c 'run_one_whole "$@"' run || status=1
  rm -rf "$work"
  return $status
}

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build -j "$jobs" --output-on-failure
run_whole build
cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Release -DRT_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1
ctest --test-dir build-sanitize -j "$jobs" --output-on-failure
run_whole build-sanitize
