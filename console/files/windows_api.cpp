/*
 * Bridges UTF-8 text, errno values and C descriptors to their Windows counterparts. Both
 * conversions ask the system for the length first and then fill a string of that size. The
 * argument list starts from the wide command line and goes through the same narrowing, with argv
 * as the fallback. Error codes pass through one table, and the descriptor functions settle who
 * closes a handle.
 */
#include "console/files/windows_api.h"

#include <fcntl.h>
#include <io.h>
// CommandLineToArgvW's header needs windows.h before it.
#include <shellapi.h>

#include <cerrno>
#include <utility>

namespace console {
namespace {

struct ErrorPair {
  DWORD windows;
  int posix;
};

// Searched from the top by errno_of_windows_error. A missing directory or drive gives ENOTDIR,
// which keeps it apart from a missing file's ENOENT.
constexpr ErrorPair kErrors[] = {
    {ERROR_FILE_NOT_FOUND, ENOENT},
    {ERROR_PATH_NOT_FOUND, ENOTDIR},
    {ERROR_INVALID_DRIVE, ENOTDIR},
    {ERROR_BAD_NETPATH, ENOTDIR},
    {ERROR_INVALID_NAME, ENAMETOOLONG},
    {ERROR_BAD_PATHNAME, ENAMETOOLONG},
    {ERROR_FILENAME_EXCED_RANGE, ENAMETOOLONG},
    {ERROR_TOO_MANY_OPEN_FILES, EMFILE},
    {ERROR_ACCESS_DENIED, EACCES},
    {ERROR_SHARING_VIOLATION, EACCES},  // another program holds the file
    {ERROR_LOCK_VIOLATION, EACCES},
    {ERROR_WRITE_PROTECT, EROFS},
    {ERROR_DISK_FULL, ENOSPC},
    {ERROR_HANDLE_DISK_FULL, ENOSPC},
    {ERROR_FILE_TOO_LARGE, EFBIG},
    {ERROR_BROKEN_PIPE, EPIPE},
    {ERROR_NO_DATA, EPIPE},  // the reading end of a pipe is closing
    {ERROR_PIPE_NOT_CONNECTED, EPIPE},
    {ERROR_NOT_ENOUGH_MEMORY, ENOMEM},
    {ERROR_OUTOFMEMORY, ENOMEM},
    {ERROR_FILE_EXISTS, EEXIST},
    {ERROR_ALREADY_EXISTS, EEXIST},
    {ERROR_DIRECTORY, ENOTDIR},
};

}  // namespace

std::wstring widened(std::string_view utf8) {
  // The system call treats a size of 0 as an error, so empty text returns early.
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // With an explicit size, no terminating null is counted: "é", two bytes, gives length 1.
  const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
  return wide;
}

std::string narrowed(std::wstring_view wide) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  const int length =
      ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(length), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
  return utf8;
}

std::vector<std::wstring> typed_arguments() {
  int count = 0;
  std::vector<std::wstring> arguments;
  if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    // The strings live in the single block that LocalFree releases, so they are copied first.
    arguments.assign(wide, wide + count);
    ::LocalFree(wide);
  }
  return arguments;
}

std::vector<std::string> arguments_in_utf8(int argc, char** argv) {
  const std::vector<std::wstring> typed = typed_arguments();
  std::vector<std::string> arguments(argv, argv + argc);
  if (!typed.empty()) {
    arguments.clear();
    for (const std::wstring& argument : typed) arguments.push_back(narrowed(argument));
  }
  // Size 2 is the program's name and one argument; "/?" beside others stays as typed.
  if (arguments.size() == 2 && arguments[1] == "/?") arguments[1] = "--help";
  return arguments;
}

int errno_of_windows_error(unsigned long error) {
  for (const auto& [windows, posix] : kErrors)
    if (windows == error) return posix;
  return EIO;
}

// Call it straight after the failure, since another system call may replace the error.
int last_windows_errno() {
  return errno_of_windows_error(::GetLastError());
}

HANDLE handle_of(int fd) {
  return reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
}

// Takes over the handle either way: closing the descriptor closes it, and a failure closes it
// here.
int descriptor_of(HANDLE handle, int flags) {
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), flags | _O_BINARY);
  if (fd < 0) ::CloseHandle(handle);
  return fd;
}

bool mark_for_deletion(HANDLE handle, bool marked) {
  FILE_DISPOSITION_INFO disposition{};
  disposition.DeleteFile = marked;
  return ::SetFileInformationByHandle(handle, FileDispositionInfo, &disposition,
                                      sizeof disposition);
}

}  // namespace console
