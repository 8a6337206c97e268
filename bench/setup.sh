#!/usr/bin/env bash
# Installs what the benchmark needs.  The project's own setup already holds
# Debian's python3-numpy and python3-pandas, because the benchmark's smoke run
# is part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
