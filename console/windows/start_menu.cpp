// satkit-start, the program behind the installer's Start menu entries:
// "satkit-start evtcast" runs evtcast.exe (beside it) in the user's own
// folder for the suite, %USERPROFILE%\satkit, where a standard user may write
// the data files and the printer file. The first start makes the folder and
// copies into it each sample data file it lacks; a file already there is
// never replaced, and the uninstaller leaves the folder alone: it is the
// user's.
//
// It runs the program on its own console and waits for it, so the console
// window is the program's; once the program has ended, the window waits for
// a key before it closes.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/files/user_text.h"
#include "console/files/windows_api.h"
#include "console/windows/this_program.h"
#include "console/windows/windows_host.h"

namespace {

using console::narrowed;
using console::program_folder;
using console::typed_arguments;

bool is_suite_program(const std::wstring& name) {
  const std::wstring programs = L" " + console::widened(SUITE_PROGRAMS) + L" ";
  return !name.empty() && name.find(L' ') == std::wstring::npos &&
         programs.find(L" " + name + L" ") != std::wstring::npos;
}

// The user's folder for the suite, made where it is missing; "" when it
// cannot be.
std::wstring user_folder() {
  wchar_t profile[MAX_PATH];
  const DWORD length = ::GetEnvironmentVariableW(L"USERPROFILE", profile, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return {};
  const std::wstring folder = std::wstring(profile, length) + L"\\satkit";
  if (!::CreateDirectoryW(folder.c_str(), nullptr) && ::GetLastError() != ERROR_ALREADY_EXISTS)
    return {};
  return folder;
}

// Each sample data file beside the programs that the folder lacks.
void copy_missing_samples(const std::wstring& samples, const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = ::FindFirstFileW((samples + L"\\*.DAT").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return;
  do {
    const std::wstring name = found.cFileName;
    ::CopyFileW((samples + L"\\" + name).c_str(), (folder + L"\\" + name).c_str(), TRUE);
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
}

// The program ends at the break, this one waits for it.
BOOL WINAPI outlast_the_break(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

// The program's exit status, or -1 when it could not be started.
int run_in(const std::wstring& program, const std::wstring& folder) {
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;  // the console, or the pipes of a script
  start.hStdInput = ::GetStdHandle(STD_INPUT_HANDLE);
  start.hStdOutput = ::GetStdHandle(STD_OUTPUT_HANDLE);
  start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
  PROCESS_INFORMATION process{};
  std::wstring command_line = L"\"" + program + L"\"";
  if (!::CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                        folder.c_str(), &start, &process))
    return -1;
  ::CloseHandle(process.hThread);
  ::WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 1;
  ::GetExitCodeProcess(process.hProcess, &status);
  ::CloseHandle(process.hProcess);
  return static_cast<int>(status);
}

int start(const std::vector<std::wstring>& arguments) {
  if (arguments.size() != 2 || !is_suite_program(arguments[1])) {
    console::write_user_text(
        stderr, std::string("Usage: satkit-start PROGRAM, one of: ") + SUITE_PROGRAMS + "\n");
    return 2;
  }
  const std::wstring& name = arguments[1];
  const std::wstring folder = user_folder();
  if (folder.empty()) {
    console::write_user_text(stderr, "satkit-start: no folder satkit in the user's folder\n");
    return 1;
  }
  const std::wstring samples = program_folder();
  copy_missing_samples(samples, folder);
  ::SetConsoleTitleW(name.c_str());
  ::SetConsoleCtrlHandler(outlast_the_break, TRUE);
  const int status = run_in(samples + L"\\" + name + L".exe", folder);
  if (status < 0) {
    console::write_user_text(stderr,
                             "satkit-start: " + narrowed(name) + ".exe cannot be started\n");
    return 1;
  }
  return status;
}

}  // namespace

int main() {
  const int status = start(typed_arguments());
  if (console::alone_on_its_console()) console::wait_for_a_key_to_close();
  return status;
}
