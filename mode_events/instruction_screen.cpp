/*
 * Fills a cleared screen with the caller's lines, then blocks under label 10 for a key.
 */
#include "mode_events/instruction_screen.h"

#include "console/session/console.h"

namespace mode_events {

void show_instructions_and_wait(std::span<const char* const> lines) {
  console::clear_screen();
  console::print_lines(lines);
  console::line_label(10);
  console::wait_key();
}

}  // namespace mode_events
