// The console's control events while a program runs. Ctrl-C reaches the
// program as a key where its keys come from the console; elsewhere (keys from
// a pipe) it comes as an event, as Ctrl-Break always does: both are the break
// key. Closing the window, logging off and shutting down restore the console
// and end the program, as the system then requires.
#pragma once

#include <windows.h>

#include <string_view>

namespace console {

class ConsoleModes;

namespace control_handler {

// Installs the handler; it sets `wake` to end a wait for keys.
void install(HANDLE wake, const ConsoleModes* modes, HANDLE screen);
void uninstall();
// What the handler writes to the screen before the program ends with the window.
void set_restore_sequence(std::string_view bytes);
// Whether a break came since the last call.
bool take_break();
// Whether a break came and has not been taken.
bool break_pending();

}  // namespace control_handler
}  // namespace console
