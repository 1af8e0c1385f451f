"""Programs run with standard input and output on pipes: timed runs, and the peak memory of a
whole run read while the program is held in its last write."""

import fcntl
import os
import select
import time

from procstat import blocked_in, kib

ENV = {"PATH": "/usr/bin:/bin", "LANG": "C.UTF-8"}


def _spawn(argv, cwd, stdin_fd, stdout_fd):
    devnull = os.open(os.devnull, os.O_WRONLY)
    try:
        actions = [(os.POSIX_SPAWN_DUP2, stdin_fd, 0), (os.POSIX_SPAWN_DUP2, stdout_fd, 1),
                   (os.POSIX_SPAWN_DUP2, devnull, 2)]
        # posix_spawn has no chdir action before Python 3.13: the child inherits ours.
        here = os.getcwd()
        os.chdir(cwd)
        try:
            return os.posix_spawn(argv[0], argv, ENV, file_actions=actions)
        finally:
            os.chdir(here)
    finally:
        os.close(devnull)


def _feed_pipe(data):
    """A pipe already holding `data` (which must fit its buffer), its write end closed."""
    read_end, write_end = os.pipe()
    os.write(write_end, data)
    os.close(write_end)
    return read_end


def timed_run(argv, cwd, keys):
    """Seconds from start to end of one run with `keys` on a stdin pipe and stdout read to its
    end; and the exit status."""
    stdin_fd = _feed_pipe(keys)
    out_r, out_w = os.pipe()
    start = time.perf_counter()
    pid = _spawn(argv, cwd, stdin_fd, out_w)
    os.close(out_w)
    while os.read(out_r, 65536):
        pass
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    os.close(out_r)
    os.close(stdin_fd)
    return elapsed, os.waitstatus_to_exitcode(status)


def peak_of_whole_run(argv, cwd, keys, timeout=10.0):
    """VmHWM (KiB) of a whole scripted run, and its exit status and output.

    The kernel forgets a process's memory figures when it ends, so the run is held in its own
    writes: its standard output is a one-page pipe filled before it starts, and it is read
    only while the program sits blocked in write(). The last of those samples is taken in the
    program's final write, after all its work."""
    stdin_fd = _feed_pipe(keys)
    out_r, out_w = os.pipe()
    page = fcntl.fcntl(out_w, fcntl.F_SETPIPE_SZ, 4096)
    os.write(out_w, b"\0" * page)
    pid = _spawn(argv, cwd, stdin_fd, out_w)
    os.close(out_w)
    os.close(stdin_fd)
    output = bytearray()
    peak = 0
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if blocked_in(pid) == "write":
            peak = max(peak, kib(pid, "VmHWM"))
            chunk = os.read(out_r, page)
            output += chunk
            continue
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            break
        time.sleep(0.0005)
    else:
        os.kill(pid, 9)
        _, status = os.waitpid(pid, 0)
    while chunk := os.read(out_r, 65536):
        output += chunk
    os.close(out_r)
    return peak, os.waitstatus_to_exitcode(status), bytes(output[page:])


class FedProgram:
    """A program whose stdin pipe is written piece by piece, its output read in the background
    of those writes, so it can be sampled while it waits for more input."""

    def __init__(self, argv, cwd):
        in_r, self.stdin = os.pipe()
        self.stdout, out_w = os.pipe()
        # Neither end may block us: a program that stops reading must not stop our reading.
        os.set_blocking(self.stdin, False)
        os.set_blocking(self.stdout, False)
        self.pid = _spawn(argv, cwd, in_r, out_w)
        os.close(in_r)
        os.close(out_w)
        self.tail = b""
        self.count = 0
        self.marker = b""

    def count_marker(self, marker):
        self.marker = marker

    def _drain(self, timeout):
        ready, _, _ = select.select([self.stdout], [], [], timeout)
        if not ready:
            return False
        chunk = os.read(self.stdout, 1 << 20)
        if not chunk:
            return False
        text = self.tail + chunk
        self.count += text.count(self.marker)
        # Keep enough to find a marker split across two reads, but not one already counted.
        keep = len(self.marker) - 1
        self.tail = text[-keep:] if keep and not text.endswith(self.marker) else b""
        return True

    def send(self, data):
        view = memoryview(data)
        while view:
            try:
                view = view[os.write(self.stdin, view):]
            except BlockingIOError:
                self._drain(0.01)

    def wait_for_markers(self, count, timeout=60.0):
        """Reads until `count` markers have been seen and the program waits for input."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            # A program blocked on its input has written out all it had to say.
            if self.count >= count and blocked_in(self.pid) in ("poll", "ppoll", "read"):
                return True
            self._drain(0.001)
        raise TimeoutError(f"saw {self.count} of {count} markers")

    def finish(self, data=b""):
        self.send(data)
        os.close(self.stdin)
        while self._drain(1.0):
            pass
        _, status = os.waitpid(self.pid, 0)
        os.close(self.stdout)
        return os.waitstatus_to_exitcode(status)
