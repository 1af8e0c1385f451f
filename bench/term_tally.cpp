/*
 * Cuts growing terminal output into units (an escape sequence, a control byte or one character),
 * tallies each by its kind, then writes it to a libvterm screen. A character is compared with the
 * cell under the cursor before it is written, so every earlier unit must already be on the screen.
 * Scrolls are counted by a callback that runs during those writes.
 */
#include "term_tally.h"

#include <vterm.h>

namespace bench {
namespace {

bool is_csi_final(unsigned char byte) {
  return byte >= 0x40 && byte <= 0x7e;
}

// The length of the escape sequence at the start of `bytes`: a CSI sequence up to its final
// byte, else ESC and the byte after it.
std::size_t escape_length(std::string_view bytes) {
  if (bytes.size() >= 2 && bytes[1] == '[') {
    for (std::size_t i = 2; i < bytes.size(); ++i) {
      if (is_csi_final(static_cast<unsigned char>(bytes[i]))) return i + 1;
    }
    return bytes.size();
  }
  return bytes.size() < 2 ? bytes.size() : 2;
}

std::size_t utf8_length(unsigned char lead) {
  if (lead >= 0xf0) return 4;
  if (lead >= 0xe0) return 3;
  if (lead >= 0xc0) return 2;
  // A stray continuation byte also gives 1, so follow() still moves forward.
  return 1;
}

char32_t code_point(std::string_view glyph) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(glyph[i]); };
  if (glyph.size() == 1) return byte(0);
  // The mask drops the lead byte's length bits: for C3 A9, 0x7f >> 2 is 0x1f, leaving 3, and the
  // loop gives (3 << 6) | 0x29 = 0xE9.
  char32_t point = byte(0) & (0x7f >> glyph.size());
  for (std::size_t i = 1; i < glyph.size(); ++i) point = (point << 6) | (byte(i) & 0x3f);
  return point;
}

// A row pushed off the top is a scroll; `user` is the tally.
int count_scroll(int, const VTermScreenCell*, void* user) {
  ++static_cast<Tally*>(user)->scrolls;
  return 1;
}

const VTermScreenCallbacks* scroll_counter() {
  static const VTermScreenCallbacks callbacks = [] {
    VTermScreenCallbacks counting{};
    counting.sb_pushline = count_scroll;
    return counting;
  }();
  return &callbacks;
}

}  // namespace

TermTally::TermTally(int rows, int cols)
    : vt_(vterm_new(rows, cols)),
      screen_(vterm_obtain_screen(vt_)),
      state_(vterm_obtain_state(vt_)) {
  vterm_set_utf8(vt_, 1);
  // libvterm keeps this pointer, so tally_ must stay at one address; reset() overwrites it in
  // place.
  vterm_screen_set_callbacks(screen_, scroll_counter(), &tally_);
  vterm_screen_reset(screen_, 1);
}

TermTally::~TermTally() {
  // Frees screen_ and state_ too, which belong to vt_.
  vterm_free(vt_);
}

void TermTally::follow(std::string_view so_far) {
  // Throws std::out_of_range if so_far is shorter than the bytes already fed.
  std::string_view rest = so_far.substr(fed_);
  while (!rest.empty()) {
    const auto lead = static_cast<unsigned char>(rest[0]);
    std::size_t length = 1;
    if (lead == 0x1b) {
      length = escape_length(rest);
      tally_.control_bytes += static_cast<long>(length);
      const char final = rest[length - 1];
      if (rest[1] == '[' && (final == 'J' || final == 'K')) ++tally_.erasures;
    } else if (lead < 0x20 || lead == 0x7f) {
      ++tally_.control_bytes;
    } else {
      length = std::min(utf8_length(lead), rest.size());
      count_glyph(rest.substr(0, length));
    }
    feed_unit(rest.substr(0, length));
    rest.remove_prefix(length);
  }
  fed_ = so_far.size();
}

void TermTally::count_glyph(std::string_view glyph) {
  tally_.text_bytes += static_cast<long>(glyph.size());
  VTermPos cursor;
  vterm_state_get_cursorpos(state_, &cursor);
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, cursor, &cell);
  const char32_t point = code_point(glyph);
  // Only the code point is compared, so a redraw that changes just the colour still counts.
  if (point != U' ' && cell.chars[0] == point) ++tally_.redrawn_cells;
}

void TermTally::feed_unit(std::string_view unit) {
  vterm_input_write(vt_, unit.data(), unit.size());
}

}  // namespace bench
