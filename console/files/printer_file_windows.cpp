#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <thread>

#include "console/core/run_error.h"
#include "console/files/printer_file.h"
#include "console/files/windows_api.h"
#include "console/io/fd_wait.h"
#include "console/io/fd_write.h"

namespace console {
namespace {

// The locks are bytes far past any text: Windows's locks keep others from
// the bytes they cover, and the text itself must stay readable (an editor
// showing the printer file) while a print-out is written. The tear-off's turn
// is the byte after the printer's.
enum class LockByte { printer, tear_off_turn };

OVERLAPPED lock_place(LockByte byte = LockByte::printer) {
  OVERLAPPED place{};
  place.OffsetHigh = 0x7FFFFFFF;
  place.Offset = byte == LockByte::printer ? 0 : 1;
  return place;
}

// One try: false while another holds the lock. A file that takes no lock (a
// device) is not shared, so it counts as locked.
bool lock_taken(int fd, LockByte byte) {
  OVERLAPPED place = lock_place(byte);
  return ::LockFileEx(handle_of(fd), LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0,
                      &place) ||
         ::GetLastError() != ERROR_LOCK_VIOLATION;
}

bool same_file(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

}  // namespace

const char* const printer_file_name = "PRINTER.TXT";

// Append-only writing: every write lands at the end. Others may read, write,
// rename and remove the file meanwhile, as on Unix.
int open_printer_file() {
  const HANDLE handle = ::CreateFileW(L"PRINTER.TXT", GENERIC_READ | FILE_APPEND_DATA,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) raise_run_error(err::device_unavailable);
  const int fd = descriptor_of(handle, _O_WRONLY);
  if (fd < 0) raise_run_error(err::device_unavailable);
  return fd;
}

bool is_current_printer_file(int fd, const std::string& name) {
  const HANDLE named = ::CreateFileW(widened(name).c_str(), FILE_READ_ATTRIBUTES,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, 0, nullptr);
  if (named == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION open_file{};
  BY_HANDLE_FILE_INFORMATION named_file{};
  const bool same = ::GetFileInformationByHandle(handle_of(fd), &open_file) &&
                    ::GetFileInformationByHandle(named, &named_file) &&
                    same_file(open_file, named_file);
  ::CloseHandle(named);
  return same;
}

// A print-out holds the lock for milliseconds, so a short poll keeps the wait
// both prompt and interruptible: the break ends it.
bool lock_printer_file(int fd, std::chrono::milliseconds patience, WriteWatch* watch) {
  constexpr std::chrono::milliseconds kRetry(2);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (lock_taken(fd, LockByte::printer)) return true;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(kRetry);
    if (watch) watch->check();
  }
}

void unlock_printer_file(int fd) {
  OVERLAPPED place = lock_place();
  ::UnlockFileEx(handle_of(fd), 0, 1, 0, &place);
}

bool take_tear_off_turn(int fd) {
  return lock_taken(fd, LockByte::tear_off_turn);
}

std::optional<std::int64_t> printer_file_length(int fd) {
  LARGE_INTEGER size{};
  if (::GetFileType(handle_of(fd)) != FILE_TYPE_DISK || !::GetFileSizeEx(handle_of(fd), &size))
    return std::nullopt;
  return size.QuadPart;
}

// The printer's own handle may only append, so the cut goes through another
// handle of the same file.
void cut_printer_file(int fd, std::int64_t length) {
  const std::optional<std::int64_t> now = printer_file_length(fd);
  if (!now || *now <= length) return;
  const HANDLE writer = ::ReOpenFile(handle_of(fd), GENERIC_WRITE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, 0);
  if (writer == INVALID_HANDLE_VALUE) return;
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  ::SetFileInformationByHandle(writer, FileEndOfFileInfo, &end, sizeof end);
  ::CloseHandle(writer);
}

}  // namespace console
