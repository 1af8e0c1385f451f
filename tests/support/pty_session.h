// Pseudo-terminal sessions: a program run on a pty whose screen is read through libvterm.
//
// The session starts the program on a new pty of the given size with TERM=xterm-256color, as
// the leader of its own session with the pty as controlling terminal. Everything the program
// writes is fed to a libvterm screen of the same size, which answers terminal queries (cursor
// position, device attributes) back to the program. Nothing is read in the background: the
// screen moves on only inside pump(), send(), the wait_* calls and resize().
//
//   #include "tests/support/pty_session.h"
//   #include "tests/support/temp_dir.h"
//   using namespace suite_testing;
//
//   TEST(Timekit, MenuInATerminal) {
//     TempDir dir;
//     PtySession term({"timekit"}, dir.path());            // 80 x 25
//     ASSERT_TRUE(term.wait_for_text("Selection")) << term.screen_dump();
//     EXPECT_EQ(term.row(1), "...");
//     term.send("Q\r");                                      // keys as a terminal sends them
//     EXPECT_EQ(term.wait_exit(), 0);
//     EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
//   }
//
// Typed keys are echoed by the pty itself until the program has put the terminal in raw
// mode, so wait for the program's first prompt before sending keys.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/emulated_screen.h"

namespace suite_testing {

using namespace std::chrono_literals;

class PtySession {
 public:
  // argv[0] is a suite program name ("evtcast") or a path ("/bin/sh"), as for run_program.
  // Throws std::runtime_error when the program cannot be started.
  PtySession(const std::vector<std::string>& argv, const std::filesystem::path& workdir,
             TermSize size = {});
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession() = default;  // kills and reaps a program still running

  // Types `bytes` on the terminal's keyboard ("\r" for Enter, "\x1b[A" for Up, "\x03" ^C).
  void send(std::string_view bytes);
  // Reads what the program has written, waiting up to `wait` for the first byte; returns the
  // number of bytes read.
  std::size_t pump(std::chrono::milliseconds wait = 0ms);
  // Reads until the program has written nothing for `quiet`: for checking that nothing more
  // comes (a byte count, a screen that must stay as it is). Gives up after `timeout`.
  void settle(std::chrono::milliseconds quiet = 50ms, std::chrono::milliseconds timeout = 5s);
  // True as soon as some row contains `text`; false after `timeout`, or at once when the
  // program has ended without showing it.
  bool wait_for_text(std::string_view text, std::chrono::milliseconds timeout = 5s);
  bool wait_until(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5s);

  // Row r (1-based) as UTF-8, every cell of it, trailing blanks trimmed.
  std::string row(int r) const { return screen_.row(r); }
  std::vector<std::string> rows() const { return screen_.rows(); }
  // The whole screen with row numbers and the cursor, for failure messages.
  std::string screen_dump() const { return screen_.dump(); }
  // After a character in the last column the cursor stays on it (the pending wrap).
  CursorPos cursor() const { return screen_.cursor(); }
  bool cursor_visible() const { return screen_.cursor_visible(); }
  bool alt_screen() const { return screen_.alt_screen(); }
  TermSize size() const { return screen_.size(); }
  // Rows that scrolled off the top, oldest first, trimmed as row() trims.
  const std::vector<std::string>& scrollback() const { return screen_.scrollback(); }
  // Every byte the program wrote to the terminal, in order.
  const std::string& raw_output() const { return raw_; }

  // Resizes the terminal and the pty; the program gets SIGWINCH.
  void resize(int rows, int cols);
  // Sends `signal` to the program itself (SIGTERM, SIGHUP, ...).
  void signal(int signal);
  pid_t pid() const;

  // The exit code (128 + signal number when a signal ended it) once the program has ended
  // and all its output is read; -1 if it is still running after `timeout`.
  int wait_exit(std::chrono::milliseconds timeout = 5s);
  bool running();

  // The pty's settings before the program started, and now (after the program's end: as it
  // left them).
  termios initial_termios() const { return initial_termios_; }
  termios current_termios() const;

 private:
  void feed(const char* bytes, std::size_t count);
  std::size_t read_available();
  void write_all(std::string_view bytes);
  void flush_replies();
  bool wait_readable(std::chrono::steady_clock::time_point deadline);
  void on_exit();
  bool output_finished() const;

  Fd master_;
  Fd slave_;  // kept open while the program runs, so the settings stay readable
  bool master_eof_ = false;
  termios initial_termios_{};
  termios final_termios_{};
  EmulatedScreen screen_;
  std::string raw_;
  std::unique_ptr<ChildProcess> child_;  // last, so the program ends before the pty closes
};

// The fields in which two pty settings differ ("c_lflag 0x8a3b -> 0x0a31, c_cc[6] 0x1 -> 0"),
// or "" when they are the same.
std::string termios_difference(const termios& before, const termios& after);

// Keeps pressing a key until the program ends, and returns its status (-1 when
// it does not end): the first keys may fall into the pause before "Hit any
// key", which does not count them.
int press_until_exit(PtySession& term);

}  // namespace suite_testing
