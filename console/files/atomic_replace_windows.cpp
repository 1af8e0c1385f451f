// The atomic replace on Windows: the temporary is flushed, then MoveFileExW
// renames it over the target. Another program that holds the target open (a
// virus scanner, an editor) is waited for briefly. Until the commit the
// temporary is marked for deletion, so a process that ends before it, killed
// or with its window closed, leaves none behind.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "console/files/atomic_replace.h"
#include "console/files/paths.h"
#include "console/files/windows_api.h"
#include "console/io/fd_write.h"

namespace console {
namespace {

constexpr int replace_attempts = 20;
constexpr DWORD replace_retry_ms = 25;
constexpr int name_attempts = 100;

// Six characters that differ from run to run and from try to try.
std::string unique_suffix(unsigned attempt) {
  static constexpr char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  unsigned long long seed = ::GetTickCount64() * 2654435761u ^ ::GetCurrentProcessId() ^
                            (static_cast<unsigned long long>(attempt) << 40);
  std::string suffix;
  for (int i = 0; i < 6; ++i, seed /= 36) suffix += digits[seed % 36];
  return suffix;
}

bool held_by_another_program(DWORD error) {
  return error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
         error == ERROR_ACCESS_DENIED;
}

// The names as full paths, so that no change of folder can move them.
std::wstring full_path(const std::string& path) {
  const std::wstring wide = widened(path);
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetFullPathNameW(wide.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (length == 0) return wide;
    if (length < full.size()) return full.substr(0, length);
    full.resize(length);
  }
}

// One try: 0, or the Windows error. A rename is atomic on the file system,
// and the temporary takes the old file's attributes first (as a rewrite on
// Unix keeps the permission bits). ReplaceFileW would keep them too, but it
// leaves a backup copy behind when it fails.
DWORD put_in_place(const std::wstring& temporary, const std::wstring& target) {
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) ::SetFileAttributesW(temporary.c_str(), attributes);
  if (::MoveFileExW(temporary.c_str(), target.c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    return 0;
  return ::GetLastError();
}

}  // namespace

mode_t new_file_mode() {
  return 0666;
}

// A symbolic link or junction is followed by the system itself; the final
// name is asked for only where there is one, so a plain name stays as given.
int follow_links(std::string& path) {
  const std::wstring wide = widened(path);
  const DWORD attributes = ::GetFileAttributesW(wide.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return 0;
  const HANDLE file =
      ::CreateFileW(wide.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (file == INVALID_HANDLE_VALUE) return last_windows_errno();
  std::wstring final_name(MAX_PATH, L'\0');
  DWORD length = ::GetFinalPathNameByHandleW(file, final_name.data(),
                                             static_cast<DWORD>(final_name.size()), 0);
  if (length >= final_name.size()) {
    final_name.resize(length);
    length = ::GetFinalPathNameByHandleW(file, final_name.data(),
                                         static_cast<DWORD>(final_name.size()), 0);
  }
  const int error = length == 0 ? last_windows_errno() : 0;
  ::CloseHandle(file);
  if (error != 0) return error;
  std::wstring_view name(final_name.data(), length);
  if (name.starts_with(L"\\\\?\\")) name.remove_prefix(4);
  path = narrowed(name);
  return 0;
}

int ReplacingFile::create(const std::string& target, mode_t /*mode*/) {
  discard();
  target_ = target;
  const std::string stem = directory_prefix(target) + "." + base_name(target).substr(0, 200) + ".";
  for (unsigned attempt = 0; attempt < name_attempts; ++attempt) {
    const std::string temporary = stem + unique_suffix(attempt);
    const HANDLE handle = ::CreateFileW(widened(temporary).c_str(), GENERIC_WRITE | DELETE, 0,
                                        nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
      if (::GetLastError() == ERROR_FILE_EXISTS) continue;
      return last_windows_errno();
    }
    temporary_ = temporary;
    const int error = mark_for_deletion(handle, true) ? 0 : last_windows_errno();
    fd_ = descriptor_of(handle, _O_WRONLY);
    if (fd_ >= 0 && error == 0) return 0;
    discard();
    return error != 0 ? error : EMFILE;
  }
  return EEXIST;
}

ReplacingFile::Failure ReplacingFile::commit() {
  const HANDLE handle = handle_of(fd_);
  int error = ::FlushFileBuffers(handle) ? 0 : last_windows_errno();
  if (error == 0 && !mark_for_deletion(handle, false)) error = last_windows_errno();
  ::_close(fd_);
  fd_ = -1;
  if (error != 0) {
    discard();
    return {error, Stage::flush};
  }
  const std::wstring temporary = full_path(temporary_);
  const std::wstring target = full_path(target_);
  DWORD failure = put_in_place(temporary, target);
  for (int attempt = 1;
       failure != 0 && held_by_another_program(failure) && attempt < replace_attempts; ++attempt) {
    ::Sleep(replace_retry_ms);
    failure = put_in_place(temporary, target);
  }
  if (failure != 0) {
    discard();
    return {errno_of_windows_error(failure), Stage::rename};
  }
  temporary_.clear();
  return {0, Stage::rename};
}

int ReplacingFile::write(std::string_view bytes) {
  return write_fully(fd_, bytes).error;
}

void ReplacingFile::discard() {
  if (fd_ >= 0) ::_close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::DeleteFileW(widened(temporary_).c_str());
  temporary_.clear();
}

}  // namespace console
