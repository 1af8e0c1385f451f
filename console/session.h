// The running program as the console sees it: what every console statement
// does first (the break key takes effect there), and what the ending needs.
#pragma once

#include "console/screen.h"

namespace console {

// Called at the start of every console statement.
void at_statement();

// The screen model of the running program (for test drivers).
const ScreenModel& screen_model();

}  // namespace console
