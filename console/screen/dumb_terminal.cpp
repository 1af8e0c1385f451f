#include "console/screen/dumb_terminal.h"

#include "console/core/cp437.h"

namespace console {

namespace {
constexpr int width = ScreenModel::columns;
}

bool is_dumb_terminal(std::string_view term) {
  return term == "dumb";
}

DumbTerminalView::DumbTerminalView(const ScreenModel& model, OutputBuffer& out)
    : model_(model), out_(out) {}

void DumbTerminalView::glyph(int row, int col, unsigned char byte) {
  go_to(row, col);
  write_glyph(byte);
  row_ = row;
  col_ = col + 1;
}

void DumbTerminalView::next_row(bool scrolled) {
  // Back on the row the terminal's line shows (the answer erased back to the
  // end of the row above), the terminal is there already.
  if (!scrolled && model_.cursor_row() <= row_) return;
  out_.append("\r\n");
  row_ = model_.cursor_row();
  col_ = 0;
}

void DumbTerminalView::cleared() {
  // The clear starts a line of its own, as it does in the transcript.
  out_.append(col_ > 0 ? "\r\n\f" : "\f");
  row_ = 1;
  col_ = 0;
}

void DumbTerminalView::beep() {
  out_.append('\a');
}

void DumbTerminalView::sync_cursor() {
  // Waiting to wrap at the end of the row above, the model's cursor is where
  // the next glyph goes: the start of the terminal's line.
  if (model_.pending_wrap() && model_.cursor_row() + 1 == row_) {
    reach(0);
  } else {
    go_to(model_.cursor_row(), model_.column());
  }
}

// The terminal follows a move along its line, and one up by drawing that row
// on its line; a move down is left out, as the transcript leaves it out.
void DumbTerminalView::go_to(int row, int col) {
  if (row < row_) take_line_for(row);
  if (row == row_) reach(col);
}

// Back with BS, or from past the row's end with CR and the row's cells;
// forward over the row's cells.
void DumbTerminalView::reach(int col) {
  if (col < col_ && col_ == width) {
    out_.append('\r');
    col_ = 0;
  }
  if (col < col_) {
    out_.append(std::string(static_cast<std::size_t>(col_ - col), '\b'));
  } else {
    write_cells(col_, col);
  }
  col_ = col;
}

// The terminal's line shows the row above from now on, drawn afresh: the
// line editor comes back up only once it has erased the row below, so
// nothing of that row is left to overwrite.
void DumbTerminalView::take_line_for(int row) {
  if (col_ > 0) out_.append('\r');
  row_ = row;
  col_ = 0;
}

void DumbTerminalView::write_cells(int from, int to) {
  for (int col = from; col < to; ++col) write_glyph(model_.cell(row_, col));
}

void DumbTerminalView::write_glyph(unsigned char byte) {
  std::string utf8;
  append_utf8(utf8, cp437_to_unicode(byte));
  out_.append(utf8);
}

std::string DumbTerminalView::ending_sequence() const {
  return col_ > 0 ? "\r\n" : "";
}

}  // namespace console
