/*
 * Settles the command line first, as for --help, and only when that gives no status builds a Unix
 * host and lets it run the program.
 */
#include "console/unix/run.h"

#include "console/files/process_start.h"
#include "console/session/command_line.h"
#include "console/unix/unix_host.h"
#include "suite_paths.h"

namespace console {

int run_on_unix(const Program& program, int argc, char** argv) {
  open_closed_standard_streams();
  const HelpPlaces places{SUITE_DATA_DIR, std::string("man ") + program.command};
  if (const std::optional<int> status = handle_command_line(program, argc, argv, places))
    return *status;
  UnixHost host;
  return host.run_program(program, SUITE_DATA_DIR);
}

}  // namespace console
