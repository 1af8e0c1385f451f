/*
 * Writes a whole block to a descriptor, through short writes, signals and full pipes, and turns
 * failures into an errno, a message or an exit status. While it waits, a registered watch can run
 * its check.
 */
#include "console/files/fd_write.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace console {
namespace {

using Clock = std::chrono::steady_clock;

WriteWatch* g_watch = nullptr;

// Waits until fd takes bytes again; false when the deadline has passed.
bool wait_until_writable(int fd, Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  if (left.count() <= 0) return false;
  // poll skips an entry whose descriptor is -1, so the unused ones are harmless.
  pollfd entries[3] = {{fd, POLLOUT, 0}, {-1, POLLIN, 0}, {-1, POLLIN, 0}};
  if (g_watch) {
    const std::array<int, 2> watched = g_watch->watched();
    entries[1].fd = watched[0];
    entries[2].fd = watched[1];
  }
  const int ready = ::poll(entries, 3, static_cast<int>(left.count()) + 1);
  const bool interrupted = ready < 0 && errno == EINTR;
  if (g_watch && (interrupted || entries[1].revents != 0 || entries[2].revents != 0))
    g_watch->check();
  return true;
}

}  // namespace

// The pointer is kept, not owned: the watch must outlive its registration.
void watch_while_writing(WriteWatch* watch) {
  g_watch = watch;
}

WriteOutcome write_fully(int fd, std::string_view bytes, std::chrono::milliseconds patience) {
  std::size_t done = 0;
  auto deadline = Clock::now() + patience;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      // Progress renews the deadline, so patience limits each stall, not the whole write.
      deadline = Clock::now() + patience;
    } else if (n == 0) {
      return {ENOSPC};
    } else if (errno == EINTR) {
      if (g_watch) g_watch->check();
      continue;
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      // Zero patience means no waiting: the caller gets EAGAIN at once.
      if (patience.count() == 0) return {EAGAIN};
      if (!wait_until_writable(fd, deadline)) return {ETIMEDOUT};
    } else {
      return {errno};
    }
  }
  return {};
}

void report_write_error(std::string_view command, int error) {
  // A string_view need not end in NUL, hence the explicit length.
  std::fprintf(stderr, "%.*s: write error: %s\n", static_cast<int>(command.size()), command.data(),
               std::strerror(error));
}

int status_after_writing(std::string_view command) {
  // Buffered output may fail only at the flush.
  if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
  report_write_error(command, errno);
  return 1;
}

}  // namespace console
