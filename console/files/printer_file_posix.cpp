#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/core/run_error.h"
#include "console/files/printer_file.h"
#include "console/io/fd_wait.h"
#include "console/io/fd_write.h"

namespace console {

const char* const printer_file_name = "LPT1";

// It may be a link to a device or a FIFO a spooler reads, so it is opened
// without blocking.
int open_printer_file() {
  for (;;) {
    int fd =
        ::open(printer_file_name, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) raise_run_error(err::device_unavailable);
  }
}

bool is_current_printer_file(int fd, const std::string& name) {
  struct stat open_file {};
  struct stat named {};
  return ::fstat(fd, &open_file) == 0 && ::stat(name.c_str(), &named) == 0 &&
         open_file.st_dev == named.st_dev && open_file.st_ino == named.st_ino;
}

// A print-out holds the lock for milliseconds, so a short poll keeps the wait
// both prompt and interruptible: the break ends it as it ends a stalled write.
bool lock_printer_file(int fd, std::chrono::milliseconds patience, WriteWatch* watch) {
  constexpr std::chrono::milliseconds kRetry(2);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return true;  // no locks here: the file is not shared
    if (std::chrono::steady_clock::now() >= deadline) return false;
    ::poll(nullptr, 0, static_cast<int>(kRetry.count()));
    if (watch) watch->check();
  }
}

WriteOutcome write_printer_file(int fd, std::string_view bytes, std::chrono::milliseconds patience,
                                WriteWatch* watch) {
  return write_fully(fd, bytes, patience, watch);
}

void unlock_printer_file(int fd) {
  ::flock(fd, LOCK_UN);
}

// A record lock on the open file, which the printer's flock does not meet.
bool take_tear_off_turn(int fd) {
  struct flock turn {};
  turn.l_type = F_WRLCK;
  turn.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &turn) == 0) return true;
    if (errno != EINTR) return errno != EAGAIN && errno != EACCES;
  }
}

std::optional<std::int64_t> printer_file_length(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) return std::nullopt;
  return file.st_size;
}

void cut_printer_file(int fd, std::int64_t length) {
  const std::optional<std::int64_t> now = printer_file_length(fd);
  if (!now || *now <= length) return;
  while (::ftruncate(fd, static_cast<off_t>(length)) != 0 && errno == EINTR) {
  }
}

}  // namespace console
