#include <io.h>
#include <windows.h>

#include <string>

#include "console/files/user_text.h"
#include "console/files/windows_api.h"

namespace console {
namespace {

// What of `text` the console did not take.
std::wstring_view left_by_console(HANDLE console, std::wstring_view text) {
  while (!text.empty()) {
    DWORD written = 0;
    if (!::WriteConsoleW(console, text.data(), static_cast<DWORD>(text.size()), &written,
                         nullptr) ||
        written == 0)
      break;
    text.remove_prefix(written);
  }
  return text;
}

void write_bytes(std::FILE* stream, std::string_view bytes) {
  std::fwrite(bytes.data(), 1, bytes.size(), stream);
}

}  // namespace

// What a console refuses goes on as bytes, whose failure then shows as the
// stream's.
void write_user_text(std::FILE* stream, std::string_view text) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(::_fileno(stream)));
  DWORD mode = 0;
  if (!::GetConsoleMode(handle, &mode)) return write_bytes(stream, text);
  std::fflush(stream);
  const std::wstring wide = widened(text);
  const std::wstring_view left = left_by_console(handle, wide);
  if (!left.empty()) write_bytes(stream, narrowed(left));
}

}  // namespace console
