// The Windows console's key records as the bytes a terminal sends, so that
// one key decoder serves both hosts. With virtual-terminal input the console
// itself sends the sequences, one character a record, and they pass as they
// come; without it a key that has no character (an arrow, F1) is given its
// xterm sequence here. UTF-16 (a surrogate pair is two records) becomes UTF-8.
//
// Pure: the fields of a KEY_EVENT_RECORD in, bytes out; no windows.h, so its
// tests run on every host.
#pragma once

#include <cstdint>
#include <string>

namespace console {

// The fields of a console key record that the keys need.
struct KeyRecord {
  bool key_down = true;
  std::uint16_t repeat = 1;
  std::uint16_t virtual_key = 0;
  char16_t unit = 0;            // the UTF-16 unit typed, 0 for none
  std::uint32_t modifiers = 0;  // the record's control key state
};

// The values Windows gives them (windows.h: VK_*, *_PRESSED).
namespace virtual_keys {
constexpr std::uint16_t alt = 0x12;  // VK_MENU
constexpr std::uint16_t page_up = 0x21;
constexpr std::uint16_t page_down = 0x22;
constexpr std::uint16_t end = 0x23;
constexpr std::uint16_t home = 0x24;
constexpr std::uint16_t left = 0x25;
constexpr std::uint16_t up = 0x26;
constexpr std::uint16_t right = 0x27;
constexpr std::uint16_t down = 0x28;
constexpr std::uint16_t insert = 0x2D;
constexpr std::uint16_t del = 0x2E;
constexpr std::uint16_t f1 = 0x70;
constexpr std::uint16_t f10 = 0x79;
}  // namespace virtual_keys

namespace key_state {
constexpr std::uint32_t right_alt = 0x01;
constexpr std::uint32_t left_alt = 0x02;
constexpr std::uint32_t right_ctrl = 0x04;
constexpr std::uint32_t left_ctrl = 0x08;
constexpr std::uint32_t shift = 0x10;
}  // namespace key_state

class KeyRecordBytes {
 public:
  // `vt_input`: the console sends virtual-terminal sequences itself.
  explicit KeyRecordBytes(bool vt_input) : vt_input_(vt_input) {}
  // Appends what the record stands for.
  void add(const KeyRecord& record, std::string& bytes);

 private:
  void add_unit(char16_t unit, std::string& bytes);
  bool vt_input_;
  char16_t high_surrogate_ = 0;  // the first half of a pair, until the second comes
};

}  // namespace console
