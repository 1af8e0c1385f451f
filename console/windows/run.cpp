// The samples, the guide and the manual pages are beside the program: the
// folder the zip was unpacked into.
#include "console/windows/run.h"

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

#include "console/files/windows_api.h"
#include "console/session/command_line.h"
#include "console/windows/this_program.h"
#include "console/windows/windows_host.h"

namespace console {
namespace {

int run_from_command_line(const Program& program, std::vector<std::string> arguments) {
  const std::string folder = narrowed(program_folder());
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
  const int status = run_from_command_line(program, arguments_in_utf8(argc, argv));
  if (alone_on_its_console()) wait_for_a_key_to_close();
  return status;
}

}  // namespace console
