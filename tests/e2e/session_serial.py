#!/usr/bin/env python3
"""Runs a session of tools/tarvex-host through the driver library on a serial
port: tools/tarvex-sim plays the board on a pseudo-terminal that the port
COM5 names. The output is compared with the committed expectation as the
other sessions are (lines beginning with "~" by their first word only);
TARVEX_E2E_UPDATE rewrites it.

With --relay DELAYS (milliseconds, comma-separated) a relay stands between
the two on a pseudo-terminal of its own: it passes the board's bytes one at
a time, 1 ms apart (a character time at 9600 baud), and behind the answer to
each of the first external-data reads ("D E n hi lo") it adds one byte 0x77,
the next delay after the answer's last byte."""
import os
import re
import select
import shutil
import subprocess
import sys
import termios
import threading
import time
import tty

CHARACTER_TIME = 0.001
# What the link's settle (5 ms at 9600 baud) leaves beyond the longest gap.
LATE = 0.0015


def raw(fd):
    tty.setraw(fd)
    attrs = termios.tcgetattr(fd)
    attrs[4] = attrs[5] = termios.B9600
    termios.tcsetattr(fd, termios.TCSANOW, attrs)


def pause(seconds):
    # Busy: a sleep may oversleep by more than the link settles for.
    end = time.perf_counter() + seconds
    while time.perf_counter() < end:
        pass


class Relay(threading.Thread):
    def __init__(self, board_path, delays):
        super().__init__(daemon=True)
        self.board = os.open(board_path, os.O_RDWR | os.O_NOCTTY)
        raw(self.board)
        self.host, slave = os.openpty()
        raw(slave)
        self.path = os.ttyname(slave)
        # Held open so that the host's closing and reopening of the port
        # does not hang the line up.
        self.slave = slave
        self.delays = list(delays)
        self.owed = None  # [answer bytes still to pass, delay]
        self.trailed = 0
        # Set when the relay itself was held up (a busy machine) by more than
        # the link's settle leaves spare: the run then says nothing.
        self.late = False
        self.stopping = False

    def run(self):
        while not self.stopping:
            ready, _, _ = select.select([self.host, self.board], [], [], 0.1)
            if self.host in ready:
                try:
                    data = os.read(self.host, 4096)
                except OSError:
                    data = b""
                # The host waits for a read's answer before it writes again,
                # so a read ends what the relay gets in one go (the commands
                # before it may come along while the relay paces an answer).
                if len(data) >= 5 and data[-5:-3] == b"DE" and self.delays and self.owed is None:
                    self.owed = [data[-3], self.delays.pop(0)]
                os.write(self.board, data)
            if self.board in ready:
                for byte in os.read(self.board, 4096):
                    os.write(self.host, bytes([byte]))
                    sent = time.perf_counter()
                    pause(CHARACTER_TIME)
                    if self.owed is not None:
                        self.owed[0] -= 1
                        if self.owed[0] == 0:
                            pause(self.owed[1] / 1000.0)
                            os.write(self.host, b"\x77")
                            gap = time.perf_counter() - sent
                            self.late |= gap > CHARACTER_TIME + self.owed[1] / 1000.0 + LATE
                            self.trailed += 1
                            self.owed = None


def main():
    args = sys.argv[1:]
    delays = None
    if len(args) > 1 and args[0] == "--relay":
        delays = [float(d) for d in args[1].split(",")]
        args = args[2:]
    # A relay held up by a busy machine proves nothing either way: run again.
    for _ in range(4):
        result, late = session(args, delays)
        if result == 0 or not late:
            return result
    print("the relay was held up in every run")
    return 1


def session(args, delays):
    """Runs the session once; the result, and whether the relay was late."""
    host, sim, libdir, script, expected, work, examples = args[:7]
    relay = None
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(os.path.join(work, "project"))
    os.makedirs(os.path.join(work, "config"))
    root = os.path.join(work, "root")
    subprocess.run([sim, "--make-root", root], check=True, stdout=subprocess.DEVNULL)
    board = subprocess.Popen([sim, "--root", root], stdout=subprocess.PIPE, text=True)
    try:
        path = board.stdout.readline().strip()
        if not path.startswith("/dev/"):
            print("no device path from tarvex-sim:", repr(path))
            return 1
        if delays is not None:
            relay = Relay(path, delays)
            relay.start()
            path = relay.path
        env = dict(os.environ, TARVEX_ROOT=root, TARVEX_CONFIG_HOME=os.path.join(work, "config"),
                   TARVEX_UI="console", TARVEX_PORT_COM5=path, LD_LIBRARY_PATH=libdir)
        run = subprocess.run([host, "--var", "EXAMPLES=" + examples, "--work", os.path.join(work, "project"),
                              script], env=env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                             timeout=120)
    finally:
        if relay:
            relay.stopping = True
            relay.join(timeout=5)
        board.terminate()
        board.wait(timeout=10)
    late = relay is not None and relay.late
    if relay and relay.trailed != len(delays):
        print(run.stdout)
        print("the relay trailed", relay.trailed, "of", len(delays), "answers")
        return 1, late
    if run.returncode != 0:
        print(run.stdout)
        print("tarvex-host ended with", run.returncode)
        return 1, late
    out = run.stdout.replace(examples, "${EXAMPLES}").replace(os.path.join(work, "project"), "${WORK}")
    out = re.sub(r"(?m)^(~\S*).*$", r"\1 ...", out)
    if os.environ.get("TARVEX_E2E_UPDATE"):
        if not late:
            with open(expected, "w") as f:
                f.write(out)
        return 0, late
    with open(expected) as f:
        want = f.read()
    if out != want:
        if late:
            print("(the relay was held up; running again)")
            return 1, late
        sys.stdout.writelines(__import__("difflib").unified_diff(want.splitlines(True), out.splitlines(True),
                                                                 "expected", "actual"))
        return 1, late
    return 0, late


if __name__ == "__main__":
    sys.exit(main())
