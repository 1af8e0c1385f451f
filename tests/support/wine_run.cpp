/*
 * Finds the bin folder through the environment, read anew on each call, and the script under the
 * source tree.
 */
#include "tests/support/wine_run.h"

#include <cstdlib>

#include "tests/support/child_process.h"

namespace suite_testing {

std::filesystem::path windows_bin() {
  const char* bin = std::getenv("SUITE_WINDOWS_BIN");
  return bin ? std::filesystem::path(bin) : std::filesystem::path();
}

std::string wine_run() {
  return (suite_source() / "scripts" / "wine-run").string();
}

}  // namespace suite_testing
