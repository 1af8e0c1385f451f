/*
 * Keeps the cells, cursor and pending wrap, and changes them byte by byte. A printed byte either
 * acts as a control or is written as a glyph; a glyph in column 79 leaves the wrap pending until
 * the next glyph or line end. The sink is told after the state has changed, so the cells it reads
 * are the new ones. Plain cursor moves are not reported.
 */
#include "console/screen/screen.h"

#include <algorithm>

namespace console {

namespace {
constexpr unsigned char blank = ' ';
}

ScreenModel::ScreenModel() {
  for (auto& row : cells_) row.fill(blank);
}

void ScreenModel::print(const Text& bytes) {
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    switch (byte) {
      case 7:
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
      case 13:
      case 28:
      case 29:
      case 30:
      case 31:
        act_on_control(byte);
        break;
      default:
        put_glyph(byte);
    }
  }
}

void ScreenModel::put_glyph(unsigned char byte) {
  if (pending_) line_end();
  cells_[row_ - 1][col_] = byte;
  if (sink_) sink_->glyph(row_, col_, byte);
  if (col_ == columns - 1) {
    pending_ = true;
  } else {
    ++col_;
  }
}

void ScreenModel::line_end() {
  pending_ = false;
  col_ = 0;
  const bool scrolled = row_ == print_rows;
  if (scrolled) {
    scroll_up();
  } else {
    ++row_;
  }
  if (sink_) sink_->next_row(scrolled);
}

void ScreenModel::scroll_up() {
  // Rows 2 to 24 move up by one; row 25 is left out and keeps its cells.
  std::move(cells_.begin() + 1, cells_.begin() + print_rows, cells_.begin());
  cells_[print_rows - 1].fill(blank);
  ++scrolls_;
}

void ScreenModel::clear() {
  for (int r = 0; r < print_rows; ++r) cells_[r].fill(blank);
  row_ = 1;
  col_ = 0;
  pending_ = false;
  if (sink_) sink_->cleared();
}

void ScreenModel::beep() {
  if (sink_) sink_->beep();
}

void ScreenModel::move_cursor(int row, int col, bool pending_wrap) {
  row_ = std::clamp(row, 1, print_rows);
  col_ = std::clamp(col, 0, columns - 1);
  // A wrap can be pending in the last column only. Column 80 with the flag set is clamped to 79
  // and stays pending.
  pending_ = pending_wrap && col_ == columns - 1;
}

void ScreenModel::toggle_key_line() {
  key_line_ = !key_line_;
  if (sink_) sink_->key_line_toggled();
}

void ScreenModel::tab() {
  // Writes at least one blank: column 2 goes to 8, column 8 to 16. A blank in column 79 leaves
  // col_ there, so the pending wrap has to stop the loop.
  do {
    put_glyph(blank);
  } while (!pending_ && col_ % 8 != 0);
}

void ScreenModel::act_on_control(unsigned char byte) {
  switch (byte) {
    case 7:
      beep();
      break;
    case 8:
      // A pending cursor counts as column 80, so one step back drops the wrap and stays on column
      // 79.
      move_cursor(row_, pending_ ? col_ : col_ - 1);
      break;
    case 9:
      tab();
      break;
    case 10:
    case 13:
      line_end();
      break;
    case 11:
      move_cursor(1, 0);
      break;
    case 12:
      clear();
      break;
    case 28:
      move_cursor(row_, col_ + 1);
      break;
    case 29:
      move_cursor(row_, col_ - 1);
      break;
    case 30:
      move_cursor(row_ - 1, col_);
      break;
    case 31:
      move_cursor(row_ + 1, col_);
      break;
    default:
      break;
  }
}

Text ScreenModel::row_bytes(int row) const {
  const auto& cells = cells_[row - 1];
  return Text(cells.begin(), cells.end());
}

}  // namespace console
