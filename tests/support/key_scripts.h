// The key scripts shared by the README check, the document pictures, the fault tests and the
// web tests, read from tests/key_scripts.txt (its head says how they are written).
//
//   run_program("solocast", key_script("solocast", "worked example").whole_run(), dir.path());
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace suite_testing {

struct KeyScript {
  std::vector<std::string> steps;   // the keys typed at once once the screen has settled
  std::vector<std::string> finish;  // what ends the run from there; none where it ends itself
  // Every key of the steps and then of the finish.
  std::string whole_run() const;
};

// The script `name` of `program`. Throws std::runtime_error when the file has none, or when a
// line of it is not written as its head says.
KeyScript key_script(std::string_view program, std::string_view name);

}  // namespace suite_testing
