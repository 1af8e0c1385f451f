// Waiting for a descriptor that is not ready to take bytes: poll(2) on a
// POSIX host, a short sleep on Windows (whose descriptors the suite opens
// blocking, so the wait is only a fallback there).
#pragma once

#include <chrono>

namespace console {

using WriteClock = std::chrono::steady_clock;
class WriteWatch;

// Waits until fd takes bytes again; false when the deadline has passed. A
// `watch` (fd_write.h) is watched meanwhile where the host can wait for several
// descriptors, and may end the wait by throwing.
bool wait_until_writable(int fd, WriteClock::time_point deadline, WriteWatch* watch);

}  // namespace console
