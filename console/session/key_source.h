// The source of keys: the one queue between the host's key bytes and the
// session. The host puts bytes in as it reads them (also while a write waits);
// the KeyDecoder turns them into keys in the queue at once. Only a few keys are
// taken ahead of the program, so a long script never piles up in memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/screen/key_decoder.h"
#include "console/session/host.h"

namespace console {

class KeySource final : public KeyInbox {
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
  // The input has ended and every key of it has been taken.
  bool exhausted() const { return ended_ && queue_.empty(); }
  // Empties the keyboard queue: keys typed so far do not count.
  void discard_waiting();

  // KeyInbox: what the host reads.
  void arrived(std::string_view bytes) override;
  // Ctrl-C typed ahead.
  bool break_waiting() const override;

 private:
  static constexpr std::size_t keys_taken_ahead = 16;

  // Has the host read one chunk of the waiting bytes; false when none was there.
  bool read_chunk();
  void resolve_expired_sequence();
  int decoder_timeout_ms();

  Host& host_;
  bool ended_ = false;
  KeyEvents queue_;
  KeyDecoder decoder_;
};

}  // namespace console
