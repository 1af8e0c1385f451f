/*
 * Walks the raw output once from the front, using the byte at i to choose between escape sequence,
 * control byte, ASCII and UTF-8 character. Each accepted item moves i past its whole length, and
 * the first one refused ends the walk with its position.
 */
#include "tests/support/screen_bytes.h"

#include <gtest/gtest.h>

#include <regex>

namespace suite_testing {

std::string foreign_control(const std::string& raw) {
  static const std::regex own(R"(\x1b\[(\d+;\d+H|\d*[A-D]|H|J|K|r|1;24r|\?7[hl]))");
  const auto at = [&raw](std::size_t i) {
    return "at byte " + std::to_string(i) + " of " + std::to_string(raw.size()) + ": " +
           ::testing::PrintToString(raw.substr(i, 12));
  };
  for (std::size_t i = 0; i < raw.size();) {
    const auto byte = static_cast<unsigned char>(raw[i]);
    std::smatch match;
    if (byte == 0x1b) {
      // match_continuous ties the match to byte i; otherwise a permitted sequence further on would
      // hide a foreign one here.
      if (!std::regex_search(raw.cbegin() + static_cast<std::ptrdiff_t>(i), raw.cend(), match, own,
                             std::regex_constants::match_continuous)) {
        return "a sequence the console does not send " + at(i);
      }
      i += static_cast<std::size_t>(match.length());
    } else if (byte < 0x20 || byte == 0x7f) {
      if (byte != '\r' && byte != '\n' && byte != '\a' && byte != '\b')
        return "a control byte " + at(i);
      ++i;
    } else if (byte < 0x80) {
      ++i;
    } else {
      // One UTF-8 character: its length from the lead byte, continuation bytes after it.
      const std::size_t length = byte >= 0xf0 ? 4 : byte >= 0xe0 ? 3 : byte >= 0xc2 ? 2 : 0;
      // Length 0 means a stray continuation byte or a lead byte that is never valid, such as 0xc0.
      if (length == 0 || i + length > raw.size()) return "broken UTF-8 " + at(i);
      for (std::size_t k = 1; k < length; ++k)
        if ((static_cast<unsigned char>(raw[i + k]) & 0xc0) != 0x80) return "broken UTF-8 " + at(i);
      // U+0080 to U+009F are encoded as c2 80 to c2 9f.
      if (byte == 0xc2 && static_cast<unsigned char>(raw[i + 1]) < 0xa0)
        return "a C1 control " + at(i);
      i += length;
    }
  }
  return "";
}

}  // namespace suite_testing
