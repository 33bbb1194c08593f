#!/usr/bin/env bash
# The printer setting across configures of one build folder: left empty it
# is chosen anew each time (so installing libcups later gives CUPS), and only
# a value someone set stays; and what the configure step writes down of it
# for the package's rules and the bench.
# Usage: configure_test.sh SOURCE_DIR
set -euo pipefail
source=$1
build=$(mktemp -d)
trap 'rm -rf "$build"' EXIT

# configure EXPECTED_SUMMARY EXPECTED_DEVICE EXPECTED_THROUGH_CUPS CMAKE_ARGUMENT...:
# the summary, and the printer the configure step wrote down for the
# program: the device it is built for, and whether it prints through CUPS.
configure() {
  local expected=$1 device=$2 through_cups=$3
  shift 3
  local summary settings=$build/printer-settings/qrv100.txt
  rm -f "$settings"
  summary=$(cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF "$@" | sed -n 's/^--   printer:    //p')
  if [ "$summary" != "$expected" ]; then
    echo "cmake $*: printer \"$summary\", expected \"$expected\""
    exit 1
  fi
  grep -qxF "DEVICE=$device" "$settings" ||
    { echo "cmake $*: the program is not built for $device"; cat "$settings"; exit 1; }
  grep -qxF "THROUGH_CUPS=$through_cups" "$settings" ||
    { echo "cmake $*: THROUGH_CUPS is not $through_cups"; cat "$settings"; exit 1; }
}

no_cups="/dev/lp0, a device file (chosen by the build: no libcups, install libcups2-dev for CUPS)"
cups="cups, the default CUPS destination (chosen by the build: libcups found)"
configure "$no_cups" /dev/lp0 FALSE -DCMAKE_DISABLE_FIND_PACKAGE_Cups=ON
configure "$cups" cups TRUE -DCMAKE_DISABLE_FIND_PACKAGE_Cups=OFF
configure "/dev/usb/lp0, a device file (set by PRINTER_DEVICE)" /dev/usb/lp0 FALSE -DPRINTER_DEVICE=/dev/usb/lp0
configure "/dev/usb/lp0, a device file (set by PRINTER_DEVICE)" /dev/usb/lp0 FALSE
configure "cups:dock, a CUPS destination (set by PRINTER_DEVICE)" cups:dock TRUE -DPRINTER_DEVICE=cups:dock
configure "socket://printer.dock:9100, a network printer (AppSocket) (set by PRINTER_DEVICE)" socket://printer.dock:9100 \
  FALSE -DPRINTER_DEVICE=socket://printer.dock:9100
configure "$cups" cups TRUE -DPRINTER_DEVICE=
# A package's build refuses a printer that is no device or destination.
if cmake -S "$source" -B "$build" -DBUILD_TESTING=OFF -DQRV_PACKAGE_BUILD=ON -DPRINTER_DEVICE=printer.prn \
  > "$build/refused.log" 2>&1; then
  echo "a package's build took the scratch file printer.prn"
  exit 1
fi
# CMake wraps its errors' lines.
tr -s ' \n' '  ' < "$build/refused.log" | grep -q 'a package of this build would print there on every dock' ||
  { cat "$build/refused.log"; exit 1; }

# Each configure reads the settings with the reading as the sources have it
# then: in a copy of the tree, a reading changed after the first configure
# (its words for the forms) is the one the next configure of that build
# folder runs.
copy=$build/source
# shellcheck source=tests/support/source_copy.sh
. "$source/tests/support/source_copy.sh"
copy_source_tree "$source" "$copy"
cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=OFF > /dev/null
grep -q 'cups:NAME, or "' "$copy/adapters/printer/printer_address.cpp" || { echo "no forms' words to change"; exit 1; }
sed -i 's/cups:NAME, or "/cups:QUEUE, or "/' "$copy/adapters/printer/printer_address.cpp"
cmake -S "$copy" -B "$copy/build" -DBUILD_TESTING=OFF > /dev/null
grep -q '^//.*cups:QUEUE, or' "$copy/build/CMakeCache.txt" ||
  { echo "a configure ran the reading of the configure before"; exit 1; }
echo "the printer setting holds across configures, a package's build refuses a scratch file, and each configure" \
  "reads it as the sources do"
