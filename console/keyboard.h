// Keys from the host: standard input read without spinning, decoded by the
// KeyDecoder. Waiting blocks in poll(2) on the input and on a wake-up pipe
// that the signal handlers write to, so a key, a signal or a resize ends the
// wait at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "console/keys.h"

namespace console {

class Keyboard {
 public:
  Keyboard(int fd, bool scripted);
  ~Keyboard();
  Keyboard(const Keyboard&) = delete;
  Keyboard& operator=(const Keyboard&) = delete;

  // The write end of the wake-up pipe, for signal handlers.
  int wake_fd() const { return wake_write_; }

  // Takes the bytes already waiting, without blocking.
  void take_waiting();
  // Blocks until a key event is ready, the input ends, or a wake-up arrives.
  void wait();
  // Blocks until more input or a wake-up arrives, whatever keys are queued.
  void wait_for_more();
  bool has_key() const { return !queue_.empty(); }
  KeyEvent next_key();
  // Whether a break is among the keys waiting (Ctrl-C typed ahead).
  bool break_waiting();
  // The input has ended and every key of it has been taken.
  bool exhausted() const { return ended_ && queue_.empty(); }
  // Empties the keyboard queue: keys typed so far do not count.
  void discard_waiting();

 private:
  static constexpr std::size_t keys_taken_ahead = 16;

  // Reads what poll said is there; false at the end of the input.
  void read_available();
  void drain_wake_pipe();
  void collect();

  int fd_;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::deque<KeyEvent> queue_;
  int wake_read_ = -1;
  int wake_write_ = -1;
};

std::int64_t monotonic_ms();

}  // namespace console
