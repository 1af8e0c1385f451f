/*
 * Sleeps in a single poll() on the output and the watch's descriptors; poll() skips entries of -1.
 */
#include <poll.h>

#include <algorithm>
#include <array>

#include "console/io/fd_wait.h"
#include "console/io/fd_write.h"

namespace console {

bool wait_until_writable(int fd, WriteClock::time_point deadline, WriteWatch* watch) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WriteClock::now());
  if (left.count() <= 0) return false;
  pollfd entries[3] = {{fd, POLLOUT, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
  // The remainder was cut to whole milliseconds, so one is added: 49.7 ms left becomes 49, then
  // 50.
  int timeout = static_cast<int>(left.count()) + 1;
  if (watch) {
    const std::array<int, 2> watched = watch->watched();
    entries[1].fd = watched[0];
    entries[2].fd = watched[1];
    if (const int within = watch->check_within_ms(); within >= 0)
      timeout = std::min(timeout, within);
  }
  ::poll(entries, 3, timeout);
  if (watch) watch->check();
  return true;
}

}  // namespace console
