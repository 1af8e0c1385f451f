#include "console/windows/control_handler.h"

#include <atomic>
#include <mutex>
#include <string>

#include "console/files/windows_api.h"
#include "console/windows/console_modes.h"

namespace console::control_handler {
namespace {

std::atomic<bool> g_break{false};
std::mutex g_mutex;  // the handler runs in a thread of its own
HANDLE g_wake = nullptr;
HANDLE g_screen = nullptr;
const ConsoleModes* g_modes = nullptr;
std::wstring g_restore;

BOOL WINAPI on_control_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    g_break = true;
    const std::lock_guard lock(g_mutex);
    if (g_wake) ::SetEvent(g_wake);
    return TRUE;
  }
  // The window closes, the user logs off or the system shuts down: the next
  // handler, the system's own, ends the process.
  const std::lock_guard lock(g_mutex);
  DWORD written = 0;
  if (g_screen && !g_restore.empty())
    ::WriteConsoleW(g_screen, g_restore.data(), static_cast<DWORD>(g_restore.size()), &written,
                    nullptr);
  if (g_modes) g_modes->restore();
  return FALSE;
}

}  // namespace

void install(HANDLE wake, const ConsoleModes* modes, HANDLE screen) {
  {
    const std::lock_guard lock(g_mutex);
    g_wake = wake;
    g_modes = modes;
    g_screen = screen;
  }
  ::SetConsoleCtrlHandler(on_control_event, TRUE);
}

void uninstall() {
  ::SetConsoleCtrlHandler(on_control_event, FALSE);
  const std::lock_guard lock(g_mutex);
  g_wake = nullptr;
  g_modes = nullptr;
  g_screen = nullptr;
  g_restore.clear();
}

void set_restore_sequence(std::string_view bytes) {
  std::wstring wide = widened(bytes);
  const std::lock_guard lock(g_mutex);
  g_restore = std::move(wide);
}

bool take_break() {
  return g_break.exchange(false);
}

bool break_pending() {
  return g_break.load();
}

}  // namespace console::control_handler
