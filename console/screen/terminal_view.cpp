#include "console/screen/terminal_view.h"

#include <algorithm>

#include "console/core/cp437.h"

namespace console {

namespace {

constexpr int print_rows = ScreenModel::print_rows;
constexpr int width = ScreenModel::columns;

std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(col + 1) + 'H';
}

// CUU, CUD, CUF or CUB: ESC [ n A/B/C/D, the count left out when it is 1.
std::string relative_move(int count, char final_byte) {
  return "\x1b[" + (count == 1 ? std::string() : std::to_string(count)) + final_byte;
}

std::string print_area_region() {
  return "\x1b[1;" + std::to_string(print_rows) + 'r';
}

std::string shorter(std::string a, std::string b) {
  return b.size() < a.size() ? b : a;
}

}  // namespace

TerminalView::TerminalView(const ScreenModel& model, OutputBuffer& out)
    : model_(model), out_(out) {}

std::string minimum_window_text() {
  return std::to_string(TerminalView::min_cols) + " x " + std::to_string(TerminalView::min_rows);
}

void TerminalView::set_size(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  large_enough_ = rows >= min_rows && cols >= min_cols;
  if (!large_enough_) {
    out_.append("\x1b[r\x1b[H\x1b[JPlease enlarge the window to at least " + minimum_window_text() +
                '.');
    term_row_ = term_col_ = -1;
    return;
  }
  redraw();
}

void TerminalView::redraw() {
  out_.append("\x1b[?7l");
  out_.append(has_key_line_row() ? print_area_region() : "\x1b[r");
  out_.append("\x1b[H\x1b[J");
  term_row_ = 1;
  term_col_ = 0;
  for (int row = 1; row <= print_rows; ++row) draw_row(row);
  if (model_.key_line_visible() && has_key_line_row()) draw_row(ScreenModel::rows);
  sync_cursor();
}

void TerminalView::draw_row(int row) {
  int last = width;
  while (last > 0 && model_.cell(row, last - 1) == ' ') --last;
  if (last == 0) return;
  move_to(row, 0);
  std::string text;
  for (int col = 0; col < last; ++col) append_utf8(text, cp437_to_unicode(model_.cell(row, col)));
  out_.append(text);
  term_col_ = last;
}

void TerminalView::move_to(int row, int col) {
  out_.append(cursor_move(row, col));
  term_row_ = row;
  term_col_ = col;
}

// The shortest way from the terminal's cursor to (row, col). Relative moves
// stay inside the print area, where no scroll region margin stops them; a line
// feed goes only after a CR, so that it means the same with or without the
// terminal's newline translation.
std::string TerminalView::cursor_move(int row, int col) const {
  std::string absolute = cursor_to(row, col);
  if (term_row_ < 0) return absolute;
  const bool in_print_area = row <= print_rows && term_row_ <= print_rows;
  if (row != term_row_ && !in_print_area) return absolute;
  // With automatic wrap off, a glyph in the window's last column leaves the
  // cursor on it.
  const int from = std::min(term_col_, cols_ - 1);
  std::string up_or_down;
  std::string down_after_cr;
  if (row < term_row_) up_or_down = down_after_cr = relative_move(term_row_ - row, 'A');
  if (row > term_row_) {
    up_or_down = relative_move(row - term_row_, 'B');
    down_after_cr = shorter(up_or_down, std::string(row - term_row_, '\n'));
  }
  return shorter(shorter(std::move(absolute), up_or_down + along_row(row, from, col)),
                 '\r' + down_after_cr + along_row(row, 0, col));
}

// From column `from` to column `col` of `row`: back with BS or CUB, forward
// with CUF or by writing again the glyphs the terminal already shows there.
std::string TerminalView::along_row(int row, int from, int col) const {
  if (col <= from) return shorter(std::string(from - col, '\b'), relative_move(from - col, 'D'));
  std::string forward = relative_move(col - from, 'C');
  // Each glyph is at least a byte; the key line's cells may not be on the terminal.
  if (row > print_rows || col - from >= static_cast<int>(forward.size())) return forward;
  std::string glyphs;
  for (int c = from; c < col; ++c) append_utf8(glyphs, cp437_to_unicode(model_.cell(row, c)));
  return shorter(std::move(forward), std::move(glyphs));
}

void TerminalView::sync_cursor() {
  if (!large_enough_) return;
  const int col = model_.pending_wrap() ? width - 1 : model_.cursor_col();
  move_to(model_.cursor_row(), col);
}

void TerminalView::glyph(int row, int col, unsigned char byte) {
  cleared_since_output_ = false;
  if (!large_enough_) return;
  move_to(row, col);
  std::string utf8;
  append_utf8(utf8, cp437_to_unicode(byte));
  out_.append(utf8);
  term_col_ = col + 1;
}

void TerminalView::next_row(bool scrolled) {
  cleared_since_output_ = false;
  if (!large_enough_ || !scrolled) return;
  // The model has scrolled already: its cells are no guide to the terminal's
  // until the terminal scrolls too, so the way to row 24 writes no glyph.
  if (term_row_ < 0 || term_row_ > print_rows) {
    out_.append(cursor_to(print_rows, 0) + '\n');
  } else {
    const int rows_down = print_rows - term_row_;
    out_.append('\r' + shorter(std::string(rows_down, '\n'), relative_move(rows_down, 'B')) + '\n');
  }
  term_row_ = print_rows;
  term_col_ = 0;
}

void TerminalView::cleared() {
  // The programs clear several times in a row; the user sees one clear.
  if (cleared_since_output_ || !large_enough_) return;
  cleared_since_output_ = true;
  out_.append("\x1b[H\x1b[J");
  term_row_ = 1;
  term_col_ = 0;
  if (model_.key_line_visible() && has_key_line_row()) draw_row(ScreenModel::rows);
}

void TerminalView::beep() {
  out_.append('\a');
}

void TerminalView::key_line_toggled() {
  if (!large_enough_ || !has_key_line_row()) return;
  move_to(ScreenModel::rows, 0);
  out_.append("\x1b[K");
  if (model_.key_line_visible()) draw_row(ScreenModel::rows);
}

std::string TerminalView::ending_sequence() const {
  std::string seq = "\x1b[r\x1b[?7h";
  if (!large_enough_) return seq + "\r\n";
  const bool row_written = model_.pending_wrap() || model_.cursor_col() > 0;
  int row = model_.cursor_row() + (row_written ? 1 : 0);
  if (row <= print_rows || has_key_line_row()) return seq + cursor_to(row, 0);
  return seq + cursor_to(print_rows, 0) + '\n';
}

}  // namespace console
