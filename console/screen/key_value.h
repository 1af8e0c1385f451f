// The suite's keys, named once: the decoder produces them, the line editor
// dispatches on them, the tests name them. Programs see a key as the 1- or
// 2-byte Text that key_text() makes of it.
#pragma once

#include "console/core/types.h"

namespace console {

// An ordinary key is its byte (a code page 437 character or a control code);
// a key without a character code is its PC scan code.
class Key {
 public:
  constexpr Key() = default;
  static constexpr Key of_byte(unsigned char byte) { return Key(false, byte); }
  static constexpr Key of_scan_code(unsigned char scan_code) { return Key(true, scan_code); }

  constexpr bool extended() const { return extended_; }
  // The byte of an ordinary key, the scan code of an extended one.
  constexpr unsigned char code() const { return code_; }
  friend constexpr bool operator==(Key, Key) = default;

 private:
  constexpr Key(bool extended, unsigned char code) : extended_(extended), code_(code) {}
  bool extended_ = false;
  unsigned char code_ = 0;
};

// What wait_key and poll_key return: the byte, or NUL and the scan code.
inline Text key_text(Key key) {
  if (key.extended()) return Text{'\0', static_cast<char>(key.code())};
  return Text(1, static_cast<char>(key.code()));
}

namespace keys {

constexpr Key ctrl(char letter) {
  return Key::of_byte(static_cast<unsigned char>(letter - '@'));
}

inline constexpr Key nul = Key::of_byte(0);
inline constexpr Key bell = ctrl('G');
inline constexpr Key backspace = ctrl('H');
inline constexpr Key tab = ctrl('I');
inline constexpr Key line_feed = ctrl('J');
inline constexpr Key form_feed = ctrl('L');
inline constexpr Key enter = ctrl('M');
inline constexpr Key esc = Key::of_byte(27);
// The control keys the line editor gives a meaning of its own.
inline constexpr Key ctrl_b = ctrl('B');              // word left
inline constexpr Key ctrl_e = ctrl('E');              // erase to the end
inline constexpr Key ctrl_f = ctrl('F');              // word right
inline constexpr Key ctrl_k = ctrl('K');              // to the start
inline constexpr Key ctrl_n = ctrl('N');              // to the end
inline constexpr Key ctrl_r = ctrl('R');              // insert on and off
inline constexpr Key ctrl_t = ctrl('T');              // key line on and off
inline constexpr Key ctrl_u = ctrl('U');              // erase the answer
inline constexpr Key ctrl_backslash = ctrl('\\');     // right
inline constexpr Key ctrl_close_bracket = ctrl(']');  // left

inline constexpr Key up = Key::of_scan_code(72);
inline constexpr Key down = Key::of_scan_code(80);
inline constexpr Key left = Key::of_scan_code(75);
inline constexpr Key right = Key::of_scan_code(77);
inline constexpr Key home = Key::of_scan_code(71);
inline constexpr Key end = Key::of_scan_code(79);
inline constexpr Key page_up = Key::of_scan_code(73);
inline constexpr Key page_down = Key::of_scan_code(81);
inline constexpr Key insert = Key::of_scan_code(82);
inline constexpr Key del = Key::of_scan_code(83);
inline constexpr Key ctrl_left = Key::of_scan_code(115);
inline constexpr Key ctrl_right = Key::of_scan_code(116);
inline constexpr Key ctrl_end = Key::of_scan_code(117);
inline constexpr Key ctrl_home = Key::of_scan_code(119);
inline constexpr int function_keys = 10;
// F1 to F10.
constexpr Key function(int number) {
  return Key::of_scan_code(static_cast<unsigned char>(58 + number));
}

}  // namespace keys

}  // namespace console
