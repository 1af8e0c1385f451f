// The instruction screen both predictors open with.
#pragma once

#include <span>

namespace mode_events {

// Clears the screen, shows the lines and waits for any key, at the label both
// programs give that wait.
void show_instructions_and_wait(std::span<const char* const> lines);

}  // namespace mode_events
