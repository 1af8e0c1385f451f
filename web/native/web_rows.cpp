// Prints the 25 rows a native program shows on an 80 x 25 pseudo-terminal
// after a key script, one row a line (trailing blanks trimmed), for the
// browser tests to compare the page's screen with.
//
//   web_rows [--file NAME=TEXT]... [--copy NAME=PATH]... PROGRAM STEP...
//
// The program runs in a fresh folder holding the samples (and the files
// given); each STEP is the bytes of keys typed at once, sent once the screen
// has settled after the step before. --copy copies a file of the folder
// (the printer file LPT1, a rewritten data file) to PATH after the run.
#include <cstdio>
#include <exception>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/proc_stat.h"
#include "tests/support/pty_session.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace suite_testing;

constexpr auto kQuiet = 50ms;
// The ending after an error or a break takes no key for its first half second.
constexpr auto kEndingPause = 600ms;
constexpr std::string_view kEndingPrompt = "Hit any key to return to system";

struct Script {
  std::string program;
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::pair<std::string, std::string>> copies;
  std::vector<std::string> steps;
};

Script parse(int argc, char** argv) {
  Script script;
  int i = 1;
  for (; i + 1 < argc && std::string_view(argv[i]).starts_with("--"); i += 2) {
    const std::string_view option = argv[i];
    const std::string_view value = argv[i + 1];
    const std::size_t equals = value.find('=');
    const std::pair<std::string, std::string> named{value.substr(0, equals),
                                                    value.substr(equals + 1)};
    if (option == "--copy") {
      script.copies.push_back(named);
    } else if (option == "--file") {
      script.files.push_back(named);
    } else {
      throw std::runtime_error("unknown option " + std::string(option));
    }
  }
  if (i >= argc)
    throw std::runtime_error(
        "usage: web_rows [--file NAME=TEXT]... [--copy NAME=PATH]... PROGRAM STEP...");
  script.program = argv[i++];
  script.steps.assign(argv + i, argv + argc);
  return script;
}

bool shows(const PtySession& term, std::string_view text) {
  for (const std::string& row : term.rows())
    if (row.find(text) != std::string::npos) return true;
  return false;
}

void settle(PtySession& term) {
  // On a busy machine a program may go quiet while still at work: the step is
  // over once it also sleeps (waiting for a key, or in the ending's pause).
  do {
    term.settle(kQuiet);
  } while (term.running() && blocked_in(term.pid()).empty());
  if (term.running() && shows(term, kEndingPrompt)) {
    std::this_thread::sleep_for(kEndingPause);
    term.settle(kQuiet);
  }
  if (!term.running()) term.wait_exit();
}

}  // namespace

int main(int argc, char** argv) try {
  const Script script = parse(argc, argv);
  TempDir dir;
  dir.copy_samples();
  for (const auto& [name, text] : script.files) dir.write_file(name, text);
  PtySession term({script.program}, dir.path());
  term.pump(2s);
  settle(term);
  for (const std::string& step : script.steps) {
    if (!term.running()) break;
    term.send(step);
    settle(term);
  }
  for (const std::string& row : term.rows()) std::printf("%s\n", row.c_str());
  for (const auto& [name, path] : script.copies) {
    std::ofstream copy(path, std::ios::binary);
    if (dir.exists(name)) copy << dir.read_file(name);
  }
  return 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "web_rows: %s\n", error.what());
  return 1;
}
