#include "console/keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace console {

std::int64_t monotonic_ms() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

Keyboard::Keyboard(int fd, bool scripted) : fd_(fd), decoder_(scripted) {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
    wake_read_ = fds[0];
    wake_write_ = fds[1];
  }
}

Keyboard::~Keyboard() {
  if (wake_read_ >= 0) ::close(wake_read_);
  if (wake_write_ >= 0) ::close(wake_write_);
}

void Keyboard::read_available() {
  unsigned char buffer[64];
  const ssize_t n = ::read(fd_, buffer, sizeof buffer);
  if (n < 0) {
    if (errno == EINTR || errno == EAGAIN) return;
    ended_ = true;  // an input that fails is an input that has ended
  } else if (n == 0) {
    ended_ = true;
  }
  const std::int64_t now = monotonic_ms();
  for (ssize_t i = 0; i < n; ++i) decoder_.feed(buffer[i], now);
  if (ended_) decoder_.finish();
  collect();
}

void Keyboard::collect() {
  while (decoder_.has_event()) queue_.push_back(decoder_.pop());
}

KeyEvent Keyboard::next_key() {
  KeyEvent event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

void Keyboard::drain_wake_pipe() {
  char sink[64];
  while (::read(wake_read_, sink, sizeof sink) > 0) {
  }
}

void Keyboard::take_waiting() {
  bool input_idle = ended_;
  // A script may hold thousands of keys: only a few are taken ahead, so the
  // queue stays small however long the input is.
  while (!ended_ && queue_.size() < keys_taken_ahead) {
    pollfd input{fd_, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0 || !(input.revents & (POLLIN | POLLHUP | POLLERR))) {
      input_idle = true;
      break;
    }
    read_available();
  }
  // A sequence is cut short only when no more of it is waiting to be read.
  if (const auto deadline = decoder_.deadline();
      input_idle && deadline && monotonic_ms() >= *deadline)
    decoder_.tick(monotonic_ms());
  collect();
}

void Keyboard::wait() {
  while (queue_.empty() && !ended_) {
    pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_read_, POLLIN, 0}};
    int timeout = -1;
    if (const auto deadline = decoder_.deadline())
      timeout = static_cast<int>(std::max<std::int64_t>(0, *deadline - monotonic_ms()));
    const int ready = ::poll(fds, wake_read_ >= 0 ? 2 : 1, timeout);
    if (ready < 0 && errno != EINTR) {
      ended_ = true;
      decoder_.finish();
      collect();
      return;
    }
    if (ready == 0) {
      decoder_.tick(monotonic_ms());
      collect();
      continue;
    }
    if (ready < 0 || (fds[1].revents & POLLIN)) {
      if (ready > 0) drain_wake_pipe();
      return;  // a signal: the caller looks at what it asked for
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) read_available();
  }
}

void Keyboard::wait_for_more() {
  pollfd fds[2] = {{wake_read_, POLLIN, 0}, {fd_, POLLIN, 0}};
  const nfds_t count = ended_ ? 1 : 2;  // an ended input would be ready forever
  if (::poll(fds, count, -1) <= 0) return;
  if (fds[0].revents & POLLIN) drain_wake_pipe();
  if (count == 2 && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) read_available();
}

bool Keyboard::break_waiting() {
  for (const KeyEvent& event : queue_)
    if (event.kind == KeyEvent::Kind::brk) return true;
  return false;
}

void Keyboard::discard_waiting() {
  take_waiting();
  queue_.clear();
}

}  // namespace console
