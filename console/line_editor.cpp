/*
 * Turns each key into a change of the answer's bytes, the cursor index and the insert flag, and
 * mirrors it on the screen model. key() hands a key to type(), control_key() or extended_key();
 * they change the state first and then repaint through redraw_from() and place_cursor(). Screen
 * positions are worked out from where the answer began, so follow_scrolls() shifts that place when
 * drawing scrolls the screen. Without live echo the same state changes run, but the answer is
 * drawn only by show_final().
 */
#include "console/line_editor.h"

namespace console {

namespace {

constexpr int width = ScreenModel::columns;

// ASCII letters and digits only: a byte from 128 up separates words just as a blank does.
bool is_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control keys that are stored in the answer like printable characters.
bool is_storable_control(unsigned char code) {
  switch (code) {
    case 1:
    case 4:
    case 15:
    case 16:
    case 17:
    case 19:
    case 22:
    case 23:
    case 24:
    case 25:
    case 26:
      return true;
    default:
      return false;
  }
}

namespace scan {
constexpr unsigned char up = 72, down = 80, left = 75, right = 77, home = 71, end = 79;
constexpr unsigned char ins = 82, del = 83, ctrl_left = 115, ctrl_right = 116, ctrl_end = 117;
}  // namespace scan

}  // namespace

// The answer is anchored where the cursor stands now, so the prompt must already be printed.
// Scrolls before this moment are taken as the baseline and do not move the anchor.
LineEditor::LineEditor(ScreenModel& screen, bool live_echo)
    : screen_(screen),
      live_(live_echo),
      start_row_(screen.cursor_row()),
      start_col_(screen.column()),
      scrolls_seen_(screen.scroll_count()) {}

LineEditor::Outcome LineEditor::key(const Text& key) {
  if (key.size() == 2 && key[0] == '\0') {
    extended_key(static_cast<unsigned char>(key[1]));
    return Outcome::editing;
  }
  const auto code = static_cast<unsigned char>(key[0]);
  if (code == 13) {
    insert_ = false;
    return Outcome::accepted;
  }
  // Bytes from 128 up are typed as well; 127 falls through to control_key(), which ignores it.
  if (code >= 32 && code != 127) {
    type(code);
  } else if (is_storable_control(code)) {
    type(code);
  } else {
    control_key(code);
  }
  return Outcome::editing;
}

void LineEditor::control_key(unsigned char code) {
  switch (code) {
    case 8:  // Backspace
      // The cursor moves first, so erase() works at the new index: in "abcd" with the cursor at 3
      // it goes to 2 and the c is removed. At index 0 the byte under the cursor goes instead.
      if (cursor_ > 0) {
        move_to(cursor_ - 1);
        erase(cursor_, 1);
      } else {
        erase(0, 1);
      }
      break;
    case 9: {  // Tab: blanks to the next answer position that is a multiple of 8
      // From cursor 2 the stop is 8, from 8 it is 16. The blanks overwrite or insert as typed ones
      // would; with 250 bytes and the cursor at the end, five fit and the sixth beeps once.
      const std::size_t stop = (cursor_ / 8 + 1) * 8;
      while (cursor_ < stop && answer_.size() <= max_length) {
        const std::size_t before = cursor_;
        type(' ');
        if (cursor_ == before) break;  // refused: the answer is full
      }
      break;
    }
    case 2:
      insert_ = false;
      word_left();
      break;
    case 6:
      insert_ = false;
      word_right();
      break;
    case 5:
      insert_ = false;
      erase(cursor_, answer_.size() - cursor_);
      break;
    case 11:
      insert_ = false;
      move_to(0);
      break;
    case 14:
      insert_ = false;
      move_to(answer_.size());
      break;
    case 18:
      insert_ = !insert_;
      break;
    case 20:
      screen_.toggle_key_line();
      break;
    case 21:
    case 27:  // Ctrl-U, Esc: erase the whole answer
      insert_ = false;
      // The cursor must leave the text before it is erased, since erase() keeps the cursor index
      // as it is.
      move_to(0);
      erase(0, answer_.size());
      break;
    case 28:
      extended_key(scan::right);
      break;
    case 29:
      extended_key(scan::left);
      break;
    case 0:
    case 7:
    case 12:
      screen_.beep();
      break;
    default:
      break;  // line feed and the remaining control keys do nothing
  }
}

void LineEditor::extended_key(unsigned char scan) {
  switch (scan) {
    case scan::left:
      insert_ = false;
      if (cursor_ > 0) move_to(cursor_ - 1);
      break;
    case scan::right:
      insert_ = false;
      if (cursor_ < answer_.size()) {
        move_to(cursor_ + 1);
      } else if (answer_.size() < max_length) {
        answer_.push_back(' ');
        redraw_from(cursor_, cursor_);
        move_to(cursor_ + 1);
      } else {
        screen_.beep();
      }
      break;
    case scan::home:
      control_key(11);
      break;
    case scan::end:
      control_key(14);
      break;
    case scan::ctrl_left:
      control_key(2);
      break;
    case scan::ctrl_right:
      control_key(6);
      break;
    case scan::ctrl_end:
      control_key(5);
      break;
    case scan::ins:
      control_key(18);
      break;
    case scan::del:
      erase(cursor_, 1);
      break;
    case scan::up:
    case scan::down:
      screen_.beep();
      break;
    default:
      break;
  }
}

void LineEditor::type(unsigned char byte) {
  // Overwriting inside the answer does not grow it, so it still works at 255 bytes, while
  // inserting there beeps.
  const bool grows = insert_ || cursor_ == answer_.size();
  if (grows && answer_.size() >= max_length) {
    screen_.beep();
    return;
  }
  const std::size_t old_length = answer_.size();
  if (grows) {
    answer_.insert(answer_.begin() + static_cast<std::ptrdiff_t>(cursor_), static_cast<char>(byte));
  } else {
    answer_[cursor_] = static_cast<char>(byte);
  }
  redraw_from(cursor_, old_length);
  move_to(cursor_ + 1);
}

void LineEditor::erase(std::size_t from, std::size_t count) {
  if (from >= answer_.size() || count == 0) return;
  const std::size_t old_length = answer_.size();
  answer_.erase(from, count);
  // Drawing leaves the screen cursor behind the old text, so move_to() has to put it back even
  // though the index is unchanged.
  redraw_from(from, old_length);
  move_to(cursor_);
}

void LineEditor::move_to(std::size_t index) {
  cursor_ = index;
  if (live_) place_cursor(cursor_);
}

void LineEditor::word_left() {
  std::size_t i = cursor_;
  while (i > 0 && !is_word_byte(answer_[i - 1])) --i;
  while (i > 0 && is_word_byte(answer_[i - 1])) --i;
  move_to(i);
}

void LineEditor::word_right() {
  std::size_t i = cursor_;
  while (i < answer_.size() && is_word_byte(answer_[i])) ++i;
  while (i < answer_.size() && !is_word_byte(answer_[i])) ++i;
  move_to(i);
}

void LineEditor::follow_scrolls() {
  const std::uint64_t scrolls = screen_.scroll_count();
  // An answer begun on row 24 is anchored to row 23 after one scroll.
  start_row_ -= static_cast<int>(scrolls - scrolls_seen_);
  scrolls_seen_ = scrolls;
}

void LineEditor::place_cursor(std::size_t index) {
  const int offset = start_col_ + static_cast<int>(index);
  // At a row boundary the cursor waits in the pending-wrap state at the end
  // of the row above, as after writing the last column.
  if (offset > 0 && offset % width == 0) {
    // With the answer starting at column 70, index 10 gives offset 80: last column of the first
    // row, wrap pending. Index 11 gives 81, column 1 of the next row.
    screen_.move_cursor(start_row_ + offset / width - 1, width - 1, true);
  } else {
    screen_.move_cursor(start_row_ + offset / width, offset % width);
  }
}

void LineEditor::redraw_from(std::size_t index, std::size_t old_length) {
  if (!live_) return;
  place_cursor(index);
  for (std::size_t i = index; i < answer_.size(); ++i) {
    screen_.put_glyph(static_cast<unsigned char>(answer_[i]));
    follow_scrolls();
  }
  // Blanks cover what a shortened answer leaves behind; old_length is the length before the
  // change.
  for (std::size_t i = answer_.size(); i < old_length; ++i) screen_.put_glyph(' ');
  follow_scrolls();
}

void LineEditor::show_final() {
  // The cursor may stand inside the answer, and later output would then overwrite its tail.
  if (live_) {
    place_cursor(answer_.size());
    return;
  }
  for (const char c : answer_) screen_.put_glyph(static_cast<unsigned char>(c));
}

}  // namespace console
