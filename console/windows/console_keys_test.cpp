// The Windows host's key path on a real console: records written into the
// console's input (WriteConsoleInputW) come out of the key source as the
// suite's keys, a size record as a resize, and the console's modes are given
// back as found. Runs where the program has a console (wine on a
// pseudo-terminal, a Windows console window).
#include <gtest/gtest.h>
#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "console/screen/key_value.h"
#include "console/session/key_source.h"
#include "console/windows/windows_host.h"

namespace console {
namespace {

// Asked for by name, CONIN$ and CONOUT$ reach the console even where standard input or output is
// redirected. The input needs write access too, for the records a test puts in it. A failed open
// gives INVALID_HANDLE_VALUE, which the mode query in SetUp() turns into a skip.
HANDLE open_console(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       nullptr, OPEN_EXISTING, 0, nullptr);
}

// One record carries one UTF-16 unit, so a character beyond U+FFFF takes two. A unit of 0 leaves
// only the virtual key and the modifiers to tell the key.
INPUT_RECORD key_record(char16_t unit, WORD virtual_key = 0, DWORD modifiers = 0,
                        bool down = true) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.uChar.UnicodeChar = static_cast<WCHAR>(unit);
  record.Event.KeyEvent.dwControlKeyState = modifiers;
  return record;
}

// COORD takes the columns first. Queuing this record announces a size but leaves the window as it
// is.
INPUT_RECORD size_record(SHORT cols, SHORT rows) {
  INPUT_RECORD record{};
  record.EventType = WINDOW_BUFFER_SIZE_EVENT;
  record.Event.WindowBufferSizeEvent.dwSize = {cols, rows};
  return record;
}

INPUT_RECORD focus_record() {
  INPUT_RECORD record{};
  record.EventType = FOCUS_EVENT;
  record.Event.FocusEvent.bSetFocus = TRUE;
  return record;
}

class ConsoleKeys : public testing::Test {
 protected:
  void SetUp() override {
    keys_ = open_console(L"CONIN$");
    screen_ = open_console(L"CONOUT$");
    DWORD mode = 0;
    // The skip returns before host_ is made, and TearDown() still runs: the empty host_ tells it
    // there is nothing to undo.
    if (!::GetConsoleMode(keys_, &mode)) GTEST_SKIP() << "no console to write records into";
    ::GetConsoleMode(keys_, &keys_mode_);
    ::GetConsoleMode(screen_, &screen_mode_);
    ::FlushConsoleInputBuffer(keys_);
    // Made only after the modes were noted, so that those are the modes as found. The source is
    // built on the host and so comes second.
    host_.emplace(keys_, screen_);
    source_.emplace(*host_);
    host_->begin(*source_);
  }
  void TearDown() override {
    if (!host_) return;
    // The modes are compared after end(), which gives them back; the source goes before the host
    // it refers to.
    host_->end();
    source_.reset();
    host_.reset();
    DWORD keys_mode = 0;
    DWORD screen_mode = 0;
    ::GetConsoleMode(keys_, &keys_mode);
    ::GetConsoleMode(screen_, &screen_mode);
    EXPECT_EQ(keys_mode, keys_mode_);
    EXPECT_EQ(screen_mode, screen_mode_);
    ::CloseHandle(keys_);
    ::CloseHandle(screen_);
  }

  void inject(const std::vector<INPUT_RECORD>& records) {
    // A failed assertion here leaves only this helper; the test goes on and fails at its own count
    // of events.
    DWORD written = 0;
    ASSERT_TRUE(
        ::WriteConsoleInputW(keys_, records.data(), static_cast<DWORD>(records.size()), &written));
  }
  void inject_text(std::u16string_view text) {
    std::vector<INPUT_RECORD> records;
    for (char16_t unit : text) records.push_back(key_record(unit));
    inject(records);
  }

  // The keys the key source makes of what was injected.
  std::vector<KeyEvent> keys_taken(std::size_t count) {
    std::vector<KeyEvent> events;
    // count is the least to wait for, not a limit: one pass takes every key that is ready, so a
    // test also checks the exact size. A wake without a key goes round again, and a full second
    // with nothing ends the loop short.
    while (events.size() < count) {
      source_->take_waiting();
      while (source_->has_key()) events.push_back(source_->next_key());
      if (events.size() >= count) break;
      if (host_->wait_for_keys(1000) == WakeReason::timeout) break;
    }
    return events;
  }

  HANDLE keys_ = INVALID_HANDLE_VALUE;
  HANDLE screen_ = INVALID_HANDLE_VALUE;
  DWORD keys_mode_ = 0;
  DWORD screen_mode_ = 0;
  std::optional<WindowsHost> host_;
  std::optional<KeySource> source_;
};

TEST_F(ConsoleKeys, KeysComeFromTheConsoleNotAScript) {
  EXPECT_FALSE(host_->keys_are_scripted());
  // Either terminal kind will do, since consoles differ in the sequences they take.
  EXPECT_NE(host_->screen_kind(), ScreenKind::transcript);
}

TEST_F(ConsoleKeys, ArrowsAsVirtualTerminalInput) {
  // Nine records make two keys: ESC [ A is up, and in ESC [ 1 ; 5 D the 5 is 1 plus 4 for Ctrl,
  // with D for left.
  inject_text(u"\x1b[A\x1b[1;5D");
  const std::vector<KeyEvent> events = keys_taken(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].key, keys::up);
  EXPECT_EQ(events[1].key, keys::ctrl_left);
}

TEST_F(ConsoleKeys, TheVirtualKeyForms) {
  inject({key_record(0, VK_DOWN), key_record(0, VK_RIGHT, LEFT_CTRL_PRESSED),
          key_record(0, VK_DELETE), key_record(0, VK_F1), key_record(0, VK_F10),
          key_record(0, VK_HOME, RIGHT_CTRL_PRESSED)});
  const std::vector<KeyEvent> events = keys_taken(6);
  ASSERT_EQ(events.size(), 6u);
  EXPECT_EQ(events[0].key, keys::down);
  EXPECT_EQ(events[1].key, keys::ctrl_right);
  EXPECT_EQ(events[2].key, keys::del);
  EXPECT_EQ(events[3].key, keys::function(1));
  EXPECT_EQ(events[4].key, keys::function(10));
  EXPECT_EQ(events[5].key, keys::ctrl_home);
}

TEST_F(ConsoleKeys, CtrlCIsTheBreakKey) {
  // 0x03 is the character a console gives for Ctrl-C when it does not process the input itself.
  inject({key_record(0x03, 'C', LEFT_CTRL_PRESSED)});
  const std::vector<KeyEvent> events = keys_taken(1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, KeyEvent::Kind::brk);
}

TEST_F(ConsoleKeys, ASurrogatePairIsOneCharacterRefused) {
  // U+1F600 is no character of code page 437; an e with acute is.
  inject({key_record(0xD83D), key_record(0xDE00), key_record(u'\u00e9')});
  // Three records, two events: 0xD83D and 0xDE00 join as 0x10000 + 0xF400 + 0x200 = 0x1F600.
  // Halves taken singly would give a third event.
  const std::vector<KeyEvent> events = keys_taken(2);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, KeyEvent::Kind::refused);
  EXPECT_EQ(events[1].key, Key::of_byte(0x82));
}

TEST_F(ConsoleKeys, ASizeRecordWakesTheWaitAsAResize) {
  // Clears a resize flagged earlier, so that the one seen below comes from this record.
  host_->take_events();
  inject({size_record(100, 30)});
  EXPECT_EQ(host_->wait_for_keys(1000), WakeReason::event);
  EXPECT_TRUE(host_->take_events().resized);
}

TEST_F(ConsoleKeys, RecordsWithoutAKeyDoNotEndTheWait) {
  // Neither a focus change nor the release of a key is input, so the wait must run its full 100
  // ms.
  inject({focus_record(), key_record(u'a', 'A', 0, false)});
  EXPECT_EQ(host_->wait_for_keys(100), WakeReason::timeout);
  EXPECT_EQ(host_->read_keys(), KeyRead::none);
}

TEST_F(ConsoleKeys, TheWindowSizeIsTheWindowsNotTheBuffers) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(screen_, &info));
  const WindowSize size = host_->window_size();
  // The window's edges are inclusive, hence the 1: Top 0 and Bottom 24 are 25 rows. The buffer's
  // own size may count scrolled-off rows too.
  EXPECT_EQ(size.rows, info.srWindow.Bottom - info.srWindow.Top + 1);
  EXPECT_EQ(size.cols, info.srWindow.Right - info.srWindow.Left + 1);
}

}  // namespace
}  // namespace console
