#!/usr/bin/env python3
"""Measures qrv100 the way a clerk uses it, in a pseudo-terminal of the
screen's size (services/screen_size.h), beside peers doing the same work:
a minimal ncurses program drawing the same session (bench/ncurses_session.c)
without loading the locale, as qrv100 does not, and the same program
loading it, as ncurses programs usually do; and, printing through a cupsd
of the bench's own, lp -o raw sending the same bytes. Every figure is
printed with its peers, its ratio to the peer doing the same work, its
target and whether it held; the run ends with status 1 when one did not.

Usage: session_bench.py PROGRAM PEER PEER_WITH_LOCALE [SHIPPED SHIPPED_PRINTER [PRINT_SERVER]]
PROGRAM must print to the file "printer" in its working folder (the test
build, tests/qrv100_test_printer); SHIPPED is the build the package ships,
with the printer it is built for; PRINT_SERVER starts a cupsd of the
bench's own for it (bench/print_server.cpp, which needs root)."""

import fcntl
import os
import re
import select
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
SAMPLE_VALUES = ["Acme Freight Supply", "V-1001", "PO-55821", "R-7730", "INV-90817",
                 "Northway Lines", "TR-4410", "PRO-338812", "12-22-2026",
                 "Steel shelving, 6 ft", "SH-600", "3 cartons",
                 "Crushed corner, forklift damage", "Receiving office", "Accounts payable"]
KEY_PAUSE = 0.02
IDLE_WAIT = 5.0
SESSIONS = 5
FIRST_FRAME_ROUNDS = 60
MENU_ROUNDS = 15
PRINTING_ROUNDS = 9
# How far a ratio of two programs doing the same work moves from run to
# run of this bench on an idle machine (see the README): within it, two
# programs are level.
TIME_SPREAD = 0.05
MEMORY_SPREAD = 0.02
# The last line of the first frame: the maker's address, drawn before the
# opening notes.
FIRST_FRAME_END = b"Port Ellison, Oregon 97355"


def form_fields():
    """How many fields the form asks for, counted in its field table."""
    return open(os.path.join(HERE, "..", "workflow", "field_table.h")).read().count("{&DamageReport::")


# One value a field, the samples first.
VALUES = [SAMPLE_VALUES[n] if n < len(SAMPLE_VALUES) else f"value {n + 1}" for n in range(form_fields())]


def screen_size():
    """The screen's columns and rows, as the program has them."""
    source = open(os.path.join(HERE, "..", "services", "screen_size.h")).read()
    return tuple(int(re.search(rf"int {name} = (\d+);", source).group(1)) for name in ("screen_columns", "screen_rows"))


COLUMNS, ROWS = screen_size()
FULL_REDRAW = COLUMNS * ROWS  # at least one byte a cell


class Figures:
    """Each figure with its peers, its target and whether it held."""

    def __init__(self):
        self.missed = []

    def heading(self, text):
        print(text)

    def add(self, name, ours, theirs=None, target="(reported)", held=True, digits=1):
        """`theirs`: each peer's figure, by name, with its ratio (or None)."""
        peers = "; ".join(f"{peer} {value:.{digits}f}" + (f" ({ratio:.2f})" if ratio is not None else "")
                          for peer, (value, ratio) in (theirs or {}).items())
        verdict = "" if target == "(reported)" else " ok" if held else " MISSED"
        print(f"  {name:<56} {ours:>9.{digits}f}  {peers:<44} {target}{verdict}")
        if not held:
            self.missed.append(name)

    def level(self, name, ours, theirs, spread, digits=1):
        """A figure that is to be level with the first peer, which does the
        same work, or better: a ratio at most 1, within what runs move."""
        ratio = next(iter(theirs.values()))[1]
        self.add(name, ours, theirs, f"ratio <= {1 + spread:.2f} (level)", ratio <= 1 + spread, digits)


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

    def end(self):
        self.process.wait(timeout=10)
        os.close(self.master)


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


def peak_while(pids, going_on, step=0.001):
    """The largest peak resident memory (KiB, VmHWM) of the processes
    `pids()` names, read every `step` seconds while `going_on(step)` (which
    waits `step`) holds: read the same way for every process measured, so
    that all read low alike, by what they took in their last `step`."""
    peak = 0
    while going_on(step):
        for pid in pids():
            try:
                peak = max(peak, status_kib(pid, "VmHWM"))
            except OSError:
                pass  # a process that ended meanwhile
    return peak


def job_process_peak(term, pid):
    """Until the question: the peak resident memory of the processes the
    program started for its job."""
    def printing(step):
        term.read(step)
        return b"another report?" not in term.output
    return peak_while(lambda: children(pid), printing)


def most_pss_while_printing(term, pid):
    """Until the question: the most proportional memory the program and the
    processes it started held together."""
    most = 0
    while b"another report?" not in term.output:
        try:
            most = max(most, sum(pss_kib(member) for member in [pid] + children(pid)))
        except OSError:
            pass  # a process that ended meanwhile
        term.read(0.005)
    return most


def in_turn(round_number, runs):
    """`runs` in a turn that moves on each round, so that none always runs
    on a machine another has just warmed."""
    start = round_number % len(runs)
    return runs[start:] + runs[:start]


def terminal_session(program, work, term_name="xterm", env=None, while_printing=None, idle=True):
    """A whole session, typed a key at a time: its figures; with `idle`,
    the CPU time of IDLE_WAIT seconds at the menu; and where asked,
    `while_printing(term, pid)`'s figure as the report prints."""
    term = Pty(program, work, term_name, env)
    menu = term.until(b"(Q) Quit")
    term.quiet()
    pid = term.process.pid
    before = cpu_ticks(pid)
    waited = time.perf_counter() + (IDLE_WAIT if idle else 0)
    while time.perf_counter() < waited:
        term.read(waited - time.perf_counter())
    idle_ticks = cpu_ticks(pid) - before

    typed_bytes, typed_keys, updates = 0, 0, 0
    typed_bytes += len(term.key(b"1"))
    term.key(b"\r")
    term.until(b"Vendor Name")
    for number, value in enumerate(VALUES):
        for character in value.encode():
            typed_bytes += len(term.key(bytes([character])))
            typed_keys += 1
            updates += 1
        if number + 1 < len(VALUES):
            term.key(b"\r")
            updates += 1
    last_enter = time.monotonic()
    os.write(term.master, b"\r")
    updates += 1
    while_printing_figure = while_printing(term, pid) if while_printing else None
    term.until(b"another report?")
    question = time.monotonic()
    term.quiet()
    peak = status_kib(pid, "VmHWM")
    term.key(b"n")
    term.key(b"\r")
    term.end()
    updates += 4  # opening screen, menu, working notice, question
    return {
        "menu_ms": (menu - term.started) * 1000,
        "idle_ticks": idle_ticks,
        "typed_keys": typed_keys,
        "bytes_per_key": typed_bytes / typed_keys,
        "total_bytes": len(term.output),
        "full_redraws": updates * FULL_REDRAW,
        "peak_kib": peak,
        "last_enter": last_enter,
        "question": question,
        "while_printing": while_printing_figure,
        "status": term.process.returncode,
    }


def medians(sessions):
    return {key: statistics.median(s[key] for s in sessions) for key in sessions[0]
            if isinstance(sessions[0][key], (int, float))}


def sessions_in_turn(programs, work, term_name="xterm", idle=True):
    """SESSIONS sessions of each program, taken in turn: each one's medians."""
    runs = {name: [] for name in programs}
    for round_number in range(SESSIONS):
        for name in in_turn(round_number, list(programs)):
            runs[name].append(terminal_session(programs[name], work, term_name, idle=idle))
    for name, sessions in runs.items():
        if any(session["status"] != 0 for session in sessions):
            sys.exit(f"a session of {name} did not end with status 0")
    return {name: medians(sessions) for name, sessions in runs.items()}


def first_frame_ms(program, work):
    """From the start to the first frame drawn whole (the maker's three
    lines, before the opening notes); then the program is ended."""
    term = Pty(program, work, "xterm")
    term.until(FIRST_FRAME_END, 5.0)
    drawn = (time.perf_counter() - term.started) * 1000
    term.process.kill()
    term.end()
    return drawn


def rounds_in_turn(programs, measure, rounds):
    """`measure(program)` for each program, `rounds` times, in turn: each
    one's median, and the median of the rounds' ratios of the first program
    to each other (the machine's load falls alike on a round's runs)."""
    names = list(programs)
    runs = {name: [] for name in names}
    for round_number in range(rounds):
        for name in in_turn(round_number, names):
            runs[name].append(measure(programs[name]))
    ours = runs[names[0]]
    return ({name: statistics.median(values) for name, values in runs.items()},
            {name: statistics.median(mine / theirs for mine, theirs in zip(ours, runs[name])) for name in names[1:]})


def menus_in_pairs(program, peers, work):
    """The proportional memory of `program` and of each peer, the two at
    their menus at once and read at the same moment, round after round: a
    page's share depends on how many processes map it at that moment, which
    is then the same for both. Each one's median, and the median of the
    rounds' ratios of `program` to each peer."""
    ours, theirs = {name: [] for name in peers}, {name: [] for name in peers}
    for round_number in range(MENU_ROUNDS):
        for name, peer in peers.items():
            pair = {"qrv100": program, name: peer}
            terms = {who: Pty(pair[who], work, "xterm") for who in in_turn(round_number, list(pair))}
            for term in terms.values():
                term.until(b"(Q) Quit")
                term.quiet()
            ours[name].append(pss_kib(terms["qrv100"].process.pid))
            theirs[name].append(pss_kib(terms[name].process.pid))
            for term in terms.values():
                term.key(b"q")
                term.key(b"\r")
                term.end()
    medians = {"qrv100": statistics.median(value for values in ours.values() for value in values)}
    medians.update({name: statistics.median(values) for name, values in theirs.items()})
    return medians, {name: statistics.median(mine / peer for mine, peer in zip(ours[name], theirs[name]))
                     for name in peers}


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
    if process.returncode != 0:
        sys.exit("the piped run did not end with status 0")
    seconds = marks["last"][0] - marks["first"][0]
    return {"ms_per_report": seconds * 1000 / (reports - 1),
            "rss_first_kib": marks["first"][1], "rss_last_kib": marks["last"][1]}


class PrintServer:
    """A cupsd of the bench's own with one raw queue, its default, to a
    printer of the bench's own that takes each job at once ("take") or
    after 2 s ("late")."""

    def __init__(self, server, folder, queue, mode):
        self.process = subprocess.Popen([server, os.path.join(folder, "cups"), queue, mode],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.socket = self.process.stdout.readline().strip()
        if not self.socket:
            sys.exit("the bench's print server did not start")
        self.queue = queue
        self.jobs = 0

    def next_job(self):
        """When the printer read the next job to its end (time.monotonic's
        clock), and the file holding its bytes."""
        self.jobs += 1
        self.process.stdin.write(f"job {self.jobs}\n")
        self.process.stdin.flush()
        answer = self.process.stdout.readline().split()
        if len(answer) != 2:
            sys.exit(f"the bench's printer did not get job {self.jobs}")
        return int(answer[0]) / 1e9, answer[1]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def lp_raw(server, job, work):
    """lp -o raw sending `job`'s bytes to the default destination, as the
    program prints: from its start to the printer's last byte (ms), and its
    peak resident memory (KiB)."""
    started = time.monotonic()
    process = subprocess.Popen(["lp", "-o", "raw", job], cwd=work,
                               env={**os.environ, "CUPS_SERVER": server.socket}, stdout=subprocess.DEVNULL)
    def running(step):
        time.sleep(step)
        return process.poll() is None
    peak = peak_while(lambda: [process.pid], running)
    if process.returncode != 0:
        sys.exit("lp -o raw failed")
    printed, _ = server.next_job()
    return (printed - started) * 1000, peak


def printing_through_cups(program, printer, server_program, work):
    """The CUPS build printing one report a session through a cupsd of the
    bench's own, in turn with lp -o raw sending the same bytes, to a printer
    that takes each job at once: each one's time to the printer holding the
    job, and peak memory; and the program's memory while a job waits 2 s
    for the printer. None where it cannot run."""
    if not printer.startswith("cups") or not server_program or os.geteuid() != 0:
        return None
    queue = printer.partition(":")[2] or "dock"
    env = {}
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)  # the server's backends run as the user lp
        server = PrintServer(server_program, folder, queue, "take")
        env["CUPS_SERVER"] = server.socket
        ours, lps = [], []

        def program_report():
            session = terminal_session(program, work, "xterm", env, job_process_peak, idle=False)
            printed, path = server.next_job()
            session["to_printer_ms"] = (printed - session["last_enter"]) * 1000
            session["question_ms"] = (session["question"] - session["last_enter"]) * 1000
            ours.append(session)
            return path

        try:
            job = program_report()  # the bytes lp sends
            job_bytes = os.path.getsize(job)
            ours.clear()
            for round_number in range(PRINTING_ROUNDS):
                for run in in_turn(round_number, ["program", "lp"]):
                    if run == "program":
                        program_report()
                    else:
                        lps.append(lp_raw(server, job, work))
        finally:
            server.close()
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)
        server = PrintServer(server_program, folder, queue, "late")
        try:
            late = terminal_session(program, work, "xterm", {"CUPS_SERVER": server.socket}, most_pss_while_printing,
                                    idle=False)
            server.next_job()
        finally:
            server.close()
    to_printer_ratio = statistics.median(o["to_printer_ms"] / lp[0] for o, lp in zip(ours, lps))
    peak_ratio = statistics.median(o["while_printing"] / lp[1] for o, lp in zip(ours, lps))
    return {"to_printer_ms": statistics.median(o["to_printer_ms"] for o in ours),
            "lp_to_printer_ms": statistics.median(lp[0] for lp in lps),
            "to_printer_ratio": to_printer_ratio,
            "peak_kib": statistics.median(o["while_printing"] for o in ours),
            "lp_peak_kib": statistics.median(lp[1] for lp in lps),
            "peak_ratio": peak_ratio,
            "question_ms": statistics.median(o["question_ms"] for o in ours),
            "pss_in_flight_kib": late["while_printing"],
            "job_bytes": job_bytes}


def main():
    program, peer, peer_with_locale = (os.path.abspath(path) for path in sys.argv[1:4])
    shipped = os.path.abspath(sys.argv[4]) if len(sys.argv) > 5 else None
    shipped_printer = sys.argv[5] if len(sys.argv) > 5 else ""
    print_server = os.path.abspath(sys.argv[6]) if len(sys.argv) > 6 else None
    peers = {"ncurses": peer, "ncurses+locale": peer_with_locale}
    print(f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, load average "
          f"{' '.join(f'{load:.2f}' for load in os.getloadavg())}")
    print("ncurses: a minimal ncurses program drawing the same session, without loading the locale, as qrv100;\n"
          "ncurses+locale: the same, loading it (setlocale(LC_ALL, \"\")). In brackets: qrv100's figure over "
          "the peer's.\nA target of a ratio is read from the first peer, which does the same work.")
    figures = Figures()
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "printer"), "w").close()
        sessions = sessions_in_turn({"qrv100": program, **peers}, work)
        screen = sessions_in_turn({"qrv100": program, **peers}, work, "screen", idle=False)
        first = shipped or program
        frames, frame_ratios = rounds_in_turn({"qrv100": first, **peers}, lambda p: first_frame_ms(p, work),
                                              FIRST_FRAME_ROUNDS)
        menu_pss, menu_ratios = menus_in_pairs(first, peers, work)
        open(os.path.join(work, "printer"), "w").close()
        piped = piped_reports(program, work, 1000)
        printing = printing_through_cups(shipped, shipped_printer, print_server, work) if shipped else None

    ours = sessions["qrv100"]

    def beside(key, runs=sessions, ratio=True):
        """Each peer's median of `key`, with the ratio of medians."""
        return {name: (runs[name][key],
                       runs["qrv100"][key] / runs[name][key] if ratio and runs[name][key] else None)
                for name in peers}

    def beside_rounds(values, ratios):
        return {name: (values[name], ratios[name]) for name in peers}

    figures.heading(f"a whole session in an {COLUMNS} x {ROWS} pseudo-terminal, one key every "
                    f"{KEY_PAUSE * 1000:.0f} ms, {ours['typed_keys']:.0f} characters typed "
                    f"(medians of {SESSIONS} sessions each, in turn; qrv100 prints to a file)")
    figures.add("bytes to the terminal per typed key", ours["bytes_per_key"], beside("bytes_per_key"),
                "<= 3", ours["bytes_per_key"] <= 3, digits=2)
    figures.add("bytes to the terminal, whole session, TERM=xterm", ours["total_bytes"], beside("total_bytes"),
                f"< {ours['full_redraws'] / 2:.0f} (half of redraws)", ours["total_bytes"] < ours["full_redraws"] / 2,
                digits=0)
    figures.add("the same for TERM=screen (no background-colour erase)", screen["qrv100"]["total_bytes"],
                beside("total_bytes", screen), digits=0)
    figures.add("CPU ticks while waiting 5 s for a key", ours["idle_ticks"], beside("idle_ticks"),
                "0", ours["idle_ticks"] == 0, digits=0)
    figures.add("start to the menu (ms; qrv100 plays two notes first)", ours["menu_ms"], beside("menu_ms", ratio=False))
    figures.level("peak resident memory (KiB, VmHWM)", ours["peak_kib"], beside("peak_kib"), MEMORY_SPREAD,
                  digits=0)
    figures.heading(f"the build the package ships (printer {shipped_printer or 'a file'}), in turn with the "
                    f"peers (medians; ratios: medians of the rounds' ratios)")
    figures.level(f"start to the first frame drawn whole (ms, {FIRST_FRAME_ROUNDS} rounds)", frames["qrv100"],
                  beside_rounds(frames, frame_ratios), TIME_SPREAD, digits=2)
    figures.level(f"PSS at the menu, in pairs at once (KiB, {MENU_ROUNDS} rounds)", menu_pss["qrv100"],
                  beside_rounds(menu_pss, menu_ratios), MEMORY_SPREAD, digits=0)
    figures.heading("1,000 reports through pipes in one run, to a file")
    figures.add("time per report (ms)", piped["ms_per_report"], digits=3)
    figures.add("resident memory after report 1 (KiB)", piped["rss_first_kib"], digits=0)
    figures.add("resident memory after report 1000 (KiB)", piped["rss_last_kib"], None,
                f"<= {piped['rss_first_kib'] + 64} (flat)", piped["rss_last_kib"] <= piped["rss_first_kib"] + 64,
                digits=0)
    if printing:
        figures.heading(f"printing through a cupsd of the bench's own, in turn with lp -o raw sending the same "
                        f"{printing['job_bytes']} bytes ({PRINTING_ROUNDS} each)")
        lp = "lp -o raw"
        figures.level("last Enter (lp: its start) to the printer's last byte (ms)", printing["to_printer_ms"],
                      {lp: (printing["lp_to_printer_ms"], printing["to_printer_ratio"])}, TIME_SPREAD)
        figures.level("peak resident memory, the job's process (KiB, VmHWM)", printing["peak_kib"],
                      {lp: (printing["lp_peak_kib"], printing["peak_ratio"])}, MEMORY_SPREAD, digits=0)
        figures.add("last Enter to the question (ms)", printing["question_ms"], None, "<= 100",
                    printing["question_ms"] <= 100)
        figures.add("PSS while a job waits 2 s for the printer, with it (KiB)", printing["pss_in_flight_kib"],
                    digits=0)
    else:
        figures.heading("printing through CUPS: not measured (needs root for a cupsd of its own, and a CUPS build)")
    if figures.missed:
        sys.exit("targets missed: " + "; ".join(figures.missed))


if __name__ == "__main__":
    main()
