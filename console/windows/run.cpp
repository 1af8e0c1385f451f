// The samples, the guide and the manual pages are beside the program: the
// folder the zip was unpacked into.
#include "console/windows/run.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/files/paths.h"
#include "console/files/windows_api.h"
#include "console/session/command_line.h"
#include "console/windows/windows_host.h"

namespace console {
namespace {

std::string program_folder() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length =
        ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) return directory_of(narrowed(std::wstring_view(path.data(), length)));
    path.resize(path.size() * 2);
  }
}

// The arguments as typed, in UTF-8: the C runtime's own are in the ANSI code
// page, which may not hold a name typed. Alone, "/?" is the help, as Windows
// users ask for it.
std::vector<std::string> typed_arguments(int argc, char** argv) {
  std::vector<std::string> arguments(argv, argv + argc);
  int count = 0;
  if (LPWSTR* wide = ::CommandLineToArgvW(::GetCommandLineW(), &count)) {
    arguments.clear();
    for (int i = 0; i < count; ++i) arguments.push_back(narrowed(wide[i]));
    ::LocalFree(wide);
  }
  if (arguments.size() == 2 && arguments[1] == "/?") arguments[1] = "--help";
  return arguments;
}

int run_from_command_line(const Program& program, std::vector<std::string> arguments) {
  const std::string folder = program_folder();
  const HelpPlaces places{folder, folder + "\\" + program.command + ".txt"};
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  if (const std::optional<int> status =
          handle_command_line(program, static_cast<int>(arguments.size()), argv.data(), places))
    return *status;
  WindowsHost host;
  return host.run_program(program, folder);
}

}  // namespace

int run_on_windows(const Program& program, int argc, char** argv) {
  // The text on standard output and error is the same bytes as on Unix.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  const int status = run_from_command_line(program, typed_arguments(argc, argv));
  if (alone_on_its_console()) wait_for_a_key_to_close();
  return status;
}

}  // namespace console
