#include "console/screen/dumb_terminal.h"

#include "console/core/cp437.h"

namespace console {

bool is_dumb_terminal(std::string_view term) {
  return term == "dumb";
}

DumbTerminalView::DumbTerminalView(const ScreenModel& model, OutputBuffer& out)
    : model_(model), out_(out) {}

void DumbTerminalView::glyph(int row, int col, unsigned char byte) {
  // BS reaches back along the row; any other move is left out, as the
  // transcript leaves it out.
  if (row == row_) back_to(col);
  std::string utf8;
  append_utf8(utf8, cp437_to_unicode(byte));
  out_.append(utf8);
  row_ = row;
  col_ = col + 1;
}

void DumbTerminalView::next_row(bool) {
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
  if (model_.cursor_row() == row_) back_to(model_.column());
}

void DumbTerminalView::back_to(int col) {
  if (col >= col_) return;
  out_.append(std::string(static_cast<std::size_t>(col_ - col), '\b'));
  col_ = col;
}

std::string DumbTerminalView::ending_sequence() const {
  return col_ > 0 ? "\r\n" : "";
}

}  // namespace console
