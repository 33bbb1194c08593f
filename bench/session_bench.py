#!/usr/bin/env python3
"""Measures qrv100 the way a clerk uses it, in a pseudo-terminal of the
screen's size (services/screen_size.h), and through pipes for many
reports. Prints each figure with its target, and the same session drawn by
a minimal ncurses program side by side.

Usage: session_bench.py PROGRAM PEER [SHIPPED SHIPPED_PRINTER [PRINT_SERVER]]
PROGRAM must print to the file "printer" in its working folder (the test
build, tests/qrv100_test_printer); PEER is the ncurses program
(bench/ncurses_session.c); SHIPPED is the build the package ships, with
the printer it is built for; PRINT_SERVER starts a cupsd of the bench's
own for it (bench/print_server.cpp)."""

import fcntl
import os
import re
import select
import struct
import statistics
import subprocess
import sys
import tempfile
import termios
import threading
import time

SAMPLE_VALUES = ["Acme Freight Supply", "V-1001", "PO-55821", "R-7730", "INV-90817",
                 "Northway Lines", "TR-4410", "PRO-338812", "12-22-2026",
                 "Steel shelving, 6 ft", "SH-600", "3 cartons",
                 "Crushed corner, forklift damage", "Receiving office", "Accounts payable"]


def form_fields():
    """How many fields the form asks for, counted in its field table."""
    table = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "workflow", "field_table.cpp")
    return open(table).read().count("{&DamageReport::")


# One value a field, the samples first.
VALUES = [SAMPLE_VALUES[n] if n < len(SAMPLE_VALUES) else f"value {n + 1}" for n in range(form_fields())]
KEY_PAUSE = 0.02
SESSIONS = 5
SCREEN_SESSIONS = 3
FIRST_FRAME_ROUNDS = 60
MENU_ROUNDS = 15
def screen_size():
    """The screen's columns and rows, as the program has them."""
    source = open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "services", "screen_size.h")).read()
    return tuple(int(re.search(rf"int {name} = (\d+);", source).group(1)) for name in ("screen_columns", "screen_rows"))


COLUMNS, ROWS = screen_size()
FULL_REDRAW = COLUMNS * ROWS  # at least one byte a cell


class Pty:
    def __init__(self, program, cwd, term, env=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.started = time.perf_counter()
        self.process = subprocess.Popen([program], stdin=slave, stdout=slave, stderr=slave,
                                        cwd=cwd, start_new_session=True,
                                        env={**os.environ, "TERM": term, **(env or {})})
        os.close(slave)
        self.output = b""

    def read(self, timeout):
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.master, 65536)
        except OSError:
            return b""
        self.output += data
        return data

    def until(self, text, limit=10.0):
        deadline = time.perf_counter() + limit
        while text not in self.output:
            if time.perf_counter() > deadline:
                sys.exit(f"no {text!r} on the terminal")
            self.read(0.05)
        return time.perf_counter()

    def quiet(self, gap=0.03):
        """Everything the last input caused, until the terminal is quiet."""
        got = b""
        while True:
            data = self.read(gap)
            if not data:
                return got
            got += data

    def key(self, data):
        os.write(self.master, data)
        time.sleep(KEY_PAUSE)
        return self.quiet()


def cpu_ticks(pid):
    fields = open(f"/proc/{pid}/stat").read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])


def status_kib(pid, name):
    for line in open(f"/proc/{pid}/status"):
        if line.startswith(name + ":"):
            return int(line.split()[1])
    return 0


def pss_kib(pid):
    for line in open(f"/proc/{pid}/smaps_rollup"):
        if line.startswith("Pss:"):
            return int(line.split()[1])
    return 0


def children(pid):
    try:
        return [int(child) for child in open(f"/proc/{pid}/task/{pid}/children").read().split()]
    except OSError:
        return []


def sample_while_printing(term, pid):
    """Until the question: the most proportional memory the dock and the
    processes it started held together, and the largest peak resident
    memory of one of those processes."""
    pss_most, child_peak = 0, 0
    while b"another report?" not in term.output:
        family = [pid] + children(pid)
        try:
            pss_most = max(pss_most, sum(pss_kib(member) for member in family))
            child_peak = max([child_peak] + [status_kib(member, "VmHWM") for member in family[1:]])
        except OSError:
            pass  # a process that ended meanwhile
        term.read(0.005)
    return {"pss_printing_kib": pss_most, "child_peak_kib": child_peak}


def terminal_session(program, work, term_name="xterm", env=None):
    term = Pty(program, work, term_name, env)
    first = None
    while first is None:
        if term.read(5.0):
            first = time.perf_counter()
    menu = term.until(b"(Q) Quit")
    term.quiet()
    pid = term.process.pid
    pss_at_menu = pss_kib(pid)

    before = cpu_ticks(pid)
    waited = time.perf_counter() + 5.0
    while time.perf_counter() < waited:
        term.read(waited - time.perf_counter())
    idle_ticks = cpu_ticks(pid) - before

    typed_bytes, typed_keys, updates = 0, 0, 0
    typed_bytes += len(term.key(b"1"))
    term.key(b"\r")
    term.until(b"Vendor Name")
    for value in VALUES[:-1]:
        for character in value.encode():
            sent = term.key(bytes([character]))
            typed_bytes += len(sent)
            typed_keys += 1
            updates += 1
        term.key(b"\r")
        updates += 1
    for character in VALUES[-1].encode():
        typed_bytes += len(term.key(bytes([character])))
        typed_keys += 1
        updates += 1
    last_enter = time.perf_counter()
    os.write(term.master, b"\r")
    updates += 1
    printing = sample_while_printing(term, pid)
    question = term.until(b"another report?")
    term.quiet()
    peak_kib = status_kib(pid, "VmHWM")
    pss_after_report = pss_kib(pid)
    term.key(b"n")
    term.key(b"\r")
    term.process.wait(timeout=10)
    updates += 4  # opening screen, menu, working notice, question
    return {
        "first_frame_ms": (first - term.started) * 1000,
        "pss_menu_kib": pss_at_menu,
        "menu_ms": (menu - term.started) * 1000,
        "idle_ticks": idle_ticks,
        "typed_keys": typed_keys,
        "bytes_per_key": typed_bytes / typed_keys,
        "total_bytes": len(term.output),
        "full_redraws": updates * FULL_REDRAW,
        "peak_kib": peak_kib,
        "pss_after_report_kib": pss_after_report,
        "question_ms": (question - last_enter) * 1000,
        **printing,
        "status": term.process.returncode,
    }


def first_frame_ms(program, work):
    """From the start to the first byte on the terminal; then the program is
    ended."""
    term = Pty(program, work, "xterm")
    while not term.read(5.0):
        pass
    first = (time.perf_counter() - term.started) * 1000
    term.process.kill()
    term.process.wait()
    os.close(term.master)
    return first


def first_frames(program, peer, work):
    """The time to the first frame of both programs, started in turn, one
    round after another: the medians of each, and the median of the rounds'
    ratios (the machine's load falls on both of a round alike). Which starts
    first changes from round to round: the start right after another
    program's end is the slower one, by a few per cent."""
    ours, theirs = [], []
    for round_number in range(FIRST_FRAME_ROUNDS):
        if round_number % 2 == 0:
            ours.append(first_frame_ms(program, work))
            theirs.append(first_frame_ms(peer, work))
        else:
            theirs.append(first_frame_ms(peer, work))
            ours.append(first_frame_ms(program, work))
    ratios = [mine / peer_ms for mine, peer_ms in zip(ours, theirs)]
    return statistics.median(ours), statistics.median(theirs), statistics.median(ratios)


def piped_reports(program, work, reports):
    one = "1\n" + "".join(v + "\n" for v in VALUES)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    questions = 0
    marks = {}
    feeder = threading.Thread(target=lambda: (process.stdin.write(((one + "y\n") * reports).encode()),
                                              process.stdin.flush()))
    feeder.start()
    pending = b""
    marker = b"create another report?"
    while questions < reports:
        data = os.read(process.stdout.fileno(), 65536)
        if not data:
            sys.exit("the piped run ended early")
        pending += data
        questions += pending.count(marker)
        pending = pending[-len(marker):] if marker not in pending[-len(marker):] else b""
        if questions >= 1 and "first" not in marks:
            marks["first"] = (time.perf_counter(), status_kib(process.pid, "VmRSS"))
    marks["last"] = (time.perf_counter(), status_kib(process.pid, "VmRSS"))
    feeder.join()
    process.stdin.write(b"q\n")
    process.stdin.close()
    process.stdout.read()
    process.wait(timeout=10)
    seconds = marks["last"][0] - marks["first"][0]
    return {"ms_per_report": seconds * 1000 / (reports - 1),
            "rss_first_kib": marks["first"][1], "rss_last_kib": marks["last"][1],
            "status": process.returncode}


def medians(sessions):
    """Each figure's median over the sessions (memory varies by the page
    cache's state from run to run)."""
    return {key: sorted(s[key] for s in sessions)[len(sessions) // 2] for key in sessions[0]}


def side_by_side(t, peer):
    print(f"the same session drawn by a minimal ncurses program, side by side "
          f"(medians of {SESSIONS} sessions each, taken in turn)")
    print(f"{'':<44} {'qrv100':>10} {'ncurses':>10} {'ratio':>8}")
    figures = [("bytes to the terminal, whole session", "total_bytes"),
               ("bytes to the terminal per typed key", "bytes_per_key"),
               ("start to first frame (ms)", "first_frame_ms"),
               ("peak resident memory (KiB, VmHWM)", "peak_kib"),
               ("proportional memory at the menu (KiB, PSS)", "pss_menu_kib")]
    for name, key in figures:
        ours, theirs = t[key], peer[key]
        ratio = ours / theirs if theirs else float("inf")
        print(f"{name:<44} {ours:>10.2f} {theirs:>10.2f} {ratio:>8.2f}")
    at_most = t["peak_kib"] <= peer["peak_kib"] and t["pss_menu_kib"] <= peer["pss_menu_kib"]
    print(f"memory at or below the ncurses program's: {'ok' if at_most else 'MISSED'}")


def menus_side_by_side(program, peer, work):
    """The proportional memory of `program` and of `peer`, both at their
    menus at once and read at the same moment, round after round: the medians
    of each and the median of the rounds' ratios. A page's share depends on
    how many processes map it at that moment, which is then the same for
    both."""
    ours, theirs = [], []
    for _ in range(MENU_ROUNDS):
        terms = [Pty(program, work, "xterm"), Pty(peer, work, "xterm")]
        for term in terms:
            term.until(b"(Q) Quit")
        for term in terms:
            term.quiet()
        mine, peers = (pss_kib(term.process.pid) for term in terms)
        ours.append(mine)
        theirs.append(peers)
        for term in terms:
            term.key(b"q")
            term.key(b"\r")
            term.process.wait(timeout=10)
    ratios = [mine / peers for mine, peers in zip(ours, theirs)]
    return statistics.median(ours), statistics.median(theirs), statistics.median(ratios)


def lp_raw_peak(socket, queue, work):
    """lp -o raw sending one report's bytes to the queue: its peak resident
    memory (KiB), as /usr/bin/time -v reports it."""
    report = os.path.join(work, "report.prn")
    with open(report, "wb") as out:
        out.write(b"x" * 80 * 132)
    timed = subprocess.run(["/usr/bin/time", "-v", "lp", "-o", "raw", "-d", queue, report],
                           env={**os.environ, "CUPS_SERVER": socket}, capture_output=True, text=True)
    found = re.search(r"Maximum resident set size \(kbytes\): (\d+)", timed.stderr)
    return int(found.group(1)) if found else 0


def printing_through_cups(program, printer, server, work):
    """Sessions of the CUPS build printing one report each through a cupsd
    of the bench's own (`server`, which needs root): to a printer that takes
    the job at once (the time to the question), and to one that waits 2 s
    (the memory while the job is in flight); with lp -o raw's peak memory.
    None where it cannot run."""
    if not printer.startswith("cups") or not server or os.geteuid() != 0:
        return None
    queue = printer.partition(":")[2] or "dock"
    figures = {}
    for mode in ("take", "late"):
        with tempfile.TemporaryDirectory() as folder:
            os.chmod(folder, 0o755)  # the server's backends run as the user lp
            started = subprocess.Popen([server, os.path.join(folder, "cups"), queue, mode], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True)
            try:
                socket = started.stdout.readline().strip()
                if not socket:
                    sys.exit("the bench's print server did not start")
                figures[mode] = medians([terminal_session(program, work, "xterm", {"CUPS_SERVER": socket})
                                         for _ in range(SESSIONS)])
                if mode == "take":
                    figures["lp_peak_kib"] = sorted(lp_raw_peak(socket, queue, work)
                                                    for _ in range(SESSIONS))[SESSIONS // 2]
            finally:
                started.stdin.close()
                started.wait(timeout=30)
    return figures


def shipped_build(menu, printer, printing, t, peer):
    """The build the package ships (CUPS where libcups is found) at its menu,
    side by side with the ncurses program, and as it prints where it can
    here, next to the ncurses program's and the file build's figures."""
    pss, menu_peer_pss, menu_ratio = menu
    print(f"the build the package ships (printer {printer})")
    print(f"{'':<44} {'shipped':>10} {'ncurses':>10} {'ratio':>8} {'file build':>10}")
    print(f"{'PSS at the menu, both at once (KiB, medians)':<44} {pss:>10.0f} {menu_peer_pss:>10.0f} "
          f"{menu_ratio:>8.2f} {t['pss_menu_kib']:>10}   target: median of {MENU_ROUNDS} rounds' ratios <= 1 "
          f"{'ok' if menu_ratio <= 1 else 'MISSED'}")
    ok = menu_ratio <= 1
    peer_pss = peer["pss_menu_kib"]
    if printing:
        print(f"as it prints, medians of {SESSIONS} sessions")
        fast, late = printing["take"], printing["late"]
        rows = [("peak resident memory, the dock (KiB)", late["peak_kib"], peer["peak_kib"], t["peak_kib"]),
                ("PSS while the job is in flight (KiB)", late["pss_printing_kib"], peer_pss,
                 t["pss_menu_kib"]),
                ("PSS once it printed (KiB)", late["pss_after_report_kib"], peer["pss_after_report_kib"],
                 t["pss_after_report_kib"])]
        for name, ours, theirs, file_build in rows:
            print(f"{name:<44} {ours:>10} {theirs:>10} {ours / theirs:>8.2f} {file_build:>10}")
        child, lp = late["child_peak_kib"], printing["lp_peak_kib"]
        name = "peak resident memory, the job's process (KiB)"
        print(f"{name:<44} {child:>10} {'lp -o raw':>10} {lp:>8} {child / lp if lp else 0:>8.2f}")
        question = fast["question_ms"]
        print(f"{'last Enter to the question (ms)':<44} {question:>10.1f}   target <= 100 (a printer that takes "
              f"the job at once) {'ok' if question <= 100 else 'MISSED'}")
        ok = ok and late["pss_after_report_kib"] <= peer["pss_after_report_kib"] and question <= 100
        ok_status = fast["status"] == 0 and late["status"] == 0
    else:
        print("memory while printing: not measured (needs root for a cupsd of its own, and a CUPS build)")
        ok_status = True
    print(f"memory at the menu and once printed at or below the ncurses program's: {'ok' if ok else 'MISSED'}")
    return ok_status


def without_erase_in_colour(t, peer, t_screen, peer_screen):
    print(f"bytes to the terminal, whole session, by terminal (medians of {SCREEN_SESSIONS} "
          f"sessions for TERM=screen, which erases without the background colour)")
    print(f"{'':<44} {'qrv100':>10} {'ncurses':>10} {'ratio':>8}")
    for name, ours, theirs in [("TERM=xterm (erases in the background colour)", t, peer),
                               ("TERM=screen (no background-colour erase)", t_screen, peer_screen)]:
        ratio = ours["total_bytes"] / theirs["total_bytes"]
        print(f"{name:<44} {ours['total_bytes']:>10} {theirs['total_bytes']:>10} {ratio:>8.2f}")


def main():
    program = os.path.abspath(sys.argv[1])
    peer_program = os.path.abspath(sys.argv[2])
    shipped = os.path.abspath(sys.argv[3]) if len(sys.argv) > 4 else None
    shipped_printer = sys.argv[4] if len(sys.argv) > 4 else None
    print_server = os.path.abspath(sys.argv[5]) if len(sys.argv) > 5 else None
    with tempfile.TemporaryDirectory() as work:
        printer = os.path.join(work, "printer")
        open(printer, "w").close()
        ours, theirs = [], []
        for _ in range(SESSIONS):
            ours.append(terminal_session(program, work))
            theirs.append(terminal_session(peer_program, work))
        t, peer = medians(ours), medians(theirs)
        ours_screen = [terminal_session(program, work, "screen") for _ in range(SCREEN_SESSIONS)]
        theirs_screen = [terminal_session(peer_program, work, "screen") for _ in range(SCREEN_SESSIONS)]
        t_screen, peer_screen = medians(ours_screen), medians(theirs_screen)
        frames = first_frames(shipped or program, peer_program, work)
        open(printer, "w").close()
        p = piped_reports(program, work, 1000)
        shipped_menu = menus_side_by_side(shipped, peer_program, work) if shipped else None
        shipped_printing = printing_through_cups(shipped, shipped_printer, print_server, work) if shipped else None
    def line(name, value, target, ok):
        print(f"{name:<44} {value:>14}   target {target:<22} {'ok' if ok else 'MISSED'}")
    print(f"qrv100 session in an {COLUMNS} x {ROWS} pseudo-terminal, one key every "
          f"{KEY_PAUSE * 1000:.0f} ms, {t['typed_keys']} characters typed")
    line("bytes to the terminal per typed key", f"{t['bytes_per_key']:.2f}", "<= 3", t["bytes_per_key"] <= 3)
    line("bytes to the terminal, whole session", t["total_bytes"],
         f"< {t['full_redraws'] // 2} (half of redraws)", t["total_bytes"] < t["full_redraws"] / 2)
    line("start to first frame (ms)", f"{t['first_frame_ms']:.2f}", "< 5", t["first_frame_ms"] < 5)
    line("start to menu (ms, includes two notes)", f"{t['menu_ms']:.1f}", "(reported)", True)
    line("CPU ticks while waiting 5 s for a key", t["idle_ticks"], "0", t["idle_ticks"] == 0)
    line("peak resident memory (KiB)", t["peak_kib"], "< 4096", t["peak_kib"] < 4096)
    print("1,000 reports through pipes in one run")
    line("time per report (ms)", f"{p['ms_per_report']:.3f}", "(reported)", True)
    line("resident memory after report 1 (KiB)", p["rss_first_kib"], "(reported)", True)
    line("resident memory after report 1000 (KiB)", p["rss_last_kib"], "flat: <= first + 64",
         p["rss_last_kib"] <= p["rss_first_kib"] + 64)
    side_by_side(t, peer)
    ours_first, theirs_first, first_ratio = frames
    print(f"start to first frame, the build the package ships beside the ncurses program, side by side "
          f"({FIRST_FRAME_ROUNDS} rounds in turn, each first in every other)")
    line("medians, qrv100 / ncurses (ms)", f"{ours_first:.2f} / {theirs_first:.2f}", "(reported)", True)
    line("median of the rounds' ratios", f"{first_ratio:.2f}", "<= 0.9", first_ratio <= 0.9)
    shipped_ok = shipped_build(shipped_menu, shipped_printer, shipped_printing, t, peer) if shipped else True
    without_erase_in_colour(t, peer, t_screen, peer_screen)
    ok = shipped_ok and all(run["status"] == 0 for run in (t, p, peer, t_screen, peer_screen))
    if not ok:
        sys.exit("a run did not end with status 0")


if __name__ == "__main__":
    main()
