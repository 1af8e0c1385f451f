// The modes of the host's terminals, changed once and restored from one place.
// Only what the session needs of each terminal is changed: the one the keys
// come from stops cooking and echoing them; the one the screen is drawn on
// stops translating output; a terminal that is only a screen keeps ISIG, so
// Ctrl-C typed there is still the break key (SIGINT).
#pragma once

#include <termios.h>

namespace console {

enum class TerminalRole {
  keys,            // keys are read from it, the screen goes elsewhere
  screen,          // the screen is drawn on it, keys come from elsewhere
  keys_and_screen  // the usual case: one terminal for both
};

class TerminalModes {
 public:
  // Takes the modes of fd if it is a terminal.
  explicit TerminalModes(int fd);
  void enter(TerminalRole role);
  // Enters the same modes again (after the terminal was given back for a stop).
  void reenter();
  // Gives the terminal its modes back. Output still on its way is waited for
  // (Drain::output) or left behind (Drain::no, for a terminal that takes
  // nothing); either way keys typed ahead and never read are dropped, so that
  // they do not reach the shell.
  enum class Drain { output, no };
  void restore(Drain drain = Drain::output);
  // Safe from a signal handler; keys typed ahead stay.
  void restore_from_signal() const;
  bool active() const { return saved_valid_; }

 private:
  int fd_;
  bool saved_valid_ = false;
  bool entered_ = false;
  termios saved_{};
  termios changed_{};
};

}  // namespace console
