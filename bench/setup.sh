#!/usr/bin/env bash
# Installs what the benchmark needs beyond the project's own setup: numpy and
# pandas for the reference pipeline, and GNU time for wall time and peak memory.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
packages=(python3 python3-numpy python3-pandas time)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
