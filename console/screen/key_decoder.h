// The key decoder: bytes from a terminal or a script in, the suite's keys out.
// It has no file descriptor, no clock and no queue of its own: the caller
// feeds bytes with the time they arrived, ticks it when the deadline passes,
// and reads the keys from its own queue, where the decoder adds each one as
// it completes. Bytes that
// arrive together after an ESC are one sequence: a key of ours, or consumed
// whole and ignored (Alt keys, unknown sequences, the strings a terminal sends
// in answer to a query).
#pragma once

#include <cstdint>
#include <deque>
#include <optional>

#include "console/screen/key_value.h"

namespace console {

struct KeyEvent {
  enum class Kind {
    key,      // `key` is the key pressed
    brk,      // Ctrl-C: the break key
    refused,  // a character code page 437 lacks: the caller beeps
  };
  Kind kind = Kind::key;
  Key key;
};

using KeyEvents = std::deque<KeyEvent>;

class KeyDecoder {
 public:
  // Each key goes to the back of `out`. Scripted input: LF and CR LF count
  // as one Enter, as CR does.
  explicit KeyDecoder(KeyEvents& out, bool newline_is_enter = false);
  void feed(unsigned char byte, std::int64_t now_ms);
  // Resolves what the deadline was waiting for (a lone ESC becomes Esc).
  void tick(std::int64_t now_ms);
  // When tick must be called if no further byte arrives; empty when nothing waits.
  std::optional<std::int64_t> deadline() const;
  // The input has ended: whatever is pending is resolved at once.
  void finish();

 private:
  enum class State {
    ground,         // between keys
    escape,         // after ESC
    sequence,       // inside ESC [ ... or ESC O ...; the bytes after ESC are in sequence_
    utf8,           // inside a multi-byte UTF-8 character
    string,         // inside an OSC, DCS, APC or PM string
    string_escape,  // after an ESC inside such a string
  };
  bool pending() const { return state_ != State::ground; }
  void expire();
  void decode_ground(unsigned char byte);
  void continue_escape(unsigned char byte);
  void continue_sequence(unsigned char byte);
  void continue_string(unsigned char byte);
  void continue_string_escape(unsigned char byte);
  void end_sequence(char final_byte);
  void start_utf8(unsigned char lead, bool with_alt);
  void continue_utf8(unsigned char byte);
  void push_key(Key key);
  void push(KeyEvent::Kind kind);

  KeyEvents& out_;
  bool newline_is_enter_;
  State state_ = State::ground;
  bool after_cr_ = false;  // the last byte was a CR that gave Enter in scripted input
  std::int64_t last_byte_ms_ = 0;
  Text sequence_;  // introducer and parameters, at most a few bytes kept
  bool sequence_too_long_ = false;
  char32_t code_point_ = 0;
  bool utf8_with_alt_ = false;  // the character came after an ESC: it is dropped
  int continuations_left_ = 0;
  unsigned char next_low_ = 0x80;  // the range the next continuation byte must lie in
  unsigned char next_high_ = 0xBF;
};

}  // namespace console
