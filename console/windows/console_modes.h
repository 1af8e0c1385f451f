// The modes of the Windows console, changed once and restored from one place
// (also from the control handler's thread when the window closes). Keys: no
// line mode, echo, processed input (Ctrl-C is a key) or quick-edit (a click
// would freeze the program), with window events and virtual-terminal input.
// Screen: virtual-terminal processing without the automatic return after a
// line feed. Both code pages are UTF-8 while the program runs.
#pragma once

#include <windows.h>

namespace console {

class ConsoleModes {
 public:
  // Takes the modes of whichever handle is a console.
  ConsoleModes(HANDLE keys, HANDLE screen);
  bool keys_on_console() const { return keys_saved_; }
  bool screen_on_console() const { return screen_saved_; }
  // Whether the screen takes virtual-terminal sequences: tried, and given back.
  bool screen_takes_sequences() const;
  void enter();
  // Whether the console sends keys as virtual-terminal sequences (after enter).
  bool vt_input() const { return vt_input_; }
  void restore() const;

 private:
  HANDLE keys_;
  HANDLE screen_;
  DWORD keys_mode_ = 0;
  DWORD screen_mode_ = 0;
  bool keys_saved_;
  bool screen_saved_;
  UINT input_code_page_;
  UINT output_code_page_;
  bool entered_ = false;
  bool vt_input_ = false;
};

}  // namespace console
