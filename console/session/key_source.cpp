/*
 * Moves key bytes from the host through the decoder into one queue that the session empties. Each
 * read has the host hand its bytes to arrived(), which decodes them at once. Once the input has
 * ended, nothing more is read and only queued keys remain.
 */
#include "console/session/key_source.h"

#include <algorithm>
#include <utility>

namespace console {

KeySource::KeySource(Host& host) : host_(host), decoder_(queue_, host.keys_are_scripted()) {}

void KeySource::arrived(std::string_view bytes) {
  const std::int64_t now = host_.now_ms();
  for (const char byte : bytes) decoder_.feed(static_cast<unsigned char>(byte), now);
}

bool KeySource::read_chunk() {
  const KeyRead read = host_.read_keys();
  if (read == KeyRead::ended) {
    ended_ = true;
    decoder_.finish();
  }
  return read != KeyRead::none;
}

KeyEvent KeySource::next_key() {
  // The queue must not be empty here: callers check has_key() first.
  KeyEvent event = std::move(queue_.front());
  queue_.pop_front();
  return event;
}

// A sequence is cut short only when no more of it is waiting to be read.
void KeySource::resolve_expired_sequence() {
  const auto deadline = decoder_.deadline();
  if (deadline && host_.now_ms() >= *deadline) decoder_.tick(host_.now_ms());
}

void KeySource::take_waiting() {
  while (!ended_ && queue_.size() < keys_taken_ahead)
    if (!read_chunk()) break;
  // With the queue full, the rest of a sequence may still be unread, so its deadline is not
  // applied yet.
  if (ended_ || queue_.size() < keys_taken_ahead) resolve_expired_sequence();
}

int KeySource::decoder_timeout_ms() {
  const auto deadline = decoder_.deadline();
  if (!deadline) return -1;
  // A deadline 40 ms past gives 0, not -40; a negative timeout could mean no limit.
  return static_cast<int>(std::max<std::int64_t>(0, *deadline - host_.now_ms()));
}

void KeySource::wait() {
  // A chunk may hold only part of a sequence and yield no key, hence the loop.
  while (queue_.empty() && !ended_) {
    switch (host_.wait_for_keys(decoder_timeout_ms())) {
      case WakeReason::keys:
        read_chunk();
        break;
      case WakeReason::timeout:
        resolve_expired_sequence();
        break;
      case WakeReason::event:
        return;  // the caller looks at what happened
    }
  }
}

void KeySource::wait_for_more() {
  if (ended_) {
    host_.wait_for_keys(-1);  // only an event can end this wait
    return;
  }
  if (host_.wait_for_keys(-1) == WakeReason::keys) read_chunk();
}

bool KeySource::break_waiting() const {
  return std::any_of(queue_.begin(), queue_.end(),
                     [](const KeyEvent& event) { return event.kind == KeyEvent::Kind::brk; });
}

void KeySource::discard_waiting() {
  // Bytes still at the host would otherwise turn up later as fresh keys.
  take_waiting();
  queue_.clear();
}

}  // namespace console
