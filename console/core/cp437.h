// Code page 437, the character set of the suite's screen, printer and keys,
// against Unicode: the screen is drawn in UTF-8 and typed characters arrive
// in it.
#pragma once

#include <optional>
#include <string>

namespace console {

// The glyph a byte shows on the screen; byte 0 shows as a blank.
char32_t cp437_to_unicode(unsigned char byte);

// The byte whose glyph is `code_point`: printable ASCII is itself, and the
// glyphs of bytes 1 to 31 and 127 give those bytes. Empty when the code page
// has no such glyph.
std::optional<unsigned char> unicode_to_cp437(char32_t code_point);

// Appends the UTF-8 form of `code_point`; a surrogate or a value beyond
// U+10FFFF is written as U+FFFD.
void append_utf8(std::string& out, char32_t code_point);

}  // namespace console
