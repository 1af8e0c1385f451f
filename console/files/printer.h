// The printer channel: the printer file in the current directory (LPT1 on
// Unix, see printer_file.h), opened for appending on the first byte and kept
// open to the end of the run. A print-out (everything printed up to the next
// wait for a key, or the end) is written under the printer lock, so it reaches
// a printer file shared with other programs whole.
#pragma once

#include <chrono>

#include "console/core/channel.h"
#include "console/io/fd_write.h"
#include "console/files/file_events.h"

namespace console {

class Printer : public Channel {
 public:
  // How long a device may take no byte before it is "Device timeout".
  static constexpr std::chrono::milliseconds default_patience = std::chrono::seconds(5);

  // `watch`: what may end a wait for the device or for another program's
  // print-out (the break), or nullptr.
  explicit Printer(FileEvents& events, std::chrono::milliseconds patience = default_patience,
                   WriteWatch* watch = nullptr);
  ~Printer() override { release(); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  int column() const override { return column_; }
  int width() const override;
  void write(const Text& bytes) override;
  void end_line() override;

  // Ends the print-out under way, if any: the lock is given back. The session
  // calls it where it waits for a key.
  void end_print_out();
  // Closes the printer at the end of the run (nothing happens if never opened).
  void release();

 private:
  void add_byte(Text& sent, unsigned char byte);
  void add_waiting_line_end(Text& sent);
  void send(const Text& bytes);
  void begin_print_out();

  FileEvents& events_;
  const std::chrono::milliseconds patience_;
  WriteWatch* const watch_;
  int fd_ = -1;
  bool printing_ = false;  // the lock is held: a print-out is under way
  int column_ = 0;
  bool after_escape_ = false;
  bool line_end_waits_ = false;  // a full line that ended with ESC "W"
};

}  // namespace console
