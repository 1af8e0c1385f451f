// The printer: the file LPT1 in the current directory. It may be a plain file,
// a link to a device or a FIFO a spooler reads, so it is opened without
// blocking and every write is carried to the kernel before the statement ends.
#include "console/printer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "console/console.h"
#include "console/fd_write.h"
#include "console/host.h"

namespace console {
namespace {

constexpr int printer_width = 80;
constexpr const char* printer_file = "LPT1";
// A device that accepts no byte for this long is not ready.
std::chrono::milliseconds g_patience = std::chrono::seconds(5);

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
    int fd = ::open(printer_file, O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) raise_run_error(err::device_unavailable);
  }
}

void write_all(int fd, const Text& bytes) {
  const WriteOutcome outcome = write_fully(fd, bytes, g_patience);
  if (outcome.error == ETIMEDOUT) raise_run_error(err::device_timeout);
  if (!outcome.ok()) raise_run_error(error_of_write_failure(outcome.error));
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
    if (Host* host = current_host()) host->file_committed(printer_file);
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

void set_printer_patience(std::chrono::milliseconds patience) {
  g_patience = patience;
}

void release_printer() {
  the_printer().release();
}

}  // namespace console
