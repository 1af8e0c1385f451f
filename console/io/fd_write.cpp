/*
 * Repeats write() from the first byte not yet taken until all are gone or an error ends the loop,
 * and turns stdio failures into a message and an exit status.
 */
#include "console/io/fd_write.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "console/io/fd_wait.h"

namespace console {

WriteOutcome write_fully(int fd, std::string_view bytes, std::chrono::milliseconds patience,
                         WriteWatch* watch) {
  std::size_t done = 0;
  auto deadline = WriteClock::now() + patience;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // Progress renews the deadline: with 50 ms of patience, a reader taking some bytes every 40
      // ms never times out.
      deadline = WriteClock::now() + patience;
    } else if (n == 0) {
      return {ENOSPC};
    } else if (errno == EINTR) {
      if (watch) watch->check();
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      if (patience.count() == 0) return {EAGAIN};
      if (!wait_until_writable(fd, deadline, watch)) return {ETIMEDOUT};
    } else {
      return {errno};
    }
  }
  return {};
}

void report_write_error(std::string_view command, int error) {
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(command.size()), command.data(),
               std::strerror(error));
}

int status_after_writing(std::string_view command) {
  // The flush shows a failure of the last buffered bytes, ferror one from an earlier write.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  report_write_error(command, errno);
  return 1;
}

}  // namespace console
