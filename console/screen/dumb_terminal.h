// The screen on a terminal that cannot move the cursor (TERM=dumb: an Emacs
// shell buffer, some serial consoles). It is drawn as the transcript is, rows
// as lines and a form feed for a clear, with CR LF for a line end since the
// terminal is in raw mode. The answer being typed is echoed as typed and
// erased with BS, blank, BS: the line editor runs with Echo::as_typed, which
// keeps the cursor at the answer's end and beeps for any other move.
//
// Every byte sent: the UTF-8 of the glyphs, CR LF, FF, BS, BEL.
#pragma once

#include <string>
#include <string_view>

#include "console/screen/drawing.h"
#include "console/screen/output_buffer.h"
#include "console/screen/screen.h"

namespace console {

// Whether a terminal named `term` (the value of TERM) cannot move the cursor.
bool is_dumb_terminal(std::string_view term);

class DumbTerminalView final : public Drawing {
 public:
  DumbTerminalView(const ScreenModel& model, OutputBuffer& out);

  // Backs the terminal's cursor up to the model's where that is further left
  // on the same row, as after an erase (before waiting for keys).
  void sync_cursor() override;
  // What leaves the terminal for the shell: the cursor at the start of a
  // fresh line.
  std::string ending_sequence() const override;
  LineEditor::Echo answer_echo() const override { return LineEditor::Echo::as_typed; }

  void glyph(int row, int col, unsigned char byte) override;
  void next_row(bool scrolled) override;
  void cleared() override;
  void beep() override;

 private:
  void back_to(int col);

  const ScreenModel& model_;
  OutputBuffer& out_;
  // Where the terminal's cursor is, in the model's rows and columns: col 80
  // after a glyph in the last column.
  int row_ = 1;
  int col_ = 0;
};

}  // namespace console
