#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package: built by CPack from the build directory, its contents
# and dependencies, lintian without error, the installed tree run from a
# temporary root (--version from anywhere, a first headless start from an
# empty home that makes the lab directory). Under CI (root, a machine of its
# own) the package is also installed with apt-get, run and removed, and the
# user's lab directory must survive the removal.
#   package_test.sh BUILD_DIR VERSION
set -uo pipefail
build=$1 version=$2
work=$(mktemp -d /tmp/respiro-package-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
exit_keys='{Enter}{Right}{Right}{Right}{Right}{Right}{Enter}{Down}{Enter}'
lab_files="nr.lab aplicati.hlp comenzi.hlp demo.sim demo.dat retea.ret lectie1.lec lectie2.lec lectie3.lec marcaje.txt"

# The package.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/pkg" >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; echo "FAIL: cpack"; exit 1; }
deb=$(ls "$work"/pkg/respiro_"$version"_*.deb 2>/dev/null | head -1)
[ -f "$deb" ] || { echo "FAIL: no respiro_${version}_*.deb"; exit 1; }

# Its contents: the program, the lab's files, the desktop entry, the icons, the manual page.
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for f in ./usr/bin/respiro ./usr/libexec/respiro/respiro-biosig ./usr/share/applications/respiro.desktop \
         ./usr/share/icons/hicolor/48x48/apps/respiro.png ./usr/share/icons/hicolor/128x128/apps/respiro.png \
         ./usr/share/icons/hicolor/256x256/apps/respiro.png ./usr/share/icons/hicolor/scalable/apps/respiro.svg \
         ./usr/share/man/man1/respiro.1.gz ./usr/share/doc/respiro/copyright \
         ./usr/bin/respiro-serial-feed ./usr/share/man/man1/respiro-serial-feed.1.gz; do
  grep -qxF "$f" "$work/contents" || fail "the package lacks $f"
done
for f in $lab_files; do grep -qxF "./usr/share/respiro/lab/$f" "$work/contents" || fail "the package lacks lab/$f"; done

# Its dependencies: the shared libraries it links, and the archiver it runs.
depends=$(dpkg-deb -f "$deb" Depends)
for d in arj libsdl2 libpng libc6; do
  echo "$depends" | grep -qE "(^|, )$d" || fail "Depends lacks $d: $depends"
done

# lintian reports no error and no warning.
if command -v lintian >/dev/null; then
  lintian "$deb" >"$work/lintian.log" 2>&1
  if grep -qE '^[EW]:' "$work/lintian.log"; then cat "$work/lintian.log"; fail "lintian reports errors or warnings"; fi
else
  fail "lintian is not installed"
fi
if command -v desktop-file-validate >/dev/null; then
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - ./usr/share/applications/respiro.desktop >"$work/respiro.desktop"
  desktop-file-validate "$work/respiro.desktop" | grep -E 'error' && fail "the desktop entry is not valid"
fi

# A first start of a program: --version from the root directory, then a
# headless run from an empty home that must make the per-user lab directory.
#   first_start PROGRAM INSTALLED_LAB_DIR NAME
first_start() {
  local program=$1 installed=$2 name=$3 home="$work/home-$3"
  mkdir -p "$home"
  local got
  got=$(cd / && env -u RESPIRO_LAB -u XDG_DATA_HOME HOME="$home" "$program" --version)
  [ "$got" = "respiro $version" ] || fail "$name: --version says '$got'"
  (cd "$home" && env -u RESPIRO_LAB -u XDG_DATA_HOME HOME="$home" "$program" --headless --keys "$exit_keys") \
    >"$work/run-$name.log" 2>&1
  local status=$?
  [ $status -eq 0 ] || { cat "$work/run-$name.log"; fail "$name: the headless run ended with status $status"; }
  for f in $lab_files; do
    cmp -s "$installed/$f" "$home/.local/share/respiro/lab/$f" || fail "$name: the user lab lacks a copy of $f"
  done
}

mkdir "$work/root"
dpkg-deb -x "$deb" "$work/root"

# The licence: the copyright file in Debian's machine-readable format, the
# program under GPL-3.0-or-later (with the full text where Debian keeps it),
# the screen font's own licence, and no file that says there is none.
copyright="$work/root/usr/share/doc/respiro/copyright"
grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' "$copyright" ||
  fail "the copyright file is not in the machine-readable format"
grep -qx 'Files: \*' "$copyright" && grep -qx 'License: GPL-3.0+' "$copyright" ||
  fail "the copyright file does not put the program under GPL-3.0+"
grep -q '/usr/share/common-licenses/GPL-3' "$copyright" || fail "the copyright file does not point at the GPL-3 text"
grep -q 'VGA8' "$copyright" && grep -qx 'License: X11-UNI-VGA' "$copyright" ||
  fail "the copyright file does not name the screen font and its licence"
if grep -rqiE 'no licen[cs]e|all rights reserved' "$work/root"; then
  fail "a file of the package says it has no licence: $(grep -rliE 'no licen[cs]e|all rights reserved' "$work/root")"
fi

# The serial feeder: answers --help under its installed name.
"$work/root/usr/bin/respiro-serial-feed" --help 2>&1 | grep -q '^usage: respiro-serial-feed' ||
  fail "respiro-serial-feed does not answer --help"
first_start "$work/root/usr/bin/respiro" "$work/root/usr/share/respiro/lab" tree
# The installed tree's program finds its libbiosig helper (../libexec/respiro).
printf 'GDF 2.20' >"$work/stub.gdf"; head -c 512 /dev/zero >>"$work/stub.gdf"
got=$(cd "$work" && "$work/root/usr/bin/respiro" --import stub.gdf --out stub.dat 2>&1)
case "$got" in *"fisier deteriorat: cititorul s-a oprit"*) ;; *) fail "the helper of the installed tree: $got" ;; esac

# Installed for real, then removed: only on CI's own machine, as root.
if [ "${CI:-}" = "true" ] && [ "$(id -u)" -eq 0 ]; then
  if dpkg-query -W -f='${Status}' respiro 2>/dev/null | grep -q 'install ok installed'; then
    fail "respiro is installed already; the install test would replace it"
  else
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb" >"$work/apt.log" 2>&1 || {
      cat "$work/apt.log"; fail "apt-get install"; }
    first_start /usr/bin/respiro /usr/share/respiro/lab installed
    man -w respiro >/dev/null 2>&1 || fail "man does not find respiro(1)"
    DEBIAN_FRONTEND=noninteractive apt-get remove -y -q respiro >>"$work/apt.log" 2>&1 || fail "apt-get remove"
    [ -e /usr/bin/respiro ] && fail "the removed package left /usr/bin/respiro"
    [ -f "$work/home-installed/.local/share/respiro/lab/nr.lab" ] || fail "removing the package took the user's lab"
  fi
else
  echo "the install with apt-get runs only under CI as root"
fi

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $(( failures > 0 ))
