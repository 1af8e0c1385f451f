// The process's signals while a program runs on a Unix host. The handlers only
// set flags, wake the key wait, or restore the terminal with async-signal-safe
// calls: SIGINT is the break key, SIGWINCH a resize, SIGTSTP gives the terminal
// back and stops, SIGCONT asks for the screen again, and every signal whose
// default action ends the process restores the terminal, removes the
// temporary of a save in progress and takes back a print-out cut short first.
#pragma once

#include <string_view>

#include "console/session/host.h"

namespace console {

class TerminalModes;

namespace signals {

// Installs every handler; each one writes a byte to wake_fd to end a wait.
void install(int wake_fd);
// What a handler writes to terminal_fd and the modes it restores before the
// process stops or dies; empty bytes or null modes restore nothing.
void set_restore_sequence(int terminal_fd, std::string_view bytes);
void watch_modes(const TerminalModes* first, const TerminalModes* second);
// The flags the handlers set since the last call.
HostEvents take_events();
// Whether SIGINT came since the last take_events(); the flag stays set.
bool break_pending();
// The program has ended: nothing is left to restore from a handler.
void forget_terminal();

}  // namespace signals
}  // namespace console
