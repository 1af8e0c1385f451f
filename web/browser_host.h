// The page as the console's host (browser_host.cpp).
#pragma once

#include "console/session/program.h"

namespace console {

// Runs `program` in one session on the page and tells the page how it ended;
// returns the exit status.
int run_in_page(const Program& program);

}  // namespace console
