#!/usr/bin/env python3
"""The network printer's end of a report, beside nc -N sending the same
bytes to the same printer (a listener of the bench's own, which reads to
the sender's end and closes in order): the same interval for both, from
the printer's last byte of the report to the moment the sender is done
(qrv100: its question on the screen; nc: its exit), which is the wait for
the printer's orderly close. Exits 1 when the target (at most twice nc's
time, the median of the rounds' ratios) is missed. Run in a network
namespace of its own (as root, under unshare --net), where the port fixed
into the program is free.

Usage: socket_bench.py PROGRAM PORT   (PROGRAM prints to 127.0.0.1:PORT)"""

import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

from session_bench import VALUES

SESSIONS = 9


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


def program_report(program, printer, work):
    process = subprocess.Popen([program], stdin=subprocess.PIPE, stdout=subprocess.PIPE, cwd=work)
    process.stdin.write(("1\n" + "".join(v + "\n" for v in VALUES) + "n\n").encode())
    process.stdin.flush()
    output = b""
    while b"another report?" not in output:
        data = os.read(process.stdout.fileno(), 65536)
        if not data:
            sys.exit("the program ended before its question")
        output += data
    done = time.perf_counter()
    process.stdin.close()
    process.wait(timeout=10)
    return (done - printer.last_bytes[-1]) * 1000


def nc_report(job, port, printer):
    """nc -N sending `job`: from the printer's last byte to nc's exit."""
    with tempfile.NamedTemporaryFile() as report:
        report.write(job)
        report.flush()
        with open(report.name, "rb") as bytes_in:
            subprocess.run(["nc", "-N", "127.0.0.1", str(port)], stdin=bytes_in, check=True)
    done = time.perf_counter()
    return (done - printer.last_bytes[-1]) * 1000


def main():
    program, port = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    printer = Printer(port)
    # The two take turns, so that neither always runs on a machine the
    # other has just warmed.
    ours, theirs = [], []
    with tempfile.TemporaryDirectory() as work:
        if not shutil.which("nc"):
            ours = [program_report(program, printer, work) for _ in range(SESSIONS)]
            print(f"a network printer, one report: from the printer's last byte to the question "
                  f"{median(ours):.2f} ms; nc not installed (netcat-openbsd): no comparison")
            return
        for session in range(SESSIONS):
            if session % 2 == 0:
                ours.append(program_report(program, printer, work))
                theirs.append(nc_report(printer.jobs[-1], port, printer))
            else:
                theirs.append(nc_report(printer.jobs[-1], port, printer))
                ours.append(program_report(program, printer, work))
    ratio = statistics.median(mine / nc for mine, nc in zip(ours, theirs))
    held = ratio <= 2
    print(f"a network printer, one report, in turn with nc -N sending the same bytes ({SESSIONS} each): "
          "from the printer's last byte to the sender done")
    print(f"  {'to the question (nc: to its exit) (ms)':<56} {median(ours):>9.2f}  "
          f"{f'nc -N {median(theirs):.2f} ({ratio:.2f})':<44} ratio <= 2 {'ok' if held else 'MISSED'}")
    if not held:
        sys.exit("target missed: a network printer's report, beside nc -N")


def median(values):
    return sorted(values)[len(values) // 2]


if __name__ == "__main__":
    main()
