// The printer: the printer file in the current directory (LPT1 on Unix). It
// may be a plain file, a link to a device or a FIFO a spooler reads; each
// line reaches the kernel in one write by the end of the statement that ends
// it.
#include "console/files/printer.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <utility>

#include "console/core/run_error.h"
#include "console/files/printer_file.h"
#include "console/io/fd_write.h"

namespace console {

namespace {

// The print-out under way, as an ending signal finds it: the printer file
// (-1 for none that can be cut back) and where the print-out began in it.
// One program prints in a process, so one place serves.
std::atomic<int> print_out_fd{-1};
std::atomic<std::int64_t> print_out_start{0};

void mark_print_out(int fd, std::optional<std::int64_t> start) {
  print_out_fd = -1;
  if (!start) return;
  print_out_start = *start;
  print_out_fd = fd;
}

}  // namespace

void take_back_print_out_from_signal() {
  const int fd = print_out_fd;
  if (fd >= 0) cut_printer_file(fd, print_out_start);
}
namespace {

constexpr int printer_width = 80;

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

// A device that accepts no byte for `patience` is not ready.
void write_all(int fd, const Text& bytes, std::chrono::milliseconds patience, WriteWatch* watch) {
  const WriteOutcome outcome = write_printer_file(fd, bytes, patience, watch);
  if (outcome.error == ETIMEDOUT) raise_run_error(err::device_timeout);
  if (!outcome.ok()) raise_run_error(error_of_write_failure(outcome.error));
}

}  // namespace

Printer::Printer(FileEvents& events, std::chrono::milliseconds patience, WriteWatch* watch)
    : events_(events), patience_(patience), watch_(watch) {}

int Printer::width() const {
  return printer_width;
}

void Printer::write(const Text& bytes) {
  if (bytes.empty()) return;
  begin_print_out();
  for (char byte : bytes) add_byte(static_cast<unsigned char>(byte));
}

void Printer::end_line() {
  begin_print_out();
  add_waiting_line_end();
  line_ += "\r\n";
  column_ = 0;
  send_line();
}

void Printer::end_print_out() {
  if (!printing_) return;
  send_line();
  mark_print_out(-1, std::nullopt);
  unlock_printer_file(fd_);
  printing_ = false;
  events_.file_committed(printer_file_name);
}

void Printer::release() {
  end_print_out();
  close_file();
}

void Printer::abandon() {
  line_.clear();
  if (printing_) {
    if (print_out_start_) cut_printer_file(fd_, *print_out_start_);
    mark_print_out(-1, std::nullopt);
    unlock_printer_file(fd_);
    printing_ = false;
  }
  close_file();
}

void Printer::close_file() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  column_ = 0;
  after_escape_ = false;
  line_end_waits_ = false;
}

// Applies the column rules to one byte and adds what the device receives.
// An ESC/P printer takes the byte after ESC "W" as its parameter, so an
// automatic line end due after the "W" is sent after that byte instead.
void Printer::add_byte(unsigned char byte) {
  line_ += static_cast<char>(byte);
  const bool escape_w = after_escape_ && byte == 'W';
  after_escape_ = byte == 27;
  if (line_end_waits_) {
    add_waiting_line_end();
  } else if (byte == '\r') {
    line_ += '\n';
    column_ = 0;
  } else if (byte == '\b') {
    if (column_ > 0) --column_;
  } else if (byte >= 32 && ++column_ == printer_width) {
    column_ = 0;
    if (escape_w) {
      line_end_waits_ = true;
    } else {
      line_ += "\r\n";
    }
  }
}

void Printer::add_waiting_line_end() {
  if (!line_end_waits_) return;
  line_ += "\r\n";
  line_end_waits_ = false;
}

// Taken out first: bytes a failed write did not place are not tried again.
void Printer::send_line() {
  const Text bytes = std::exchange(line_, Text());
  if (!bytes.empty()) write_all(fd_, bytes, patience_, watch_);
}

// A print-out goes to the file that is the printer file now: one emptied by
// lptpdf is the same file, one renamed away or removed is left for the new one.
void Printer::begin_print_out() {
  if (printing_) return;
  if (fd_ >= 0 && !is_current_printer_file(fd_)) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) fd_ = open_printer_file();
  if (!lock_printer_file(fd_, patience_, watch_)) raise_run_error(err::device_timeout);
  print_out_start_ = printer_file_length(fd_);
  mark_print_out(fd_, print_out_start_);
  printing_ = true;
}

}  // namespace console
