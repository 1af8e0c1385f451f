// lptpdf's calls of the Windows file system: every name goes through the
// wide-character calls, every failure through the errno table. The PDF's
// temporary and a claimed name are marked for deletion until the PDF takes
// its name, so a run that ends first, however it ends, leaves neither.
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>

#include "console/files/paths.h"
#include "console/files/printer_file.h"
#include "console/files/windows_api.h"
#include "lptpdf/file_access.h"

namespace lptpdf {
namespace {

using console::handle_of;

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// -1, with errno for the Windows error.
std::int64_t failed_call() {
  errno = console::last_windows_errno();
  return -1;
}

OVERLAPPED place_at(std::int64_t at) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(at);
  place.OffsetHigh = static_cast<DWORD>(at >> 32);
  return place;
}

// Ends the run with the break's status at once: the system closes its files,
// which removes the temporary and the claim, marked for deletion.
BOOL WINAPI on_control_event(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  ::TerminateProcess(::GetCurrentProcess(), 130);
  return TRUE;
}

}  // namespace

const char* const manual_page = "lptpdf.txt, beside lptpdf.exe";

// A standard handle that is missing keeps its descriptor taken in the C
// library, so no file lptpdf opens gets it.
std::vector<std::string> start_process(int argc, char** argv) {
  for (const int fd : {0, 1, 2}) ::_setmode(fd, _O_BINARY);
  ::SetConsoleCtrlHandler(on_control_event, TRUE);
  std::vector<std::string> arguments = console::arguments_in_utf8(argc, argv);
  if (!arguments.empty()) arguments.erase(arguments.begin());
  return arguments;
}

bool error_is_terminal() {
  DWORD mode = 0;
  return ::GetConsoleMode(::GetStdHandle(STD_ERROR_HANDLE), &mode) != 0;
}

std::string pdf_name_for(const std::string& input) {
  const std::string name = console::base_name(input);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return input + ".pdf";
  return console::directory_prefix(input) + name.substr(0, dot) + ".pdf";
}

// The file system's own comparison, which ignores case.
bool is_printer_file_name(const std::string& base_name) {
  const std::wstring name = console::widened(base_name);
  const std::wstring printer = console::widened(console::printer_file_name);
  return ::CompareStringOrdinal(name.data(), static_cast<int>(name.size()), printer.data(),
                                static_cast<int>(printer.size()), TRUE) == CSTR_EQUAL;
}

bool exists(const std::string& path) {
  return ::GetFileAttributesW(console::widened(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  WIN32_FIND_DATAW found{};
  const HANDLE listing = ::FindFirstFileW(console::widened(folder + "\\*").c_str(), &found);
  if (listing == INVALID_HANDLE_VALUE) return names;
  do {
    const std::wstring_view name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(console::narrowed(name));
  } while (::FindNextFileW(listing, &found));
  ::FindClose(listing);
  return names;
}

int open_input_file(const std::string& name, bool rewrite, int& error) {
  const std::wstring wide = console::widened(name);
  const HANDLE file =
      ::CreateFileW(wide.c_str(), GENERIC_READ | (rewrite ? GENERIC_WRITE : 0), kShareAll, nullptr,
                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    error = console::last_windows_errno();
    const DWORD attributes = ::GetFileAttributesW(wide.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
      error = EISDIR;
    return -1;
  }
  const int fd = console::descriptor_of(file, rewrite ? _O_RDWR : _O_RDONLY);
  error = fd < 0 ? EMFILE : 0;
  return fd;
}

void close_file(int fd) {
  ::_close(fd);
}

// A pipe whose writer has gone has ended.
std::int64_t read_next(int fd, char* block, std::size_t size) {
  DWORD got = 0;
  if (::ReadFile(handle_of(fd), block, static_cast<DWORD>(size), &got, nullptr)) return got;
  return ::GetLastError() == ERROR_BROKEN_PIPE ? 0 : failed_call();
}

std::int64_t read_at(int fd, char* block, std::size_t size, std::int64_t at) {
  OVERLAPPED place = place_at(at);
  DWORD got = 0;
  if (::ReadFile(handle_of(fd), block, static_cast<DWORD>(size), &got, &place)) return got;
  return ::GetLastError() == ERROR_HANDLE_EOF ? 0 : failed_call();
}

int write_at(int fd, std::string_view bytes, std::int64_t at) {
  for (std::size_t put = 0; put < bytes.size();) {
    OVERLAPPED place = place_at(at + static_cast<std::int64_t>(put));
    DWORD written = 0;
    if (!::WriteFile(handle_of(fd), bytes.data() + put, static_cast<DWORD>(bytes.size() - put),
                     &written, &place))
      return console::last_windows_errno();
    if (written == 0) return ENOSPC;
    put += written;
  }
  return 0;
}

int cut_file(int fd, std::int64_t length) {
  FILE_END_OF_FILE_INFO end{};
  end.EndOfFile.QuadPart = length;
  return ::SetFileInformationByHandle(handle_of(fd), FileEndOfFileInfo, &end, sizeof end)
             ? 0
             : console::last_windows_errno();
}

int sync_file(int fd) {
  return ::FlushFileBuffers(handle_of(fd)) ? 0 : console::last_windows_errno();
}

// ---- Claims -----------------------------------------------------------------

// No other program may open the claim while it is held: it is open with no
// sharing, and marked for deletion.
int Claim::take(const std::string& name) {
  const HANDLE file = ::CreateFileW(console::widened(name).c_str(), GENERIC_WRITE | DELETE, 0,
                                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return console::last_windows_errno();
  if (!console::mark_for_deletion(file, true)) {
    const int error = console::last_windows_errno();
    ::CloseHandle(file);
    ::DeleteFileW(console::widened(name).c_str());
    return error;
  }
  const int fd = console::descriptor_of(file, _O_WRONLY);
  if (fd < 0) return EMFILE;
  name_ = name;
  fd_ = fd;
  return 0;
}

void Claim::hand_over() {
  console::mark_for_deletion(handle_of(fd_), false);
  ::_close(fd_);
  fd_ = -1;
}

void Claim::keep() {
  kept_ = true;
}

Claim::~Claim() {
  if (kept_ || name_.empty()) return;
  if (fd_ >= 0) {
    ::_close(fd_);
  } else {
    ::DeleteFileW(console::widened(name_).c_str());
  }
}

// Opening it with no sharing fails while any program has it open; marked
// through that handle, it is the very file looked at that goes.
bool remove_if_abandoned(const std::string& path) {
  const console::Handle file(::CreateFileW(console::widened(path).c_str(),
                                           DELETE | FILE_READ_ATTRIBUTES, 0, nullptr, OPEN_EXISTING,
                                           FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  return file.valid() && ::GetFileType(file.get()) == FILE_TYPE_DISK &&
         ::GetFileInformationByHandle(file.get(), &info) &&
         !(info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)) &&
         info.nFileSizeHigh == 0 && info.nFileSizeLow == 0 &&
         console::mark_for_deletion(file.get(), true);
}

}  // namespace lptpdf
