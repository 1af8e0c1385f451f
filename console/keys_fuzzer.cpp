// Random bytes at random times into the key decoder. Besides the sanitizers'
// findings it stops on any event a caller could not handle and on a deadline
// that does not lie just ahead.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "console/keys.h"

namespace {

bool is_suite_scan_code(unsigned char code) {
  // Home Up PgUp Left Right End Down PgDn Ins Del, the Ctrl keys, F1 to F10.
  constexpr std::string_view codes = "\x47\x48\x49\x4b\x4d\x4f\x50\x51\x52\x53\x73\x74\x75\x77";
  return codes.find(static_cast<char>(code)) != std::string_view::npos ||
         (code >= 59 && code <= 68);
}

void check_event(const console::KeyEvent& event, bool newline_is_enter) {
  using Kind = console::KeyEvent::Kind;
  if (event.kind != Kind::key) {
    if (!event.key.empty()) std::abort();
    return;
  }
  if (event.key.size() == 2) {
    if (event.key[0] != '\0' || !is_suite_scan_code(static_cast<unsigned char>(event.key[1]))) {
      std::abort();
    }
    return;
  }
  if (event.key.size() != 1) std::abort();
  const auto byte = static_cast<unsigned char>(event.key[0]);
  // DEL becomes Backspace, Ctrl-C the break key, and in scripted input LF is Enter.
  if (byte == 0x7F || byte == 0x03 || (newline_is_enter && byte == '\n')) std::abort();
}

void drain(console::KeyDecoder& decoder, bool newline_is_enter) {
  while (decoder.has_event()) check_event(decoder.pop(), newline_is_enter);
}

}  // namespace

// The first byte picks the mode; then each pair is (gap in ms, byte). A gap
// with its top bit set also ticks the decoder at its deadline first.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool newline_is_enter = data[0] & 1;
  console::KeyDecoder decoder(newline_is_enter);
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
    drain(decoder, newline_is_enter);
  }
  decoder.finish();
  if (decoder.deadline()) std::abort();
  drain(decoder, newline_is_enter);
  return 0;
}
