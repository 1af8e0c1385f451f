// Waiting for a descriptor that is not ready to take bytes: poll(2) on a
// POSIX host, a short sleep on Windows (whose descriptors the suite opens
// blocking, so the wait is only a fallback there).
#pragma once

#include <chrono>

namespace console {

using WriteClock = std::chrono::steady_clock;

// Waits until fd takes bytes again; false when the deadline has passed.
bool wait_until_writable(int fd, WriteClock::time_point deadline);

}  // namespace console
