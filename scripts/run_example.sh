#!/usr/bin/env bash
# Installs what is needed, builds the program, and runs it on the shipped
# example run in examples/ with its recorded answers.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j "$(nproc)" --target resid_triage
cd examples
# The maps of an earlier run would be met as existing files.
rm -f g_unfit_residuals-class1.ai g_unfit_residuals-class2.ai g_unfit_residuals-class3.ai
if [ -f answers.txt ]; then
  ../build/analysis/resid_triage < answers.txt
else
  ../build/analysis/resid_triage </dev/null
fi
echo "The run log is $(pwd)/Resid_Triage_log.txt; the maps are $(pwd)/g_unfit_residuals-class[123].ai"
