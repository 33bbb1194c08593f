#!/usr/bin/env python3
"""The network printer's end of a report, beside nc -N sending the same
bytes: from the moment the printer (a listener of the bench's own) accepts
the connection to the moment the sender is done (qrv100: its question on
the screen; nc: its exit). Run in a network namespace of its own (as root,
under unshare --net), where the port fixed into the program is free.

Usage: socket_bench.py PROGRAM PORT   (PROGRAM prints to 127.0.0.1:PORT)"""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

SESSIONS = 5
VALUES = [f"value {n}" for n in range(1, 16)]


class Printer:
    """Takes one job a connection, and notes when it accepted it."""

    def __init__(self, port):
        self.listening = socket.socket()
        self.listening.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listening.bind(("127.0.0.1", port))
        self.listening.listen(4)
        self.accepted, self.jobs = [], []
        threading.Thread(target=self.serve, daemon=True).start()

    def serve(self):
        while True:
            connection, _ = self.listening.accept()
            self.accepted.append(time.perf_counter())
            job = b""
            while data := connection.recv(65536):
                job += data
            connection.close()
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
    return (done - printer.accepted[-1]) * 1000


def nc_report(job, port, printer):
    """nc -N sending `job`: from its launch and from the accept to its exit."""
    with tempfile.NamedTemporaryFile() as report:
        report.write(job)
        report.flush()
        with open(report.name, "rb") as bytes_in:
            launched = time.perf_counter()
            subprocess.run(["nc", "-N", "127.0.0.1", str(port)], stdin=bytes_in, check=True)
    done = time.perf_counter()
    return (done - launched) * 1000, (done - printer.accepted[-1]) * 1000


def main():
    program, port = os.path.abspath(sys.argv[1]), int(sys.argv[2])
    subprocess.run(["ip", "link", "set", "lo", "up"], check=True)
    printer = Printer(port)
    with tempfile.TemporaryDirectory() as work:
        ours = sorted(program_report(program, printer, work) for _ in range(SESSIONS))[SESSIONS // 2]
    if not shutil.which("nc"):
        print(f"{'network printer: accept to the question (ms)':<44} {ours:>10.2f}   nc not installed "
              "(netcat-openbsd): no comparison")
        return
    runs = [nc_report(printer.jobs[-1], port, printer) for _ in range(SESSIONS)]
    launch = sorted(run[0] for run in runs)[SESSIONS // 2]
    accept = sorted(run[1] for run in runs)[SESSIONS // 2]
    print(f"network printer, one report, medians of {SESSIONS} (ms)")
    rows = [("qrv100: the printer's accept to the question", ours, ""),
            ("nc -N, the same bytes: its launch to its exit", launch,
             f"ratio {ours / launch:.2f}, target <= 2 {'ok' if ours <= 2 * launch else 'MISSED'}"),
            ("nc -N: the printer's accept to its exit", accept, f"ratio {ours / accept:.2f}")]
    for name, value, remark in rows:
        print(f"{name:<52} {value:>8.2f}   {remark}")


if __name__ == "__main__":
    main()
