#include "console/screen/line_editor.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace console {

namespace {

constexpr int width = ScreenModel::columns;

bool is_word_byte(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

// Control keys that are stored in the answer like printable characters.
bool is_storable_control(Key key) {
  constexpr std::string_view letters = "ADOPQSVWXYZ";
  for (const char letter : letters) {
    if (key == keys::ctrl(letter)) return true;
  }
  return false;
}

bool is_typed(Key key) {
  if (key.extended()) return false;
  return (key.code() >= 32 && key.code() != 127) || is_storable_control(key);
}

}  // namespace

LineEditor::LineEditor(ScreenModel& screen, Echo echo)
    : screen_(screen),
      echo_(echo),
      start_row_(screen.cursor_row()),
      start_col_(screen.column()),
      scrolls_seen_(screen.scroll_count()) {}

LineEditor::Outcome LineEditor::key(Key key) {
  if (key == keys::enter) {
    insert_ = false;
    return Outcome::accepted;
  }
  if (is_typed(key)) {
    type(key.code());
    return Outcome::editing;
  }
  const Edit edit = edit_of(key);
  if (can_echo(edit)) {
    apply(edit);
  } else {
    screen_.beep();
  }
  return Outcome::editing;
}

// The keys that edit, each PC key beside its control-key twin; line feed and
// the remaining keys do nothing.
LineEditor::Edit LineEditor::edit_of(Key key) {
  struct Binding {
    Key key;
    Edit edit;
  };
  constexpr std::array bindings = {
      Binding{keys::backspace, Edit::backspace},
      Binding{keys::tab, Edit::tab},
      Binding{keys::left, Edit::left},
      Binding{keys::ctrl_close_bracket, Edit::left},
      Binding{keys::right, Edit::right},
      Binding{keys::ctrl_backslash, Edit::right},
      Binding{keys::ctrl_left, Edit::word_left},
      Binding{keys::ctrl_b, Edit::word_left},
      Binding{keys::ctrl_right, Edit::word_right},
      Binding{keys::ctrl_f, Edit::word_right},
      Binding{keys::home, Edit::to_start},
      Binding{keys::ctrl_k, Edit::to_start},
      Binding{keys::end, Edit::to_end},
      Binding{keys::ctrl_n, Edit::to_end},
      Binding{keys::ctrl_end, Edit::erase_to_end},
      Binding{keys::ctrl_e, Edit::erase_to_end},
      Binding{keys::esc, Edit::erase_all},
      Binding{keys::ctrl_u, Edit::erase_all},
      Binding{keys::del, Edit::del},
      Binding{keys::insert, Edit::toggle_insert},
      Binding{keys::ctrl_r, Edit::toggle_insert},
      Binding{keys::ctrl_t, Edit::toggle_key_line},
      Binding{keys::up, Edit::beep},
      Binding{keys::down, Edit::beep},
      Binding{keys::nul, Edit::beep},
      Binding{keys::bell, Edit::beep},
      Binding{keys::form_feed, Edit::beep},
  };
  for (const Binding& binding : bindings) {
    if (binding.key == key) return binding.edit;
  }
  return Edit::none;
}

// Echoed as typed, the cursor stays at the answer's end (where it always is):
// moves away from it are refused.
bool LineEditor::can_echo(Edit edit) const {
  if (echo_ != Echo::as_typed) return true;
  switch (edit) {
    case Edit::left:
    case Edit::word_left:
    case Edit::to_start:
      return cursor_ == 0;
    default:
      return true;
  }
}

void LineEditor::apply(Edit edit) {
  switch (edit) {
    case Edit::backspace:
      backspace();
      break;
    case Edit::tab:
      tab();
      break;
    case Edit::left:
      insert_ = false;
      if (cursor_ > 0) move_to(cursor_ - 1);
      break;
    case Edit::right:
      insert_ = false;
      right();
      break;
    case Edit::word_left:
      insert_ = false;
      word_left();
      break;
    case Edit::word_right:
      insert_ = false;
      word_right();
      break;
    case Edit::to_start:
      insert_ = false;
      move_to(0);
      break;
    case Edit::to_end:
      insert_ = false;
      move_to(answer_.size());
      break;
    case Edit::erase_to_end:
      insert_ = false;
      erase(cursor_, answer_.size() - cursor_);
      break;
    case Edit::erase_all:
      insert_ = false;
      move_to(0);
      erase(0, answer_.size());
      break;
    case Edit::del:
      erase(cursor_, 1);
      break;
    case Edit::toggle_insert:
      insert_ = !insert_;
      break;
    case Edit::toggle_key_line:
      screen_.toggle_key_line();
      break;
    case Edit::beep:
      screen_.beep();
      break;
    case Edit::none:
      break;
  }
}

void LineEditor::backspace() {
  if (cursor_ > 0) {
    move_to(cursor_ - 1);
    erase(cursor_, 1);
  } else {
    erase(0, 1);
  }
}

// Blanks to the next answer position that is a multiple of 8, drawn at once.
void LineEditor::tab() {
  const std::size_t stop = (cursor_ / 8 + 1) * 8;
  while (cursor_ < stop && store(' ')) {
  }
  draw_changes();
  move_to(cursor_);
}

// Right at the end appends a blank.
void LineEditor::right() {
  if (cursor_ < answer_.size()) {
    move_to(cursor_ + 1);
  } else if (answer_.size() < max_length) {
    answer_.push_back(' ');
    draw_changes();
    move_to(cursor_ + 1);
  } else {
    screen_.beep();
  }
}

void LineEditor::type(unsigned char byte) {
  store(byte);
  draw_changes();
  move_to(cursor_);
}

// The byte at the cursor, inserted or over the one there, and the cursor
// after it; a full answer refuses a byte that would lengthen it with a beep.
bool LineEditor::store(unsigned char byte) {
  const bool grows = insert_ || cursor_ == answer_.size();
  if (grows && answer_.size() >= max_length) {
    screen_.beep();
    return false;
  }
  if (grows) {
    answer_.insert(answer_.begin() + static_cast<std::ptrdiff_t>(cursor_), static_cast<char>(byte));
  } else {
    answer_[cursor_] = static_cast<char>(byte);
  }
  ++cursor_;
  return true;
}

void LineEditor::erase(std::size_t from, std::size_t count) {
  if (from >= answer_.size() || count == 0) return;
  answer_.erase(from, count);
  draw_changes();
  move_to(cursor_);
}

void LineEditor::move_to(std::size_t index) {
  cursor_ = index;
  if (echo_ != Echo::at_end) place_cursor(cursor_place(cursor_));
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
  start_row_ -= static_cast<int>(scrolls - scrolls_seen_);
  scrolls_seen_ = scrolls;
}

LineEditor::Place LineEditor::place_of(std::size_t index, bool on_a_character) const {
  const int offset = start_col_ + static_cast<int>(index);
  // At a row boundary with no character there the cursor waits in the
  // pending-wrap state at the end of the row above, as after writing the last
  // column; a character there is the first of the row below.
  if (!on_a_character && offset > 0 && offset % width == 0)
    return {start_row_ + offset / width - 1, width - 1, true};
  return {start_row_ + offset / width, offset % width, false};
}

LineEditor::Place LineEditor::cursor_place(std::size_t index) const {
  return place_of(index, index < answer_.size());
}

void LineEditor::place_cursor(const Place& place) {
  screen_.move_cursor(place.row, place.col, place.pending_wrap);
}

// Draws the cells in which the answer differs from what the screen shows of
// it, from the first such cell to the last: an edit costs what it changes,
// not the rest of the answer. The cells are drawn in one run, so that a
// terminal that cannot move the cursor forward shows them right too (echoed
// as typed, the end of the answer erased is drawn a row at a time instead).
void LineEditor::draw_changes() {
  if (echo_ == Echo::at_end) return;
  const auto changed = [&](std::size_t i) { return i >= shown_.size() || shown_[i] != cell(i); };
  std::size_t first = 0;
  std::size_t last = std::max(answer_.size(), shown_.size());
  while (first < last && !changed(first)) ++first;
  while (last > first && !changed(last - 1)) --last;
  if (echo_ == Echo::as_typed && first >= answer_.size()) {
    blank_rows_upward(first, last);
  } else {
    draw_cells(first, last);
  }
  shown_ = answer_;
}

char LineEditor::cell(std::size_t index) const {
  return index < answer_.size() ? answer_[index] : ' ';
}

void LineEditor::draw_cells(std::size_t first, std::size_t last) {
  if (first < last) place_cursor(place_of(first, first < shown_.size()));
  for (std::size_t i = first; i < last; ++i) {
    screen_.put_glyph(static_cast<unsigned char>(cell(i)));
    follow_scrolls();
  }
}

// The end of the answer erased, its rows are blanked from the last one up:
// a terminal that cannot move the cursor up is done with a row before it
// goes back to the one above.
void LineEditor::blank_rows_upward(std::size_t first, std::size_t last) {
  while (last > first) {
    const auto col = static_cast<std::size_t>(place_of(last - 1, true).col);
    const std::size_t row_start = (last - 1) - std::min(last - 1, col);
    const std::size_t from = std::max(first, row_start);
    draw_cells(from, last);
    last = from;
  }
}

void LineEditor::show_final() {
  if (echo_ != Echo::at_end) {
    place_cursor(cursor_place(answer_.size()));
    return;
  }
  for (const char c : answer_) screen_.put_glyph(static_cast<unsigned char>(c));
}

}  // namespace console
