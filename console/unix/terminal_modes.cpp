/*
 * Keeps the modes a descriptor had at construction, derives a changed copy for its role in enter()
 * and applies that copy through reenter(). Both restores write the saved modes back. Where the
 * descriptor is no terminal, nothing is saved and all of these do nothing.
 */
#include "console/unix/terminal_modes.h"

#include <unistd.h>

namespace console {
namespace {

void stop_cooking_keys(termios& modes) {
  modes.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  modes.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  modes.c_cflag |= CS8;
  // With ICANON off, a read waits for one byte and has no time limit.
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
}

// The drawing places every byte itself; keys typed on a screen-only terminal
// must not be echoed over it.
void draw_verbatim(termios& modes) {
  modes.c_oflag &= ~OPOST;
}

}  // namespace

TerminalModes::TerminalModes(int fd) : fd_(fd) {
  saved_valid_ = ::isatty(fd) && ::tcgetattr(fd, &saved_) == 0;
}

void TerminalModes::enter(TerminalRole role) {
  if (!saved_valid_) return;
  changed_ = saved_;
  if (role != TerminalRole::screen) stop_cooking_keys(changed_);
  if (role != TerminalRole::keys) draw_verbatim(changed_);
  if (role == TerminalRole::screen) changed_.c_lflag &= ~(ECHO | ECHONL);
  entered_ = true;
  reenter();
}

void TerminalModes::reenter() {
  if (entered_) ::tcsetattr(fd_, TCSANOW, &changed_);  // keys typed ahead stay
}

void TerminalModes::restore(Drain drain) {
  if (saved_valid_ && entered_) {
    // TCSANOW keeps unread keys, so they are discarded here, as TCSAFLUSH does on the other path
    // after waiting for output.
    if (drain == Drain::no) ::tcflush(fd_, TCIFLUSH);
    ::tcsetattr(fd_, drain == Drain::output ? TCSAFLUSH : TCSANOW, &saved_);
  }
  entered_ = false;
}

void TerminalModes::restore_from_signal() const {
  if (saved_valid_ && entered_) ::tcsetattr(fd_, TCSANOW, &saved_);
}

}  // namespace console
