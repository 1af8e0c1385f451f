// The samples, the guide and the manual pages are beside the program: the
// folder the zip was unpacked into.
#include "console/windows/run.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <string>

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

}  // namespace

int run_on_windows(const Program& program, int argc, char** argv) {
  // The text on standard output and error is the same bytes as on Unix.
  ::_setmode(::_fileno(stdout), _O_BINARY);
  ::_setmode(::_fileno(stderr), _O_BINARY);
  const std::string folder = program_folder();
  const HelpPlaces places{folder, folder + "\\" + program.command + ".txt"};
  if (const std::optional<int> status = handle_command_line(program, argc, argv, places))
    return *status;
  WindowsHost host;
  return host.run_program(program, folder);
}

}  // namespace console
