// The key decoder: bytes from a terminal or a script in, the suite's keys out.
// It has no file descriptor and no clock of its own: the caller feeds bytes
// with the time they arrived and ticks it when the deadline passes.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "console/types.h"

namespace console {

struct KeyEvent {
  enum class Kind {
    key,      // `key` holds 1 byte (ordinary key) or 2 bytes (0 and a scan code)
    brk,      // Ctrl-C: the break key
    refused,  // a character code page 437 lacks: the caller beeps
  };
  Kind kind = Kind::key;
  Text key;
};

class KeyDecoder {
 public:
  // Scripted input: LF and CR LF count as one Enter, as CR does.
  explicit KeyDecoder(bool newline_is_enter = false);
  void feed(unsigned char byte, std::int64_t now_ms);
  // Resolves what the deadline was waiting for (a lone ESC becomes Esc).
  void tick(std::int64_t now_ms);
  // When tick must be called if no further byte arrives; empty when nothing waits.
  std::optional<std::int64_t> deadline() const;
  // The input has ended: whatever is pending is resolved at once.
  void finish();
  bool has_event() const { return !events_.empty(); }
  KeyEvent pop();

 private:
  // (implementation state)
  std::deque<KeyEvent> events_;
};

}  // namespace console
