// The programs' command line: only --help and --version; they take no
// arguments for their work.
#pragma once

#include <optional>

namespace console {

struct Program;

// The status to exit with when the command line is not a plain start:
// 0 after --help or --version, 1 when that text could not be written,
// 2 for a wrong argument (named on standard error).
std::optional<int> handle_command_line(const Program& program, int argc, char** argv);

}  // namespace console
