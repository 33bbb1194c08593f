#!/usr/bin/env bash
# qrv100-dock's refusals: each input it must not take, a machine without
# systemd and a CUPS without the printer's backend, each refused with its
# own message before anything is changed.
# The command runs in a mount namespace of the test's own (as root, or as
# root of a user namespace), where /etc is a copy, /dev holds the terminals
# the cases name, /run/systemd is empty and CUPS's backend folder holds the
# backends a case gives it: a case the command took by mistake changes
# nothing of this machine, and the copy shows what it changed.
# Usage: dock_command_test.sh SOURCE_DIR
set -euo pipefail
source=$1
# The command runs as root, whose PATH has the sbin folders (lpadmin);
# a normal user's lacks them on Debian.
export PATH=$PATH:/usr/sbin:/sbin
if [ "${DOCK_TEST_NAMESPACE:-}" != 1 ]; then
  command -v lpadmin > /dev/null || { echo "needs CUPS's lpadmin (cups-client)"; exit 1; }
  own=(unshare --mount --propagation private)
  [ "$(id -u)" -eq 0 ] || own=(unshare --map-root-user --mount --propagation private)
  # In a chroot / is no mount point, so its mounts cannot be made private:
  # the test is skipped there rather than run against the machine's own.
  "${own[@]}" true 2> /dev/null || { echo "no mount namespace of the test's own here: skipped"; exit 77; }
  exec env DOCK_TEST_NAMESPACE=1 "${own[@]}" "$0" "$@"
fi

dock=$source/kiosk/qrv100-dock
scratch=$(mktemp -d)
# The mounts go with the namespace; unmounted first, so that removing the
# scratch folder never reaches through them.
trap 'umount -R -l /dev /etc /usr/lib/cups/backend "$scratch"/dev/{null,zero,tty} 2> /dev/null || true; rm -rf "$scratch"' EXIT

mkdir "$scratch/etc" "$scratch/dev" "$scratch/backend"
cp -a /etc/. "$scratch/etc"
mount --bind "$scratch/etc" /etc
for device in null zero tty; do
  touch "$scratch/dev/$device"
  mount --bind "/dev/$device" "$scratch/dev/$device"
done
ln -s /proc/self/fd "$scratch/dev/fd"
touch "$scratch/dev/tty1" "$scratch/dev/ttyS0" "$scratch/dev/ttyUSB0"
mount --rbind "$scratch/dev" /dev
[ ! -d /run/systemd ] || mount -t tmpfs tmpfs /run/systemd
mkdir -p /usr/lib/cups/backend
mount --bind "$scratch/backend" /usr/lib/cups/backend

# What the command could change: the settings under /etc, SysRq.
state() {
  find /etc -newer "$scratch/started" -printf '%p\n' 2> /dev/null | sort
  cat /proc/sys/kernel/sysrq 2> /dev/null || true
}
touch "$scratch/started"
sleep 1
before=$(state)

failures=0
# refused BACKENDS ARGUMENTS MESSAGE: the command, with CUPS's backends
# BACKENDS ("-" for none), refuses ARGUMENTS with MESSAGE alone and changes
# nothing.
refused() {
  local backends=$1 arguments=$2 expected=$3 message status=0 backend
  rm -f "$scratch/backend"/*
  [ "$backends" = - ] || for backend in $backends; do touch "$scratch/backend/$backend"; done
  # shellcheck disable=SC2086
  message=$(bash "$dock" $arguments 2>&1) || status=$?
  if [ "$status" -eq 0 ] || [ "$message" != "$expected" ]; then
    echo "FAILED qrv100-dock $arguments: status $status"
    echo "  said:     $message"
    echo "  expected: $expected"
    failures=$((failures + 1))
  elif [ "$(state)" != "$before" ]; then
    echo "FAILED qrv100-dock $arguments changed the machine:"
    diff <(echo "$before") <(state) || true
    failures=$((failures + 1))
  else
    echo "ok: $arguments"
  fi
}

all="parallel usb serial qrv100-socket ipp ipps lpd"
while IFS='|' read -r backends arguments expected; do
  [ -n "$arguments" ] || continue
  refused "$backends" "$arguments" "$expected"
done << EOF
$all|tty0|qrv100-dock: tty0: whichever VT is in front, not a terminal of its own: name the VT (tty1)
$all|tty64|qrv100-dock: tty64: not a terminal this command knows (tty1, ttyS0:9600:vt100)
$all|../../etc/passwd|qrv100-dock: ../../etc/passwd: not a terminal this command knows (tty1, ttyS0:9600:vt100)
$all|tty1:9600|qrv100-dock: tty1:9600: the console's VT takes no speed or TERM (it is TERM=linux)
$all|ttyS0|qrv100-dock: ttyS0: a serial line needs its speed (1200 to 115200), as in ttyS0:9600:vt100
$all|ttyS0:300:vt100|qrv100-dock: ttyS0:300:vt100: a serial line needs its speed (1200 to 115200), as in ttyS0:9600:vt100
$all|ttyS0:9600:no-such-terminal|qrv100-dock: ttyS0:9600:no-such-terminal: no terminal description named 'no-such-terminal' on this machine (infocmp no-such-terminal)
$all|ttyS0:9600:vt100;reboot|qrv100-dock: ttyS0:9600:vt100;reboot: no terminal description named 'vt100;reboot' on this machine (infocmp vt100;reboot)
$all|ttyS0:9600:vt100:24|qrv100-dock: ttyS0:9600:vt100:24: the size is ROWSxCOLUMNS, as in 24x80
$all|ttyS0:9600:vt100:999x999|qrv100-dock: ttyS0:9600:vt100:999x999: the size is 24 to 255 rows of 80 to 255 columns
$all|ttyS0:9600:vt100:23x80|qrv100-dock: ttyS0:9600:vt100:23x80: the size is 24 to 255 rows of 80 to 255 columns
$all|ttyS0:9600:vt100:24x79|qrv100-dock: ttyS0:9600:vt100:24x79: the size is 24 to 255 rows of 80 to 255 columns
$all|ttyS0:9600:vt100:256x80|qrv100-dock: ttyS0:9600:vt100:256x80: the size is 24 to 255 rows of 80 to 255 columns
$all|ttyS9:9600:vt100|qrv100-dock: ttyS9:9600:vt100: there is no /dev/ttyS9
$all|tty1 tty1|qrv100-dock: tty1 is named twice
$all|tty1 ttyS0:9600:vt100 ttyS0:19200:vt52|qrv100-dock: ttyS0 is named twice
$all|--printer file:/etc/shadow tty1|qrv100-dock: --printer file:/etc/shadow: not a printer's device URI (parallel:/dev/lp0, usb://..., socket://HOST:9100)
$all|--printer parallel:/etc/shadow tty1|qrv100-dock: --printer parallel:/etc/shadow: a parallel printer is a device file, as in parallel:/dev/lp0 or serial:/dev/ttyS1
$all|--printer serial:/dev/../etc/shadow tty1|qrv100-dock: --printer serial:/dev/../etc/shadow: a serial printer is a device file, as in parallel:/dev/lp0 or serial:/dev/ttyS1
$all|--printer usb://HP/LaserJet;reboot tty1|qrv100-dock: --printer usb://HP/LaserJet;reboot: not a USB printer's URI (lpinfo -v lists them)
$all|--printer socket://h;reboot tty1|qrv100-dock: --printer socket://h;reboot: 'h;reboot' is not a host name or address (with its port)
$all|--printer socket://-printer tty1|qrv100-dock: --printer socket://-printer: '-printer' is not a host name or address (with its port)
$all|--printer socket://printer:0 tty1|qrv100-dock: --printer socket://printer:0: the port is 1 to 65535
$all|--printer socket://[::1]:65536 tty1|qrv100-dock: --printer socket://[::1]:65536: the port is 1 to 65535
$all|--printer ipp://printer/ipp/print;reboot tty1|qrv100-dock: --printer ipp://printer/ipp/print;reboot: not a printer's device URI (parallel:/dev/lp0, usb://..., socket://HOST:9100)
$all|--printer lpd:printer tty1|qrv100-dock: --printer lpd:printer: the URI is lpd://HOST
-|--printer parallel:/dev/lp0 tty1|qrv100-dock: --printer parallel:/dev/lp0: CUPS has no parallel backend here (apt-get install cups-filters)
-|--printer serial:/dev/ttyS1 tty1|qrv100-dock: --printer serial:/dev/ttyS1: CUPS has no serial backend here (apt-get install cups-filters)
-|--printer socket://printer.dock:9100 tty1|qrv100-dock: --printer socket://printer.dock:9100: CUPS has no qrv100-socket backend here (apt-get install qrv100-kiosk)
-|--printer usb://HP/LaserJet?serial=1 tty1|qrv100-dock: --printer usb://HP/LaserJet?serial=1: CUPS has no usb backend here (apt-get install cups)
-|--printer lpd://10.0.0.7/queue tty1|qrv100-dock: --printer lpd://10.0.0.7/queue: CUPS has no lpd backend here (apt-get install cups)
-|--printer ipps://[fe80::1]:631/ipp/print tty1|qrv100-dock: --printer ipps://[fe80::1]:631/ipp/print: CUPS has no ipps backend here (apt-get install cups-daemon)
$all|tty1 ttyS0:9600:vt100:25x80|qrv100-dock: systemd is not running here (a chroot or a container?): nothing was changed
$all|--printer socket://[::1]:9100 ttyUSB0:19200:vt100|qrv100-dock: systemd is not running here (a chroot or a container?): nothing was changed
$all|--off|qrv100-dock: systemd is not running here (a chroot or a container?): nothing was changed
EOF
echo "$failures failed"
[ "$failures" -eq 0 ]
