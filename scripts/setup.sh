#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the example run need.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail
packages=(cmake ninja-build g++ libgtest-dev libopenblas-dev ghostscript proj-bin python3-numpy python3-pandas)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
