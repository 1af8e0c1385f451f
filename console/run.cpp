// How every program starts on a Unix host.
#include "console/command_line.h"
#include "console/console.h"
#include "console/unix_host.h"

namespace console {

int run(const Program& program, int argc, char** argv) {
  if (const std::optional<int> status = handle_command_line(program, argc, argv)) return *status;
  UnixHost host;
  return run_session(host, program);
}

}  // namespace console
