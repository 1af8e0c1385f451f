// The console on a Windows host: the screen on standard output (drawn in a
// console with virtual-terminal sequences, as lines where the console has
// none, or a transcript stream into a pipe or file), keys from standard input
// (console key records, or scripted bytes from a pipe or file), Ctrl-Break
// and the closing of the window, and the console's modes.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "console/io/fd_write.h"
#include "console/screen/key_records.h"
#include "console/session/command_line.h"
#include "console/windows/console_modes.h"
#include "console/windows/pipe_reader.h"

namespace console {

class WindowsHost : public CommandHost, private WriteWatch {
 public:
  WindowsHost();
  // The same on the given handles (the tests give a console of their own).
  WindowsHost(HANDLE keys, HANDLE screen);
  ~WindowsHost() override;
  WindowsHost(const WindowsHost&) = delete;
  WindowsHost& operator=(const WindowsHost&) = delete;

  ScreenKind screen_kind() const override;
  void write_screen(std::string_view bytes) override;
  WindowSize window_size() override;

  bool keys_are_scripted() const override { return !modes_.keys_on_console(); }
  KeyRead read_keys() override;
  WakeReason wait_for_keys(int timeout_ms) override;
  HostEvents take_events() override;

  std::int64_t now_ms() override;

  void set_restore_sequence(std::string_view bytes) override;
  void begin(KeyInbox& keys) override;
  void begin_ending() override;
  WriteWatch* write_watch() override { return this; }
  void end() override;

 private:
  // A wait for another program's print-out ends at the break.
  std::array<int, 2> watched() override { return {-1, -1}; }
  int check_within_ms() override { return -1; }
  void check() override;

  void write_console(std::string_view bytes);
  void write_stream(std::string_view bytes);
  // Takes the console records waiting, as key bytes and a resize; true when
  // they gave key bytes.
  bool read_records();
  WakeReason wait_for_console(int timeout_ms);

  HANDLE keys_;
  HANDLE screen_;
  ConsoleModes modes_;
  const bool screen_takes_sequences_;
  HANDLE wake_;  // set by the control handler
  std::unique_ptr<PipeReader> pipe_;
  KeyRecordBytes records_{true};
  KeyInbox* inbox_ = nullptr;   // from begin()
  std::string unwritten_utf8_;  // the start of a character cut by the end of a write
  bool resized_ = false;
  bool watching_ = false;  // from begin() to the ending: a break ends a wait for the printer
  WindowSize last_size_{};
};

// A console window of the program's own, one that Explorer or the Start menu
// opened for it, closes the moment the program ends. Whether the keys and
// the screen are such a console: no other process on it, so never one the
// user opened, nor a script's.
bool alone_on_its_console();
// Shows "Press any key to close this window" and waits for a key, so that
// what the program showed last can be read.
void wait_for_a_key_to_close();

}  // namespace console
