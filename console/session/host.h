// The seam between a console session and the machine it runs on. Four hosts
// implement it: the Unix host (console/unix: a terminal, or pipes and files),
// the Windows host (console/windows: a console, or pipes and files), the page
// (web/browser_host.cpp: xterm.js and the browser's storage) and the fake host
// of the tests (tests/support/fake_host.h: keys typed in process, a virtual
// clock). The session, the screen model, the line editor and the programs know
// only this interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/files/file_events.h"
#include "console/io/fd_write.h"

namespace console {

struct Program;

struct WindowSize {
  int rows = 0;
  int cols = 0;
};

// What the host's screen is, for the whole run.
enum class ScreenKind {
  terminal,       // a terminal that moves the cursor
  dumb_terminal,  // a terminal that cannot (TERM=dumb): drawn as lines
  transcript,     // a pipe or a file: the screen's text as a stream
};

// What reading key bytes found.
enum class KeyRead { bytes, none, ended };

// Where a host puts the key bytes it reads: the session's one key queue, which
// decodes them as they come.
class KeyInbox {
 public:
  virtual void arrived(std::string_view bytes) = 0;
  // Whether the break (Ctrl-C) is among the keys waiting.
  virtual bool break_waiting() const = 0;

 protected:
  ~KeyInbox() = default;
};

// Why a wait for keys returned.
enum class WakeReason { keys, timeout, event };

// Things that happened outside the key stream since the last look.
struct HostEvents {
  bool break_requested = false;  // SIGINT; the page's Break button
  bool resized = false;          // the window changed size
  bool resumed = false;          // continued after a stop: the screen must be drawn again
};

// A host hears of the files too (FileEvents): the page keeps a copy of each
// one committed, the Unix host names a missing data file after the end.
class Host : public FileEvents {
 public:
  virtual ~Host() = default;

  // ---- Output sink
  virtual ScreenKind screen_kind() const = 0;
  // Carries screen bytes to the host; a failed write ends the program.
  virtual void write_screen(std::string_view bytes) = 0;
  virtual WindowSize window_size() = 0;
  // The terminal has taken nothing for a while (a stalled link): a question
  // written there now would not be seen, so the ending asks for no key.
  virtual bool screen_stalled() const { return false; }

  // ---- Key source
  // Scripted keys end: a program that needs a key after them ends with error 62.
  virtual bool keys_are_scripted() const = 0;
  // Puts a bounded chunk of the key bytes available now into the keys given
  // to begin(), without blocking.
  virtual KeyRead read_keys() = 0;
  // Blocks until key bytes are available, an event is pending, or timeout_ms
  // passes (-1: no limit). Nothing spins while it waits.
  virtual WakeReason wait_for_keys(int timeout_ms) = 0;
  virtual HostEvents take_events() = 0;

  // What may end a wait for a slow reader (the screen or the printer) during
  // the run: the break; nullptr where nothing can (the page never waits).
  virtual WriteWatch* write_watch() { return nullptr; }

  // ---- Clock
  virtual std::int64_t now_ms() = 0;

  // ---- Ending
  // The bytes that leave the terminal as it was found, for an ending that
  // cannot go through the session (a signal that kills the process).
  virtual void set_restore_sequence(std::string_view /*bytes*/) {}
  // Takes the host over for the program, and gives it back exactly as found.
  // Key bytes the host reads until end() go to `keys`, also those it reads
  // while a write waits.
  virtual void begin(KeyInbox& keys) = 0;
  // The ending starts: its writes need not wait long for a screen that takes
  // nothing.
  virtual void begin_ending() {}
  virtual void end() {}
  // Enters the program's terminal modes again after a stop.
  virtual void resume() {}
};

// Runs `program` in one console session on `host`; returns the exit status:
// 0 normal end, 1 fatal error, 130 break.
int run_session(Host& host, const Program& program);

}  // namespace console
