// Where the source folder is, apart from the child processes: the Windows build's test
// folders (TempDir::copy_samples) find it too.
#include <cstdlib>
#include <filesystem>

#include "tests/support/child_process.h"

namespace suite_testing {

std::filesystem::path suite_source() {
  const char* dir = std::getenv("SUITE_SOURCE");
  return (dir != nullptr && *dir != '\0') ? std::filesystem::path(dir)
                                          : std::filesystem::path(SUITE_DEFAULT_SOURCE);
}

}  // namespace suite_testing
