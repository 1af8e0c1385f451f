/*
 * Answers --help and --version, refuses any other argument, and runs a program's session as a
 * command. handle_command_line gives no value for a plain start and an exit status otherwise, so
 * its caller must look at the result before starting a session. In the run itself, the host
 * callback data_file_missing stores a name, and run_program reads it once the session has
 * returned.
 */
#include "console/session/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "console/files/data_file_hint.h"
#include "console/files/paths.h"
#include "console/files/user_text.h"
#include "console/io/fd_write.h"
#include "console/screen/terminal_view.h"
#include "console/session/console.h"

namespace console {
namespace {

// The data file and the guide, each only as far as it is there to see: a
// build run from its tree has no sample installed.
std::string file_help(const Program& program, const std::string& data_folder) {
  std::string help;
  // Either name may be null. Without a data file the guide line can still appear, and without both
  // the result is empty, so help_text appends nothing.
  if (program.data_file) {
    help +=
        std::string("Data file: ") + program.data_file + ", looked up in the current directory.\n";
    const std::string sample = path_in(data_folder, program.data_file);
    if (is_regular_file(sample)) help += "A sample to copy: " + sample + "\n";
  }
  if (!program.guide) return help;
  const std::string guide = path_in(data_folder, program.guide);
  if (is_regular_file(guide)) help += "Guide: " + guide + "\n";
  return help;
}

std::string help_text(const Program& program, const HelpPlaces& places) {
  std::string help = std::string("Usage: ") + program.command + " [--help | --version]\n";
  help += std::string(program.summary) + "\n\n";
  help += "It runs on an " + minimum_window_text() +
          " (or larger) terminal and takes no arguments for its work.\n";
  help +=
      "Ctrl-C is the break key. Exit status: 0 normal end, 1 fatal error, 130 break,\n"
      "2 for a wrong argument.\n";
  help += "See the manual page: " + places.manual_page + "\n";
  return help + file_help(program, places.data_folder);
}

bool is_option(std::string_view arg) {
  return arg == "--help" || arg == "--version";
}

}  // namespace

std::optional<int> handle_command_line(const Program& program, int argc, char** argv,
                                       const HelpPlaces& places) {
  if (argc < 2) return std::nullopt;
  const std::string_view arg = argv[1];
  if (argc == 2 && arg == "--help") {
    write_user_text(stdout, help_text(program, places));
    return status_after_writing(program.command);
  }
  if (argc == 2 && arg == "--version") {
    write_user_text(stdout, std::string(program.command) + " " + SUITE_VERSION + "\n");
    return status_after_writing(program.command);
  }
  // The first argument that is wrong: an option followed by anything blames what follows.
  const char* wrong = is_option(arg) ? argv[2] : argv[1];
  // With "--help x", argc is 3, so neither branch above applies and x is blamed; with "x --help",
  // x itself is. Reading argv[2] is within bounds because a lone option has already returned.
  write_user_text(stderr, std::string(program.command) + ": unexpected argument '" +
                              shown_escaped(wrong) + "' (try '" + program.command + " --help')\n");
  return 2;
}

int CommandHost::run_program(const Program& program, const std::string& sample_folder) {
  const int status = run_session(*this, program);
  // An empty name means that no missing file was reported. A later report overwrites an earlier
  // one, so the hint names the last. The exit status stays that of the session.
  if (!missing_data_file_.empty())
    hint_missing_data_file(program.command, missing_data_file_, sample_folder);
  return status;
}

}  // namespace console
