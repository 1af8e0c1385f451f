/*
 * Checks the code page table in both directions, then the UTF-8 encoder on its own. The round trip
 * alone would pass with two glyphs swapped, so fixed pairs pin the table as well.
 */
#include "console/core/cp437.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

TEST(Cp437, EveryByteButZeroComesBackFromItsGlyph) {
  for (int byte = 1; byte < 256; ++byte) {
    EXPECT_EQ(unicode_to_cp437(cp437_to_unicode(byte)), byte) << byte;
  }
  EXPECT_EQ(cp437_to_unicode(0), U' ');
  // Bytes 0 and 32 share the blank, and the way back must choose 32.
  EXPECT_EQ(unicode_to_cp437(U' '), 32);
}

// One glyph at each end of every block: a row slipped by one shows here.
TEST(Cp437, GlyphsAtTheEdgesOfEachBlock) {
  const std::vector<std::pair<int, char32_t>> glyphs = {
      {0x01, U'\u263A'}, {0x1F, U'\u25BC'}, {0x20, U' '},      {0x7E, U'~'},      {0x7F, U'\u2302'},
      {0x80, U'\u00C7'}, {0x9E, U'\u20A7'}, {0xAF, U'\u00BB'}, {0xB0, U'\u2591'}, {0xC9, U'\u2554'},
      {0xDF, U'\u2580'}, {0xE0, U'\u03B1'}, {0xE1, U'\u00DF'}, {0xFE, U'\u25A0'}, {0xFF, U'\u00A0'},
  };
  for (const auto& [byte, glyph] : glyphs) {
    EXPECT_EQ(cp437_to_unicode(byte), glyph) << byte;
  }
}

TEST(Cp437, CodePointsWithoutAGlyphHaveNoByte) {
  // Carriage return and U+007F have no byte because bytes 13 and 127 show other glyphs.
  for (char32_t code_point : {U'\0', U'\r', U'\x7F', U'\u20AC', U'\uFFFD', char32_t(0xD800),
                              char32_t(0x10FFFF), char32_t(0x110000)}) {
    EXPECT_FALSE(unicode_to_cp437(code_point)) << static_cast<unsigned>(code_point);
  }
}

TEST(Cp437, Utf8FormAtEachLengthBoundary) {
  // The first and last code point of each length are tried; the final two rows are invalid and
  // become U+FFFD.
  const std::vector<std::pair<char32_t, std::string>> forms = {
      {0x41, "A"},
      {0x7F, "\x7f"},
      {0x80, "\xc2\x80"},
      {0x7FF, "\xdf\xbf"},
      {0x800, "\xe0\xa0\x80"},
      {0xFFFF, "\xef\xbf\xbf"},
      {0x10000, "\xf0\x90\x80\x80"},
      {0x10FFFF, "\xf4\x8f\xbf\xbf"},
      {0xD800, "\xef\xbf\xbd"},
      {0x110000, "\xef\xbf\xbd"},
  };
  for (const auto& [code_point, bytes] : forms) {
    // The leading "=" proves that existing text is kept.
    std::string out = "=";
    append_utf8(out, code_point);
    EXPECT_EQ(out, "=" + bytes) << static_cast<unsigned>(code_point);
  }
}

}  // namespace
}  // namespace console
