/*
 * Sleeps at most 10 ms a call, so the caller retries its write often and the deadline is checked
 * again each time.
 */
#include <windows.h>

#include <algorithm>

#include "console/io/fd_wait.h"

namespace console {

bool wait_until_writable(int /*fd*/, WriteClock::time_point deadline, WriteWatch* /*watch*/) {
  const auto left =
      std::chrono::duration_cast<std::chrono::milliseconds>(deadline - WriteClock::now());
  if (left.count() <= 0) return false;
  ::Sleep(static_cast<DWORD>(std::min<long long>(left.count(), 10)));
  return true;
}

}  // namespace console
