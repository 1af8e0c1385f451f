// The programs' command line: only --help and --version; they take no
// arguments for their work.
#pragma once

#include <optional>
#include <string>

#include "console/session/host.h"

namespace console {

struct Program;

// Where --help sends the user, as the host has them: the folder of the
// installed samples and guide, and the command that shows the manual page.
struct HelpPlaces {
  std::string data_folder;
  std::string manual_page;  // "man evtcast"
};

// The status to exit with when the command line is not a plain start:
// 0 after --help or --version, 1 when that text could not be written,
// 2 for a wrong argument (named on standard error).
std::optional<int> handle_command_line(const Program& program, int argc, char** argv,
                                       const HelpPlaces& places);

// A host that runs a program as a command: a data file the run did not find is
// named on standard error after the end, with the sample in `sample_folder`.
class CommandHost : public Host {
 public:
  void data_file_missing(const std::string& name) override { missing_data_file_ = name; }
  // Runs the session and gives the hint; returns the exit status.
  int run_program(const Program& program, const std::string& sample_folder);

 private:
  std::string missing_data_file_;
};

}  // namespace console
