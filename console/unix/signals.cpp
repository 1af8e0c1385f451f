/*
 * Turns signals into flags for take_events to collect, and puts the terminal back when a signal
 * stops or ends the process. The handlers for interrupt, resize and continue set a flag and write
 * a byte to the wake descriptor. What the handlers need to restore the terminal is kept in
 * globals, filled in beforehand by set_restore_sequence and watch_modes.
 */
#include "console/unix/signals.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "console/files/atomic_replace.h"
#include "console/files/printer.h"
#include "console/files/process_start.h"
#include "console/unix/terminal_modes.h"

namespace console::signals {
namespace {

volatile sig_atomic_t g_break_requested = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;
int g_wake_fd = -1;
int g_terminal_fd = -1;
const TerminalModes* g_modes[2] = {nullptr, nullptr};
char g_restore[128];
volatile sig_atomic_t g_restore_length = 0;

void wake() {
  if (g_wake_fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_wake_fd, &byte, 1);
  }
}

void restore_terminal() {
  if (g_terminal_fd >= 0 && g_restore_length > 0) {
    [[maybe_unused]] const ssize_t n =
        ::write(g_terminal_fd, g_restore, static_cast<std::size_t>(g_restore_length));
  }
  for (const TerminalModes* modes : g_modes)
    if (modes) modes->restore_from_signal();
}

void on_interrupt(int) {
  g_break_requested = 1;
  wake();
}

void on_resize(int) {
  g_resized = 1;
  wake();
}

void on_continue(int) {
  g_resumed = 1;
  wake();
}

// The shell gets its terminal back as it gave it; the program goes on drawing
// where it was once it is continued.
void on_stop(int) {
  const int saved_errno = errno;
  restore_terminal();
  ::raise(SIGSTOP);
  // Reached only once the process is continued, since SIGSTOP cannot be caught and halts it in the
  // line above.
  g_resumed = 1;
  wake();
  errno = saved_errno;
}

// A save cut short leaves no temporary behind, the old file whole; a
// print-out cut short is taken back.
void on_ending_signal(int sig) {
  // The cleaning up comes before the signal is raised again with its default action, which ends
  // the process.
  restore_terminal();
  remove_temporaries_from_signal();
  take_back_print_out_from_signal();
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

void install_handler(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // A resize or a continue lets a restartable system call go on; the other signals make it fail
  // with EINTR.
  action.sa_flags = sig == SIGCONT || sig == SIGWINCH ? SA_RESTART : 0;
  ::sigaction(sig, &action, nullptr);
}

// Signals of one kind that arrive between two calls count as one.
bool take(volatile sig_atomic_t& flag) {
  const bool was_set = flag != 0;
  flag = 0;
  return was_set;
}

}  // namespace

void install(int wake_fd) {
  g_wake_fd = wake_fd;
  install_handler(SIGINT, on_interrupt);
  install_handler(SIGWINCH, on_resize);
  install_handler(SIGTSTP, on_stop);
  install_handler(SIGCONT, on_continue);
  handle_ending_signals(on_ending_signal);
}

void set_restore_sequence(int terminal_fd, std::string_view bytes) {
  // The length is zeroed first and set last, so that a handler running in between finds nothing to
  // write. Bytes beyond the buffer's 128 are dropped.
  g_restore_length = 0;
  g_terminal_fd = terminal_fd;
  const std::size_t length = std::min(bytes.size(), sizeof g_restore);
  if (length > 0) std::memcpy(g_restore, bytes.data(), length);
  g_restore_length = static_cast<sig_atomic_t>(length);
}

void watch_modes(const TerminalModes* first, const TerminalModes* second) {
  g_modes[0] = first;
  g_modes[1] = second;
}

// Only looks: the flag stays set until take_events clears it.
bool break_pending() {
  return g_break_requested != 0;
}

HostEvents take_events() {
  HostEvents events;
  events.break_requested = take(g_break_requested);
  events.resized = take(g_resized);
  events.resumed = take(g_resumed);
  return events;
}

void forget_terminal() {
  // A zero length is enough to stop the write, so the descriptor can stay as it is.
  g_restore_length = 0;
  g_modes[0] = g_modes[1] = nullptr;
}

}  // namespace console::signals
