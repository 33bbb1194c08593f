"""Drives the dock PC that scripts/try-dock-pc boots: the README's second
command run on it, then a reboot, and on its console (tty1) and its serial
terminal (ttyS0, a VT100 at 9600 baud) the program's menu without a login,
back after every ending, no way out from the keyboard, the system log told
of a failure, and two terminals' reports printed once each; then what an
admin does: the unit's security score, the notes, the command's refusals,
every printer kind, the command run again, --off and the package's
removal. Prints a line a case and exits with the number that failed.

Usage: dock_pc_trial.py FOLDER PORT PRINTED SPEAKER  (the trial's folder,
the serial line's telnet port, the file the PC's parallel port prints to,
the PC speaker's recording)"""
import os
import re
import shlex
import sys
import time

from emulated_pc import Failure, Guest, Monitor, SerialLine, form_fields, wait_for

ROOT, PORT, PRINTED, SPEAKER = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4]
SETUP = "qrv100-dock --printer parallel:/dev/lp0 tty1 ttyS0:9600:vt100"
BOOT_LIMIT = 180  # seconds from the reboot to both menus, under emulation
BACK_LIMIT = 30
SECURITY_LIMIT = 1.0  # the exposure systemd-analyze security gives the unit, as the README states
SERIAL_ROWS = 24
GUEST = Guest(ROOT)
FIELDS = form_fields(os.path.join(ROOT, "fields"))


def guest(script, limit=60):
    return GUEST.run(script, limit).strip()


def unit_pid(terminal):
    return guest(f"systemctl show -p MainPID --value qrv100@{terminal}.service")


class Console:
    name = "tty1"

    def __init__(self, monitor):
        self.monitor = monitor

    def shows(self, text):
        return text in GUEST.console_text(1)

    def type(self, text):
        self.monitor.type(text)

    def break_key(self):
        self.monitor.key("ctrl-pause")

    def forget(self):
        pass


class SerialTerminal:
    name = "ttyS0"

    def __init__(self, line):
        self.line = line
        self.seen = b""

    def shows(self, text):
        return text.encode() in self.line.text()

    def type(self, text):
        self.line.send(text.encode())

    def break_key(self):
        self.line.send_break()

    def forget(self):
        """What was drawn so far is kept for the check of its rows, and
        no longer looked at."""
        self.seen += self.line.text()
        self.line.clear()


def back_at_the_menu(terminal, old_pid):
    """The program started again (another process) and its menu drawn."""
    wait_for(lambda: unit_pid(terminal.name) not in ("0", old_pid), BACK_LIMIT, f"new run on {terminal.name}")
    wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu again on {terminal.name}")


def ending(terminal, action):
    """`action` ends the run at the menu; the program must come back."""
    wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu on {terminal.name}")
    old_pid = unit_pid(terminal.name)
    terminal.forget()
    action(terminal, old_pid)
    back_at_the_menu(terminal, old_pid)


def quit_key(terminal, _):
    terminal.type("q\r")


def break_key(terminal, _):
    terminal.break_key()
    wait_for(lambda: terminal.shows("Hit any key to return to system"), BACK_LIMIT, "closing prompt")
    if not terminal.shows("*Break*"):
        raise Failure("no *Break* before the closing prompt")
    # Keys typed before the prompt's pause ends are thrown away.
    wait_for(lambda: GUEST.awaits_a_key(terminal.name), BACK_LIMIT, "end of the closing prompt's pause")
    terminal.type("x")


def sigterm(_, pid):
    guest(f"kill -TERM {pid}")


def sigkill_ten_times(terminal, _):
    # A main process of 0 (between two runs) is skipped: kill 0 would kill
    # the trial's own runner.
    guest(f"for kill in 1 2 3 4 5 6 7 8 9 10; do "
          f"pid=$(systemctl show -p MainPID --value qrv100@{terminal.name}.service); "
          f"[ \"$pid\" -gt 0 ] && kill -KILL \"$pid\"; sleep 0.5; done")


def report(terminal, value):
    """One report typed: the damage kind, `value` in the first field, the
    rest left empty."""
    terminal.type("1\r")
    wait_for(lambda: terminal.shows("Vendor Name"), BACK_LIMIT, "the form")
    terminal.type(value + "\r" * FIELDS)


def printer_failure(terminal, _):
    """The queue gone: the report is saved, the clerk and the system log
    told where."""
    guest("lpadmin -x dock")
    try:
        report(terminal, f"failed-{terminal.name}")
        wait_for(lambda: terminal.shows("Hit any key to return to system"), 120, "closing prompt after the failure")
        if not terminal.shows("Report saved to /var/lib/qrv100-dock/"):
            raise Failure("no saved report in the dock's folder named")
        wait_for(lambda: GUEST.awaits_a_key(terminal.name), BACK_LIMIT, "end of the closing prompt's pause")
        terminal.type("x")
    finally:
        guest("lpadmin -p dock -E -v parallel:/dev/lp0 2> /dev/null; lpadmin -d dock")
    logged = guest("journalctl -t qrv100 -o cat")
    saved = re.findall(r"Report saved to (/var/lib/qrv100-dock/\S+\.prn)", logged)
    if "Device unavailable" not in logged or not saved:
        raise Failure("the system log has no failure with the saved report's path:\n" + logged)
    kept = guest(f"stat -c '%a %U' {saved[-1]} && grep -c 'failed-{terminal.name}' {saved[-1]}")
    if kept.split() != ["600", "qrv100-clerk", "2"]:
        raise Failure(f"the saved report is not whole and private: {kept}")


def no_way_out(terminal, keys):
    """Keys that stop, quit or end a shell's input leave only the program
    on the terminal."""
    wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu on {terminal.name}")
    keys()
    time.sleep(2)
    on_terminal = guest(f"ps -t {terminal.name} -o comm=").split()
    if on_terminal != ["qrv100"]:
        raise Failure(f"on {terminal.name}: {on_terminal}")
    wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu on {terminal.name}")


def boot_id():
    return guest("cat /proc/sys/kernel/random/boot_id")


def console_keys_out(monitor):
    """Ctrl-Z, Ctrl-\\, Ctrl-D; then the other consoles, Ctrl-Alt-Del seven
    times and Alt+SysRq+B: no other console shown, no login prompt, no
    reboot."""
    console = Console(monitor)
    no_way_out(console, lambda: [monitor.key(key) for key in ("ctrl-z", "ctrl-backslash", "ctrl-d")])
    booted = boot_id()
    for number in range(2, 7):
        monitor.key(f"alt-f{number}")
        monitor.key(f"ctrl-alt-f{number}")
    active = guest("cat /sys/class/tty/tty0/active")
    if active != "tty1":
        raise Failure(f"the keyboard switched to {active}")
    for number in range(2, 7):
        if "login:" in guest(f"cat /dev/vcs{number}"):
            raise Failure(f"a login prompt on tty{number}")
    for _ in range(7):
        monitor.key("ctrl-alt-delete")
    monitor.key("alt-sysrq-b")
    time.sleep(10)
    if boot_id() != booted:
        raise Failure("the PC rebooted")
    wait_for(lambda: console.shows("(Q) Quit"), BACK_LIMIT, "menu on the console")


def two_terminals_print(console, serial):
    """A report on each terminal at once: each printed once (its two
    copies), through the one queue."""
    before = open(PRINTED, "rb").read()
    for terminal in (console, serial):
        wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu on {terminal.name}")
        terminal.forget()
    for terminal in (console, serial):
        report(terminal, f"both-{terminal.name}")
    for terminal in (console, serial):
        wait_for(lambda: terminal.shows("another report?"), 180, f"question on {terminal.name}")
    time.sleep(2)
    printed = open(PRINTED, "rb").read()[len(before):]
    for terminal in (console, serial):
        copies = printed.count(f"     Vendor Name         : both-{terminal.name}\r\n".encode())
        if copies != 2:
            raise Failure(f"{terminal.name}'s report printed {copies} copies, not 2")
        terminal.type("n\r")


def rows_drawn(drawn):
    """The lowest row the program addressed: cursor addressing and scroll
    regions, as a VT100 takes them."""
    rows = [int(row) for row in re.findall(rb"\x1b\[(\d+);\d+[Hr]", drawn)]
    return max(rows, default=0)


def security_score():
    """The hardened unit's exposure, as systemd-analyze security scores it."""
    scored = guest("systemd-analyze security --no-pager qrv100@tty1.service 2>&1 | tail -n 1")
    found = re.search(r"exposure level for qrv100@tty1.service: (\d+\.\d+)", scored)
    if not found or float(found.group(1)) > SECURITY_LIMIT:
        raise Failure(f"not within {SECURITY_LIMIT}: {scored}")
    return scored


def notes_played(terminal):
    """A new run on the terminal sounds its opening notes on the PC's
    speaker, under the hardened unit."""
    wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu on {terminal.name}")
    old_pid = unit_pid(terminal.name)
    terminal.forget()
    time.sleep(3)
    before = os.path.getsize(SPEAKER)
    guest(f"kill -KILL {old_pid}")
    back_at_the_menu(terminal, old_pid)
    wait_for(lambda: os.path.getsize(SPEAKER) > before, BACK_LIMIT, f"notes from {terminal.name}'s new run")


def bound_to_its_line():
    """The serial line's unit goes and comes with its device, and its line
    has its size set, which systemd would otherwise ask the terminal for."""
    binds = guest("systemctl show -p BindsTo --value qrv100@ttyS0.service")
    wanted = guest("systemctl show -p Wants --value dev-ttyS0.device")
    if "dev-ttyS0.device" not in binds.split() or "qrv100@ttyS0.service" not in wanted.split():
        raise Failure(f"BindsTo: {binds}; the device wants: {wanted}")
    # systemctl show prints these as unprintable on systemd 257: the unit's
    # own files say them.
    settings = guest("systemctl cat qrv100@ttyS0.service").split()
    size = [setting for setting in settings if setting.startswith(("TTYRows=", "TTYColumns="))]
    if size != [f"TTYRows={SERIAL_ROWS}", "TTYColumns=80"]:
        raise Failure(f"the line's size: {size}")


REFUSED = [("tty0",), ("tty1", "tty1"), ("tty1", "ttyS0:9600:vt100:999x999"), ("--printer", "socket://h;reboot", "tty1"),
           ("--printer", "parallel:/etc/shadow", "tty1"), ("ttyS0:9600:vt100", "ttyS0:19200:vt100")]


def refusals_change_nothing(console, serial):
    """Each input refused with its message, and the PC as it was: no file
    of /etc changed, SysRq, the queue and both runs the same."""
    pids = [unit_pid(terminal.name) for terminal in (console, serial)]
    before = guest("lpstat -v dock; cat /proc/sys/kernel/sysrq")
    commands = "; ".join(f"qrv100-dock {shlex.join(arguments)} 2>&1; echo \"status $?\"" for arguments in REFUSED)
    said = guest(f"touch /run/refusals; sleep 1.1; {commands}", 120)
    statuses = re.findall(r"^status (\d+)$", said, re.M)
    messages = re.findall(r"^qrv100-dock: .+$", said, re.M)
    if len(statuses) != len(REFUSED) or "0" in statuses or len(messages) != len(REFUSED):
        raise Failure(f"not each refused with a message:\n{said}")
    changed = guest("find /etc -newer /run/refusals")
    if changed:
        raise Failure(f"/etc changed: {changed}")
    if guest("lpstat -v dock; cat /proc/sys/kernel/sysrq") != before:
        raise Failure("the queue or SysRq changed")
    if [unit_pid(terminal.name) for terminal in (console, serial)] != pids:
        raise Failure("a terminal was restarted")


# Each printer the usage offers, and the queue's device for it: a raw
# network printer's is the kiosk package's own backend.
PRINTER_KINDS = (("socket://127.0.0.1:9100", "qrv100-socket://127.0.0.1:9100"),
                 ("lpd://127.0.0.1/queue", "lpd://127.0.0.1/queue"),
                 ("usb://Generic/Printer?serial=1", "usb://Generic/Printer?serial=1"),
                 ("serial:/dev/ttyS1", "serial:/dev/ttyS1"),
                 ("ipp://127.0.0.1:631/printers/other", "ipp://127.0.0.1:631/printers/other"),
                 ("parallel:/dev/lp0", "parallel:/dev/lp0"))


def every_printer_kind(console, serial):
    """Each printer the usage offers made the queue dock, after the
    README's two commands alone; neither terminal restarted."""
    pids = [unit_pid(terminal.name) for terminal in (console, serial)]
    for uri, device in PRINTER_KINDS:
        said = guest(f"qrv100-dock --printer '{uri}' tty1 ttyS0:9600:vt100 2>&1; echo \"status $?\"; lpstat -v dock", 120)
        if "status 0" not in said or f"device for dock: {device}\n" not in said + "\n":
            raise Failure(f"{uri}:\n{said}")
    if [unit_pid(terminal.name) for terminal in (console, serial)] != pids:
        raise Failure("a terminal was restarted")


def run_again_with_a_report_half_typed(console):
    """The README's command run again while the clerk types: the run, and
    what was typed, go on; the report prints."""
    wait_for(lambda: console.shows("(Q) Quit"), BACK_LIMIT, "menu on the console")
    console.type("1\r")
    wait_for(lambda: console.shows("Vendor Name"), BACK_LIMIT, "the form")
    console.type("halftyped")
    wait_for(lambda: console.shows("halftyped"), BACK_LIMIT, "the typed value")
    pid = unit_pid(console.name)
    said = guest(SETUP + " 2>&1", 180)
    if unit_pid(console.name) != pid or not console.shows("halftyped"):
        raise Failure(f"the run was restarted: {said}")
    before = os.path.getsize(PRINTED)
    console.type("\r" * FIELDS)
    wait_for(lambda: console.shows("another report?"), 180, "question after the report")
    time.sleep(2)
    if open(PRINTED, "rb").read()[before:].count(b"     Vendor Name         : halftyped\r\n") != 2:
        raise Failure("the report did not print its two copies")
    console.type("n\r")
    back_at_the_menu(console, pid)


def run_again_while_printing(serial):
    """The README's command run again while a report waits in the queue:
    the run goes on and tells the clerk how it ended."""
    wait_for(lambda: serial.shows("(Q) Quit"), BACK_LIMIT, "menu on the serial line")
    serial.forget()
    guest("cupsdisable dock")
    try:
        report(serial, "printing-ttyS0")
        wait_for(lambda: serial.shows("I am working"), BACK_LIMIT, "the working notice")
        time.sleep(3)
        pid = unit_pid(serial.name)
        guest(SETUP, 180)
        if unit_pid(serial.name) != pid:
            raise Failure("the run was restarted while it printed")
    finally:
        guest("cupsenable dock")
    # Printed once the queue goes on, or, past the printer's timeout,
    # saved and said: either way the clerk is told.
    wait_for(lambda: serial.shows("another report?") or serial.shows("Report saved to"), 180,
             "the report's ending")
    if serial.shows("another report?"):
        serial.type("n\r")
    else:
        wait_for(lambda: serial.shows("Hit any key to return to system"), BACK_LIMIT, "closing prompt")
        time.sleep(1.5)
        serial.type("x")
    back_at_the_menu(serial, pid)


def given_back(monitor, sysrq_before, how):
    """After `how`: a login prompt on tty1 at once, SysRq as before the
    set-up, no queue dock, no /etc/qrv100-dock, nothing masked, and the
    keyboard's Alt-F2 to a login prompt on tty2 and Alt-F1 back."""
    said = guest(how + " 2>&1", 300)
    wait_for(lambda: "login:" in GUEST.console_text(1), 60, f"login prompt on tty1 after {how}: {said}")
    left = guest("cat /proc/sys/kernel/sysrq; lpstat -v dock 2>&1; ls -d /etc/qrv100-dock 2>&1; "
                 "systemctl is-enabled getty@tty1 getty-static ctrl-alt-del.target 2>&1")
    if left.split("\n")[0] != sysrq_before or "masked" in left or "device for dock" in left \
            or "No such file" not in left:
        raise Failure(f"after {how}, SysRq {sysrq_before} before:\n{left}")
    for key, vt in (("alt-f2", "tty2"), ("alt-f1", "tty1")):
        monitor.key(key)
        wait_for(lambda: guest("cat /sys/class/tty/tty0/active") == vt, BACK_LIMIT, f"{vt} in front after {key}")
        wait_for(lambda: "login:" in GUEST.console_text(int(vt[3:])), 60, f"login prompt on {vt}")


def set_up_again(console, serial):
    guest(SETUP, 180)
    for terminal in (console, serial):
        wait_for(lambda: terminal.shows("(Q) Quit"), BACK_LIMIT, f"menu on {terminal.name} once set up again")


def main():
    line = SerialLine(PORT)
    wait_for(GUEST.ready, 300, "guest (its first boot)")
    print("the guest is up, the packages installed")
    sysrq_before = guest("cat /proc/sys/kernel/sysrq")
    print(guest(SETUP, 180))
    guest("rm -f /mnt/share/ready; systemd-run --on-active=2 systemctl reboot")
    rebooted = time.time()
    wait_for(lambda: not GUEST.ready(), 60, "reboot")
    monitor = Monitor(ROOT)
    console, serial = Console(monitor), SerialTerminal(line)
    wait_for(lambda: line.text().count(b"(Q) Quit"), BOOT_LIMIT, "menu on the serial line after the reboot")
    wait_for(GUEST.ready, BOOT_LIMIT, "guest after the reboot")
    wait_for(lambda: console.shows("(Q) Quit"), BOOT_LIMIT, "menu on the console after the reboot")
    print(f"both menus {time.time() - rebooted:.0f} s after the reboot, no login")
    failures = 0
    cases = []
    for terminal in (console, serial):
        for name, action in (("Quit", quit_key), ("the break key", break_key), ("SIGTERM", sigterm),
                             ("a printer failure", printer_failure), ("SIGKILL ten times in 5 s", sigkill_ten_times)):
            cases.append((f"{terminal.name}: back at the menu after {name}",
                          lambda terminal=terminal, action=action: ending(terminal, action)))
    cases.append(("tty1: no shell, other console, login prompt or reboot from the keyboard",
                  lambda: console_keys_out(monitor)))
    cases.append(("ttyS0: no shell from Ctrl-Z, Ctrl-\\, Ctrl-D",
                  lambda: no_way_out(serial, lambda: serial.type("\x1a\x1c\x04"))))
    cases.append(("both terminals' reports printed once each", lambda: two_terminals_print(console, serial)))
    for name, case in cases:
        try:
            case()
            print(f"{name}: ok")
        except Failure as failure:
            failures += 1
            print(f"FAILED {name}: {failure}")
    serial.forget()
    lowest = rows_drawn(serial.seen)
    if lowest > SERIAL_ROWS or lowest == 0:
        failures += 1
        print(f"FAILED the serial terminal's screens: drawn down to row {lowest}, not within {SERIAL_ROWS}")
    else:
        print(f"the serial terminal's screens: within its {SERIAL_ROWS} rows (lowest {lowest})")
    analysed = guest("systemd-analyze verify --man=no qrv100@tty1.service qrv100@ttyS0.service 2>&1; echo status $?")
    if not analysed.endswith("status 0"):
        failures += 1
        print("FAILED systemd-analyze verify:\n" + analysed)
    else:
        print("the installed units pass systemd-analyze verify")
    admin = [
        ("the unit's systemd-analyze security score", security_score),
        ("tty1: the notes under the hardened unit", lambda: notes_played(console)),
        ("ttyS0: the notes under the hardened unit", lambda: notes_played(serial)),
        ("ttyS0: its unit bound to its line", bound_to_its_line),
        ("qrv100-dock refuses tty0, a terminal twice, a size, a host, a file, before any change",
         lambda: refusals_change_nothing(console, serial)),
        ("every printer kind of the usage taken", lambda: every_printer_kind(console, serial)),
        ("tty1: the command run again with a report half typed", lambda: run_again_with_a_report_half_typed(console)),
        ("ttyS0: the command run again while a report prints", lambda: run_again_while_printing(serial)),
        ("qrv100-dock --off gives the PC back at once", lambda: given_back(monitor, sysrq_before, "qrv100-dock --off")),
        ("set up again", lambda: set_up_again(console, serial)),
        ("removing qrv100-kiosk gives the PC back at once",
         lambda: given_back(monitor, sysrq_before, "DEBIAN_FRONTEND=noninteractive apt-get remove -y qrv100-kiosk")),
    ]
    for name, case in admin:
        try:
            detail = case()
            print(f"{name}: ok" + (f" ({detail})" if detail else ""))
        except Failure as failure:
            failures += 1
            print(f"FAILED {name}: {failure}")
    print(f"{failures} of {len(cases) + len(admin) + 2} cases failed")
    sys.exit(failures)


if __name__ == "__main__":
    main()
