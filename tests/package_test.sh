#!/usr/bin/env bash
# The Debian source package: built from a clean copy of the source tree as
# a distribution builds it (dpkg-buildpackage -us -uc), lintian's verdict on
# the source and binary packages, the binary's dependencies, its files
# unpacked into a scratch root, and the installed program run through pipes.
# The dock terminal's package: its unit, verified by systemd against the
# files the package installs, and its command's checks of what it is given.
# Usage: package_test.sh SOURCE_DIR WITH_SOUND(0|1)
set -euo pipefail
source=$1
with_sound=$2
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

# The tree as committed, with the files not yet committed but not ignored.
# shellcheck source=tests/support/source_copy.sh
. "$source/tests/support/source_copy.sh"
copy_source_tree "$source" "$scratch/qrv100"
# What the source package must hold: those files, less .gitignore, which
# dpkg-source always leaves out.
(cd "$scratch/qrv100" && find . -type f ! -path ./.gitignore | sed 's#^\./##' | sort) > "$scratch/tree-files"
# Then what the README's commands leave in a checkout, which git ignores:
# build folders, a stand-in printer's file, a saved report, Python's cache.
for left in build/CMakeCache.txt build-try/qrv100 build-sanitize/CMakeFiles/qrv100.dir/wiring/main.cpp.o printer.prn \
  damage-report-20270104-093000.prn scripts/__pycache__/emulated_pc.cpython-311.pyc; do
  mkdir -p "$(dirname "$scratch/qrv100/$left")"
  : > "$scratch/qrv100/$left"
done
(cd "$scratch/qrv100" && DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc) > "$scratch/build.log" 2>&1 ||
  { tail -n 50 "$scratch/build.log"; exit 1; }
# Every substitution in debian/control has its value.
if grep 'dpkg-gencontrol: warning' "$scratch/build.log"; then exit 1; fi
# The source package is the tree alone.
tar -tf "$scratch"/qrv100_*.tar.xz | grep -v '/$' | sed 's#^[^/]*/##' | sort | diff "$scratch/tree-files" - ||
  { echo "the source package holds other files than the tree's"; exit 1; }
echo "source package: the tree's $(wc -l < "$scratch/tree-files") files"
deb=$(ls "$scratch"/qrv100_*_amd64.deb "$scratch"/qrv100_*_"$(dpkg --print-architecture)".deb 2>/dev/null | head -n 1)
changes=$(ls "$scratch"/qrv100_*.changes)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
# libc from the binary; libtinfo and libcups, loaded at run time, named.
for package in libc6 libtinfo6 libcups2; do
  grep -q "$package" <<< "$depends" || { echo "no $package"; exit 1; }
done
# The sound card is optional: ALSA is recommended, never required.
if grep -q 'libasound2' <<< "$depends"; then echo "libasound2 is required, not recommended"; exit 1; fi
if [ "$with_sound" = 1 ]; then dpkg-deb -f "$deb" Recommends | grep -q 'libasound2'; fi

# What Debian would say of the source and the binary packages: not one
# tag, pedantic ones included.
# Its temporary files (mldbm-elf-*) go in the scratch folder, not /tmp.
mkdir "$scratch/tmp"
tags=$(TMPDIR="$scratch/tmp" "$source/scripts/lintian-tags" "$changes")
[ -z "$tags" ] || { echo "$tags"; exit 1; }
echo "lintian: clean"

dpkg -x "$deb" "$scratch/root"
program="$scratch/root/usr/bin/qrv100"
page="$scratch/root/usr/share/man/man1/qrv100.1.gz"
[ -x "$program" ] && [ -f "$page" ]
zcat "$page" | grep -q '^\.BR cups ,' || { echo "the manual does not name the printer cups"; exit 1; }
# Every library it maps at its start is a page count in each dock's
# session: beside the dynamic loader it needs libtinfo, which draws the
# first screen, and libc (libasound and libcups are loaded when they are
# needed).
needed=$(objdump -p "$program" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ { print $2 }' | tr '\n' ' ')
echo "needs: $needed"
[ "$needed" = "libtinfo.so.6 libc.so.6 " ] || { echo "needs more than libtinfo and libc"; exit 1; }
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

# The command line is never read: --help is no different from nothing.
output=$(cd "$scratch" && printf 'q\n' | "$program" --help)
grep -q ' (Q) Quit' <<< "$output"
grep -q '^Another Fine Product From:    Zentorra' <<< "$output"
echo "installed program ran"

# The dock terminal's package: the unit for a terminal, as systemd reads
# it, each command it runs the package's own (in the scratch root).
kiosk=$(ls "$scratch"/qrv100-kiosk_*_"$(dpkg --print-architecture)".deb)
dpkg -x "$kiosk" "$scratch/root"
# Its CUPS backend for raw network printers, where CUPS looks for it, run as
# CUPS's own user (mode 0755), naming itself for CUPS's list of devices.
backend=$scratch/root/usr/lib/cups/backend/qrv100-socket
[ "$(stat -c %a "$backend")" = 755 ] || { echo "the backend is not mode 0755"; exit 1; }
"$backend" | grep -q '^network qrv100-socket ' || { echo "the backend does not name itself for CUPS"; exit 1; }
echo "the raw network printers' backend: installed"
mkdir "$scratch/units"
sed "s#/usr/#$scratch/root/usr/#g" "$scratch/root/usr/lib/systemd/system/qrv100@.service" > "$scratch/units/qrv100@tty1.service"
verdict=$(systemd-analyze verify --man=no "$scratch/units/qrv100@tty1.service" 2>&1) || { echo "$verdict"; exit 1; }
[ -z "$verdict" ] || { echo "$verdict"; exit 1; }
echo "the dock terminal's unit: verified"
for drop_in in etc/systemd/logind.conf.d/qrv100-dock.conf etc/systemd/system.conf.d/qrv100-dock.conf \
  etc/sysctl.d/90-qrv100-dock.conf; do
  [ -f "$scratch/root/usr/share/qrv100-dock/$drop_in" ] || { echo "no $drop_in in the package"; exit 1; }
done
# What the command refuses, before it changes anything.
dock=$scratch/root/usr/sbin/qrv100-dock
for refused in "tty1:9600" "ttyS0" "ttyS0:9600:no-such-terminal" "ttyS0:300:vt100" "ttyS0:9600:vt100:24" \
  "ttyS0:9600:vt100;reboot" "../../etc/passwd" "--printer file:/etc/shadow tty1"; do
  # shellcheck disable=SC2086
  if message=$("$dock" $refused 2>&1); then echo "qrv100-dock took $refused"; exit 1; fi
  grep -q '^qrv100-dock: \|^usage:' <<< "$message" || { echo "$refused: $message"; exit 1; }
done
echo "qrv100-dock: refuses what is not a terminal or a printer"

# A dock's own build for a device printer: the package does without CUPS,
# and every substitution still has its value.
(cd "$scratch/qrv100" && PRINTER_DEVICE=/dev/lp0 DEB_BUILD_OPTIONS="parallel=$(nproc)" dpkg-buildpackage -us -uc -b) \
  > "$scratch/device-build.log" 2>&1 || { tail -n 50 "$scratch/device-build.log"; exit 1; }
if grep 'dpkg-gencontrol: warning' "$scratch/device-build.log"; then exit 1; fi
depends=$(dpkg-deb -f "$deb" Depends)
echo "PRINTER_DEVICE=/dev/lp0: Depends: $depends"
if grep -q 'libcups' <<< "$depends"; then echo "a device printer's package needs libcups"; exit 1; fi
