"""The emulated PC that scripts/emulated-pc.sh boots, as the trials drive
it: scripts run as root in the guest through the share, the console's
cells read from /dev/vcsaN, keys typed on the PC's keyboard through QEMU's
monitor, and the host's end of the serial line through QEMU's telnet
socket."""
import os
import socket
import threading
import time

GUEST_SHARE = "/mnt/share"
IAC, BRK = 255, 243
# The guest's (x86-64) system calls the program waits for a key in: poll
# and ppoll.
KEY_WAIT_CALLS = ("7", "271")


class Failure(Exception):
    pass


def form_fields(build):
    """How many fields the form asks for: the lines of the list of them
    that the build in folder `build` writes (tests/form_fields.cpp)."""
    return len(open(os.path.join(build, "tests", "form_fields.tsv")).readlines())


def wait_for(test, limit, what):
    deadline = time.time() + limit
    while time.time() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.2)
    raise Failure(f"no {what} within {limit} s")


class Guest:
    """The guest's root shell, through the share: each script dropped in
    its run folder is run by the guest's trial runner."""

    def __init__(self, root):
        self.root = root
        self.share = os.path.join(root, "share")
        self.scripts_run = 0

    def ready(self):
        return os.path.exists(os.path.join(self.share, "ready"))

    def run(self, script, limit=60):
        """Runs `script` with sh in the guest; its output."""
        self.scripts_run += 1
        path = os.path.join(self.share, "run", f"{self.scripts_run:03}.sh")
        with open(path + ".part", "w") as out:
            out.write(script + "\n")
        os.rename(path + ".part", path)
        wait_for(lambda: os.path.exists(path + ".done"), limit, f"end of the guest's {script!r}")
        return open(path + ".log").read()

    def awaits_a_key(self, tty):
        """Whether the program on `tty` (tty1, ttyS0) waits for a key, as
        its main thread's /proc/PID/syscall says: once the closing prompt
        shows, that is the end of the prompt's pause, which throws away
        the keys typed before it."""
        call = self.run(f"cat /proc/$(pgrep -x -t {tty} qrv100)/syscall 2> /dev/null").split()
        return bool(call) and call[0] in KEY_WAIT_CALLS

    def console_text(self, vt=1):
        """The VT's rows as text, from /dev/vcsaN: 4 header bytes (rows,
        columns, cursor), then a character and an attribute a cell."""
        self.run(f"cat /dev/vcsa{vt} > {GUEST_SHARE}/vcsa")
        cells = open(os.path.join(self.share, "vcsa"), "rb").read()
        rows, columns = cells[0], cells[1]
        characters = cells[4::2]
        return "\n".join(characters[row * columns:(row + 1) * columns].decode("cp437") for row in range(rows))


class Monitor:
    """QEMU's monitor: keys as the PC's keyboard types them."""

    def __init__(self, root):
        self.socket = socket.socket(socket.AF_UNIX)
        self.socket.connect(os.path.join(root, "monitor.sock"))
        self.socket.settimeout(0.2)
        self.drain()

    def drain(self):
        try:
            while self.socket.recv(4096):
                pass
        except socket.timeout:
            pass

    def key(self, name):
        self.socket.sendall(f"sendkey {name}\n".encode())
        time.sleep(0.1)
        self.drain()

    def type(self, text):
        for character in text:
            named = {"\r": "ret", " ": "spc", "-": "minus"}.get(character, character)
            self.key(f"shift-{named.lower()}" if named.isupper() else named)


class SerialLine:
    """The host's end of the PC's serial line, through QEMU's telnet socket:
    what the guest sent, telnet's own commands taken out."""

    def __init__(self, port):
        # QEMU, started just before, may not listen yet on a busy machine.
        deadline = time.monotonic() + 30
        while True:
            try:
                self.socket = socket.create_connection(("127.0.0.1", port))
                break
            except ConnectionRefusedError:
                if time.monotonic() > deadline:
                    raise
                time.sleep(0.1)
        self.received = bytearray()
        self.lock = threading.Lock()
        threading.Thread(target=self.receive, daemon=True).start()

    def receive(self):
        state = "data"  # after IAC: "command"; after WILL, WONT, DO or DONT: "option"
        while True:
            data = self.socket.recv(4096)
            if not data:
                return
            kept = bytearray()
            for byte in data:
                if state == "command":
                    state = "option" if 251 <= byte <= 254 else "data"
                    if byte == IAC:
                        kept.append(byte)
                elif state == "option":
                    state = "data"
                elif byte == IAC:
                    state = "command"
                else:
                    kept.append(byte)
            with self.lock:
                self.received += kept

    def text(self):
        with self.lock:
            return bytes(self.received)

    def clear(self):
        with self.lock:
            self.received.clear()

    def send(self, data):
        for byte in data:
            self.socket.sendall(bytes([byte, byte]) if byte == IAC else bytes([byte]))
            time.sleep(0.02)

    def send_break(self):
        self.socket.sendall(bytes([IAC, BRK]))
