#!/usr/bin/env python3
"""The network printer's end of a report, beside a minimal sender of the
program's kind (bench/socket_sender.c) sending the same bytes to the same
printer (a listener of the bench's own, which reads to the sender's end and
closes in order): the same interval for both, from the printer's last byte
of the report to the line each writes on a pipe once it is done (qrv100:
its question; the sender: "sent"), which is the wait for the printer's
orderly close. Run in a network namespace of its own (as root, under
unshare --net), where the port fixed into the program is free. Exits 1
when the target is missed, 2 when the bench itself failed.

Usage: socket_bench.py PROGRAM PORT SENDER   (PROGRAM prints to 127.0.0.1:PORT)"""

import os
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from session_bench import VALUES, harness_error, reporting_harness_errors

SESSIONS = 21
# The program's tail is a few syscalls and its screen's output longer than
# the sender's (a few hundredths of a millisecond), and times this short
# move more from run to run than the session's: its ratio is to stay
# within this of the sender's.
NETWORK_SPREAD = 0.5


class Printer:
    """Takes one job a connection, and notes when its last byte came."""

    def __init__(self, port):
        self.listening = socket.socket()
        self.listening.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listening.bind(("127.0.0.1", port))
        self.listening.listen(4)
        self.last_bytes, self.jobs = [], []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.listening.accept()
            job, last_byte = b"", None
            while data := connection.recv(65536):
                job += data
                last_byte = time.perf_counter()
            connection.close()
            self.last_bytes.append(last_byte)
            self.jobs.append(job)


def time_to_line(process, line, printer, jobs_before, what):
    """Reads `process`'s output to `line`: from the printer's last byte of
    its job (after the printer's first `jobs_before`) to that moment (ms);
    then the process is ended."""
    output = b""
    while line not in output:
        data = os.read(process.stdout.fileno(), 65536)
        if not data:
            harness_error(f"{what} ended before writing {line.decode()!r}")
        output += data
    done = time.perf_counter()
    if process.stdin:
        process.stdin.close()  # the program's answer to its question: the end of its input
    if process.wait(timeout=10) != 0:
        harness_error(f"{what} did not end with status 0")
    # The listener notes the job once it has closed, which the sender may
    # see before the listener's thread runs on.
    deadline = time.perf_counter() + 5
    while len(printer.jobs) == jobs_before:
        if time.perf_counter() > deadline:
            harness_error(f"the printer got no job from {what}")
        time.sleep(0.001)
    return (done - printer.last_bytes[-1]) * 1000


def program_report(program, printer, work):
    jobs_before = len(printer.jobs)
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    process.stdin.write(("1\n" + "".join(v + "\n" for v in VALUES) + "n\n").encode())
    process.stdin.flush()
    return time_to_line(process, b"another report?", printer, jobs_before, "the program")


def sender_report(sender, job, port, printer, work):
    with tempfile.NamedTemporaryFile(dir=work) as report:
        report.write(job)
        report.flush()
        with open(report.name, "rb") as bytes_in:
            jobs_before = len(printer.jobs)
            process = subprocess.Popen([sender, str(port)], stdin=bytes_in, stdout=subprocess.PIPE)
            taken = time_to_line(process, b"sent", printer, jobs_before, "the sender")
    if printer.jobs[-1] != job:
        harness_error("the printer did not get the sender's bytes")
    return taken


def main():
    program, port, sender = os.path.abspath(sys.argv[1]), int(sys.argv[2]), os.path.abspath(sys.argv[3])
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    printer = Printer(port)
    # The two take turns, so that neither always runs on a machine the
    # other has just warmed.
    ours, theirs = [], []
    with tempfile.TemporaryDirectory() as work:
        ours.append(program_report(program, printer, work))
        job = printer.jobs[-1]
        ours.clear()
        for session in range(SESSIONS):
            runs = [lambda: ours.append(program_report(program, printer, work)),
                    lambda: theirs.append(sender_report(sender, job, port, printer, work))]
            for run in runs if session % 2 == 0 else reversed(runs):
                run()
        # The program's pages carry the time they were printed: the same
        # length each time; the sender's, the same bytes.
        if any(len(received) != len(job) for received in printer.jobs):
            harness_error("the printer did not get a job of the same length from each")
    ratio = statistics.median(mine / peer for mine, peer in zip(ours, theirs))
    target = 1 + NETWORK_SPREAD
    held = ratio <= target
    print(f"a network printer, one report, in turn with a minimal sender sending the same {len(job)} bytes "
          f"({SESSIONS} each): from the printer's last byte to the line each writes once done")
    name = 'to the question (sender: to its "sent") (ms)'
    print(f"  {name:<56} {statistics.median(ours):>9.2f}  "
          f"{f'sender {statistics.median(theirs):.2f} ({ratio:.2f})':<44} ratio <= {target:.2f} "
          f"{'ok' if held else 'MISSED'}")
    if not held:
        print("targets missed: a network printer's report, beside the minimal sender")
        sys.exit(1)


if __name__ == "__main__":
    reporting_harness_errors(main)
