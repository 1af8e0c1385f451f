// The data files' calls of the Windows file system: every name goes through
// the wide-character calls, every failure through the errno table.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "console/core/run_error.h"
#include "console/files/atomic_replace.h"
#include "console/files/data_file_access.h"
#include "console/files/data_file_hint.h"
#include "console/files/paths.h"
#include "console/files/windows_api.h"

namespace console {
namespace {

constexpr DWORD share_all = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
constexpr DWORD no_attributes = INVALID_FILE_ATTRIBUTES;

[[noreturn]] void raise_failure(const std::string& path) {
  raise_run_error(error_of_failure(last_windows_errno(), path));
}

DWORD attributes_of(const std::string& path) {
  return ::GetFileAttributesW(widened(path).c_str());
}

// Opens `path` to look at or read it. A folder is opened too (only the
// backup flag allows that), so that it is refused for what it is.
HANDLE open_existing(const std::string& path, DWORD access) {
  return ::CreateFileW(widened(path).c_str(), access, share_all, nullptr, OPEN_EXISTING,
                       FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

// Only a file on a disk is a data file: a folder, or a device name (CON,
// NUL, COM1, ...), would hang the start or never end.
bool is_disk_file(HANDLE handle, const std::string& path) {
  return ::GetFileType(handle) == FILE_TYPE_DISK &&
         !(attributes_of(path) & FILE_ATTRIBUTE_DIRECTORY);
}

void check_regular(HANDLE handle, const std::string& path) {
  if (!is_disk_file(handle, path)) raise_run_error(err::path_file_access_error);
}

}  // namespace

bool directory_exists(const std::string& path) {
  const DWORD attributes = attributes_of(directory_of(path));
  return attributes != no_attributes && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Windows keeps a file being replaced from readers itself: nothing to wait for.
int open_data_file(const Text& name, FileEvents& events, std::chrono::milliseconds) {
  const HANDLE file = open_existing(name, GENERIC_READ);
  if (file == INVALID_HANDLE_VALUE) {
    const int error = error_of_failure(last_windows_errno(), name);
    if (error == err::file_not_found) events.data_file_missing(name);
    raise_run_error(error);
  }
  const int fd = descriptor_of(file, _O_RDONLY);
  if (fd < 0) raise_run_error(err::too_many_files);
  if (!is_disk_file(file, name)) {
    ::_close(fd);
    raise_run_error(err::path_file_access_error);
  }
  return fd;
}

std::size_t read_data_block(int fd, char* block, std::size_t size, const Text& name) {
  DWORD got = 0;
  if (!::ReadFile(handle_of(fd), block, static_cast<DWORD>(size), &got, nullptr))
    raise_failure(name);
  return got;
}

void close_data_file(int fd) {
  ::_close(fd);
}

std::string final_target(std::string path) {
  if (const int error = follow_links(path)) raise_run_error(error_of_failure(error, path));
  return path;
}

// Windows keeps no permission bits: the replacement takes the old file's
// attributes and security itself. A read-only file is not the user's to write.
mode_t mode_for_rewrite(const std::string& path) {
  const Handle file(open_existing(path, 0));
  if (!file.valid()) {
    if (::GetLastError() == ERROR_FILE_NOT_FOUND) return 0666;
    raise_failure(path);
  }
  check_regular(file.get(), path);
  if (attributes_of(path) & FILE_ATTRIBUTE_READONLY) raise_run_error(err::permission_denied);
  return 0666;
}

std::string current_folder() {
  const DWORD length = ::GetCurrentDirectoryW(0, nullptr);
  std::wstring current(length, L'\0');
  const DWORD written = ::GetCurrentDirectoryW(length, current.data());
  return written == 0 || written >= length ? ""
                                           : narrowed(std::wstring_view(current.data(), written));
}

bool is_regular_file(const std::string& path) {
  const Handle file(open_existing(path, 0));
  return file.valid() && is_disk_file(file.get(), path);
}

}  // namespace console
