#!/usr/bin/env bash
# Installs what is needed, builds the program, and runs it on the shipped
# example run in examples/ with its recorded answers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target resid_triage
cd examples
if [ -f answers.txt ]; then
  ../build/analysis/resid_triage < answers.txt
else
  ../build/analysis/resid_triage </dev/null
fi
echo "The run log is $(pwd)/Resid_Triage_log.txt"
