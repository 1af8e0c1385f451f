// The size of a terminal, in rows and columns: of the emulated screen and of the fake host's.
#pragma once

namespace suite_testing {

struct TermSize {
  int rows = 25;
  int cols = 80;
};

}  // namespace suite_testing
