#include "console/files/data_file_text.h"

#include <gtest/gtest.h>

#include <string>

namespace console {
namespace {

// The text of a whole file, its bytes handed over at once, or cut in two at
// `cut` as a short read would cut them.
std::string text_of(const std::string& bytes, std::size_t cut = std::string::npos) {
  DataFileText text;
  std::string decoded;
  if (cut < bytes.size()) {
    text.decode(std::string_view(bytes).substr(0, cut), decoded);
    text.decode(std::string_view(bytes).substr(cut), decoded);
  } else {
    text.decode(bytes, decoded);
  }
  text.decode("", decoded);
  return decoded;
}

// Each character as UTF-16 with the byte order mark first, little-endian as
// Notepad's "Unicode" writes it, or big-endian.
std::string utf16(std::u16string_view characters, bool big_endian = false) {
  std::string bytes = big_endian ? "\xFE\xFF" : "\xFF\xFE";
  for (const char16_t unit : characters) {
    const char low = static_cast<char>(unit & 0xFF), high = static_cast<char>(unit >> 8);
    bytes += big_endian ? std::string{high, low} : std::string{low, high};
  }
  return bytes;
}

TEST(DataFileText, BytesStayAsTheyAreAndUtf16BecomesItsCodePageBytes) {
  const struct {
    const char* what;
    std::string bytes;
    std::string text;
  } cases[] = {
      {"bytes", "-7,\"J ON\"\r\n\xB0\x1A", "-7,\"J ON\"\r\n\xB0\x1A"},
      {"bytes after a UTF-8 mark", "\xEF\xBB\xBF-7\r\n", "-7\r\n"},
      {"a short file", "\xFF", "\xFF"},
      {"Notepad's Unicode",
       std::string("\xFF\xFE-\x00"
                   "7\x00\r\x00\n\x00",
                   10),
       "-7\r\n"},
      {"big-endian", utf16(u"-7,J ON\r\n", true), "-7,J ON\r\n"},
      {"letters and lines of the code page", utf16(u"M\u00dcLLER \u2591\u2554\u03c0"),
       "M\x9ALLER \xB0\xC9\xE3"},
      {"Ctrl-Z", utf16(u"1\u001a2"),
       "1\x1A"
       "2"},
      {"characters the code page lacks", utf16(u"\u20ac \U0001F4E1"), "? ?"},
      {"a lone surrogate",
       utf16(u"\xD83D"
             "A \xDE00"),
       "?A ?"},
      {"half a pair at the end", utf16(u"A\xD83D"), "A?"},
      {"an odd last byte", utf16(u"A") + "B", "A?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(text_of(c.bytes), c.text) << c.what;
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut)
      EXPECT_EQ(text_of(c.bytes, cut), c.text) << c.what << ", cut at " << cut;
  }
}

}  // namespace
}  // namespace console
