/*
 * Sleeps in poll(2) until a descriptor takes bytes or the time is up, and runs the current watch's
 * check when a watched descriptor or a signal ends the sleep.
 */
#include <poll.h>

#include <array>
#include <cerrno>

#include "console/files/fd_wait.h"
#include "console/files/fd_write.h"

namespace console {

bool wait_until_writable(int fd, WriteClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WriteClock::now());
  if (left.count() <= 0) return false;
  pollfd entries[3] = {{fd, POLLOUT, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
  WriteWatch* const watch = current_write_watch();
  if (watch) {
    const std::array<int, 2> watched = watch->watched();
    entries[1].fd = watched[0];
    entries[2].fd = watched[1];
  }
  const int ready = ::poll(entries, 3, static_cast<int>(left.count()) + 1);
  const bool interrupted = ready < 0 && errno == EINTR;
  if (watch && (interrupted || entries[1].revents != 0 || entries[2].revents != 0)) watch->check();
  // True promises no room, only that the deadline had not passed beforehand.
  return true;
}

}  // namespace console
