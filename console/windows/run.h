// How a program starts on a Windows host: its command line, then one session
// on the console (or the pipes) it was given.
#pragma once

#include "console/session/program.h"

namespace console {

// Returns the exit status.
int run_on_windows(const Program& program, int argc, char** argv);

}  // namespace console
