"""Drives the emulated PC that scripts/try-emulated-pc boots: the break key
on the PC's console and on its serial line, at the menu, in a field and at
the question; in a field, the console's Pause alone and a VT52's Left on
the serial line edit as their labels say. Prints a line a case and exits
with the number that failed.

Usage: emulated_pc_trial.py FOLDER PORT  (the trial's folder, the serial
line's telnet port)"""
import os
import re
import sys
import time

from emulated_pc import GUEST_SHARE, Failure, Guest, Monitor, SerialLine, form_fields, wait_for

ROOT, PORT = sys.argv[1], int(sys.argv[2])
FIELDS = form_fields(os.path.join(ROOT, "build"))
GUEST = Guest(ROOT)
SHARE = GUEST.share
CASES = ("menu", "field", "question")
in_guest = GUEST.run
console_text = GUEST.console_text


def work_folder(name):
    """A working folder in the share with the program's printer in it; its
    path in the guest."""
    folder = os.path.join(SHARE, name)
    os.makedirs(folder)
    open(os.path.join(folder, "printer"), "w").close()
    return f"{GUEST_SHARE}/{name}"


def exit_status(name):
    path = os.path.join(SHARE, name, "exit")
    return open(path).read().strip() if os.path.exists(path) else None


def console_case(monitor, case, ctrl_pause="Break"):
    """`ctrl_pause`: what the keymap makes Ctrl+Pause: the console's Break
    (Debian's keymap), or Pause, as a keymap without that line leaves it."""
    name = f"console-{ctrl_pause}-{case}"
    folder = work_folder(name)
    in_guest(f"echo 'control keycode 119 = {ctrl_pause}' | loadkeys -C /dev/tty1 && "
             f"cd {folder} && setsid -c -f sh -c 'TERM=linux qrv100; echo $? > exit' <> /dev/tty1 >&0 2>&1")
    wait_for(lambda: "(Q) Quit" in console_text(), 60, "menu on the console")
    if case != "menu":
        monitor.type("1\r")
        wait_for(lambda: "Vendor Name" in console_text(), 30, "form on the console")
    if case == "field":
        monitor.type("acme")
        wait_for(lambda: "acme" in console_text(), 30, "typed value on the console")
        # Pause alone does nothing, as on the PC: the value stays, and the
        # next key is typed after it.
        monitor.key("pause")
        monitor.type("x")
        wait_for(lambda: "acmex" in console_text(), 30, "a key typed after Pause on the console")
        if "*Break*" in console_text():
            raise Failure("Pause alone was taken as the break key")
    if case == "question":
        monitor.type("\r" * FIELDS)
        wait_for(lambda: "another report?" in console_text(), 60, "question on the console")
    monitor.key("ctrl-pause")
    screen = wait_for(lambda: (lambda text: text if "Hit any key to return to system" in text else None)(
        console_text()), 30, "closing prompt on the console")
    if "*Break*" not in screen:
        raise Failure("no *Break* on the console:\n" + screen)
    # Keys typed before the prompt's pause ends are thrown away.
    wait_for(lambda: GUEST.awaits_a_key("tty1"), 30, "end of the closing prompt's pause on the console")
    monitor.key("x")
    status = wait_for(lambda: exit_status(name), 30, "end of the run on the console")
    if status != "0":
        raise Failure(f"the run ended with status {status}")


def serial_breaks():
    counts = re.search(r"^0:.*?brk:(\d+)", in_guest("cat /proc/tty/driver/serial"), re.M)
    return int(counts.group(1)) if counts else 0


def serial_case(line, case):
    name = f"serial-{case}"
    folder = work_folder(name)
    line.clear()
    breaks_before = serial_breaks()
    in_guest(f"stty -F /dev/ttyS0 9600 rows 24 cols 80 && cd {folder} && "
             "setsid -c -f sh -c 'TERM=vt52 qrv100; echo $? > exit' <> /dev/ttyS0 >&0 2>&1")
    wait_for(lambda: b"(Q) Quit" in line.text(), 60, "menu on the serial line")
    time.sleep(0.5)
    if case != "menu":
        line.send(b"1\r")
        wait_for(lambda: b"Vendor Name" in line.text(), 30, "form on the serial line")
    if case == "field":
        line.send(b"acme")
        wait_for(lambda: b"acme" in line.text(), 30, "typed value on the serial line")
        # A NUL byte (Ctrl-Space) is not the break key.
        line.send(b"\x00")
        time.sleep(1)
        if b"*Break*" in line.text():
            raise Failure("a NUL byte was taken as the break key")
    if case == "question":
        line.send(b"\r" * FIELDS)
        wait_for(lambda: b"another report?" in line.text(), 60, "question on the serial line")
    time.sleep(0.5)
    line.send_break()
    wait_for(lambda: b"Hit any key to return to system" in line.text(), 30, "closing prompt on the serial line")
    if b"*Break*" not in line.text():
        raise Failure("no *Break* on the serial line")
    if serial_breaks() <= breaks_before:
        raise Failure("the line carried no BREAK")
    wait_for(lambda: GUEST.awaits_a_key("ttyS0"), 30, "end of the closing prompt's pause on the serial line")
    line.send(b"x")
    status = wait_for(lambda: exit_status(name), 30, "end of the run on the serial line")
    if status != "0":
        raise Failure(f"the run ended with status {status}")


def serial_keys(line):
    """A VT52's editing keys, a byte at a time as the line carries them:
    Left moves the cursor (what is typed next overwrites), Up does nothing,
    and the value on paper is what was typed."""
    name = "serial-keys"
    folder = work_folder(name)
    line.clear()
    in_guest(f"stty -F /dev/ttyS0 9600 rows 24 cols 80 && cd {folder} && "
             "setsid -c -f sh -c 'TERM=vt52 qrv100; echo $? > exit' <> /dev/ttyS0 >&0 2>&1")
    wait_for(lambda: b"(Q) Quit" in line.text(), 60, "menu on the serial line")
    line.send(b"1\r")
    wait_for(lambda: b"Vendor Name" in line.text(), 30, "form on the serial line")
    line.send(b"acme\x1bD\x1bAE" + b"\r" * FIELDS + b"n\r")
    status = wait_for(lambda: exit_status(name), 60, "end of the run on the serial line")
    printed = open(os.path.join(SHARE, name, "printer"), "rb").read()
    if b"     Vendor Name         : acmE\r\n" not in printed:
        raise Failure("the page does not have the value acmE:\n" + printed[:1200].decode("latin-1"))
    if status != "0":
        raise Failure(f"the run ended with status {status}")


def main():
    wait_for(GUEST.ready, 300, "guest (its boot)")
    print("the guest is up")
    monitor = Monitor(ROOT)
    line = SerialLine(PORT)
    failures = 0
    broke = "*Break*, then the run ended with status 0"
    trials = (("console (Ctrl+Pause, the keymap's Break)", CASES, broke, lambda case: console_case(monitor, case)),
              ("console (Ctrl+Pause, a keymap without Break; Pause alone)", ("field",), broke,
               lambda case: console_case(monitor, case, "Pause")),
              ("serial line (BREAK)", CASES, broke, lambda case: serial_case(line, case)),
              ("serial line (a VT52's Left and Up)", ("field",), "the value on paper as typed, status 0",
               lambda case: serial_keys(line)))
    for kind, cases, passed, run in trials:
        for case in cases:
            try:
                run(case)
                print(f"{kind}, {case}: {passed}")
            except Failure as failure:
                failures += 1
                print(f"FAILED {kind}, {case}: {failure}")
    print(f"{failures} of {sum(len(cases) for _, cases, _, _ in trials)} cases failed")
    sys.exit(failures)


if __name__ == "__main__":
    main()
