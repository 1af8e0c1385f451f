// Every program's main on a Windows host. The build compiles it once for each
// program, naming the program it runs (SUITE_PROGRAM).
#include "console/session/program.h"
#include "console/windows/run.h"

namespace SUITE_PROGRAM {
extern const console::Program program;
}

int main(int argc, char** argv) {
  return console::run_on_windows(SUITE_PROGRAM::program, argc, argv);
}
