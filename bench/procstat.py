"""What the kernel knows about a running process: CPU time, wake-ups, memory."""

import os
from dataclasses import dataclass

CLOCK_TICKS = os.sysconf("SC_CLK_TCK")


@dataclass
class CpuSample:
    ticks: int  # utime + stime, in clock ticks
    run_ns: int  # time on a CPU, from the scheduler (finer than ticks)
    switches: int  # voluntary + involuntary context switches: each one is a wake-up

    def __sub__(self, other):
        return CpuSample(self.ticks - other.ticks, self.run_ns - other.run_ns,
                         self.switches - other.switches)


def status_fields(pid):
    fields = {}
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            name, _, value = line.partition(":")
            fields[name] = value.strip()
    return fields


def kib(pid, field):
    """A memory figure of /proc/<pid>/status (VmHWM, VmRSS, ...) in KiB."""
    return int(status_fields(pid)[field].split()[0])


def cpu_sample(pid):
    with open(f"/proc/{pid}/stat") as stat:
        # The command name may hold blanks and parentheses: fields start after the last ')'.
        after_name = stat.read().rsplit(")", 1)[1].split()
    utime, stime = int(after_name[11]), int(after_name[12])
    with open(f"/proc/{pid}/schedstat") as schedstat:
        run_ns = int(schedstat.read().split()[0])
    fields = status_fields(pid)
    switches = int(fields["voluntary_ctxt_switches"]) + int(fields["nonvoluntary_ctxt_switches"])
    return CpuSample(utime + stime, run_ns, switches)


def blocked_in(pid):
    """The system call a sleeping process waits in ('read', 'write', 'poll'), else None."""
    with open(f"/proc/{pid}/stat") as stat:
        state = stat.read().rsplit(")", 1)[1].split()[0]
    if state != "S":
        return None
    try:
        with open(f"/proc/{pid}/syscall") as syscall:
            number = syscall.read().split()[0]
    except OSError:
        return "unknown"
    return {"0": "read", "1": "write", "7": "poll", "271": "ppoll"}.get(number, number)
