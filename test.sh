#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sets up and builds, then runs the whole test suite twice: the normal build
# and the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --asan
jobs=${RESPIRO_JOBS:-$(nproc 2>/dev/null || echo 2)}
echo "== tests (normal build)"
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests (sanitizer build)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

# Fuzzing: the libFuzzer targets side by side, each for a bounded time on its
# seeds (built with clang; skipped without it). A finding fails the run; its
# input is kept as build-fuzz/<target>-crash-... and the log as
# build-fuzz/<target>.log.
if command -v clang++ >/dev/null 2>&1; then
  CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DRESPIRO_FUZZ=ON >/dev/null
  cmake --build build-fuzz -j "$jobs"
  seconds=${RESPIRO_FUZZ_SECONDS:-20}
  targets=(network_file list_file help_pages key_script signal_path precise_filter biosignal_edf biosignal_wfdb
    biosignal_child)
  echo "== fuzzing ${targets[*]} for $seconds s, side by side"
  scratch=$(mktemp -d)
  declare -A running
  for target in "${targets[@]}"; do
    mkdir "$scratch/$target"
    ./build-fuzz/fuzz_$target -max_total_time="$seconds" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/$target-" "$scratch/$target" "$PWD/tests/fuzz/$target" \
      >"build-fuzz/$target.log" 2>&1 &
    running[$target]=$!
  done
  failed=0
  for target in "${targets[@]}"; do
    if wait "${running[$target]}"; then
      echo "$target: $(grep -E '^stat::number_of_executed_units' "build-fuzz/$target.log")"
    else
      echo "== fuzzing $target found a fault"
      tail -n 60 "build-fuzz/$target.log"
      failed=1
    fi
  done
  rm -rf "$scratch"
  if [ "$failed" -ne 0 ]; then exit 1; fi
else
  echo "== fuzzing skipped (no clang++)"
fi
