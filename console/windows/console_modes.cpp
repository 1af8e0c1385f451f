/*
 * Reads both handles' modes and the two code pages at construction, changes them in enter() and
 * writes them back in restore(). A handle whose mode cannot be read is left alone; the code pages
 * change if at least one could be read. restore() does nothing before enter() and may be repeated,
 * since it clears no state.
 */
#include "console/windows/console_modes.h"

namespace console {
namespace {

constexpr UINT utf8_code_page = 65001;
constexpr DWORD cooked_keys =
    ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT | ENABLE_QUICK_EDIT_MODE;
// ENABLE_EXTENDED_FLAGS lets the quick-edit bit be changed at all.
constexpr DWORD raw_keys = ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;
constexpr DWORD drawn_screen = ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING;

}  // namespace

ConsoleModes::ConsoleModes(HANDLE keys, HANDLE screen)
    : keys_(keys),
      screen_(screen),
      keys_saved_(::GetConsoleMode(keys, &keys_mode_) != 0),
      screen_saved_(::GetConsoleMode(screen, &screen_mode_) != 0),
      input_code_page_(::GetConsoleCP()),
      output_code_page_(::GetConsoleOutputCP()) {}

// Ends by setting the modes found at construction, so it belongs before enter(): a call afterwards
// would undo the screen modes set there.
bool ConsoleModes::screen_takes_sequences() const {
  if (!screen_saved_) return false;
  const bool taken = ::SetConsoleMode(screen_, screen_mode_ | drawn_screen) != 0;
  ::SetConsoleMode(screen_, screen_mode_);
  return taken;
}

void ConsoleModes::enter() {
  if (keys_saved_) {
    // Bits outside the two masks stay as they were found.
    const DWORD raw = (keys_mode_ & ~cooked_keys) | raw_keys;
    // An older console without virtual-terminal input gets the plain key
    // records, which the key records' table turns into sequences.
    vt_input_ = ::SetConsoleMode(keys_, raw | ENABLE_VIRTUAL_TERMINAL_INPUT) != 0;
    if (!vt_input_) ::SetConsoleMode(keys_, raw);
  }
  // A console that does not know DISABLE_NEWLINE_AUTO_RETURN refuses the whole call, so the other
  // bits are set again without it.
  if (screen_saved_ &&
      !::SetConsoleMode(screen_, screen_mode_ | drawn_screen | DISABLE_NEWLINE_AUTO_RETURN))
    ::SetConsoleMode(screen_, screen_mode_ | drawn_screen);
  if (keys_saved_ || screen_saved_) {
    ::SetConsoleCP(utf8_code_page);
    ::SetConsoleOutputCP(utf8_code_page);
  }
  entered_ = true;
}

void ConsoleModes::restore() const {
  if (!entered_) return;
  if (keys_saved_) ::SetConsoleMode(keys_, keys_mode_);
  if (screen_saved_) ::SetConsoleMode(screen_, screen_mode_);
  if (keys_saved_ || screen_saved_) {
    ::SetConsoleCP(input_code_page_);
    ::SetConsoleOutputCP(output_code_page_);
  }
}

}  // namespace console
