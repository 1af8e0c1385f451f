// What the kernel knows about a running process, read from /proc: its processor time, its
// wake-ups, its memory and the system call it sleeps in. For the figures of the tests and the
// benchmark.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

namespace suite_testing {

struct CpuSample {
  long ticks = 0;                  // user + system time, in clock ticks
  std::chrono::nanoseconds run{};  // time on a processor, from the scheduler (finer than ticks)
  long switches = 0;               // voluntary + involuntary context switches: each a wake-up

  CpuSample operator-(const CpuSample& earlier) const {
    return {ticks - earlier.ticks, run - earlier.run, switches - earlier.switches};
  }
};

// Throws std::runtime_error when the process is gone.
CpuSample cpu_sample(pid_t pid);
long clock_ticks_per_second();

// A memory figure of /proc/<pid>/status ("VmHWM", "VmRSS") in KiB.
long status_kib(pid_t pid, const std::string& field);

// Whether the process is stopped (by SIGTSTP, SIGSTOP, ...); false when it is gone.
bool is_stopped(pid_t pid);

// The system call a sleeping process waits in ("read", "write", "poll", or its number), or ""
// when it is not asleep.
std::string blocked_in(pid_t pid);

}  // namespace suite_testing
