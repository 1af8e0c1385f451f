#include "console/session/command_line.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "console/files/data_file_hint.h"
#include "console/files/paths.h"
#include "console/io/fd_write.h"
#include "console/screen/terminal_view.h"
#include "console/session/console.h"

namespace console {
namespace {

// The data file and the guide, each only as far as it is there to see: a
// build run from its tree has no sample installed.
void print_file_help(const Program& program, const std::string& data_folder) {
  if (program.data_file) {
    std::printf("Data file: %s, looked up in the current directory.\n", program.data_file);
    const std::string sample = path_in(data_folder, program.data_file);
    if (is_regular_file(sample)) std::printf("A sample to copy: %s\n", sample.c_str());
  }
  if (!program.guide) return;
  const std::string guide = path_in(data_folder, program.guide);
  if (is_regular_file(guide)) std::printf("Guide: %s\n", guide.c_str());
}

void print_help(const Program& program, const HelpPlaces& places) {
  std::printf(
      "Usage: %s [--help | --version]\n%s\n\n"
      "It runs on an %s (or larger) terminal and takes no arguments for its work.\n"
      "Ctrl-C is the break key. Exit status: 0 normal end, 1 fatal error, 130 break,\n"
      "2 for a wrong argument.\n"
      "See the manual page: %s\n",
      program.command, program.summary, minimum_window_text().c_str(), places.manual_page.c_str());
  print_file_help(program, places.data_folder);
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
    print_help(program, places);
    return status_after_writing(program.command);
  }
  if (argc == 2 && arg == "--version") {
    std::printf("%s %s\n", program.command, SUITE_VERSION);
    return status_after_writing(program.command);
  }
  // The first argument that is wrong: an option followed by anything blames what follows.
  const char* wrong = is_option(arg) ? argv[2] : argv[1];
  std::fprintf(stderr, "%s: unexpected argument '%s' (try '%s --help')\n", program.command,
               shown_escaped(wrong).c_str(), program.command);
  return 2;
}

int CommandHost::run_program(const Program& program, const std::string& sample_folder) {
  const int status = run_session(*this, program);
  if (!missing_data_file_.empty())
    hint_missing_data_file(program.command, missing_data_file_, sample_folder);
  return status;
}

}  // namespace console
