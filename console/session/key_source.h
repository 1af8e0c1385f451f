// The source of keys: bytes from the host, decoded by the KeyDecoder and queued. Only a few keys
// are taken ahead of the program, so a long script never piles up in memory.
#pragma once

#include <cstddef>
#include <deque>

#include "console/screen/key_decoder.h"
#include "console/session/host.h"

namespace console {

class KeySource {
 public:
  explicit KeySource(Host& host);

  // Takes the key bytes already waiting, without blocking.
  void take_waiting();
  // Blocks until a key event is ready, the input ends, or a host event arrives.
  void wait();
  // Blocks until more input or a host event arrives, whatever keys are queued.
  void wait_for_more();
  bool has_key() const { return !queue_.empty(); }
  KeyEvent next_key();
  // Whether a break is among the keys waiting (Ctrl-C typed ahead).
  bool break_waiting() const;
  // The input has ended and every key of it has been taken.
  bool exhausted() const { return ended_ && queue_.empty(); }
  // Empties the keyboard queue: keys typed so far do not count.
  void discard_waiting();

 private:
  static constexpr std::size_t keys_taken_ahead = 16;

  // Feeds one chunk of the waiting bytes to the decoder; false when none was there.
  bool read_chunk();
  void resolve_expired_sequence();
  int decoder_timeout_ms();
  void collect();

  Host& host_;
  bool ended_ = false;
  KeyDecoder decoder_;
  std::deque<KeyEvent> queue_;
};

}  // namespace console
