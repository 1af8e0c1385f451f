// The data files and the printer file on a Windows file system: the atomic
// replace, the names in UTF-8 through the wide-character calls, backslashes,
// device names, and the Windows errors as the suite's fatal errors.
#include <gtest/gtest.h>
#include <windows.h>

#include <array>
#include <chrono>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/core/run_error.h"
#include "console/files/data_file_access.h"
#include "console/files/data_file_hint.h"
#include "console/files/data_files.h"
#include "console/files/printer.h"
#include "console/files/windows_api.h"
#include "console/io/fd_write.h"
#include "tests/support/error_number.h"

namespace console {
namespace {

using suite_testing::error_number_of;

// A fresh folder, current while the test runs.
class WindowsFolder : public testing::Test {
 protected:
  void SetUp() override {
    wchar_t temp[MAX_PATH];
    ::GetTempPathW(MAX_PATH, temp);
    // The process id keeps test programs that run side by side apart, the counter the tests within
    // one program.
    folder_ = std::wstring(temp) + L"satkit-" + std::to_wstring(::GetCurrentProcessId()) + L"-" +
              std::to_wstring(++count_);
    ASSERT_TRUE(::CreateDirectoryW(folder_.c_str(), nullptr));
    // Kept so that TearDown can step out of the test's folder: Windows does not remove a folder
    // that is some process's current one.
    wchar_t previous[MAX_PATH];
    ::GetCurrentDirectoryW(MAX_PATH, previous);
    previous_ = previous;
    ::SetCurrentDirectoryW(folder_.c_str());
  }
  void TearDown() override {
    // Comes before the deletions because Windows refuses to delete a file that is open without
    // delete sharing.
    files_.abandon_all();
    ::SetCurrentDirectoryW(previous_.c_str());
    for (const std::wstring& name : entries()) {
      // DeleteFileW fails on a read-only file such as LOCKED.DAT, so the attribute is cleared
      // first.
      const std::wstring path = folder_ + L"\\" + name;
      ::SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
      // DeleteFileW also fails on a folder, which is how sub or FOLDER.DAT gets to remove_folder.
      if (!::DeleteFileW(path.c_str())) remove_folder(path);
    }
    ::RemoveDirectoryW(folder_.c_str());
  }

  // Clears one level only: RemoveDirectoryW takes just an empty folder, so one with subfolders of
  // its own would stay. DeleteFileW merely fails on the "." and ".." entries.
  static void remove_folder(const std::wstring& path) {
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((path + L"\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
      do ::DeleteFileW((path + L"\\" + found.cFileName).c_str());
      while (::FindNextFileW(search, &found));
      ::FindClose(search);
    }
    ::RemoveDirectoryW(path.c_str());
  }

  // Lists files and folders alike, so a leftover temporary shows up when a test compares the
  // result with a one-name list.
  std::vector<std::wstring> entries() const {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW found;
    const HANDLE search = ::FindFirstFileW((folder_ + L"\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
      const std::wstring name = found.cFileName;
      if (name != L"." && name != L"..") names.push_back(name);
    } while (::FindNextFileW(search, &found));
    ::FindClose(search);
    return names;
  }

  // Calls Windows directly, so a test's starting content does not depend on the code under test. A
  // relative name lands in the test's folder, which is current.
  static void write(const std::wstring& name, const std::string& bytes) {
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    ::CloseHandle(file);
  }

  static std::string read(const std::wstring& name) {
    // Sharing for writing as well lets a test read PRINTER.TXT while a Printer still has it open.
    const HANDLE file =
        ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                      OPEN_EXISTING, 0, nullptr);
    // A marker instead of an empty string keeps a missing file apart from an empty one in a failed
    // comparison.
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    // One read of at most 65536 bytes; a longer file would come back cut.
    std::string bytes(1 << 16, '\0');
    DWORD got = 0;
    ::ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &got, nullptr);
    ::CloseHandle(file);
    return bytes.substr(0, got);
  }

  // One whole round on file number 1. An error thrown by a step skips the steps after it and
  // reaches the caller.
  void rewrite(const Text& name, const Value& value) {
    files_.open_output(1, name);
    files_.write_fields(1, {value});
    files_.close(1);
  }

  // Declared before files_, whose initializer uses it: members are built in the order of their
  // declaration.
  struct MissingFiles : FileEvents {
    void data_file_missing(const std::string& name) override { missing = name; }
    std::string missing;
  } events_;
  DataFiles files_{events_};
  std::wstring folder_;
  std::wstring previous_;
  // Static because GoogleTest builds a new fixture object for each test; a plain member would
  // start at 0 every time.
  static inline int count_ = 0;
};

TEST_F(WindowsFolder, ARewriteReplacesTheFileWholeAndLeavesNoTemporary) {
  write(L"PHASE.DAT", "-5\r\n");
  rewrite("PHASE.DAT", Real64(12));
  EXPECT_EQ(read(L"PHASE.DAT"), "12\r\n");
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"PHASE.DAT"});
}

// The file is written under its UTF-8 name and looked up by its UTF-16 one, so both must mean the
// same file. The content must not be converted: \xb0 alone is not valid UTF-8, yet it has to come
// back unchanged.
TEST_F(WindowsFolder, ANameInUtf8IsTheWideName) {
  rewrite("M\xc3\x9cLLER.DAT", Text("\xb0"));  // MÜLLER.DAT; the byte 248 kept as it is
  EXPECT_EQ(read(L"M\u00dcLLER.DAT"), "\"\xb0\"\r\n");
  files_.open_input(2, "M\xc3\x9cLLER.DAT");
  Text value;
  files_.read_fields(2, {&value});
  EXPECT_EQ(value, "\xb0");
}

// Notepad's "Unicode": UTF-16 little-endian after a byte order mark.
TEST_F(WindowsFolder, AFileSavedAsUnicodeIsReadAsItsText) {
  const std::wstring text = L"-7,M\u00dcLLER ON\r\n";
  std::string bytes = "\xFF\xFE";
  for (const wchar_t unit : text) bytes += std::string{static_cast<char>(unit), '\0'};
  write(L"EVTCAST.DAT", bytes);
  Real64 correction = 0;
  Text name;
  files_.open_input(1, "EVTCAST.DAT");
  files_.read_fields(1, {&correction, &name});
  files_.close(1);
  EXPECT_EQ(correction, -7);
  EXPECT_EQ(name, "M\x9aLLER ON");  // in code page 437
}

// One file is written through a backslash and one through a slash; both are read back through a
// backslash, so both separators must lead to the same folder.
TEST_F(WindowsFolder, BackslashesAndSlashesNameASubfolder) {
  ASSERT_TRUE(::CreateDirectoryW(L"sub", nullptr));
  rewrite("sub\\PHASE.DAT", Real64(1));
  rewrite("sub/EVTCAST.DAT", Real64(2));
  EXPECT_EQ(read(L"sub\\PHASE.DAT"), "1\r\n");
  EXPECT_EQ(read(L"sub\\EVTCAST.DAT"), "2\r\n");
}

// Each open has a number of its own, so no check depends on the state in which a failed open
// leaves its number.
TEST_F(WindowsFolder, FailuresAreTheSuitesErrors) {
  write(L"LOCKED.DAT", "old\r\n");
  ::SetFileAttributesW(L"LOCKED.DAT", FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(error_number_of([&] { files_.open_output(1, "LOCKED.DAT"); }), err::permission_denied);
  EXPECT_EQ(error_number_of([&] { files_.open_input(2, "NOFOLDER\\PHASE.DAT"); }),
            err::path_not_found);
  // Must stay between the two opens: a missing folder reports no missing file, while the next
  // open, in a folder that exists, does.
  EXPECT_EQ(events_.missing, "");
  EXPECT_EQ(error_number_of([&] { files_.open_input(3, "PHASE.DAT"); }), err::file_not_found);
  EXPECT_EQ(events_.missing, "PHASE.DAT");
  EXPECT_EQ(error_number_of([&] { files_.open_input(4, "NUL"); }), err::path_file_access_error);
  ASSERT_TRUE(::CreateDirectoryW(L"FOLDER.DAT", nullptr));
  EXPECT_EQ(error_number_of([&] { files_.open_input(5, "FOLDER.DAT"); }),
            err::path_file_access_error);
  EXPECT_EQ(read(L"LOCKED.DAT"), "old\r\n");
}

// Another program that holds the file without sharing it is waited for a
// moment, then the rewrite fails with the old file whole and no temporary.
TEST_F(WindowsFolder, AFileAnotherProgramHoldsIsWaitedForThenRefused) {
  write(L"PHASE.DAT", "-5\r\n");
  // Share mode 0 keeps every other open out while this handle lives, even one from the same
  // process.
  const HANDLE held =
      ::CreateFileW(L"PHASE.DAT", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_number_of([&] { rewrite("PHASE.DAT", Real64(12)); }), err::permission_denied);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  ::CloseHandle(held);
  // Read only after the handle is closed; before that, read() could not open the file and would
  // return "<missing>".
  EXPECT_EQ(read(L"PHASE.DAT"), "-5\r\n");
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"PHASE.DAT"});
}

TEST_F(WindowsFolder, ThePrinterAppendsToPrinterTxt) {
  FileEvents no_events;
  for (int run = 0; run < 2; ++run) {
    Printer printer(no_events);
    printer.write("RUN");
    printer.end_line();
    printer.release();
  }
  EXPECT_EQ(read(L"PRINTER.TXT"), "RUN\r\nRUN\r\n");
  EXPECT_EQ(entries(), std::vector<std::wstring>{L"PRINTER.TXT"});
}

// A folder whose path is longer than the 260 characters of old, where
// Windows allows one (the programs declare themselves long-path aware; on
// Windows 10 and 11 long paths are enabled in the registry): a data file
// rewritten there, the printer file, and the folder a hint names.
TEST_F(WindowsFolder, AFolderPathOver260CharactersWorks) {
  std::vector<std::wstring> folders{folder_};
  while (folders.back().size() <= 300) {
    folders.push_back(folders.back() + L"\\" + std::wstring(100, L'x'));
    ASSERT_TRUE(::CreateDirectoryW(folders.back().c_str(), nullptr));
  }
  if (!::SetCurrentDirectoryW(folders.back().c_str()))
    GTEST_SKIP() << "this Windows allows no folder path of " << folders.back().size();
  write(L"PHASE.DAT", "-5\r\n");
  rewrite("PHASE.DAT", Real64(12));
  FileEvents no_events;
  Printer printer(no_events);
  printer.write("LONG");
  printer.end_line();
  printer.release();
  const std::string current = current_folder();
  EXPECT_EQ(read(L"PHASE.DAT"), "12\r\n");
  EXPECT_EQ(read(L"PRINTER.TXT"), "LONG\r\n");
  ::DeleteFileW(L"PHASE.DAT");
  ::DeleteFileW(L"PRINTER.TXT");
  ::SetCurrentDirectoryW(folder_.c_str());
  EXPECT_EQ(widened(current), folders.back());
  for (auto folder = folders.rbegin(); folder + 1 != folders.rend(); ++folder)
    ::RemoveDirectoryW(folder->c_str());
}

// A print-out under way keeps another program's print-out waiting, not a
// reader of the file: the lock covers no byte of the text.
TEST_F(WindowsFolder, APrintOutUnderWayHoldsTheOthersBack) {
  FileEvents no_events;
  Printer first(no_events);
  Printer second(no_events, std::chrono::milliseconds(50));
  first.write("FIRST");
  first.end_line();
  EXPECT_EQ(read(L"PRINTER.TXT"), "FIRST\r\n");
  EXPECT_EQ(error_number_of([&] { second.write("SECOND"); }), err::device_timeout);
  first.end_print_out();
  second.write("SECOND");
  second.end_print_out();
  EXPECT_EQ(read(L"PRINTER.TXT"), "FIRST\r\nSECOND");
}

// A print-out cut short is taken back, though the printer's own handle only
// appends, and the lock is free at once.
TEST_F(WindowsFolder, APrintOutCutShortIsTakenBack) {
  write(L"PRINTER.TXT", "earlier\r\n");
  FileEvents no_events;
  Printer first(no_events);
  first.write("HALF");
  first.end_line();
  first.abandon();
  EXPECT_EQ(read(L"PRINTER.TXT"), "earlier\r\n");
  Printer second(no_events, std::chrono::milliseconds(0));
  second.write("NEXT");
  second.release();
  EXPECT_EQ(read(L"PRINTER.TXT"), "earlier\r\nNEXT");
}

// The break ends a wait for another program's print-out (the host's watch
// throws), as it ends a stalled write.
TEST_F(WindowsFolder, TheWatchEndsAWaitForThePrinterLock) {
  struct Break {};
  struct BreakAtOnce : WriteWatch {
    // With no descriptor and no time limit to end the wait, the exception can come only from a
    // check() made while second waits for the lock.
    std::array<int, 2> watched() override { return {-1, -1}; }
    int check_within_ms() override { return -1; }
    void check() override { throw Break{}; }
  } watch;
  FileEvents no_events;
  Printer first(no_events);
  Printer second(no_events, Printer::default_patience, &watch);  // patient for the usual 5 s
  first.write("FIRST");
  const auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(second.write("SECOND"), Break);
  // Far below the 5 s of patience, so a wait that ran to its timeout would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

// A user folder such as C:\Users\Jürgen: the hint and --help find the
// samples there and name the folder in UTF-8.
TEST_F(WindowsFolder, TheHintsFindFilesInAFolderWithAnAccent) {
  ASSERT_TRUE(::CreateDirectoryW(L"J\u00fcrgen", nullptr));
  write(L"J\u00fcrgen\\EVTCAST.DAT", "1\r\n");
  EXPECT_TRUE(is_regular_file("J\xc3\xbcrgen\\EVTCAST.DAT"));
  // Existing is not enough: a folder and a device name are both refused.
  EXPECT_FALSE(is_regular_file("J\xc3\xbcrgen"));
  EXPECT_FALSE(is_regular_file("NUL"));
  ::SetCurrentDirectoryW(L"J\u00fcrgen");
  // Taken into a variable so that the test's folder is current again before the result is checked.
  const std::string current = current_folder();
  ::SetCurrentDirectoryW(folder_.c_str());
  EXPECT_TRUE(current.ends_with("\\J\xc3\xbcrgen")) << current;
}

// A sharing violation becomes EACCES, in line with the permission_denied expected when another
// program holds the file.
TEST(WindowsErrors, EachKindHasItsErrno) {
  EXPECT_EQ(errno_of_windows_error(ERROR_SHARING_VIOLATION), EACCES);
  EXPECT_EQ(errno_of_windows_error(ERROR_DISK_FULL), ENOSPC);
  EXPECT_EQ(errno_of_windows_error(ERROR_PATH_NOT_FOUND), ENOTDIR);
  EXPECT_EQ(errno_of_windows_error(ERROR_BROKEN_PIPE), EPIPE);
  EXPECT_EQ(errno_of_windows_error(ERROR_INVALID_FUNCTION), EIO);
}

// The sample mixes characters of one, two, three and four UTF-8 bytes. The last, U+1F600, needs a
// surrogate pair, so 11 bytes become 6 UTF-16 units and must turn back into the same 11.
TEST(WindowsText, Utf8AndUtf16BothWays) {
  const std::string utf8 = "\xc3\x9c \xe2\x95\x94 \xf0\x9f\x98\x80";
  EXPECT_EQ(widened(utf8), std::wstring(L"\u00dc \u2554 \U0001F600"));
  EXPECT_EQ(narrowed(widened(utf8)), utf8);
}

}  // namespace
}  // namespace console
