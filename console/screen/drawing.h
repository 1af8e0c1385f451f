// The way a run's screen reaches its host, chosen once at the start from what
// the host's screen is: drawn on a terminal (TerminalView), drawn as lines on
// a terminal that cannot move the cursor (DumbTerminalView), or written as a
// stream of its text (Transcript). The session talks to the Drawing alone.
#pragma once

#include <string>

#include "console/screen/line_editor.h"
#include "console/screen/screen.h"

namespace console {

class Drawing : public ScreenSink {
 public:
  // The window's size, at the start and after every change.
  virtual void set_size(int /*rows*/, int /*cols*/) {}
  // False while the window is too small to draw in.
  virtual bool fits_window() const { return true; }
  // Puts the host's cursor where the model's is (before waiting for keys).
  virtual void sync_cursor() {}
  // What leaves the terminal as it was found, the cursor below what was written.
  virtual std::string ending_sequence() const { return {}; }
  // How the answer being typed is shown.
  virtual LineEditor::Echo answer_echo() const = 0;
  // Whether a user sees it as it is drawn: a stream into a file or a pipe has
  // nobody to ask for a key.
  virtual bool seen_live() const { return true; }
};

}  // namespace console
