// The console on the host: which of the three ways it runs, the facade the
// programs call, and the one place every program ends.
#include "console/session.h"

#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <optional>
#include <vector>

#include "console/answer.h"
#include "console/console.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/printer.h"
#include "console/screen_channel.h"
#include "console/seqfile.h"
#include "console/terminal.h"
#include "console/transcript.h"

namespace console {

namespace {

// ---- Signals ----------------------------------------------------------------
// The handlers only set flags, wake the key wait, or restore the terminal with
// async-signal-safe calls before the default action ends the process.

volatile sig_atomic_t g_break_requested = 0;
volatile sig_atomic_t g_resized = 0;
// Stays -1 until start() takes the descriptor from the keyboard; until then wake() writes nothing.
int g_wake_fd = -1;
int g_terminal_fd = -1;
const TerminalModes* g_modes[2] = {nullptr, nullptr};
// Holds a ready copy of the view's ending sequence, because a signal handler cannot safely build a
// string. At most 96 bytes are kept.
char g_restore[96];
volatile sig_atomic_t g_restore_length = 0;

void wake() {
  if (g_wake_fd >= 0) {
    const char byte = 1;
    // The result can be ignored: the calling handler has already set its flag, and
    // look_at_signals() reads the flag, not this byte.
    [[maybe_unused]] const ssize_t n = ::write(g_wake_fd, &byte, 1);
  }
}

void on_interrupt(int) {
  g_break_requested = 1;
  wake();
}

void on_resize(int) {
  g_resized = 1;
  wake();
}

// Sends the saved ending sequence, puts the modes back and raises the signal again with its
// default action, so the process ends by that signal. The raised signal stays pending until this
// handler returns.
void on_fatal_signal(int sig) {
  if (g_terminal_fd >= 0 && g_restore_length > 0) {
    [[maybe_unused]] const ssize_t n =
        ::write(g_terminal_fd, g_restore, static_cast<std::size_t>(g_restore_length));
  }
  for (const TerminalModes* modes : g_modes)
    if (modes) modes->restore_from_signal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_handler(int sig, void (*handler)(int)) {
  // The zeroed flags leave out SA_RESTART, so a blocking system call that a signal interrupts may
  // return EINTR instead of resuming.
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  ::sigaction(sig, &action, nullptr);
}

// With SIGPIPE ignored, writing to a closed pipe fails with EPIPE instead of ending the process.
void install_signal_handlers() {
  install_handler(SIGINT, on_interrupt);
  install_handler(SIGWINCH, on_resize);
  for (const int sig : {SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
    install_handler(sig, on_fatal_signal);
  ::signal(SIGPIPE, SIG_IGN);
}

// ---- The session ----------------------------------------------------------------

std::string hex4(unsigned value) {
  char text[8];
  // Only the low 16 bits are shown: 10 gives "000A", and so does 65546.
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

// One run of a program, from start() to finish(). Printing changes the model, which drives a
// single sink: the view on a terminal, the transcript elsewhere. Keys arrive through take_key(),
// which flushes the output before it waits. Breaks and run errors leave as exceptions and come
// back in through finish().
class Session {
 public:
  explicit Session(const Program& program)
      : program_(program),
        keys_scripted_(!::isatty(0)),
        on_terminal_(::isatty(1)),
        modes_in_(0),
        modes_out_(1),
        keyboard_(0, keys_scripted_) {
    if (on_terminal_) {
      view_.emplace(model_, out_);
      model_.set_sink(&*view_);
    } else {
      transcript_.emplace(out_);
      model_.set_sink(&*transcript_);
    }
  }

  void start() {
    // Fetched before the handlers are installed, so the first signal can already wake the
    // keyboard.
    g_wake_fd = keyboard_.wake_fd();
    // Before the terminal changes, so that no signal can leave it changed.
    install_signal_handlers();
    if (modes_in_.active()) {
      modes_in_.enter_raw();
      g_modes[0] = &modes_in_;
    }
    // Standard output enters raw mode only when the modes of standard input are not active, so at
    // most one of the two is changed.
    if (modes_out_.active() && !modes_in_.active()) {
      modes_out_.enter_raw();
      g_modes[1] = &modes_out_;
    }
    if (view_) {
      // Set only when there is a view, so a fatal signal writes no terminal sequence into
      // redirected output.
      g_terminal_fd = out_.fd();
      view_->set_size(window_rows(), window_cols());
      flush();
    }
  }

  ScreenModel& model() { return model_; }
  Channel& channel() { return channel_; }

  void at_statement() {
    // Once finish() has begun, a call from closing code neither counts as a statement nor throws
    // another break.
    if (ending_) return;
    ++statements_;
    empty_poll_before_ = false;
    look_at_signals();
    // A break among scripted keys is left to take_key(), which meets it in its turn after the keys
    // before it.
    if (!keys_scripted_) {
      keyboard_.take_waiting();
      if (keyboard_.break_waiting()) take_break();
    }
  }

  void mark_label(int label) {
    label_ = label;
    // The count restarts at each label, so an error message gives the statements run since the
    // last one.
    statements_ = 0;
  }

  Text poll_key() {
    // Read before at_statement() clears it. The first empty poll returns an empty Text at once; a
    // second with no statement between blocks until a key comes, so a polling loop sleeps instead
    // of spinning.
    const bool block = empty_poll_before_;
    at_statement();
    const std::optional<KeyEvent> key = take_key(block);
    empty_poll_before_ = !key;
    return key ? key->key : Text();
  }

  Text wait_key() {
    at_statement();
    // A blocking take_key() returns a key or throws, so there is always a value to dereference.
    return take_key(true)->key;
  }

  void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets) {
    at_statement();
    std::vector<TargetKind> kinds;
    for (const Target& target : targets) kinds.push_back(kind_of(target));
    for (;;) {
      model_.print(prompt);
      if (question_mark) model_.print("? ");
      // The whole answer is parsed before anything is assigned, so a refused answer leaves the
      // targets as they were and the prompt is printed again.
      const AnswerResult result = parse_answer(read_answer(), kinds);
      if (const auto* values = std::get_if<std::vector<Value>>(&result)) {
        std::size_t i = 0;
        for (const Target& target : targets) assign(target, (*values)[i++]);
        return;
      }
      redo_from_start(std::get<AnswerFault>(result));
    }
  }

  // Every ending comes here; returns the exit status.
  int finish(ProgramEnding ending) {
    // Set before anything else: from here at_statement() does nothing, and flush() no longer waits
    // for a small window to grow.
    ending_ = true;
    editor_ = nullptr;
    if (ending.kind == ProgramEnding::Kind::normal) {
      try {
        close_all_files();
        release_printer();
      } catch (const ProgramEnding& late) {
        // A failure while closing replaces the normal ending, so a run error here gives status 1
        // and goes through the message, the pause and the dropping of files still open.
        ending = late;
      }
    }
    int status = 0;
    if (ending.kind == ProgramEnding::Kind::error) {
      show_error(ending.error_number);
      status = 1;
    } else if (ending.kind == ProgramEnding::Kind::brk) {
      keyboard_.discard_waiting();
      model_.print("*Break*");
      status = 130;
    }
    if (ending.kind != ProgramEnding::Kind::normal) {
      pause_before_return();
      // A record left half written by the failure must not replace the old file.
      abandon_all_files();
      release_printer();
    }
    restore_host();
    return status;
  }

 private:
  static int window_size(bool rows) {
    winsize size{};
    if (::ioctl(1, TIOCGWINSZ, &size) != 0) return rows ? 24 : 80;
    return rows ? size.ws_row : size.ws_col;
  }
  static int window_rows() { return window_size(true); }
  static int window_cols() { return window_size(false); }

  // Nothing goes on while the window is too small to show it: a user must
  // not answer a question that the window hides.
  void wait_until_window_fits() {
    // Each round sends pending output and then sleeps. A resize wakes it and look_at_signals()
    // gives the view its new size; a break leaves by exception. Without a view the loop does not
    // run.
    while (view_ && !view_->drawing() && !ending_) {
      out_.flush();
      keyboard_.wait_for_more();
      if (keyboard_.break_waiting()) take_break();
      look_at_signals();
    }
  }

  void flush() {
    wait_until_window_fits();
    if (view_) {
      // The cursor move has to be in the buffer before out_.flush(), or it would wait for the next
      // flush.
      view_->sync_cursor();
      const std::string restore = view_->ending_sequence();
      const std::size_t length = std::min(restore.size(), sizeof g_restore);
      // Zero marks g_restore as not ready during the copy; the fatal handler sends it only when
      // the length is above zero.
      g_restore_length = 0;
      std::memcpy(g_restore, restore.data(), length);
      g_restore_length = static_cast<sig_atomic_t>(length);
    }
    out_.flush();
  }

  void look_at_signals() {
    if (g_resized) {
      // Cleared before the size is read, so a resize arriving in between sets it again and is
      // handled at the next look.
      g_resized = 0;
      if (view_) view_->set_size(window_rows(), window_cols());
    }
    if (g_break_requested) {
      g_break_requested = 0;
      take_break();
    }
  }

  [[noreturn]] void take_break() {
    // The break during an answer shows "*Break*" at the answer's end.
    if (editor_) editor_->show_final();
    editor_ = nullptr;
    // Unwinds through the program's body to run(), which passes the ending to finish().
    throw ProgramEnding{ProgramEnding::Kind::brk};
  }

  // The next key; without `block` nothing when none is waiting.
  std::optional<KeyEvent> take_key(bool block) {
    for (;;) {
      // Checked on every round before the keys, so a break signal that ended the wait wins over
      // keys already waiting.
      look_at_signals();
      keyboard_.take_waiting();
      while (keyboard_.has_key()) {
        KeyEvent event = keyboard_.next_key();
        if (event.kind == KeyEvent::Kind::brk) take_break();
        if (event.kind == KeyEvent::Kind::refused) {
          model_.beep();
          // A refused key only beeps; the loop moves on to the next waiting key and the caller is
          // not told.
          continue;
        }
        return event;
      }
      if (!block) return std::nullopt;
      // Tested only after the waiting keys are used up, so the last scripted keys are still
      // delivered. At the end of a script one poll returns empty, and a second in a row blocks and
      // raises this error.
      if (keyboard_.exhausted()) {
        if (editor_) editor_->show_final();  // what was typed stays visible
        editor_ = nullptr;
        raise_run_error(err::input_past_end);
      }
      flush();
      keyboard_.wait();
    }
  }

  Text read_answer() {
    LineEditor editor(model_, view_.has_value());
    // Points to a local, so it is cleared on acceptance, before the throws in take_break() and
    // take_key(), and once more in finish().
    editor_ = &editor;
    for (;;) {
      const KeyEvent event = *take_key(true);
      if (editor.key(event.key) == LineEditor::Outcome::accepted) break;
    }
    editor_ = nullptr;
    editor.show_final();
    model_.line_end();
    return editor.answer();
  }

  void redo_from_start(const AnswerFault& fault) {
    // Zero means there is no specific message, and only "Redo from start" is shown.
    if (fault.conversion_error != 0) {
      model_.line_end();
      model_.print(Text(run_error_message(fault.conversion_error)));
    }
    model_.line_end();
    model_.print("Redo from start");
    model_.line_end();
  }

  void show_error(int number) {
    Text message(run_error_message(number));
    message += " in ";
    if (label_ >= 0) message += "line " + std::to_string(label_) + " of ";
    message += "module ";
    message += program_.module;
    message += " at address " + hex4(label_ < 0 ? 0 : static_cast<unsigned>(label_)) + ':' +
               hex4(statements_);
    model_.line_end();
    model_.print(message);
    model_.line_end();
  }

  // "Hit any key", but only for a user at a terminal: a script must not hang.
  void pause_before_return() {
    if (keys_scripted_ || !on_terminal_) return;
    model_.line_end();
    model_.print("Hit any key to return to system");
    flush();
    const timespec pause{0, 500'000'000};
    ::nanosleep(&pause, nullptr);
    // Keys typed before or during the half second are dropped, so typing ahead cannot dismiss the
    // message unread.
    keyboard_.discard_waiting();
    while (!keyboard_.has_key() && !keyboard_.exhausted()) keyboard_.wait();
    model_.line_end();
  }

  // The saved sequence and the mode pointers are given up only after the normal restoring is done,
  // so a fatal signal partway through can still restore the terminal.
  void restore_host() {
    if (view_) out_.append(view_->ending_sequence());
    out_.flush();
    g_restore_length = 0;
    modes_in_.restore();
    modes_out_.restore();
    // These point to members of this object and must not outlive it.
    g_modes[0] = g_modes[1] = nullptr;
  }

  const Program& program_;
  // Declared before keyboard_, whose initializer reads it; members are initialized in declaration
  // order.
  const bool keys_scripted_;
  const bool on_terminal_;
  TerminalModes modes_in_;
  TerminalModes modes_out_;
  OutputBuffer out_{1};
  ScreenModel model_;
  ScreenChannel channel_{model_};
  std::optional<TerminalView> view_;
  std::optional<Transcript> transcript_;
  Keyboard keyboard_;
  // Non-null only while an answer is being typed.
  LineEditor* editor_ = nullptr;
  // Negative means no label; 0 is a real label and is shown.
  int label_ = -1;
  unsigned statements_ = 0;
  bool empty_poll_before_ = false;
  bool ending_ = false;
};

Session* g_session = nullptr;

// Needs g_session to be set, which holds only during run(). at_statement() tests the pointer first
// and so does nothing outside a run.
Session& session() {
  return *g_session;
}

void print_help(const Program& program) {
  std::printf(
      "Usage: %s [--help | --version]\n%s\n\n"
      "It runs on an 80 x 24 (or larger) terminal and takes no arguments for its work.\n"
      "Ctrl-C is the break key. Exit status: 0 normal end, 1 fatal error, 130 break,\n"
      "2 for a wrong argument.\n"
      "See the manual page: man %s\n",
      program.command, program.summary, program.command);
}

// --help, --version, or a refused argument: the status to exit with, if any.
std::optional<int> command_line(const Program& program, int argc, char** argv) {
  if (argc < 2) return std::nullopt;
  const std::string_view arg = argv[1];
  // Both options must stand alone: "--help extra" falls through to the refusal and status 2.
  if (argc == 2 && arg == "--help") {
    print_help(program);
    return 0;
  }
  if (argc == 2 && arg == "--version") {
    std::printf("%s %s\n", program.command, SUITE_VERSION);
    return 0;
  }
  std::fprintf(stderr, "%s: unexpected argument '%s' (try '%s --help')\n", program.command, argv[1],
               program.command);
  return 2;
}

}  // namespace

void at_statement() {
  if (g_session) session().at_statement();
}

const ScreenModel& screen_model() {
  return session().model();
}

void print_item(const Value& value, PrintSep sep) {
  // Picks the overload that takes a Channel, so this does not call itself.
  print_item(session().channel(), value, sep);
}

void print_using(const Text& pattern, const Value& value, PrintSep sep) {
  print_using(session().channel(), pattern, value, sep);
}

void print_line(const Text& text) {
  print_item(Value(text), PrintSep::newline);
}

void blank_lines(int count) {
  // A count of zero or less prints nothing.
  for (int i = 0; i < count; ++i) print_line();
}

void print_lines(std::span<const char* const> lines) {
  for (const char* line : lines) print_line(line);
}

void clear_screen() {
  // A pending break is thrown before the clear, so the screen keeps its content.
  at_statement();
  session().model().clear();
}

Text chr_text(int code) {
  if (code < 0 || code > 255) raise_run_error(err::illegal_function_call);
  // Code 0 gives a Text of one NUL byte, not an empty one.
  return Text(1, static_cast<char>(code));
}

void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets) {
  session().input_values(prompt, question_mark, targets);
}

Text poll_key() {
  return session().poll_key();
}

Text wait_key() {
  return session().wait_key();
}

void line_label(int label) {
  session().mark_label(label);
}

void no_line_label() {
  session().mark_label(-1);
}

int run(const Program& program, int argc, char** argv) {
  // Settled before a Session exists, so these answers leave the terminal modes and signal handlers
  // untouched.
  if (const std::optional<int> status = command_line(program, argc, argv)) return *status;
  Session current(program);
  g_session = &current;
  current.start();
  ProgramEnding ending{ProgramEnding::Kind::normal};
  try {
    program.body();
  } catch (const ProgramEnding& caught) {
    ending = caught;
  } catch (const std::bad_alloc&) {
    ending = ProgramEnding{ProgramEnding::Kind::error, err::out_of_memory};
  }
  // g_session stays set through finish(), so facade calls made while closing still find the
  // session.
  const int status = current.finish(ending);
  g_session = nullptr;
  return status;
}

}  // namespace console
