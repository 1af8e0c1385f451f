// Drawing the screen model on a VT100/ANSI terminal.
//
// Every sequence the console sends (the contract the terminal tests check):
//   ESC [ r ; c H    cursor to row r, column c (where the cursor is unknown,
//                    the move leaves the print area, or nothing is shorter)
//   BS, ESC [ n D    n columns left (n left out when 1)
//   ESC [ n C        n columns right, unless writing the glyphs the terminal
//                    already shows there is shorter
//   ESC [ n A/B      n rows up or down, inside the print area
//   CR, CR LF        to the start of the row, or of a row below; LF only
//                    after CR, so that newline translation changes nothing
//   LF on row 24     scrolls the print area by one row (the terminal's own
//                    scroll; rows leaving the top reach its scrollback)
//   ESC [ 1 ; 24 r   scroll region, only in a window of more than 24 rows
//   ESC [ H ESC [ J  clear
//   ESC [ ? 7 l      no automatic wrap while running (the model wraps)
//   ESC [ ? 7 h, ESC [ r   restored at the end
//   ESC [ K          erase to the end of the row (the key line)
//   BEL              beep
// Nothing else: every byte from data or the keyboard is drawn as the UTF-8
// of its code page 437 glyph, never passed through.
#pragma once

#include <string>

#include "console/screen/drawing.h"
#include "console/screen/output_buffer.h"
#include "console/screen/screen.h"

namespace console {

// "80 x 24": the smallest window the console draws in, as messages name it.
std::string minimum_window_text();

class TerminalView final : public Drawing {
 public:
  static constexpr int min_rows = 24;
  static constexpr int min_cols = 80;

  TerminalView(const ScreenModel& model, OutputBuffer& out);

  void set_size(int rows, int cols) override;
  bool fits_window() const override { return large_enough_; }
  void sync_cursor() override;
  // The cursor goes on the row after the last one written.
  std::string ending_sequence() const override;
  LineEditor::Echo answer_echo() const override { return LineEditor::Echo::live; }

  void glyph(int row, int col, unsigned char byte) override;
  void next_row(bool scrolled) override;
  void cleared() override;
  void beep() override;
  void key_line_toggled() override;

 private:
  void move_to(int row, int col);
  std::string cursor_move(int row, int col) const;
  std::string along_row(int row, int from, int col) const;
  void redraw();
  void draw_row(int row);
  bool has_key_line_row() const { return rows_ > ScreenModel::print_rows; }

  const ScreenModel& model_;
  OutputBuffer& out_;
  int rows_ = 0;
  int cols_ = 0;
  bool large_enough_ = false;
  bool cleared_since_output_ = false;
  // Where the terminal's cursor is; col 80 after a write in the last column
  // (no autowrap), -1 when unknown.
  int term_row_ = -1;
  int term_col_ = -1;
};

}  // namespace console
