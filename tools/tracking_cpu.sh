#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The processor time of tracking in a window: starts Xvfb, the workstation
# in a window (--scale 2) on a copy of lab/, goes to "Folosire"/"Urmarire"
# with "Simulare" answered 'n', and reads utime + stime of /proc/PID/stat
# over 20 s of tracking. The converter is RESPIRO_PARPORT as given, or, with
# "serial", build/respiro-serial-feed playing lab/demo.sim at 100 bytes a second.
#   tools/tracking_cpu.sh serial | sim:demo.sim | /dev/parport0
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
case "${1:-}" in
  --help) sed -n '2,7s/^# \{0,1\}//p' "$0"; exit 0 ;;
  -*) echo "tracking_cpu.sh: unknown flag $1; try --help" >&2; exit 2 ;;
esac
port=${1:-serial}
display=:${RESPIRO_DISPLAY:-97}
lab=$(mktemp -d)
pids=()
finish() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  for p in "${pids[@]}"; do wait "$p" 2>/dev/null || true; done
  rm -rf "$lab"
}
trap finish EXIT
cp "$root"/lab/* "$lab"/

Xvfb "$display" -screen 0 1600x1200x24 >/dev/null 2>&1 &
pids+=($!)
if [ "$port" = serial ]; then
  "$root"/build/respiro-serial-feed "$root"/lab/demo.sim >"$lab/feed.out" &
  pids+=($!)
  for _ in $(seq 50); do [ -s "$lab/feed.out" ] && break; sleep 0.1; done
  port=serial:$(cat "$lab/feed.out")
fi
sleep 1

# Title screen, "Simulare" 'n', "Urmarire"; 40 s of tracking, then out.
keys='x{Right}{Right}{Right}{Enter}{Enter}n{Left}{Left}{Left}{Enter}{Down}{Down}{Enter}{poll:4000}{Esc}'
keys+='{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}'
cd "$lab"
DISPLAY=$display RESPIRO_PARPORT=$port "$root"/build/respiro --window --scale 2 --keys "$keys" 2>/dev/null &
app=$!
pids+=($app)
sleep 8
a=$(awk '{print $14 + $15}' /proc/$app/stat)
sleep 20
b=$(awk '{print $14 + $15}' /proc/$app/stat)
hz=$(getconf CLK_TCK)
echo "$port: $((b - a)) clock ticks in 20 s ($(awk -v t=$((b - a)) -v hz="$hz" 'BEGIN { printf "%.2f", 100 * t / hz / 20 }')% of one core)"
wait "$app"
