#!/usr/bin/env bash
# Sets up and builds, then runs the whole test suite twice: the normal build
# and the AddressSanitizer + UndefinedBehaviorSanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh --asan
jobs=$(nproc 2>/dev/null || echo 2)
echo "== tests (normal build)"
ctest --test-dir build --output-on-failure -j "$jobs"
echo "== tests (sanitizer build)"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
