/*
 * Draws a ScreenModel on a terminal by appending escape sequences and UTF-8 text to an
 * OutputBuffer. The view remembers where it left the terminal's cursor, so each move sends the
 * shortest sequence it knows, or none. The size decides whether the screen is drawn at all: in a
 * window that is too small the model's changes are skipped, and the whole screen is painted from
 * the model once the window fits.
 */
#include "console/terminal.h"

#include <unistd.h>

#include "console/cp437.h"

namespace console {

namespace {

constexpr int print_rows = ScreenModel::print_rows;
constexpr int width = ScreenModel::columns;

// Rows count from 1 and columns from 0, but the terminal counts both from 1: row 24, column 0
// becomes ESC[24;1H.
std::string cursor_to(int row, int col) {
  return "\x1b[" + std::to_string(row) + ';' + std::to_string(col + 1) + 'H';
}

}  // namespace

TerminalView::TerminalView(const ScreenModel& model, OutputBuffer& out)
    : model_(model), out_(out) {}

void TerminalView::set_size(int rows, int cols) {
  rows_ = rows;
  cols_ = cols;
  large_enough_ = rows >= min_rows && cols >= min_cols;
  if (!large_enough_) {
    out_.append("\x1b[r\x1b[H\x1b[JPlease enlarge the window to at least 80 x 24.");
    // -1 matches no real position, so nothing relies on where the request left the cursor;
    // redraw() sets both again.
    term_row_ = term_col_ = -1;
    return;
  }
  redraw();
}

void TerminalView::redraw() {
  // With autowrap off, a glyph in the last column cannot push the cursor to the next row. The
  // scroll region 1 to 24 keeps the key line in place while the print area scrolls.
  out_.append("\x1b[?7l");
  out_.append(has_key_line_row() ? "\x1b[1;24r" : "\x1b[r");
  out_.append("\x1b[H\x1b[J");
  term_row_ = 1;
  term_col_ = 0;
  for (int row = 1; row <= print_rows; ++row) draw_row(row);
  if (model_.key_line_visible() && has_key_line_row()) draw_row(ScreenModel::rows);
  sync_cursor();
}

void TerminalView::draw_row(int row) {
  // Trailing blanks are not sent, so the row must already be erased, as it is at each call.
  int last = width;
  while (last > 0 && model_.cell(row, last - 1) == ' ') --last;
  if (last == 0) return;
  move_to(row, 0);
  std::string text;
  for (int col = 0; col < last; ++col) append_utf8(text, cp437_to_unicode(model_.cell(row, col)));
  out_.append(text);
  // After a full row this is 80, a column the model never asks for, so the next move is sent.
  term_col_ = last;
}

void TerminalView::move_to(int row, int col) {
  if (row == term_row_ && col == term_col_) return;
  if (row == term_row_ && col == 0 && term_col_ >= 0) {
    out_.append('\r');
  } else if (row == term_row_ + 1 && row <= print_rows && col == 0 && term_col_ >= 0) {
    // Not onto the key line: a line feed on row 24 would scroll the print area.
    out_.append("\r\n");
  } else {
    out_.append(cursor_to(row, col));
  }
  term_row_ = row;
  term_col_ = col;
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
  // A line feed scrolls only from the region's bottom row, so the cursor goes there first.
  if (term_row_ != print_rows) {
    out_.append(cursor_to(print_rows, 0));
    term_col_ = 0;
  }
  out_.append('\n');
  term_row_ = print_rows;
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
  // The shell's prompt goes below a row that holds text. With the cursor at row 24, column 5, row
  // becomes 25; without a key line row that is off the screen, so a line feed on row 24 scrolls
  // instead.
  int row = model_.cursor_row() + (row_written ? 1 : 0);
  if (row <= print_rows || has_key_line_row()) return seq + cursor_to(row, 0);
  return seq + cursor_to(print_rows, 0) + '\n';
}

}  // namespace console
