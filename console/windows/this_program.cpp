/*
 * Asks Windows for the running module's full path and cuts it at the last backslash.
 */
#include "console/windows/this_program.h"

#include <windows.h>

namespace console {

std::wstring program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return L".";
    // A length equal to the buffer's size means a path cut short, so the buffer doubles: 260, 520,
    // 1040.
    if (length < path.size()) return path.substr(0, path.find_last_of(L'\\', length));
    path.resize(path.size() * 2);
  }
}

}  // namespace console
