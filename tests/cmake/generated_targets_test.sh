#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Each target that makes generated files builds alone from an empty build
# folder with parallel jobs: a command that writes into a folder it did not
# make, or two targets running the same command, fails here every time
# rather than now and then in a full build.
#   generated_targets_test.sh SOURCE_DIR [JOBS]
set -uo pipefail
source_dir=$1 jobs=${2:-6}
work=$(mktemp -d /tmp/respiro-targets-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
# The target, then the files it must leave in the build folder.
targets=(
  "respiro_font generated/font_glyphs.cpp"
  "respiro_icon generated/icons/respiro.svg generated/icons/respiro-48.png generated/icons/window_icon.cpp"
  "respiro_man generated/respiro.1.gz generated/respiro-serial-feed.1.gz"
  "respiro_changelog generated/changelog.gz"
  "respiro_data generated/icons/respiro-256.png generated/respiro.1.gz generated/changelog.gz"
)
for entry in "${targets[@]}"; do
  read -r target files <<<"$entry"
  build="$work/$target"
  if ! cmake -S "$source_dir" -B "$build" -DRESPIRO_TESTS=OFF >"$work/$target.log" 2>&1 ||
     ! cmake --build "$build" --target "$target" -j "$jobs" >>"$work/$target.log" 2>&1; then
    cat "$work/$target.log"
    echo "FAIL: $target does not build alone from an empty folder"
    failures=$((failures + 1))
    continue
  fi
  for f in $files; do
    [ -s "$build/$f" ] || { echo "FAIL: $target left no $f"; failures=$((failures + 1)); }
  done
done
[ $failures -eq 0 ] && echo "generated targets: each builds alone from an empty folder"
exit $(( failures > 0 ))
