// Random bytes at random times into the key decoder. Besides the sanitizers'
// findings it stops on any event a caller could not handle and on a deadline
// that does not lie just ahead.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "console/screen/key_decoder.h"

namespace {

bool is_suite_key(console::Key key) {
  using namespace console::keys;
  for (const console::Key named : {home, up, page_up, left, right, end, down, page_down, insert,
                                   del, ctrl_left, ctrl_right, ctrl_end, ctrl_home}) {
    if (key == named) return true;
  }
  for (int n = 1; n <= function_keys; ++n) {
    if (key == function(n)) return true;
  }
  return false;
}

void check_event(const console::KeyEvent& event, bool newline_is_enter) {
  using Kind = console::KeyEvent::Kind;
  if (event.kind != Kind::key) {
    if (event.key != console::Key()) std::abort();
    return;
  }
  if (event.key.extended()) {
    if (!is_suite_key(event.key)) std::abort();
    return;
  }
  // DEL becomes Backspace, Ctrl-C the break key, and in scripted input LF is Enter.
  const unsigned char byte = event.key.code();
  if (byte == 0x7F || byte == 0x03 || (newline_is_enter && byte == '\n')) std::abort();
}

void drain(console::KeyEvents& events, bool newline_is_enter) {
  for (const console::KeyEvent& event : events) check_event(event, newline_is_enter);
  events.clear();
}

}  // namespace

// The first byte picks the mode; then each pair is (gap in ms, byte). A gap
// with its top bit set also ticks the decoder at its deadline first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool newline_is_enter = data[0] & 1;
  console::KeyEvents events;
  console::KeyDecoder decoder(events, newline_is_enter);
  std::int64_t now = 0;
  for (std::size_t i = 1; i + 1 < size; i += 2) {
    const std::uint8_t gap = data[i];
    if ((gap & 0x80) && decoder.deadline()) {
      now = *decoder.deadline();
      decoder.tick(now);
      if (decoder.deadline()) std::abort();  // the deadline passed and nothing resolved
    }
    now += gap & 0x3F;
    decoder.feed(data[i + 1], now);
    if (auto deadline = decoder.deadline();
        deadline && (*deadline <= now || *deadline > now + 30)) {
      std::abort();
    }
    drain(events, newline_is_enter);
  }
  decoder.finish();
  if (decoder.deadline()) std::abort();
  drain(events, newline_is_enter);
  return 0;
}
