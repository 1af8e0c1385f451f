// The 80 x 25 screen as a pure value: cells, cursor, pending wrap, the key
// line. Layout is decided here and nowhere else; the terminal and the
// transcript are readers of it, told of every change through a ScreenSink.
#pragma once

#include <array>
#include <cstdint>

#include "console/core/types.h"

namespace console {

// Told of each change as it happens, so a drawer can send a few bytes per
// change instead of redrawing.
class ScreenSink {
 public:
  virtual ~ScreenSink() = default;
  // A glyph was written into the cell at row, col (1-based row, 0-based col).
  virtual void glyph(int row, int col, unsigned char byte) = 0;
  // The cursor moved to column 0 of the next row; `scrolled` when that was a
  // line end on the last print row, which scrolled the print area up by one.
  virtual void next_row(bool scrolled) = 0;
  // The print area was erased and the cursor put home.
  virtual void cleared() = 0;
  virtual void beep() = 0;
  // The key line of row 25 was shown or hidden.
  virtual void key_line_toggled() {}
};

class ScreenModel {
 public:
  static constexpr int columns = 80;
  static constexpr int rows = 25;
  static constexpr int print_rows = 24;

  ScreenModel();
  void set_sink(ScreenSink* sink) { sink_ = sink; }

  // Printing: bytes of code 32 and above are glyphs; the control bytes the
  // screen acts on (BEL, BS, TAB, LF, VT, FF, CR, 28 to 31) act; any other
  // byte shows its glyph.
  void print(const Text& bytes);
  // A glyph at the cursor whatever the byte is (the line editor's echo).
  void put_glyph(unsigned char byte);
  // To column 0 of the next row; from the pending-wrap state one row only.
  void line_end();
  // Erases the print area and puts the cursor on row 1, column 0.
  void clear();
  void beep();
  // Places the cursor (row 1 to 24, col 0 to 79); pending as after a write in
  // the last column.
  void move_cursor(int row, int col, bool pending_wrap = false);
  void toggle_key_line();

  int cursor_row() const { return row_; }
  int cursor_col() const { return col_; }
  bool pending_wrap() const { return pending_; }
  // The channel's column: 80 in the pending-wrap state.
  int column() const { return pending_ ? columns : col_; }
  unsigned char cell(int row, int col) const { return cells_[row - 1][col]; }
  bool key_line_visible() const { return key_line_; }
  // How many times the print area has scrolled since the start.
  std::uint64_t scroll_count() const { return scrolls_; }
  // A row's 80 bytes (code page 437).
  Text row_bytes(int row) const;

 private:
  void act_on_control(unsigned char byte);
  void tab();
  void scroll_up();

  std::array<std::array<unsigned char, columns>, rows> cells_{};
  int row_ = 1;
  int col_ = 0;
  bool pending_ = false;
  bool key_line_ = false;
  std::uint64_t scrolls_ = 0;
  ScreenSink* sink_ = nullptr;
};

}  // namespace console
