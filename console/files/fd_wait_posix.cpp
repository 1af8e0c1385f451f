#include <poll.h>

#include "console/files/fd_wait.h"

namespace console {

bool wait_until_writable(int fd, WriteClock::time_point deadline) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WriteClock::now());
  if (left.count() <= 0) return false;
  pollfd entry{fd, POLLOUT, 0};
  ::poll(&entry, 1, static_cast<int>(left.count()) + 1);
  return true;
}

}  // namespace console
