#include "console/unix/unix_host.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "console/core/run_error.h"
#include "console/io/fd_write.h"
#include "console/screen/dumb_terminal.h"
#include "console/screen/terminal_view.h"
#include "console/unix/signals.h"

namespace console {
namespace {

// A reader of standard output may take its time (a pager waiting for its
// user); only a failure ends the program. The ending does not wait long for a
// terminal that takes nothing (a stalled link): its last rows are dropped.
constexpr auto screen_patience = std::chrono::hours(24);
constexpr auto ending_patience = std::chrono::milliseconds(500);

// A break met while a write waits ends the program once the write has gone on
// this long: a terminal that flows finishes the write, and the break comes
// after the statement as always.
constexpr std::int64_t break_grace_ms = 300;

// A write that waited this long met a terminal that took nothing for a while,
// and an ending this soon after one takes the screen for stalled: a break typed
// then may still be met between writes, once a few bytes got through, and a
// pause nobody can see must not keep the program waiting for a key.
constexpr std::int64_t stall_ms = 200;
constexpr std::int64_t recent_stall_ms = 2000;

// The screen's own descriptor for a terminal or a pipe, one that never blocks,
// so that a wait for a reader that takes nothing can watch the keys too. The
// shell's descriptor keeps its flags.
int screen_descriptor() {
  struct stat info;
  if (::fstat(UnixHost::screen_fd, &info) != 0 ||
      !(S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode)))
    return UnixHost::screen_fd;
  const int fd = ::open("/proc/self/fd/1", O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  return fd >= 0 ? fd : UnixHost::screen_fd;
}

ScreenKind screen_kind_of(bool on_terminal) {
  if (!on_terminal) return ScreenKind::transcript;
  const char* term = std::getenv("TERM");
  return is_dumb_terminal(term ? term : "") ? ScreenKind::dumb_terminal : ScreenKind::terminal;
}

bool same_terminal(int first, int second) {
  struct stat a, b;
  return ::fstat(first, &a) == 0 && ::fstat(second, &b) == 0 && a.st_rdev == b.st_rdev;
}

// A dimension from the environment: a positive number, else 0 (not set).
int dimension_from(const char* text) {
  if (!text) return 0;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value > 0 && value <= 10000 ? static_cast<int>(value) : 0;
}

}  // namespace

WindowSize known_window_size(WindowSize reported, const char* lines, const char* columns) {
  const auto known = [](int size, const char* variable, int fallback) {
    if (size > 0) return size;
    const int from_environment = dimension_from(variable);
    return from_environment > 0 ? from_environment : fallback;
  };
  return {known(reported.rows, lines, TerminalView::min_rows),
          known(reported.cols, columns, TerminalView::min_cols)};
}

UnixHost::UnixHost()
    : keys_scripted_(!::isatty(keys_fd)),
      screen_on_terminal_(::isatty(screen_fd)),
      screen_kind_(screen_kind_of(screen_on_terminal_)),
      screen_out_(screen_descriptor()) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
  }
}

UnixHost::~UnixHost() {
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
  if (screen_out_ != screen_fd) ::close(screen_out_);
}

void UnixHost::write_screen(std::string_view bytes) {
  if (screen_given_up_) return;
  writing_screen_ = true;
  const std::int64_t started = now_ms();
  const WriteOutcome outcome =
      write_fully(screen_out_, bytes, ending_ ? ending_patience : screen_patience, this);
  writing_screen_ = false;
  if (now_ms() - started >= stall_ms) stalled_at_ms_ = now_ms();
  break_seen_at_ms_ = -1;
  if (outcome.ok()) return;
  if (ending_ && outcome.error == ETIMEDOUT) {
    screen_stalled_ = screen_given_up_ = true;
    return;
  }
  throw ProgramEnding{ProgramEnding::Kind::output_lost, outcome.error};
}

WindowSize UnixHost::window_size() {
  winsize size{};
  if (::ioctl(screen_fd, TIOCGWINSZ, &size) != 0) size = {};
  return known_window_size({size.ws_row, size.ws_col}, std::getenv("LINES"),
                           std::getenv("COLUMNS"));
}

KeyRead UnixHost::read_keys() {
  if (keys_ended_) return KeyRead::ended;
  pollfd input{keys_fd, POLLIN, 0};
  if (::poll(&input, 1, 0) <= 0 || !(input.revents & (POLLIN | POLLHUP | POLLERR)))
    return KeyRead::none;
  char buffer[64];
  const ssize_t n = ::read(keys_fd, buffer, sizeof buffer);
  if (n > 0) {
    inbox_->arrived({buffer, static_cast<std::size_t>(n)});
    return KeyRead::bytes;
  }
  if (n < 0 && (errno == EINTR || errno == EAGAIN)) return KeyRead::none;
  keys_ended_ = true;  // an input that fails is an input that has ended
  return KeyRead::ended;
}

WakeReason UnixHost::wait_for_keys(int timeout_ms) {
  pollfd fds[2] = {{wake_read_, POLLIN, 0}, {keys_fd, POLLIN, 0}};
  const nfds_t count = keys_ended_ ? 1 : 2;  // an ended input would be ready forever
  const int ready = ::poll(fds, count, timeout_ms);
  if (ready == 0) return WakeReason::timeout;
  if (ready < 0) {
    if (errno == EINTR) return WakeReason::event;
    keys_ended_ = true;
    return WakeReason::keys;
  }
  if (fds[0].revents & POLLIN) {
    drain_wake_pipe();
    return WakeReason::event;
  }
  return WakeReason::keys;
}

HostEvents UnixHost::take_events() {
  return signals::take_events();
}

std::int64_t UnixHost::now_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void UnixHost::set_restore_sequence(std::string_view bytes) {
  if (screen_on_terminal_) signals::set_restore_sequence(screen_out_, bytes);
}

std::array<int, 2> UnixHost::watched() {
  if (!watching_) return {-1, -1};
  return {wake_read_, keys_scripted_ || keys_ended_ ? -1 : keys_fd};
}

int UnixHost::check_within_ms() {
  if (!watching_ || break_seen_at_ms_ < 0) return -1;
  return static_cast<int>(std::max<std::int64_t>(0, break_seen_at_ms_ + break_grace_ms - now_ms()));
}

// Keys typed meanwhile join the session's queue; Ctrl-C among them, or
// SIGINT, is the break. A write to the screen that outlasts the grace finds
// the screen stalled; one to the printer leaves the screen as it is.
void UnixHost::check() {
  if (!watching_) return;
  drain_wake_pipe();
  if (!keys_scripted_) read_keys();
  const bool typed_break = !keys_scripted_ && inbox_->break_waiting();
  if (!signals::break_pending() && !typed_break) return;
  if (break_seen_at_ms_ < 0) break_seen_at_ms_ = now_ms();
  if (now_ms() - break_seen_at_ms_ < break_grace_ms) return;
  screen_stalled_ = screen_stalled_ || writing_screen_;
  writing_screen_ = false;
  break_seen_at_ms_ = -1;
  throw ProgramEnding{ProgramEnding::Kind::brk};
}

void UnixHost::begin(KeyInbox& keys) {
  inbox_ = &keys;
  // Before the terminal changes, so that no signal can leave it changed.
  signals::install(wake_write_);
  const bool keys_on_terminal = keys_modes_.active();
  const bool screen_on_terminal = screen_modes_.active();
  if (keys_on_terminal && screen_on_terminal && same_terminal(keys_fd, screen_fd)) {
    keys_modes_.enter(TerminalRole::keys_and_screen);
  } else {
    if (keys_on_terminal) keys_modes_.enter(TerminalRole::keys);
    if (screen_on_terminal) screen_modes_.enter(TerminalRole::screen);
  }
  signals::watch_modes(&keys_modes_, &screen_modes_);
  watching_ = true;
}

void UnixHost::begin_ending() {
  ending_ = true;
  if (stalled_at_ms_ >= 0 && now_ms() - stalled_at_ms_ < recent_stall_ms) screen_stalled_ = true;
  watching_ = false;
}

// A terminal that took nothing cannot be drained: its modes are restored at once.
void UnixHost::end() {
  watching_ = false;
  signals::forget_terminal();
  const TerminalModes::Drain drain =
      screen_stalled_ ? TerminalModes::Drain::no : TerminalModes::Drain::output;
  keys_modes_.restore(drain);
  screen_modes_.restore(drain);
}

void UnixHost::resume() {
  keys_modes_.reenter();
  screen_modes_.reenter();
}

void UnixHost::drain_wake_pipe() {
  char sink[64];
  while (::read(wake_read_, sink, sizeof sink) > 0) {
  }
}

}  // namespace console
