// What the Windows sources of the files, of the host and of lptpdf share: the
// suite's UTF-8 names through the wide-character calls, a Windows error as
// the errno value the suite's error tables and messages know, and the handles
// behind the C library's descriptors.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

namespace console {

std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view wide);

// The arguments as typed, the program's name first, as in argv: the C
// runtime's own are narrowed to the ANSI code page, which may not hold a
// name typed.
std::vector<std::wstring> typed_arguments();
// The same in UTF-8 (the C runtime's own, `argv`, where Windows gives none).
// Alone, "/?" is "--help", as Windows users ask for the help.
std::vector<std::string> arguments_in_utf8(int argc, char** argv);

// ERROR_SHARING_VIOLATION -> EACCES, ERROR_DISK_FULL -> ENOSPC, ...; EIO for
// an error of no known kind.
int errno_of_windows_error(unsigned long error);
// The same for GetLastError().
int last_windows_errno();

// The handle behind a descriptor, and a descriptor for a handle (binary; -1
// when none is free, and the handle is closed then).
HANDLE handle_of(int fd);
int descriptor_of(HANDLE handle, int flags);

// A file whose handle was opened with DELETE access can be marked to be
// removed when its last handle closes, so the system removes it with the
// process however that ends (a kill, a closed window); unmarked, it stays.
bool mark_for_deletion(HANDLE handle, bool marked);

// A handle closed when it goes out of scope.
class Handle {
 public:
  explicit Handle(HANDLE handle) : handle_(handle) {}
  ~Handle() {
    if (valid()) ::CloseHandle(handle_);
  }
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  HANDLE get() const { return handle_; }

 private:
  HANDLE handle_;
};

}  // namespace console
