#!/usr/bin/env bash
# Installs every missing Debian package of packages.txt, then configures and
# builds the workstation in build/ (and, with --asan, the sanitizer build in
# build-asan/).
set -euo pipefail
cd "$(dirname "$0")"

wanted=$(grep -vE '^\s*(#|$)' packages.txt)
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

jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
if [ "${1:-}" = "--asan" ]; then
  cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DRESPIRO_SANITIZE=ON >/dev/null
  cmake --build build-asan -j "$jobs"
fi
