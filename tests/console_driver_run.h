// Running tests/console_driver, the console put through named scripts, from the terminal and
// ending tests.
//
//   TempDir dir;
//   PtySession term(driver_command("answer", dir.file("dump")), dir.path());
//   RunResult run = run_command(driver_command("wait"), "", dir.path());
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/answer_edits.h"
#include "tests/support/child_process.h"

namespace suite_testing {

// The driver's command line for `scenario`; with `dump`, the file where the scenario leaves
// what it found (the screen model, the answer read).
inline std::vector<std::string> driver_command(const std::string& scenario,
                                               const std::filesystem::path& dump = {}) {
  std::vector<std::string> argv{"/usr/bin/env", "CONSOLE_DRIVER_SCENARIO=" + scenario};
  if (!dump.empty()) argv.push_back("CONSOLE_DRIVER_DUMP=" + dump.string());
  argv.push_back((suite_bin() / "console_driver").string());
  return argv;
}

// The same run under /bin/sh with `redirections` ("</dev/null", ">out") applied.
inline std::vector<std::string> driver_shell_command(const std::string& scenario,
                                                     const std::string& redirections) {
  return {"/bin/sh", "-c",
          "exec env CONSOLE_DRIVER_SCENARIO=" + scenario + " '" +
              (suite_bin() / "console_driver").string() + "' " + redirections};
}

// The driver's module name as the error messages show it.
inline const std::string kDriverModule = "DRIVER  ";
inline const std::string kHitAnyKey = "Hit any key to return to system";

}  // namespace suite_testing
