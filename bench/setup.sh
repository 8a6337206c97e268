#!/usr/bin/env bash
# Installs what the benchmark needs.  The project's own setup already holds
# Debian's python3-numpy and python3-pandas, because the benchmark's smoke run
# is part of the tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
# PROJ's C API, which the map-drawing benchmark compares itself with.
if ! dpkg-query -W -f='${Status}' libproj-dev 2>/dev/null | grep -q "install ok installed"; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends libproj-dev
fi
# Valgrind, whose callgrind counts the instructions of the example run.
if ! dpkg-query -W -f='${Status}' valgrind 2>/dev/null | grep -q "install ok installed"; then
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends valgrind
fi
