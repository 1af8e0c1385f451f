"""Measures what a user of the six programs feels: CPU while they wait, how fast and how cheaply
a typed key is echoed, what a scrolled row costs, the cost of a whole scripted run, and memory.
Prints one table: each figure with its target and the limit no program can beat."""

import argparse
import select
import shutil
import statistics
import tempfile
import time
from dataclasses import dataclass
from pathlib import Path

from procstat import CLOCK_TICKS, cpu_sample, kib
from ptyprog import PtyProgram
from scripted import FedProgram, peak_of_whole_run, timed_run
from termstream import TermStream

PROGRAMS = ["evtcast", "solocast", "timekit", "stampcnv", "feedz", "driftfix"]
SAMPLES = Path(__file__).resolve().parent.parent / "samples"
DRIFTFIX_ANSWERS = b"14.2963\r10\r0\r30\r"
SOLOCAST_PASS = b"N\r165\r2000\r"
SOLOCAST_MENU = b"Q to quit."


@dataclass
class Row:
    measure: str
    figure: str
    target: str
    limit: str
    met: bool | None  # None: not measured


class Bench:
    def __init__(self, bin_dir, options):
        self.bin = Path(bin_dir).resolve()
        self.options = options
        self.rows = []
        self.terminal_peaks = {}  # VmHWM (KiB) read in terminal sessions
        self.scratch = Path(tempfile.mkdtemp(prefix="bench-"))

    def built(self, program):
        return (self.bin / program).is_file()

    def workdir(self, name):
        """A fresh directory with the sample data files and PHASE.DAT holding -7."""
        path = Path(tempfile.mkdtemp(prefix=name + "-", dir=self.scratch))
        for sample in SAMPLES.iterdir():
            shutil.copy(sample, path)
        (path / "PHASE.DAT").write_bytes(b"-7\r\n")
        return path

    def start(self, program, name=None):
        return PtyProgram([str(self.bin / program)], self.workdir(name or program))

    def note_terminal_peak(self, program, session):
        peak = kib(session.pid, "VmHWM")
        self.terminal_peaks[program] = max(peak, self.terminal_peaks.get(program, 0))

    def add(self, *fields):
        self.rows.append(Row(*fields))

    def missing(self, measure, program, target, limit):
        self.add(measure, f"{program} not built", target, limit, None)

    # ---- Idle CPU -------------------------------------------------------------------

    def solocast_key_loop(self):
        term = self.start("solocast", "idle-solocast")
        term.read_until("press any key ")
        term.type_and_wait("x", "(Y or N)-- ")
        term.type_and_wait("N\r", " INPUT MA? ")
        term.type_and_wait("165\r", "SUBTRACTS 3 ? ")
        term.type_and_wait("2000\r", SOLOCAST_MENU)
        return term

    def timekit_guide(self):
        term = self.start("timekit", "idle-timekit")
        term.read_until("ENTER SELECTION: ")
        term.type_and_wait("G\r", "Press M for MENU.")
        return term

    def feedz_key_wait(self):
        term = self.start("feedz", "idle-feedz")
        term.read_until("ENTER NUMBER:  ? ")
        term.type_and_wait("1\r", "inches: ? ")
        term.type_and_wait("1\r", "inches: ? ")
        term.type_and_wait("0.1\r", "for menu")
        return term

    def driftfix_prompt(self):
        term = self.start("driftfix", "idle-driftfix")
        term.read_until("STARTING MEAN MOTION:  ")
        return term

    def idle_cpu(self):
        waits = [("solocast", "P/R/Q key loop", self.solocast_key_loop),
                 ("timekit", "guide screen", self.timekit_guide),
                 ("feedz", "any-key wait", self.feedz_key_wait),
                 ("driftfix", "answer prompt", self.driftfix_prompt)]
        seconds = self.options.idle_seconds
        sessions = []
        for program, wait, reach in waits:
            if self.built(program):
                term = reach()
                term.settle(0.3)
                sessions.append((program, wait, term))
        # All waits are watched over the same seconds: they do not disturb one another.
        before = {term.pid: cpu_sample(term.pid) for _, _, term in sessions}
        written = {term.pid: len(term.output) for _, _, term in sessions}
        start = time.monotonic()
        while (left := start + seconds - time.monotonic()) > 0:
            ready, _, _ = select.select([term.master for _, _, term in sessions], [], [], left)
            for _, _, term in sessions:
                if term.master in ready:
                    term.read_some(0)
        elapsed = time.monotonic() - start
        watched = {program: term for program, _, term in sessions}
        for program, wait, _ in waits:
            measure = f"idle CPU, {program} {wait}"
            if program not in watched:
                self.missing(measure, program, "< 0.1%", "0")
                continue
            term = watched[program]
            used = cpu_sample(term.pid) - before[term.pid]
            share = 100.0 * used.ticks / CLOCK_TICKS / elapsed
            drawn = len(term.output) - written[term.pid]
            figure = (f"{share:.2f}% ({used.run_ns / 1000:.0f} us on CPU, "
                      f"{used.switches} wake-ups, {drawn} B written)")
            self.note_terminal_peak(program, term)
            self.add(measure, figure, "< 0.1%", "0", share < 0.1)
            term.close()

    # ---- Typing --------------------------------------------------------------------

    @staticmethod
    def echo_of(term, key, expected=b""):
        """Seconds from sending `key` to reading `expected` (or, by default, any byte), and the
        bytes the key caused."""
        start = len(term.output)
        sent = time.perf_counter()
        term.send(key)
        term.read_until(expected, start)
        seen = time.perf_counter()
        while term.read_some(0.002):
            pass
        return seen - sent, len(term.output) - start

    def echo_latencies(self, term, keys):
        """Latency of `keys` typed one after the other, each erased again by Backspace."""
        latencies, sizes = [], []
        for _ in range(keys):
            latency, size = self.echo_of(term, "z", "z")
            latencies.append(latency)
            sizes.append(size)
            self.echo_of(term, "\x7f", " ")
        return latencies, sizes

    def floor_echo(self, keys):
        """The same round trip through the floor program on a raw pty."""
        command = f"stty raw -echo; echo READY; exec {self.options.floor}"
        with PtyProgram(["/bin/sh", "-c", command], self.workdir("floor-echo")) as term:
            term.read_until("READY")
            term.settle(0.1)
            latencies = [self.echo_of(term, "z", "z")[0] for _ in range(10 + keys)]
        return statistics.median(latencies[10:])

    def typing(self):
        keys = self.options.keys
        if not self.built("driftfix"):
            self.missing("key-to-echo latency", "driftfix", "< 1 ms", "")
            self.missing("bytes per typed character", "driftfix", "<= 16 B", "1 B")
            return
        with self.driftfix_prompt() as term:
            term.settle(0.2)
            self.echo_latencies(term, 10)  # warm-up
            latencies, z_sizes = self.echo_latencies(term, keys)
            answer_sizes = [self.echo_of(term, key, key)[1] for key in "14.2963"]
            for _ in range(3):
                self.echo_of(term, "\x1b[D")
            stream = TermStream()
            stream.feed(term.output)
            stream.reset_counts()
            _, backspace = self.echo_of(term, "\x7f", "963")
            stream.feed(term.output[stream.fed:])
            self.note_terminal_peak("driftfix", term)
        limit = self.floor_echo(keys)
        median = statistics.median(latencies)
        p90 = statistics.quantiles(latencies, n=10)[-1]
        self.add("key-to-echo latency (driftfix prompt)",
                 f"median {median * 1e3:.3f} ms, p90 {p90 * 1e3:.3f} ms ({keys} keys)", "< 1 ms",
                 f"{limit * 1e3:.3f} ms (floor)", median < 1e-3 and p90 < 1e-3)
        typed = max(z_sizes + answer_sizes)
        self.add("bytes per typed character", f"{typed} B (most of {keys + 7} keys)", "<= 16 B",
                 "1 B", typed <= 16)
        # Deleting the 2 of 14.2963 moves 963 left: those, a blank, and the cursor moves.
        self.add("bytes per Backspace mid-answer",
                 f"{backspace} B ({stream.text_bytes} B text, {stream.control_bytes} B control)",
                 "the moved characters + <= 16 B", "4 B (BS, delete-character)",
                 stream.control_bytes <= 16 and stream.redrawn_cells == 0)

    # ---- Scrolling ------------------------------------------------------------------

    FEEDZ_OPERATIONS = [("1", "1", "0.1"), ("2", "300", "1"), ("3", "300", "0.1"),
                        ("4", "1", "0.1"), ("5", "50", "1"), ("6", "50", "0.1")]

    def scrolling(self):
        measure = "scrolled row (feedz operation screens)"
        target = "no other row redrawn"
        if not self.built("feedz"):
            self.missing(measure, "feedz", target, "1 B")
            return
        stream = TermStream()  # follows the whole session; counts only the scrolling parts
        scrolls = control = redrawn = erasures = 0
        with self.start("feedz", "scroll-feedz") as term:
            for operation, first, second in self.FEEDZ_OPERATIONS:
                term.read_until("ENTER NUMBER:  ? ")
                term.type_and_wait(operation + "\r", "? ")
                term.type_and_wait(first + "\r", "? ")
                term.type_and_wait(second, second)
                term.settle(0.05)
                stream.feed(term.output[stream.fed:])
                stream.reset_counts()
                # From the last answer's Enter to the menu-return line: the rows that scroll.
                term.type_and_wait("\r", "for menu")
                term.settle(0.05)
                stream.feed(term.output[stream.fed:])
                scrolls += stream.scrolls
                control += stream.control_bytes
                redrawn += stream.redrawn_cells
                erasures += stream.erasures
                term.send("x")
            self.note_terminal_peak("feedz", term)
        per_row = control / scrolls if scrolls else float("nan")
        self.add(measure,
                 f"{per_row:.1f} B control per row ({scrolls} rows), {redrawn} cells redrawn, "
                 f"{erasures} erasures", target, "1 B (a line feed)",
                 scrolls > 0 and redrawn == 0 and erasures == 0)

    # ---- Whole scripted run -----------------------------------------------------------

    def whole_run(self):
        measure = "scripted driftfix run vs /bin/true"
        if not self.built("driftfix"):
            self.missing(measure, "driftfix", "<= 3x", "")
            return
        workdir = self.workdir("whole-run")
        commands = {"driftfix": [str(self.bin / "driftfix")], "true": ["/bin/true"],
                    "floor": [self.options.floor]}
        times = {name: [] for name in commands}
        for _ in range(self.options.runs):  # interleaved, so drift of the host hits all alike
            for name, argv in commands.items():
                elapsed, status = timed_run(argv, workdir, DRIFTFIX_ANSWERS)
                if status != 0:
                    raise RuntimeError(f"{name} ended with status {status}")
                times[name].append(elapsed)
        median = {name: statistics.median(runs) for name, runs in times.items()}
        ratio = median["driftfix"] / median["true"]
        self.add(measure,
                 f"{ratio:.2f}x ({median['driftfix'] * 1e3:.3f} ms vs {median['true'] * 1e3:.3f} "
                 f"ms, {self.options.runs} runs)", "<= 3x",
                 f"{median['floor'] / median['true']:.2f}x (floor)", ratio <= 3)

    # ---- Memory ------------------------------------------------------------------------

    WHOLE_RUNS = {
        "evtcast": (b"x1\r2000\r", 0),
        "solocast": (b"x" + SOLOCAST_PASS + b"PQ", 0),
        "timekit": (b"C\r2.5\rMG\rMQ\r", 0),
        "stampcnv": (b"1\r100,12,30\ry2\r1A2B3C\ry3\r", 0),
        "feedz": (b"1\r1\r0.1\rx", 1),  # no exit of its own: it ends at the end of input
        "driftfix": (DRIFTFIX_ANSWERS, 0),
    }

    def memory_floor(self):
        """VmHWM (KiB) of the floor program waiting for input on a pipe."""
        run = FedProgram([self.options.floor], self.scratch)
        run.wait_for_markers(0)
        floor = kib(run.pid, "VmHWM")
        run.finish()
        return floor

    def peaks(self):
        floor = f"{self.memory_floor() / 1024:.2f} MiB (floor)"
        for program in PROGRAMS:
            measure = f"peak resident, {program}"
            if not self.built(program):
                self.missing(measure, program, "<= 4 MiB", floor)
                continue
            keys, expected = self.WHOLE_RUNS[program]
            peak, status, output = peak_of_whole_run([str(self.bin / program)],
                                                     self.workdir(f"peak-{program}"), keys)
            if status != expected:
                raise RuntimeError(f"{program} ended with status {status}: {output[-300:]!r}")
            where = f"scripted {peak} KiB"
            if program in self.terminal_peaks:
                where += f", terminal {self.terminal_peaks[program]} KiB"
                peak = max(peak, self.terminal_peaks[program])
            self.add(measure, f"{peak / 1024:.2f} MiB ({where})", "<= 4 MiB", floor,
                     peak <= 4096)

    def growth(self, one_at_a_time):
        """Memory after `passes` solocast passes against after 10, the keys of the later passes
        either written all at once (a script) or each after the pass before has ended (a user
        at the keyboard)."""
        passes = self.options.passes
        feed = "one pass at a time" if one_at_a_time else "script written at once"
        measure = f"solocast growth, {passes} passes vs 10, {feed}"
        if not self.built("solocast"):
            self.missing(measure, "solocast", "<= 4 KiB", "0")
            return
        run = FedProgram([str(self.bin / "solocast")], self.workdir("growth"))
        run.count_marker(SOLOCAST_MENU)
        run.send(b"x" + SOLOCAST_PASS + (b"R" + SOLOCAST_PASS) * 9)
        run.wait_for_markers(10)
        early = kib(run.pid, "VmHWM"), kib(run.pid, "VmRSS")
        if one_at_a_time:
            for done in range(11, passes + 1):
                run.send(b"R" + SOLOCAST_PASS)
                run.wait_for_markers(done)
        else:
            run.send((b"R" + SOLOCAST_PASS) * (passes - 10))
            run.wait_for_markers(passes)
        late = kib(run.pid, "VmHWM"), kib(run.pid, "VmRSS")
        status = run.finish(b"Q")
        if status != 0:
            raise RuntimeError(f"solocast ended with status {status}")
        growth = late[0] - early[0]
        self.add(measure,
                 f"{growth:+d} KiB (VmHWM {early[0]} -> {late[0]} KiB, "
                 f"VmRSS {early[1]} -> {late[1]} KiB)", "<= 4 KiB", "0", growth <= 4)

    def run_all(self):
        groups = [("idle CPU", self.idle_cpu), ("typing", self.typing),
                  ("scrolling", self.scrolling), ("whole run", self.whole_run),
                  ("peak memory", self.peaks),
                  ("growth", lambda: self.growth(one_at_a_time=False)),
                  ("growth", lambda: self.growth(one_at_a_time=True))]
        for name, measure in groups:
            try:
                measure()
            except (OSError, RuntimeError, TimeoutError) as failure:
                # A program that misbehaves costs its own rows, not the whole table.
                self.add(f"{name}: could not measure", str(failure)[:100], "", "", False)
        shutil.rmtree(self.scratch)


def table(rows):
    header = Row("measure", "figure", "target", "limit", None)
    verdict = {True: "yes", False: "NO", None: "-"}
    lines = [[r.measure, r.figure, r.target, r.limit, verdict[r.met] if r is not header
              else "met"] for r in [header] + rows]
    widths = [max(len(line[i]) for line in lines) for i in range(5)]
    out = []
    for n, line in enumerate(lines):
        out.append("| " + " | ".join(cell.ljust(w) for cell, w in zip(line, widths)) + " |")
        if n == 0:
            out.append("|" + "|".join("-" * (w + 2) for w in widths) + "|")
    return "\n".join(out)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--bin", required=True, help="folder of the built programs")
    parser.add_argument("--floor", required=True, help="the static input-to-output copier")
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    parser.add_argument("--keys", type=int, default=200, help="keys timed for the echo")
    parser.add_argument("--runs", type=int, default=200, help="runs of each whole-run timing")
    parser.add_argument("--passes", type=int, default=10000, help="solocast passes for growth")
    options = parser.parse_args()
    options.floor = str(Path(options.floor).resolve())
    bench = Bench(options.bin, options)
    bench.run_all()
    print(table(bench.rows))
    return 0 if all(row.met is not False for row in bench.rows) else 1


if __name__ == "__main__":
    raise SystemExit(main())
