#!/usr/bin/env python3
"""Measures qrv100 the way a clerk uses it, in a pseudo-terminal of the
screen's size (core/contract/screen_size.h), beside peers doing the same work:
a minimal ncurses program drawing the same session (bench/ncurses_session.c)
without loading the locale, as qrv100 does not, and the same program
loading it, as ncurses programs usually do; and, printing through a cupsd
of the bench's own, lp -o raw sending the same bytes. Every figure is
printed with its peers, its ratio to the peer doing the same work, its
target and whether it held; the run ends with status 1 when one did not,
naming it, and with status 2 when the bench itself failed, saying what
broke. A part that cannot run here is printed as skipped, with its reason.

Usage: session_bench.py PROGRAM PEER PEER_WITH_LOCALE PEAK_REPORTER [SHIPPED SHIPPED_SETTINGS [PRINT_SERVER]]
PROGRAM must print to the file "printer" in its working folder (the test
build, tests/qrv100_test_printer); PEAK_REPORTER is bench/peak_reporter.c
built, through which each program whose peak is read is started; SHIPPED is
the build the package ships,
and SHIPPED_SETTINGS the printer it is built for, as its configure step
read it (printer-settings/qrv100.txt in the build folder); PRINT_SERVER starts a cupsd of the
bench's own for it (bench/print_server.cpp, which needs root), for the
figures of printing through CUPS and of many docks on one host."""

import fcntl
import os
import re
import select
import shutil
import signal
import statistics
import struct
import subprocess
import sys
import tempfile
import termios
import threading
import time
import traceback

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
# Many docks on one host (a terminal server, ssh sessions to one PC): this
# many copies of each at once, the two sets in turn.
DOCKS = 50
DOCK_ROUNDS = 3
PIPED_REPORTS = 1000
# The CPU time of a report, one report at a time, is compared over this
# many reports at the start of the run and at its end: medians, within
# what they move on a loaded machine (a slowing of a fifth or more over
# the run is a fault to look at).
REPORT_WINDOW = 100
FLAT_SPREAD = 0.2
# How far a ratio of two programs doing the same work moves from run to
# run of this bench on an idle machine (see the README): within it, two
# programs are level.
TIME_SPREAD = 0.05
MEMORY_SPREAD = 0.02
# What one session writes to the terminal, measured on this tree: more
# than a few percent above it is a change to the screens' output to look at.
SESSION_BYTES = 1363
BYTES_SPREAD = 0.03
# A typed key is echoed as one byte; the end of a field's line adds a few.
BYTES_PER_KEY = 1.05
# The last line of the first frame: the maker's address, drawn before the
# opening notes.
FIRST_FRAME_END = b"Port Ellison, Oregon 97355"


def form_fields():
    """How many fields the form asks for: the lines of the build's list of
    them, which it writes beside PROGRAM (tests/form_fields.cpp)."""
    return len(open(os.path.join(os.path.dirname(os.path.abspath(sys.argv[1])), "form_fields.tsv")).readlines())


# One value a field, the samples first.
VALUES = [SAMPLE_VALUES[n] if n < len(SAMPLE_VALUES) else f"value {n + 1}" for n in range(form_fields())]


def screen_size():
    """The screen's columns and rows, as the program has them."""
    source = open(os.path.join(HERE, "..", "core", "contract", "screen_size.h")).read()
    return tuple(int(re.search(rf"int {name} = (\d+);", source).group(1)) for name in ("screen_columns", "screen_rows"))


COLUMNS, ROWS = screen_size()


def harness_error(text):
    """The bench itself failed: says what broke and ends with status 2,
    which no missed target gives."""
    print(f"harness error: {text}", file=sys.stderr)
    sys.exit(2)


def reporting_harness_errors(main):
    """Runs `main`: an exception it lets out is the bench's own failure."""
    try:
        main()
    except Exception:  # whatever broke, it is the harness's, not a target's
        traceback.print_exc()
        harness_error("the bench stopped on the exception above")


def skipped(part, reason):
    print(f"{part}: skipped ({reason})")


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


class Launched:
    """`command` started through the peak reporter (bench/peak_reporter.c),
    which forks it: its process id, when it was forked (time.monotonic's
    clock) and, once it ended, the peak resident memory (KiB, VmHWM at its
    exit) of it and of each process it forked."""

    def __init__(self, reporter, command, **popen):
        reading, writing = os.pipe()
        self.process = subprocess.Popen([reporter, str(writing), *command], pass_fds=(writing,), **popen)
        os.close(writing)
        self.report = os.fdopen(reading)
        word, forked, pid = self.report.readline().split() or ["", "0", "0"]
        if word != "started":
            harness_error(f"{command[0]} could not be started")
        self.pid, self.forked = int(pid), int(forked) / 1e9

    def peaks_kib(self):
        """Once it ended: its own peak, and its children's, by process id."""
        peaks = {}
        for line in self.report:
            word, *values = line.split()
            if word == "peak":
                peaks[int(values[0])] = int(values[1])
        self.report.close()
        if self.pid not in peaks:
            harness_error(f"no peak reported for {self.process.args[2]}")
        return peaks.pop(self.pid), peaks


class Pty:
    """A program in a pseudo-terminal of the screen's size; with `reporter`,
    started through the peak reporter, so that its peak is known at its end."""

    def __init__(self, program, cwd, term, env=None, reporter=None):
        self.master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        self.started = time.perf_counter()
        settings = {"stdin": slave, "stdout": slave, "stderr": slave, "cwd": cwd, "start_new_session": True,
                    "env": {**os.environ, "TERM": term, **(env or {})}}
        self.launched = Launched(reporter, [program], **settings) if reporter else None
        self.process = self.launched.process if reporter else subprocess.Popen([program], **settings)
        self.pid = self.launched.pid if reporter else self.process.pid
        self.name = program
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
                harness_error(f"no {text!r} on the terminal of {self.name}")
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
        """Waits for the program's end, reading what it still writes: where
        it was started through the peak reporter, its peak resident memory
        and its children's (Launched.peaks_kib)."""
        deadline = time.perf_counter() + 10
        while self.process.poll() is None:
            if time.perf_counter() > deadline:
                harness_error(f"{self.name} did not end")
            self.read(0.01)
        os.close(self.master)
        return self.launched.peaks_kib() if self.launched else None

    def kill(self):
        os.killpg(self.process.pid, signal.SIGKILL)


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


def terminal_session(program, work, reporter, term_name="xterm", env=None, while_printing=None, idle=True):
    """A whole session, typed a key at a time: its figures; with `idle`,
    the CPU time of IDLE_WAIT seconds at the menu; and where asked,
    `while_printing(term, pid)`'s figure as the report prints."""
    term = Pty(program, work, term_name, env, reporter)
    menu = term.until(b"(Q) Quit")
    term.quiet()
    pid = term.pid
    before = cpu_ticks(pid)
    waited = time.perf_counter() + (IDLE_WAIT if idle else 0)
    while time.perf_counter() < waited:
        term.read(waited - time.perf_counter())
    idle_ticks = cpu_ticks(pid) - before

    typed_bytes, typed_keys = 0, 0
    typed_bytes += len(term.key(b"1"))
    term.key(b"\r")
    term.until(b"Vendor Name")
    for number, value in enumerate(VALUES):
        for character in value.encode():
            typed_bytes += len(term.key(bytes([character])))
            typed_keys += 1
        if number + 1 < len(VALUES):
            term.key(b"\r")
    last_enter = time.monotonic()
    os.write(term.master, b"\r")
    while_printing_figure = while_printing(term, pid) if while_printing else None
    term.until(b"another report?")
    question = time.monotonic()
    term.quiet()
    term.key(b"n")
    term.key(b"\r")
    peak, children_peaks = term.end()
    return {
        "menu_ms": (menu - term.started) * 1000,
        "idle_ticks": idle_ticks,
        "typed_keys": typed_keys,
        "bytes_per_key": typed_bytes / typed_keys,
        "total_bytes": len(term.output),
        "peak_kib": peak,
        "children_peaks_kib": list(children_peaks.values()),
        "last_enter": last_enter,
        "question": question,
        "while_printing": while_printing_figure,
        "status": term.process.returncode,
    }


def medians(sessions):
    return {key: statistics.median(s[key] for s in sessions) for key in sessions[0]
            if isinstance(sessions[0][key], (int, float))}


def sessions_in_turn(programs, work, reporter, term_name="xterm", idle=True):
    """SESSIONS sessions of each program, taken in turn: each one's medians."""
    runs = {name: [] for name in programs}
    for round_number in range(SESSIONS):
        for name in in_turn(round_number, list(programs)):
            runs[name].append(terminal_session(programs[name], work, reporter, term_name, idle=idle))
    for name, sessions in runs.items():
        if any(session["status"] != 0 for session in sessions):
            harness_error(f"a session of {name} did not end with status 0")
    return {name: medians(sessions) for name, sessions in runs.items()}


def first_frame_ms(program, work):
    """From the start to the first frame drawn whole (the maker's three
    lines, before the opening notes); then the program is ended."""
    term = Pty(program, work, "xterm")
    term.until(FIRST_FRAME_END, 5.0)
    drawn = (time.perf_counter() - term.started) * 1000
    term.kill()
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
            ours[name].append(pss_kib(terms["qrv100"].pid))
            theirs[name].append(pss_kib(terms[name].pid))
            for term in terms.values():
                term.key(b"q")
                term.key(b"\r")
                term.end()
    medians = {"qrv100": statistics.median(value for values in ours.values() for value in values)}
    medians.update({name: statistics.median(values) for name, values in theirs.items()})
    return medians, {name: statistics.median(mine / peer for mine, peer in zip(ours[name], theirs[name]))
                     for name in peers}


def piped_reports(program, work, reports):
    """`reports` reports in one run through pipes, its input given at once:
    the time per report, and the resident memory after the first and the
    last."""
    one = "1\n" + "".join(v + "\n" for v in VALUES)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    feeder = threading.Thread(target=lambda: (process.stdin.write(((one + "y\n") * reports).encode()),
                                              process.stdin.flush()))
    feeder.start()
    questions, pending, rss = [], b"", []
    marker = b"create another report?"
    while len(questions) < reports:
        data = os.read(process.stdout.fileno(), 65536)
        if not data:
            harness_error("the piped run ended early")
        now = time.perf_counter()
        pending += data
        questions += [now] * pending.count(marker)
        pending = pending[-len(marker):] if marker not in pending[-len(marker):] else b""
        if questions and not rss:
            rss.append(status_kib(process.pid, "VmRSS"))
    rss.append(status_kib(process.pid, "VmRSS"))
    feeder.join()
    process.stdin.write(b"q\n")
    process.stdin.close()
    process.stdout.read()
    if process.wait(timeout=10) != 0:
        harness_error("the piped run did not end with status 0")
    return {"ms_per_report": (questions[reports - 1] - questions[0]) * 1000 / (reports - 1),
            "rss_first_kib": rss[0], "rss_last_kib": rss[-1]}


def cpu_ns(pid):
    """The CPU time the process has had (ns), as the scheduler counts it."""
    return int(open(f"/proc/{pid}/schedstat").read().split()[0])


def reports_one_at_a_time(program, work, reports):
    """`reports` reports in one run, each one's input given once the last
    is done, so that the program waits at the question when its CPU time is
    read: the median CPU time of a report (ms) among the first
    REPORT_WINDOW and among the last."""
    one = ("1\n" + "".join(v + "\n" for v in VALUES)).encode()
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    marker = b"create another report?"
    times = [cpu_ns(process.pid)]
    for number in range(reports):
        process.stdin.write((b"y\n" if number else b"") + one)
        process.stdin.flush()
        output = b""
        while marker not in output:
            data = os.read(process.stdout.fileno(), 65536)
            if not data:
                harness_error("the run of one report at a time ended early")
            output = output[-len(marker):] + data
        times.append(cpu_ns(process.pid))
    process.stdin.write(b"n\n")
    process.stdin.close()
    process.stdout.read()
    if process.wait(timeout=10) != 0:
        harness_error("the run of one report at a time did not end with status 0")
    each = [(after - before) / 1e6 for before, after in zip(times, times[1:])]
    return {"cpu_ms_start": statistics.median(each[:REPORT_WINDOW]),
            "cpu_ms_end": statistics.median(each[-REPORT_WINDOW:])}


class PrintServer:
    """A cupsd of the bench's own with one raw queue, its default, to a
    printer of the bench's own that takes each job at once ("take") or
    after 2 s ("late")."""

    def __init__(self, server, folder, queue, mode):
        self.process = subprocess.Popen([server, os.path.join(folder, "cups"), queue, mode],
                                        stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        self.socket = self.process.stdout.readline().strip()
        if not self.socket:
            harness_error("the bench's print server did not start")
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
            harness_error(f"the bench's printer did not get job {self.jobs}")
        return int(answer[0]) / 1e9, answer[1]

    def close(self):
        self.process.stdin.close()
        self.process.wait(timeout=30)


def lp_raw(server, job, work, reporter):
    """lp -o raw sending `job`'s bytes to the default destination, as the
    program prints: from its fork to the printer's last byte (ms), and its
    peak resident memory (KiB)."""
    lp = Launched(reporter, ["lp", "-o", "raw", job], cwd=work, env={**os.environ, "CUPS_SERVER": server.socket},
                  stdout=subprocess.DEVNULL)
    if lp.process.wait(timeout=30) != 0:
        harness_error("lp -o raw failed")
    peak, _ = lp.peaks_kib()
    printed, _ = server.next_job()
    return (printed - lp.forked) * 1000, peak


def printer_settings(path):
    """The printer a build is for, as its configure step read it: each
    NAME=VALUE line of the file, as a dictionary."""
    with open(path, encoding="utf-8") as settings:
        return dict(line.rstrip("\n").split("=", 1) for line in settings if "=" in line)


def cups_reasons(printer, through_cups, server_program):
    """Why the figures printing through CUPS cannot be measured here, if
    they cannot."""
    if not through_cups:
        return [f"the build the package ships prints to {printer or 'a file'}, not through CUPS"]
    reasons = []
    if not server_program:
        reasons.append("no print server of the bench's own: it is built where libcups is found")
    if os.geteuid() != 0:
        reasons.append("needs root for a cupsd of its own")
    if not shutil.which("lp"):
        reasons.append("lp not installed (cups-client)")
    return reasons


def printing_through_cups(program, printer, server_program, work, reporter):
    """The CUPS build printing one report a session through a cupsd of the
    bench's own, in turn with lp -o raw sending the same bytes, to a printer
    that takes each job at once: each one's time to the printer holding the
    job, and peak memory; and the program's memory while a job waits 2 s
    for the printer."""
    queue = printer.partition(":")[2] or "dock"
    env = {}
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)  # the server's backends run as the user lp
        server = PrintServer(server_program, folder, queue, "take")
        env["CUPS_SERVER"] = server.socket
        ours, lps = [], []

        def program_report():
            session = terminal_session(program, work, reporter, "xterm", env, idle=False)
            printed, path = server.next_job()
            session["to_printer_ms"] = (printed - session["last_enter"]) * 1000
            session["question_ms"] = (session["question"] - session["last_enter"]) * 1000
            if len(session["children_peaks_kib"]) != 1:
                harness_error("the program did not start one job's process for its report")
            session["job_peak_kib"] = session["children_peaks_kib"][0]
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
                        lps.append(lp_raw(server, job, work, reporter))
        finally:
            server.close()
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)
        server = PrintServer(server_program, folder, queue, "late")
        try:
            late = terminal_session(program, work, reporter, "xterm", {"CUPS_SERVER": server.socket},
                                    most_pss_while_printing, idle=False)
            server.next_job()
        finally:
            server.close()
    to_printer_ratio = statistics.median(o["to_printer_ms"] / lp[0] for o, lp in zip(ours, lps))
    peak_ratio = statistics.median(o["job_peak_kib"] / lp[1] for o, lp in zip(ours, lps))
    return {"to_printer_ms": statistics.median(o["to_printer_ms"] for o in ours),
            "lp_to_printer_ms": statistics.median(lp[0] for lp in lps),
            "to_printer_ratio": to_printer_ratio,
            "peak_kib": statistics.median(o["job_peak_kib"] for o in ours),
            "lp_peak_kib": statistics.median(lp[1] for lp in lps),
            "peak_ratio": peak_ratio,
            "question_ms": statistics.median(o["question_ms"] for o in ours),
            "pss_in_flight_kib": late["while_printing"],
            "job_bytes": job_bytes}


def docks_at_their_menus(program, count, work, env):
    """`count` copies of `program` started at once, each in a terminal of
    its own, waited for at their menus."""
    terms = [Pty(program, work, "xterm", env) for _ in range(count)]
    for term in terms:
        term.until(b"(Q) Quit")
    for term in terms:
        term.quiet(0.01)
    return terms


def total_pss(terms):
    return sum(pss_kib(term.pid) for term in terms)


def ending(terms, answer):
    for term in terms:
        os.write(term.master, answer + b"\r")
    for term in terms:
        term.end()
        if term.process.returncode != 0:
            harness_error(f"{term.name} did not end with status 0")


def many_docks(program, peer, server_program, queue, work):
    """DOCKS copies of the CUPS build at once and DOCKS of the peer at once,
    the two sets in turn, which one first alternating round after round:
    each set's total PSS at its menus, and the program's once each copy has
    printed a report through one cupsd and is back at its question. Each
    one's median, and the medians of the rounds' ratios to the peer's at
    its menus."""
    figures = {"menu": [], "printed": [], "peer": []}
    # The program's once printed over its own at the menus, round by round.
    left_by_reports = []
    with tempfile.TemporaryDirectory() as folder:
        os.chmod(folder, 0o755)
        server = PrintServer(server_program, folder, queue, "take")
        report = b"1\r" + b"".join(value.encode() + b"\r" for value in VALUES)
        try:
            for round_number in range(DOCK_ROUNDS):
                for who in in_turn(round_number, ["program", "peer"]):
                    if who == "peer":
                        terms = docks_at_their_menus(peer, DOCKS, work, {})
                        figures["peer"].append(total_pss(terms))
                        ending(terms, b"q")
                        continue
                    terms = docks_at_their_menus(program, DOCKS, work, {"CUPS_SERVER": server.socket})
                    figures["menu"].append(total_pss(terms))
                    for term in terms:
                        os.write(term.master, report)
                    for term in terms:
                        term.until(b"another report?", 60)
                    for _ in terms:
                        server.next_job()
                    for term in terms:
                        term.quiet(0.01)
                    figures["printed"].append(total_pss(terms))
                    left_by_reports.append(figures["printed"][-1] / figures["menu"][-1])
                    ending(terms, b"n")
        finally:
            server.close()
    ratios = {name: statistics.median(ours / peer for ours, peer in zip(figures[name], figures["peer"]))
              for name in ("menu", "printed")}
    ratios["left_by_reports"] = statistics.median(left_by_reports)
    return {name: statistics.median(values) for name, values in figures.items()}, ratios


def main():
    program, peer, peer_with_locale, reporter = (os.path.abspath(path) for path in sys.argv[1:5])
    shipped = os.path.abspath(sys.argv[5]) if len(sys.argv) > 6 else None
    shipped_settings = printer_settings(sys.argv[6]) if len(sys.argv) > 6 else {}
    shipped_printer = shipped_settings.get("DEVICE", "")
    print_server = os.path.abspath(sys.argv[7]) if len(sys.argv) > 7 else None
    peers = {"ncurses": peer, "ncurses+locale": peer_with_locale}
    print(f"{time.strftime('%Y-%m-%d %H:%M')}, {os.cpu_count()} cores, load average "
          f"{' '.join(f'{load:.2f}' for load in os.getloadavg())}")
    print("ncurses: a minimal ncurses program drawing the same session, without loading the locale, as qrv100;\n"
          "ncurses+locale: the same, loading it (setlocale(LC_ALL, \"\")). In brackets: qrv100's figure over "
          "the peer's.\nA target of a ratio is read from the first peer, which does the same work.")
    figures = Figures()
    cups_skipped = (cups_reasons(shipped_printer, shipped_settings.get("THROUGH_CUPS") == "TRUE", print_server)
                    if shipped else ["no build the package ships given"])
    with tempfile.TemporaryDirectory() as work:
        open(os.path.join(work, "printer"), "w").close()
        sessions = sessions_in_turn({"qrv100": program, **peers}, work, reporter)
        screen = sessions_in_turn({"qrv100": program, **peers}, work, reporter, "screen", idle=False)
        first = shipped or program
        frames, frame_ratios = rounds_in_turn({"qrv100": first, **peers}, lambda p: first_frame_ms(p, work),
                                              FIRST_FRAME_ROUNDS)
        menu_pss, menu_ratios = menus_in_pairs(first, peers, work)
        open(os.path.join(work, "printer"), "w").close()
        piped = piped_reports(program, work, PIPED_REPORTS)
        piped.update(reports_one_at_a_time(program, work, PIPED_REPORTS))
        printing = docks = None
        if not cups_skipped:
            printing = printing_through_cups(shipped, shipped_printer, print_server, work, reporter)
            docks = many_docks(shipped, peer, print_server, shipped_printer.partition(":")[2] or "dock", work)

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
                f"<= {BYTES_PER_KEY:.2f}", ours["bytes_per_key"] <= BYTES_PER_KEY, digits=2)
    most_bytes = SESSION_BYTES * (1 + BYTES_SPREAD)
    figures.add("bytes to the terminal, whole session, TERM=xterm", ours["total_bytes"], beside("total_bytes"),
                f"<= {most_bytes:.0f} ({SESSION_BYTES} + {BYTES_SPREAD:.0%})", ours["total_bytes"] <= most_bytes,
                digits=0)
    figures.add("the same for TERM=screen (no background-colour erase)", screen["qrv100"]["total_bytes"],
                beside("total_bytes", screen), digits=0)
    figures.add("CPU ticks while waiting 5 s for a key", ours["idle_ticks"], beside("idle_ticks"),
                "0", ours["idle_ticks"] == 0, digits=0)
    figures.add("start to the menu (ms; qrv100 plays two notes first)", ours["menu_ms"], beside("menu_ms", ratio=False))
    figures.level("peak resident memory (KiB, VmHWM at its exit)", ours["peak_kib"], beside("peak_kib"),
                  MEMORY_SPREAD, digits=0)
    figures.heading(f"the build the package ships (printer {shipped_printer or 'a file'}), in turn with the "
                    f"peers (medians; ratios: medians of the rounds' ratios)")
    figures.level(f"start to the first frame drawn whole (ms, {FIRST_FRAME_ROUNDS} rounds)", frames["qrv100"],
                  beside_rounds(frames, frame_ratios), TIME_SPREAD, digits=2)
    # One copy's PSS is mostly its own image against a library every
    # shell shares: no target, which is set for many copies at once.
    figures.add(f"PSS at the menu, in pairs at once (KiB, {MENU_ROUNDS} rounds)", menu_pss["qrv100"],
                beside_rounds(menu_pss, menu_ratios), digits=0)
    figures.heading(f"{PIPED_REPORTS:,} reports through pipes in one run, to a file; then {PIPED_REPORTS:,} "
                    f"more, one at a time")
    figures.add("time per report (ms)", piped["ms_per_report"], digits=3)
    figures.add(f"CPU time of a report, median of the first {REPORT_WINDOW} (ms)", piped["cpu_ms_start"], digits=3)
    slowest = piped["cpu_ms_start"] * (1 + FLAT_SPREAD)
    figures.add(f"CPU time of a report, median of the last {REPORT_WINDOW} (ms)", piped["cpu_ms_end"], None,
                f"<= {slowest:.3f} (flat)", piped["cpu_ms_end"] <= slowest, digits=3)
    figures.add("resident memory after report 1 (KiB)", piped["rss_first_kib"], digits=0)
    figures.add(f"resident memory after report {PIPED_REPORTS} (KiB)", piped["rss_last_kib"], None,
                f"<= {piped['rss_first_kib'] + 64} (flat)", piped["rss_last_kib"] <= piped["rss_first_kib"] + 64,
                digits=0)
    if printing:
        figures.heading(f"printing through a cupsd of the bench's own, in turn with lp -o raw sending the same "
                        f"{printing['job_bytes']} bytes ({PRINTING_ROUNDS} each); lp's time includes starting "
                        f"lp, which the job's process, forked from the running program, does not pay")
        lp = "lp -o raw"
        figures.level("last Enter (lp: its fork) to the printer's last byte (ms)", printing["to_printer_ms"],
                      {lp: (printing["lp_to_printer_ms"], printing["to_printer_ratio"])}, TIME_SPREAD)
        figures.level("peak resident memory, the job's process (KiB, VmHWM at exit)", printing["peak_kib"],
                      {lp: (printing["lp_peak_kib"], printing["peak_ratio"])}, MEMORY_SPREAD, digits=0)
        figures.add("last Enter to the question (ms)", printing["question_ms"], None, "<= 100",
                    printing["question_ms"] <= 100)
        figures.add("PSS while a job waits 2 s for the printer, with it (KiB)", printing["pss_in_flight_kib"],
                    digits=0)
        figures.heading(f"{DOCKS} docks on one host: {DOCKS} copies of the build the package ships at once, and "
                        f"{DOCKS} of the peer, in turn ({DOCK_ROUNDS} rounds; ratios to the peers at their menus)")
        pss, ratios = docks
        figures.level(f"total PSS, {DOCKS} at their menus (KiB)", pss["menu"], {"ncurses": (pss["peer"], ratios["menu"])},
                      MEMORY_SPREAD, digits=0)
        figures.add(f"total PSS, {DOCKS} once each has printed, at the question (KiB)", pss["printed"],
                    {"ncurses at their menus": (pss["peer"], ratios["printed"])}, "ratio <= 1.00",
                    ratios["printed"] <= 1, digits=0)
        figures.add("once printed over at their menus (what a report leaves)",
                    ratios["left_by_reports"], None, f"<= {1 + MEMORY_SPREAD:.2f} (flat)",
                    ratios["left_by_reports"] <= 1 + MEMORY_SPREAD, digits=3)
    else:
        skipped("printing through CUPS, and many docks on one host", "; ".join(cups_skipped))
    if figures.missed:
        print("targets missed: " + "; ".join(figures.missed))
        sys.exit(1)


if __name__ == "__main__":
    reporting_harness_errors(main)
