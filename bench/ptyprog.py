"""A program run on a fresh pseudo-terminal, driven by keys as a user would type them."""

import fcntl
import os
import select
import signal
import struct
import termios
import time


class PtyProgram:
    """Starts argv on a new pty of rows x cols, as the leader of its own session with the pty
    as its controlling terminal. Everything the program writes is kept in `output`."""

    def __init__(self, argv, cwd, rows=25, cols=80):
        master, slave = os.openpty()
        # The size is set before the program starts, so its first look finds 80 x 25.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", rows, cols, 0, 0))
        env = {"PATH": "/usr/bin:/bin", "TERM": "xterm-256color", "LANG": "C.UTF-8"}
        pid = os.fork()
        if pid == 0:
            try:
                os.close(master)
                os.setsid()
                fcntl.ioctl(slave, termios.TIOCSCTTY, 0)
                for fd in (0, 1, 2):
                    os.dup2(slave, fd)
                os.chdir(cwd)
                os.execve(argv[0], argv, env)
            finally:
                os._exit(127)
        os.close(slave)
        os.set_blocking(master, False)
        self.pid = pid
        self.master = master
        self.output = bytearray()
        self.status = None
        self.ended = False

    def send(self, data):
        if isinstance(data, str):
            data = data.encode()
        while data:
            written = os.write(self.master, data)
            data = data[written:]

    def read_some(self, timeout):
        """Reads what the program has written, waiting up to `timeout` seconds for the first
        byte; returns the bytes read (empty when nothing came or the program has ended)."""
        ready, _, _ = select.select([self.master], [], [], timeout)
        if not ready:
            return b""
        try:
            data = os.read(self.master, 65536)
        except OSError:  # EIO: the program has ended and closed the pty
            self.ended = True
            return b""
        self.output += data
        return data

    def read_until(self, text, start=None, timeout=5.0):
        """Reads until `text` appears in the output after offset `start` (default: what was
        read before the call), or until any byte comes when `text` is empty; returns the
        offset after it. Raises TimeoutError when it does not come."""
        if isinstance(text, str):
            text = text.encode()
        start = len(self.output) if start is None else start
        deadline = time.monotonic() + timeout
        while (found := self.output.find(text, start)) < 0 or len(self.output) == start:
            left = deadline - time.monotonic()
            if left <= 0 or self.ended:
                raise TimeoutError(f"{text!r} not shown; last output {bytes(self.output[-200:])!r}")
            self.read_some(left)
        return found + len(text)

    def settle(self, quiet=0.2, timeout=5.0):
        """Reads until the program has written nothing for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline and not self.ended and self.read_some(quiet):
            pass

    def type_and_wait(self, keys, expected):
        """Sends keys and waits for `expected` in what comes back."""
        start = len(self.output)
        self.send(keys)
        return self.read_until(expected, start)

    def close(self):
        if self.status is None:
            try:
                os.kill(self.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
            _, self.status = os.waitpid(self.pid, 0)
        os.close(self.master)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()
