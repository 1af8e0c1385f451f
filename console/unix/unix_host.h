// The console on a Unix host: the screen on standard output (drawn on a
// terminal, or a transcript stream into a pipe or file), keys from standard
// input (a terminal, or scripted bytes), the signals, and the terminal modes.
#pragma once

#include <string>

#include "console/io/fd_write.h"
#include "console/session/command_line.h"
#include "console/unix/terminal_modes.h"

namespace console {

// The window's size where the terminal reports one; a dimension it reports as
// 0 is unknown (a serial console, some ptys): LINES or COLUMNS when set, else
// the least size the screen needs.
WindowSize known_window_size(WindowSize reported, const char* lines, const char* columns);

class UnixHost : public CommandHost, private WriteWatch {
 public:
  UnixHost();
  ~UnixHost() override;
  UnixHost(const UnixHost&) = delete;
  UnixHost& operator=(const UnixHost&) = delete;

  ScreenKind screen_kind() const override { return screen_kind_; }
  void write_screen(std::string_view bytes) override;
  WindowSize window_size() override;
  bool screen_stalled() const override { return screen_stalled_; }

  bool keys_are_scripted() const override { return keys_scripted_; }
  KeyRead read_keys() override;
  WakeReason wait_for_keys(int timeout_ms) override;
  HostEvents take_events() override;

  std::int64_t now_ms() override;

  void set_restore_sequence(std::string_view bytes) override;
  void begin(KeyInbox& keys) override;
  void begin_ending() override;
  WriteWatch* write_watch() override { return this; }
  void end() override;
  void resume() override;

  static constexpr int keys_fd = 0;
  static constexpr int screen_fd = 1;

 private:
  // While a write waits: the wake pipe and the keys.
  std::array<int, 2> watched() override;
  int check_within_ms() override;
  void check() override;

  void drain_wake_pipe();

  const bool keys_scripted_;
  const bool screen_on_terminal_;
  const ScreenKind screen_kind_;
  const int screen_out_;
  KeyInbox* inbox_ = nullptr;  // from begin()
  bool keys_ended_ = false;
  bool ending_ = false;
  // The screen took nothing while a write waited for the break, or the
  // ending's write (which is then dropped, with every later one) timed out.
  bool screen_stalled_ = false;
  bool screen_given_up_ = false;
  std::int64_t break_seen_at_ms_ = -1;  // by a write that still waits
  std::int64_t stalled_at_ms_ = -1;     // when a write last took the screen long
  bool writing_screen_ = false;
  bool watching_ = false;  // from begin() to the ending: a break ends a waiting write
  TerminalModes keys_modes_{keys_fd};
  TerminalModes screen_modes_{screen_fd};
  int wake_read_ = -1;
  int wake_write_ = -1;
};

}  // namespace console
