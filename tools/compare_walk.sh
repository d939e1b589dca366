#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs one scripted walk through every menu item (and every entry of the
# analysis workbench) with two builds of respiro and compares what they left:
# the screen after every key (--dump pictures of colour indexes), the files
# the walk wrote (network, list, export, printed report) and the event log.
#
#   tools/compare_walk.sh OLD_RESPIRO NEW_RESPIRO [LAB_DIR]
#   tools/compare_walk.sh --walk RESPIRO DIR [LAB_DIR]   (one walk, kept in DIR)
#
# LAB_DIR (default: this tree's lab/) is copied afresh for each build, so both
# walk over the same files. Exit 0 when every screen and file is the same byte
# for byte, 1 with the first differences named (the runs are kept then).
set -euo pipefail
one=""
if [ "${1:-}" = "--walk" ]; then
  one=$(realpath -m "$3")
  set -- "$2" "$2" "${4:-}"
fi
old=$(realpath "$1")
new=$(realpath "$2")
lab=$(realpath "${3:-$(dirname "$0")/../lab}")

# One command of the walk: its code (menu * 10 + item) and the keys it reads.
steps=(
  "11|"
  "1|"
  "12|0{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}"
  "12|32{Enter}10{Enter}8{Enter}11{Enter}0.9{Enter}0.1{Enter}"
  "14|0.5{Enter}0.2{Enter}"
  "13|30{Enter}{Tab}antren.ret{Enter}"
  "11|{Tab}salvat.ret{Enter}"
  "10|{Tab}salvat.ret{Enter}"
  "12|16{Enter}{Esc}"
  "10|{Tab}salvat.ret{Enter}"
  "1|x{Esc}"
  "2|1{Enter}2{Enter}{Esc}"
  "4|{Tab}demo.sim{Enter}{Space}{poll:12100}{Esc}"
  "5|{Enter}{Right}{Right}{Down}{Enter}{Esc}{Down}{Enter}r50{Enter}d{Down}{Enter}{Right}{Right}{Esc}{Down}{Enter}nd{Enter}{Down}{Enter}nd{Right}{Enter}{Esc}{Down}{Enter}"
  "21|{Tab}pacienti.lst{Enter}Avram{Enter}Bogdan{Enter}45{Enter}md"
  "23|{Tab}demo.dat{Enter}"
  "5|{Down}{Down}{Down}{Enter}ad{Enter}{Esc}"
  "24|{Tab}export{Enter}"
  "20|{Tab}pacienti.lst{Enter}{Enter}"
  "5|{Down}{Down}{Down}{Enter}{Enter}{Esc}"
  "22|{Tab}pacienti.lst{Enter}{Enter}Zeta{Enter}z{Enter}32{Enter}mn"
  "30|n"
  "31|v"
  "32|n"
  "33|c"
  "40|{PgDn}{Esc}"
  "41|{PgDn}{Esc}"
  "50|"
  "51|"
)

# The keys as tokens: one character, or one {...} token.
tokens() {
  local s=$1 i=0 c
  while [ $i -lt ${#s} ]; do
    c=${s:i:1}
    if [ "$c" = "{" ]; then
      local rest=${s:i}
      local tok=${rest%%\}*}\}
      printf '%s\n' "$tok"
      i=$((i + ${#tok}))
    else
      printf '%s\n' "$c"
      i=$((i + 1))
    fi
  done
}

# The whole key script, a picture after every key.
script() {
  local n=0 menu=0 tok code item target downs d
  dump() {
    printf '{dump:../shots/%04d.pgm}' "$n"
    printf '%04d %s\n' "$n" "$1" >>"$run/shots.txt"
    n=$((n + 1))
  }
  printf 'x'
  dump title
  for step in "${steps[@]}"; do
    code=${step%%|*}
    target=$((code / 10))
    item=$((code % 10))
    while [ $menu -lt $target ]; do printf '{Right}'; menu=$((menu + 1)); done
    while [ $menu -gt $target ]; do printf '{Left}'; menu=$((menu - 1)); done
    printf '{Enter}'
    dump "menu $target open"
    # Folosire has two headings (items 0 and 3): the highlight skips them.
    downs=$item
    if [ $target -eq 0 ]; then downs=$((item <= 2 ? item - 1 : item - 2)); fi
    for ((d = 0; d < downs; ++d)); do printf '{Down}'; done
    printf '{Enter}'
    dump "item $code chosen"
    while IFS= read -r tok; do
      printf '%s' "$tok"
      dump "item $code: $tok"
    done < <(tokens "${step#*|}")
    # A loop that polls the keyboard (training) sees no key until it asks for one.
    printf '{wait}'
  done
}

# One walk with one build in a fresh copy of the lab directory; both walks run
# in the same folder (the chooser shows its path), then move to dir.
walk() {
  local bin=$1 dir=$2 run=$work/run
  rm -rf "$run"
  mkdir -p "$run/lab" "$run/shots"
  cp -r "$lab"/. "$run/lab/"
  script >"$run/walk.keys"
  (cd "$run/lab" && RESPIRO_LAB="$run/lab" RESPIRO_ARCHIVER=arj RESPIRO_PRINTER="file:$run/printer.out" \
    "$bin" --headless --keys-file "$run/walk.keys" --seed 7 --date 2024-03-05 --time 09:30:00 \
    --log "$run/events.log" --dump "$run/shots/end.pgm" >"$run/stdout" 2>"$run/stderr") || echo $? >"$run/status"
  [ -f "$run/status" ] || echo 0 >"$run/status"
  # The archiver stamps its archives with the real time: compare what they hold.
  sed -i '/^Archive created:/d' "$run/stdout"
  local f
  for f in "$run"/lab/*; do
    if [ -f "$f" ] && [ "$(head -c 2 "$f" | od -An -tx1 | tr -d ' ')" = "60ea" ]; then
      mkdir "$f.held"
      (cd "$f.held" && arj e -y "$f" >/dev/null)
      rm "$f"
    fi
  done
  mv "$run" "$dir"
}

work=$(mktemp -d)
if [ -n "$one" ]; then
  walk "$new" "$one"
  echo "$(ls "$one/shots" | wc -l) screens in $one/shots (exit status $(cat "$one/status"))"
  rmdir "$work"
  exit 0
fi
walk "$old" "$work/old"
walk "$new" "$work/new"
shots=$(ls "$work/new/shots" | wc -l)
if diff -rq "$work/old" "$work/new" >"$work/differences" 2>&1; then
  echo "same: $shots screens, the files written and the log (exit status $(cat "$work/new/status"))"
  rm -rf "$work"
  exit 0
fi
echo "different (runs kept in $work):"
head -n 20 "$work/differences"
exit 1
