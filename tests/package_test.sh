#!/usr/bin/env bash
# The Debian package: lintian's verdict, its dependencies, its files unpacked
# into a scratch root, and the installed program run through pipes.
# Usage: package_test.sh BUILD_DIR WITH_SOUND(0|1) LINT(0|1)
set -euo pipefail
build=$1
with_sound=$2
lint=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

(cd "$build" && cpack -G DEB -B "$scratch/out" > "$scratch/cpack.log")
deb=$(ls "$scratch"/out/qrv100_*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
grep -q 'libc6' <<< "$depends"
# The sound card is optional: ALSA is recommended, never required.
! grep -q 'libasound2' <<< "$depends"
if [ "$with_sound" = 1 ]; then dpkg-deb -f "$deb" Recommends | grep -q 'libasound2'; fi

# What Debian would say of it: not one tag, pedantic ones included.
if [ "$lint" = 0 ]; then
  echo "lintian: not run on a sanitized build"
elif command -v lintian >/dev/null; then
  tags=$(lintian -EvIL +pedantic "$deb" 2>&1 | grep -v 'running with root privileges' || true)
  [ -z "$tags" ] || { echo "$tags"; exit 1; }
  echo "lintian: clean"
else
  echo "lintian: not installed, not run"
fi

dpkg -x "$deb" "$scratch/root"
program="$scratch/root/usr/bin/qrv100"
page="$scratch/root/usr/share/man/man1/qrv100.1.gz"
[ -x "$program" ] && [ -f "$page" ]
# Every library it maps at its start is a page count in each dock's
# session: beside the dynamic loader it needs libc alone (libtinfo,
# libasound and libcups are loaded when they are needed). A sanitized build
# needs the sanitizers' too.
if [ "$lint" = 1 ]; then
  needed=$(objdump -p "$program" | awk '$1 == "NEEDED" && $2 !~ /^ld-linux/ { print $2 }' | tr '\n' ' ')
  echo "needs: $needed"
  [ "$needed" = "libc.so.6 " ] || { echo "needs more than libc"; exit 1; }
fi
warnings=$(man --warnings -l "$page" 2>&1 >/dev/null)
[ -z "$warnings" ] || { echo "$warnings"; exit 1; }

# The command line is never read: --help is no different from nothing.
output=$(cd "$scratch" && printf 'q\n' | "$program" --help)
grep -q ' (Q) Quit' <<< "$output"
grep -q '^Another Fine Product From:    Zentorra' <<< "$output"
echo "installed program ran"
