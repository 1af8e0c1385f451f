// The printer: the file LPT1 in the current directory. It may be a plain file,
// a link to a device or a FIFO a spooler reads, so it is opened without
// blocking and every write is carried to the kernel before the statement ends.
#include "console/printer.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "console/console.h"

namespace console {
namespace {

constexpr int printer_width = 80;
// A device that accepts no byte for this long is not ready.
constexpr auto patience = std::chrono::seconds(5);

int error_of_write_failure(int error) {
  switch (error) {
    case ENOSPC:
      return err::out_of_paper;
    case EPIPE:  // the reader of a FIFO has gone
    case EIO:
      return err::device_fault;
    default:
      return err::device_io_error;
  }
}

int open_printer_file() {
  for (;;) {
    int fd = ::open("LPT1", O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) raise_run_error(err::device_unavailable);
  }
}

// Waits until the device takes bytes again; false when the patience is used up.
bool wait_until_writable(int fd, std::chrono::steady_clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
      deadline - std::chrono::steady_clock::now());
  if (left.count() <= 0) return false;
  pollfd entry{fd, POLLOUT, 0};
  ::poll(&entry, 1, static_cast<int>(left.count()) + 1);
  return true;
}

void write_all(int fd, const Text& bytes) {
  std::size_t done = 0;
  auto deadline = std::chrono::steady_clock::now() + patience;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n > 0) {
      done += static_cast<std::size_t>(n);
      deadline = std::chrono::steady_clock::now() + patience;
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
      if (!wait_until_writable(fd, deadline)) raise_run_error(err::device_timeout);
    } else {
      raise_run_error(error_of_write_failure(errno));
    }
  }
}

class PrinterChannel : public Channel {
 public:
  int column() const override { return column_; }
  int width() const override { return printer_width; }

  void write(const Text& bytes) override {
    Text sent;
    for (char byte : bytes) add_byte(sent, static_cast<unsigned char>(byte));
    send(sent);
  }

  void end_line() override {
    Text sent;
    add_waiting_line_end(sent);
    column_ = 0;
    send(sent + "\r\n");
  }

  void release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    column_ = 0;
    after_escape_ = false;
    line_end_waits_ = false;
  }

 private:
  // Applies the column rules to one byte and adds what the device receives.
  // An ESC/P printer takes the byte after ESC "W" as its parameter, so an
  // automatic line end due after the "W" is sent after that byte instead.
  void add_byte(Text& sent, unsigned char byte) {
    sent += static_cast<char>(byte);
    const bool escape_w = after_escape_ && byte == 'W';
    after_escape_ = byte == 27;
    if (line_end_waits_) {
      add_waiting_line_end(sent);
    } else if (byte == '\r') {
      sent += '\n';
      column_ = 0;
    } else if (byte == '\b') {
      if (column_ > 0) --column_;
    } else if (byte >= 32 && ++column_ == printer_width) {
      column_ = 0;
      if (escape_w) {
        line_end_waits_ = true;
      } else {
        sent += "\r\n";
      }
    }
  }

  void add_waiting_line_end(Text& sent) {
    if (!line_end_waits_) return;
    sent += "\r\n";
    line_end_waits_ = false;
  }

  void send(const Text& bytes) {
    if (bytes.empty()) return;
    if (fd_ < 0) fd_ = open_printer_file();
    write_all(fd_, bytes);
  }

  int fd_ = -1;
  int column_ = 0;
  bool after_escape_ = false;
  bool line_end_waits_ = false;  // a full line that ended with ESC "W"
};

PrinterChannel& the_printer() {
  static PrinterChannel channel;
  return channel;
}

}  // namespace

Channel& printer() {
  return the_printer();
}

void release_printer() {
  the_printer().release();
}

}  // namespace console
