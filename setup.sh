#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the missing Debian packages, then configures and builds in build/:
#   ./setup.sh            the program and its test tools (packages.txt and
#                         packages-test.txt), every target with the tests
#   ./setup.sh --asan     the same, and the sanitizer build in build-asan/
#   ./setup.sh --program  only what the program needs (packages.txt) and only
#                         the program (no tests, no benchmarks)
set -euo pipefail
cd "$(dirname "$0")"

mode=${1:-}
case "$mode" in
  "" | --asan | --program) ;;
  *) echo "usage: ./setup.sh [--asan | --program]" >&2; exit 2 ;;
esac
lists=(packages.txt)
[ "$mode" != --program ] && lists+=(packages-test.txt)

wanted=$(cat "${lists[@]}" | grep -vE '^\s*(#|$)')
missing=()
for p in $wanted; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q || true
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

jobs=${RESPIRO_JOBS:-$(nproc 2>/dev/null || echo 2)}
if [ "$mode" = --program ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRESPIRO_TESTS=OFF >/dev/null
  cmake --build build --target respiro -j "$jobs"
  exit 0
fi
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRESPIRO_TESTS=ON >/dev/null
cmake --build build -j "$jobs"
if [ "$mode" = --asan ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRESPIRO_SANITIZE=ON -DRESPIRO_TESTS=ON >/dev/null
  cmake --build build-asan -j "$jobs"
fi
