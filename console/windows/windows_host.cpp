/*
 * Connects a session to a pair of Windows handles, choosing by what they are: a console gets
 * UTF-16 text and gives key records, while a pipe or file takes raw bytes and gives them through a
 * PipeReader. Both kinds of input end in the inbox handed to begin(), which has to come before any
 * reading of keys. A resize met while reading records is kept in resized_ until take_events()
 * reports it, and wake_ lets the control handler interrupt a wait. end() takes back what begin()
 * set up.
 */
#include "console/windows/windows_host.h"

#include <algorithm>

#include "console/core/run_error.h"
#include "console/files/windows_api.h"
#include "console/screen/terminal_view.h"
#include "console/windows/control_handler.h"

namespace console {
namespace {

// The key records' table names the keys by Windows's own values.
static_assert(virtual_keys::up == VK_UP && virtual_keys::f10 == VK_F10 &&
              virtual_keys::alt == VK_MENU && virtual_keys::insert == VK_INSERT);
static_assert(key_state::left_ctrl == LEFT_CTRL_PRESSED && key_state::shift == SHIFT_PRESSED &&
              key_state::right_alt == RIGHT_ALT_PRESSED);

constexpr DWORD records_taken = 64;

[[noreturn]] void lose_output() {
  throw ProgramEnding{ProgramEnding::Kind::output_lost, last_windows_errno()};
}

// The length of `bytes` without a UTF-8 character that its end cuts short.
std::size_t whole_characters(std::string_view bytes) {
  // Steps back over at most three continuation bytes to the last lead byte, then compares the
  // length it announces with what is there. For 41 E2 82, back is 1 and the lead E2 wants 3 bytes
  // but has 2, so the result is 1 and E2 82 waits for the next write.
  std::size_t back = 0;
  while (back < bytes.size() && back < 3 &&
         (static_cast<unsigned char>(bytes[bytes.size() - 1 - back]) & 0xC0) == 0x80)
    ++back;
  // Empty input, or nothing but continuation bytes, has no lead byte to wait for and counts as
  // whole.
  if (back == bytes.size()) return bytes.size();
  const unsigned char lead = static_cast<unsigned char>(bytes[bytes.size() - 1 - back]);
  const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return length > back + 1 ? bytes.size() - 1 - back : bytes.size();
}

KeyRecord key_record_of(const KEY_EVENT_RECORD& event) {
  return {event.bKeyDown != 0, event.wRepeatCount, event.wVirtualKeyCode,
          static_cast<char16_t>(event.uChar.UnicodeChar), event.dwControlKeyState};
}

}  // namespace

WindowsHost::WindowsHost()
    : WindowsHost(::GetStdHandle(STD_INPUT_HANDLE), ::GetStdHandle(STD_OUTPUT_HANDLE)) {}

// screen_takes_sequences_ is read from modes_, so modes_ has to stay declared before it. The wake
// event resets itself: one wait uses up one signal.
WindowsHost::WindowsHost(HANDLE keys, HANDLE screen)
    : keys_(keys),
      screen_(screen),
      modes_(keys, screen),
      screen_takes_sequences_(modes_.screen_takes_sequences()),
      wake_(::CreateEventW(nullptr, FALSE, FALSE, nullptr)) {
  // From here on a null pipe_ means that the keys come from the console.
  if (!modes_.keys_on_console()) pipe_ = std::make_unique<PipeReader>(keys);
}

// Only wake_ is the host's own; the key and screen handles are not closed. The control handler is
// given wake_ in begin(), so end() must have run before this.
WindowsHost::~WindowsHost() {
  ::CloseHandle(wake_);
}

ScreenKind WindowsHost::screen_kind() const {
  if (!modes_.screen_on_console()) return ScreenKind::transcript;
  return screen_takes_sequences_ ? ScreenKind::terminal : ScreenKind::dumb_terminal;
}

void WindowsHost::write_screen(std::string_view bytes) {
  if (modes_.screen_on_console()) {
    write_console(bytes);
  } else {
    write_stream(bytes);
  }
}

// The console takes UTF-16, whatever its code page.
void WindowsHost::write_console(std::string_view bytes) {
  // Bytes held back by the previous write go in front, so a character split over two calls is
  // converted in one piece.
  unwritten_utf8_.append(bytes);
  const std::size_t whole = whole_characters(unwritten_utf8_);
  const std::wstring text = widened(std::string_view(unwritten_utf8_).substr(0, whole));
  unwritten_utf8_.erase(0, whole);
  for (std::size_t done = 0; done < text.size();) {
    DWORD written = 0;
    DWORD count = static_cast<DWORD>(std::min<std::size_t>(text.size() - done, 8192));
    // A surrogate pair stays in one write.
    if (done + count < text.size() && text[done + count - 1] >= 0xD800 &&
        text[done + count - 1] <= 0xDBFF)
      --count;
    // A write that succeeds but takes nothing counts as lost output, since the loop would
    // otherwise never advance.
    if (!::WriteConsoleW(screen_, text.data() + done, count, &written, nullptr) || written == 0)
      lose_output();
    done += written;
  }
}

// A pipe or a file takes the bytes as they are: no line end is translated.
void WindowsHost::write_stream(std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    if (!::WriteFile(screen_, bytes.data(), count, &written, nullptr)) lose_output();
    bytes.remove_prefix(written);
  }
}

WindowSize WindowsHost::window_size() {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(screen_, &info))
    return {TerminalView::min_rows, TerminalView::min_cols};
  // The window's edges are inclusive, hence the + 1: top 0 and bottom 24 make 25 rows. When the
  // query fails, last_size_ keeps its earlier value.
  last_size_ = {info.srWindow.Bottom - info.srWindow.Top + 1,
                info.srWindow.Right - info.srWindow.Left + 1};
  return last_size_;
}

bool WindowsHost::read_records() {
  DWORD waiting = 0;
  // ReadConsoleInputW blocks while no record is waiting, so the count is asked first.
  if (!::GetNumberOfConsoleInputEvents(keys_, &waiting) || waiting == 0) return false;
  INPUT_RECORD records[records_taken];
  DWORD got = 0;
  if (!::ReadConsoleInputW(keys_, records, std::min(waiting, records_taken), &got)) return false;
  std::string bytes;
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType == KEY_EVENT) {
      records_.add(key_record_of(records[i].Event.KeyEvent), bytes);
    } else if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) {
      resized_ = true;
    }
  }
  inbox_->arrived(bytes);
  // A batch holding only a resize returns false; wait_for_console() learns of it from resized_.
  return !bytes.empty();
}

KeyRead WindowsHost::read_keys() {
  if (!pipe_) return read_records() ? KeyRead::bytes : KeyRead::none;
  std::string bytes;
  const KeyRead read = pipe_->take(bytes);
  inbox_->arrived(bytes);
  return read;
}

WakeReason WindowsHost::wait_for_keys(int timeout_ms) {
  if (!pipe_) return wait_for_console(timeout_ms);
  // When both handles are signalled the lower index is reported, so a wake goes before keys.
  const HANDLE handles[] = {wake_, pipe_->ready()};
  const DWORD woken =
      ::WaitForMultipleObjects(2, handles, FALSE, timeout_ms < 0 ? INFINITE : timeout_ms);
  if (woken == WAIT_TIMEOUT) return WakeReason::timeout;
  return woken == WAIT_OBJECT_0 ? WakeReason::event : WakeReason::keys;
}

// The console's input is ready for any record: one that gives no key (a
// focus change, the mouse) is taken and the wait goes on.
WakeReason WindowsHost::wait_for_console(int timeout_ms) {
  // The deadline is fixed once, so records that give no key cannot stretch the wait: with 500 ms
  // asked and a mouse record after 200, the next wait is 300. A negative timeout waits without
  // end.
  const ULONGLONG deadline = ::GetTickCount64() + static_cast<ULONGLONG>(std::max(timeout_ms, 0));
  const HANDLE handles[] = {wake_, keys_};
  for (;;) {
    // Tested on every turn, because read_records() may have met the resize in the turn before, or
    // in check() before this call.
    if (resized_) return WakeReason::event;
    DWORD wait = INFINITE;
    if (timeout_ms >= 0) {
      const ULONGLONG now = ::GetTickCount64();
      wait = now >= deadline ? 0 : static_cast<DWORD>(deadline - now);
    }
    const DWORD woken = ::WaitForMultipleObjects(2, handles, FALSE, wait);
    if (woken == WAIT_TIMEOUT) return WakeReason::timeout;
    if (woken == WAIT_OBJECT_0) return WakeReason::event;
    if (woken != WAIT_OBJECT_0 + 1) return WakeReason::timeout;
    if (read_records()) return WakeReason::keys;
  }
}

HostEvents WindowsHost::take_events() {
  HostEvents events;
  events.break_requested = control_handler::take_break();
  // A window that changes size without changing the buffer sends no event.
  if (modes_.screen_on_console() && screen_takes_sequences_) {
    // window_size() overwrites last_size_, so the old size is copied first. A resize already noted
    // from a record stays noted even if the sizes agree.
    const WindowSize before = last_size_;
    const WindowSize now = window_size();
    resized_ = resized_ || now.rows != before.rows || now.cols != before.cols;
  }
  events.resized = resized_;
  resized_ = false;
  return events;
}

std::int64_t WindowsHost::now_ms() {
  return static_cast<std::int64_t>(::GetTickCount64());
}

void WindowsHost::set_restore_sequence(std::string_view bytes) {
  if (modes_.screen_on_console()) control_handler::set_restore_sequence(bytes);
}

void WindowsHost::begin(KeyInbox& keys) {
  inbox_ = &keys;
  // Before the console changes, so that no closing of the window can leave it changed.
  control_handler::install(wake_, &modes_, modes_.screen_on_console() ? screen_ : nullptr);
  modes_.enter();
  // Built again once enter() has set the modes, since the way records become bytes depends on
  // vt_input().
  records_ = KeyRecordBytes(modes_.vt_input());
  // Fills last_size_, so that the first take_events() does not take the initial zeros for a
  // resize.
  if (modes_.screen_on_console()) window_size();
  watching_ = true;
}

// Ctrl-C typed meanwhile, or Ctrl-Break.
void WindowsHost::check() {
  if (!watching_) return;
  // Moves waiting records into the inbox, where break_waiting() can find a typed Ctrl-C. Scripted
  // keys are left alone, and only the control handler's break counts for them.
  if (modes_.keys_on_console()) read_records();
  const bool typed = modes_.keys_on_console() && inbox_->break_waiting();
  if (!typed && !control_handler::break_pending()) return;
  control_handler::take_break();
  throw ProgramEnding{ProgramEnding::Kind::brk};
}

void WindowsHost::begin_ending() {
  watching_ = false;
}

void WindowsHost::end() {
  watching_ = false;
  // The handler holds a pointer to modes_ and the wake event, so it is removed before the modes
  // are put back.
  control_handler::uninstall();
  modes_.restore();
  pipe_.reset();
}

bool alone_on_its_console() {
  DWORD mode = 0;
  // GetConsoleMode fails on a pipe or a file, so a redirected input or output gives false.
  if (!::GetConsoleMode(::GetStdHandle(STD_INPUT_HANDLE), &mode) ||
      !::GetConsoleMode(::GetStdHandle(STD_OUTPUT_HANDLE), &mode))
    return false;
  DWORD processes[2];
  // The call returns the number of processes attached, even when the array is too small for them.
  // A program started from a shell finds at least 2, itself and the shell.
  return ::GetConsoleProcessList(processes, 2) == 1;
}

// Keys typed during the run do not count; a key that gives no key of the
// suite (Shift alone, a key let go) does not end the wait.
void wait_for_a_key_to_close() {
  const HANDLE keys = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE screen = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ConsoleModes modes(keys, screen);
  modes.enter();
  ::FlushConsoleInputBuffer(keys);
  const std::wstring prompt = L"Press any key to close this window";
  DWORD written = 0;
  ::WriteConsoleW(screen, prompt.data(), static_cast<DWORD>(prompt.size()), &written, nullptr);
  // The same decoding as in a session decides what counts as a key: the loop runs until a record
  // yields bytes.
  KeyRecordBytes records(modes.vt_input());
  std::string key;
  while (key.empty()) {
    INPUT_RECORD record{};
    DWORD got = 0;
    // A failed read ends the wait, so a lost console cannot keep the program here.
    if (!::ReadConsoleInputW(keys, &record, 1, &got) || got == 0) break;
    if (record.EventType == KEY_EVENT) records.add(key_record_of(record.Event.KeyEvent), key);
  }
  ::WriteConsoleW(screen, L"\r\n", 2, &written, nullptr);
  modes.restore();
}

}  // namespace console
