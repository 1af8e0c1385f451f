// The screen on a terminal that cannot move the cursor (TERM=dumb: an Emacs
// shell buffer, some serial consoles). It is drawn as the transcript is, rows
// as lines and a form feed for a clear, with CR LF for a line end since the
// terminal is in raw mode. The answer being typed is echoed as typed and
// erased back from its end: the line editor runs with Echo::as_typed, which
// keeps the cursor at the answer's end and beeps for any other move.
//
// Terminals differ on where the cursor is after a row's last cell (held on
// it, past it, or already on the next row), so the view never moves back
// from there with BS: it starts the line again with CR and writes the row's
// cells up to the place. Nor can it move up a row: an erase that reaches the
// row above draws that row again on the line the terminal is on.
//
// Every byte sent: the UTF-8 of the glyphs, CR LF, CR, FF, BS, BEL.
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

  // Takes the terminal's cursor to the model's, as after an erase (before
  // waiting for keys).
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
  void go_to(int row, int col);
  void reach(int col);
  void take_line_for(int row);
  void write_cells(int from, int to);
  void write_glyph(unsigned char byte);

  const ScreenModel& model_;
  OutputBuffer& out_;
  // The model's row that the terminal's line shows, and the terminal's
  // cursor on it: col 80 after a glyph in the last column.
  int row_ = 1;
  int col_ = 0;
};

}  // namespace console
