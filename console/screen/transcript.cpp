/*
 * Each drawing event becomes bytes appended to the output buffer in call order; row, column and
 * scroll arguments are ignored.
 */
#include "console/screen/transcript.h"

#include "console/core/cp437.h"

namespace console {

void Transcript::glyph(int, int, unsigned char byte) {
  std::string utf8;
  append_utf8(utf8, cp437_to_unicode(byte));
  out_.append(utf8);
}

void Transcript::next_row(bool) {
  out_.append('\n');
}

void Transcript::cleared() {
  out_.append('\f');
}

}  // namespace console
