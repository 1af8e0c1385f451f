#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <string_view>
#include <thread>

#include "console/core/run_error.h"
#include "console/files/printer_file.h"
#include "console/files/windows_api.h"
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

// Every write lands at the end (write_printer_file asks for it). Others may
// read, write, rename and remove the file meanwhile, as on Unix. The writes
// are overlapped, so that a wait for a printer that takes nothing can watch
// the keys.
int open_printer_file() {
  const HANDLE handle =
      ::CreateFileW(L"PRINTER.TXT", GENERIC_READ | FILE_WRITE_DATA | FILE_APPEND_DATA,
                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_ALWAYS,
                    FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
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

namespace {

// One overlapped write at the end of the file. A write under way is
// cancelled, and its end waited for, before its bytes go away: after the
// break (the watch throws) or the device's patience.
class PrinterWrite {
 public:
  PrinterWrite(HANDLE file, std::string_view bytes) : file_(file) {
    place_.Offset = place_.OffsetHigh = 0xFFFFFFFF;  // the end of the file
    place_.hEvent = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const DWORD count = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 20));
    under_way_ = ::WriteFile(file, bytes.data(), count, nullptr, &place_) ||
                 ::GetLastError() == ERROR_IO_PENDING;
    if (!under_way_) error_ = last_windows_errno();
  }
  ~PrinterWrite() {
    if (under_way_) cancel();
    ::CloseHandle(place_.hEvent);
  }
  PrinterWrite(const PrinterWrite&) = delete;
  PrinterWrite& operator=(const PrinterWrite&) = delete;

  // 0 once the write has ended (`written` says how far), else an errno:
  // ETIMEDOUT when a device took nothing for `patience`. A file on a disk is
  // waited for as long as it takes, as a write to a regular file on Unix.
  int finish(std::chrono::milliseconds patience, WriteWatch* watch, DWORD& written) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::milliseconds kLook(50);  // how soon a break is seen
    const bool device = ::GetFileType(file_) != FILE_TYPE_DISK;
    const Clock::time_point deadline = Clock::now() + patience;
    while (under_way_) {
      const auto left =
          std::max(std::chrono::milliseconds(0),
                   std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
      const auto wait = device ? std::min(left, kLook) : kLook;
      if (::WaitForSingleObject(place_.hEvent, static_cast<DWORD>(wait.count())) == WAIT_OBJECT_0) {
        under_way_ = false;
        if (!::GetOverlappedResult(file_, &place_, &written, FALSE)) error_ = last_windows_errno();
      } else if (device && left.count() == 0) {
        cancel();
        return ETIMEDOUT;
      } else if (watch) {
        watch->check();
      }
    }
    return error_;
  }

 private:
  void cancel() {
    DWORD written = 0;
    ::CancelIoEx(file_, &place_);
    ::GetOverlappedResult(file_, &place_, &written, TRUE);
    under_way_ = false;
  }

  HANDLE file_;
  OVERLAPPED place_{};
  bool under_way_ = false;
  int error_ = 0;
};

}  // namespace

WriteOutcome write_printer_file(int fd, std::string_view bytes, std::chrono::milliseconds patience,
                                WriteWatch* watch) {
  while (!bytes.empty()) {
    DWORD written = 0;
    PrinterWrite write(handle_of(fd), bytes);
    if (const int error = write.finish(patience, watch, written)) return {error};
    if (written == 0) return {ENOSPC};
    bytes.remove_prefix(written);
  }
  return {};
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

// The printer's own handle is overlapped, so the cut goes through another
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
