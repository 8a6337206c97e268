#!/usr/bin/env bash
# Rewrites the expected files of the named cases from a run of the program
# (build/analysis/resid_triage); review them before committing.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="${PROGRAM:-$here/../../build/analysis/resid_triage}"
for name in "$@"; do
  cmake -DPROGRAM="$program" -DCASE="$here/cases/$name" -DWORK="/tmp/rt_e2e_update/$name" -DUPDATE=ON \
        -P "$here/run_case.cmake"
done
