// The printer channel: the printer file in the current directory (LPT1 on
// Unix, see printer_file.h), opened for appending on the first byte and kept
// open to the end of the run. A print-out (everything printed up to the next
// wait for a key, or the end) is written under the printer lock, so it reaches
// a printer file shared with other programs whole. A line goes to the device
// in one write when it ends (a print statement ends its line, or the print-out
// ends); the host hears of the printer file once a print-out is whole, and a
// print-out cut short by a failure or the break is taken back.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "console/core/channel.h"
#include "console/files/file_events.h"
#include "console/io/fd_write.h"

namespace console {

class Printer : public Channel {
 public:
  // How long a device may take no byte before it is "Device timeout".
  static constexpr std::chrono::milliseconds default_patience = std::chrono::seconds(5);

  // `watch`: what may end a wait for the device or for another program's
  // print-out (the break), or nullptr.
  explicit Printer(FileEvents& events, std::chrono::milliseconds patience = default_patience,
                   WriteWatch* watch = nullptr);
  // A printer never ended properly has not finished its print-out.
  ~Printer() override { abandon(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  int column() const override { return column_; }
  int width() const override;
  // The bytes join the line under way; the first byte of a print-out takes
  // the printer lock.
  void write(const Text& bytes) override;
  // Ends the line and writes it.
  void end_line() override;

  // Ends the print-out under way, if any: the rest of its line is written,
  // the lock given back and the host told. The session calls it where it
  // waits for a key.
  void end_print_out();
  // Closes the printer at the end of the run (nothing happens if never opened).
  void release();
  // Closes the printer after a failure or a break, at once: the print-out
  // under way is taken back where the file allows it (a regular file is cut
  // to where the print-out began; a device keeps what it took), so other
  // programs may print while the ending waits for a key.
  void abandon();

 private:
  void add_byte(unsigned char byte);
  void add_waiting_line_end();
  void send_line();
  void begin_print_out();
  void close_file();

  FileEvents& events_;
  const std::chrono::milliseconds patience_;
  WriteWatch* const watch_;
  int fd_ = -1;
  bool printing_ = false;  // the lock is held: a print-out is under way
  // Where the print-out under way began, in a printer file that can be cut.
  std::optional<std::int64_t> print_out_start_;
  Text line_;  // what the device receives of the line under way, not yet written
  int column_ = 0;
  bool after_escape_ = false;
  bool line_end_waits_ = false;  // a full line that ended with ESC "W"
};

// Cuts the printer file back to where the print-out under way began, for a
// process ending on a signal, so that the printer file keeps only whole
// print-outs there too. Safe in a signal handler.
void take_back_print_out_from_signal();

}  // namespace console
