#include "console/screen/key_records.h"

#include <array>
#include <string_view>

#include "console/core/cp437.h"

namespace console {
namespace {

struct VirtualKeySequence {
  std::uint16_t virtual_key;
  std::string_view plain;      // as xterm sends it
  std::string_view with_ctrl;  // "" where Ctrl makes no key of its own
};

// The keys without a character, in xterm's forms, which the decoder knows.
// Only Ctrl changes the suite's key (Ctrl-Left, Ctrl-Home, ...); Shift and
// Alt are left out as the decoder leaves them out.
constexpr std::array kVirtualKeys = {
    VirtualKeySequence{virtual_keys::up, "\x1b[A", ""},
    VirtualKeySequence{virtual_keys::down, "\x1b[B", ""},
    VirtualKeySequence{virtual_keys::right, "\x1b[C", "\x1b[1;5C"},
    VirtualKeySequence{virtual_keys::left, "\x1b[D", "\x1b[1;5D"},
    VirtualKeySequence{virtual_keys::home, "\x1b[H", "\x1b[1;5H"},
    VirtualKeySequence{virtual_keys::end, "\x1b[F", "\x1b[1;5F"},
    VirtualKeySequence{virtual_keys::insert, "\x1b[2~", ""},
    VirtualKeySequence{virtual_keys::del, "\x1b[3~", ""},
    VirtualKeySequence{virtual_keys::page_up, "\x1b[5~", ""},
    VirtualKeySequence{virtual_keys::page_down, "\x1b[6~", ""},
    VirtualKeySequence{virtual_keys::f1, "\x1bOP", ""},
    VirtualKeySequence{virtual_keys::f1 + 1, "\x1bOQ", ""},
    VirtualKeySequence{virtual_keys::f1 + 2, "\x1bOR", ""},
    VirtualKeySequence{virtual_keys::f1 + 3, "\x1bOS", ""},
    VirtualKeySequence{virtual_keys::f1 + 4, "\x1b[15~", ""},
    VirtualKeySequence{virtual_keys::f1 + 5, "\x1b[17~", ""},
    VirtualKeySequence{virtual_keys::f1 + 6, "\x1b[18~", ""},
    VirtualKeySequence{virtual_keys::f1 + 7, "\x1b[19~", ""},
    VirtualKeySequence{virtual_keys::f1 + 8, "\x1b[20~", ""},
    VirtualKeySequence{virtual_keys::f10, "\x1b[21~", ""},
};

constexpr std::uint32_t any_ctrl = key_state::left_ctrl | key_state::right_ctrl;
constexpr std::uint32_t any_alt = key_state::left_alt | key_state::right_alt;
constexpr char32_t replacement_character = 0xFFFD;

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}
bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

std::string_view virtual_key_sequence(const KeyRecord& record) {
  for (const VirtualKeySequence& entry : kVirtualKeys) {
    if (entry.virtual_key != record.virtual_key) continue;
    const bool ctrl = (record.modifiers & any_ctrl) != 0;
    return ctrl && !entry.with_ctrl.empty() ? entry.with_ctrl : entry.plain;
  }
  return {};
}

// AltGr is reported as Ctrl with the right Alt: its characters are plain ones.
bool alt_alone(std::uint32_t modifiers) {
  return (modifiers & any_alt) != 0 && (modifiers & any_ctrl) == 0;
}

}  // namespace

void KeyRecordBytes::add(const KeyRecord& record, std::string& bytes) {
  // A character composed on the number pad with Alt comes when Alt is let go.
  const bool composed = !record.key_down && record.virtual_key == virtual_keys::alt;
  if (!record.key_down && !composed) return;
  const int times = record.repeat == 0 ? 1 : record.repeat;
  for (int i = 0; i < times; ++i) {
    if (record.unit != 0) {
      // Without the console's sequences, Alt comes before the character as a
      // terminal sends it (the decoder takes no Alt keys).
      if (!vt_input_ && !composed && alt_alone(record.modifiers)) bytes += '\x1b';
      add_unit(record.unit, bytes);
    } else {
      bytes += virtual_key_sequence(record);
    }
  }
}

void KeyRecordBytes::add_unit(char16_t unit, std::string& bytes) {
  if (is_high_surrogate(unit)) {
    if (high_surrogate_ != 0) append_utf8(bytes, replacement_character);
    high_surrogate_ = unit;
    return;
  }
  if (is_low_surrogate(unit)) {
    if (high_surrogate_ == 0) {
      append_utf8(bytes, replacement_character);
      return;
    }
    const char32_t code_point =
        0x10000 + ((static_cast<char32_t>(high_surrogate_) - 0xD800) << 10) + (unit - 0xDC00);
    high_surrogate_ = 0;
    append_utf8(bytes, code_point);
    return;
  }
  if (high_surrogate_ != 0) append_utf8(bytes, replacement_character);
  high_surrogate_ = 0;
  append_utf8(bytes, unit);
}

}  // namespace console
