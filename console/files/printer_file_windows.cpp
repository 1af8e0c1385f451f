#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include "console/core/run_error.h"
#include "console/files/printer_file.h"

namespace console {

const char* const printer_file_name = "PRINTER.TXT";

// Append-only access: every write lands at the end, also when another run
// prints to the same file at the same time.
int open_printer_file() {
  const HANDLE handle =
      ::CreateFileW(L"PRINTER.TXT", FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raise_run_error(err::device_unavailable);
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_WRONLY | _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    raise_run_error(err::device_unavailable);
  }
  return fd;
}

}  // namespace console
