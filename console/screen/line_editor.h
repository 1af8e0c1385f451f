// The answer line: edited in place on the screen model, key by key. Pure:
// the keys come from the caller, the echo goes to the screen model, where an
// edit redraws only the cells it changes.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/core/types.h"
#include "console/screen/key_value.h"
#include "console/screen/screen.h"

namespace console {

class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;
  enum class Outcome { editing, accepted };
  enum class Echo {
    at_end,    // a transcript: nothing is drawn until the answer ends
    live,      // a terminal: every edit is drawn where it happens
    as_typed,  // a terminal that cannot move the cursor: the cursor stays at
               // the answer's end, erasing goes back from it a row at a time,
               // and keys that would move it elsewhere beep
  };

  LineEditor(ScreenModel& screen, Echo echo);

  Outcome key(Key key);
  const Text& answer() const { return answer_; }
  std::size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }

  // The answer's end on the screen (cursor after its last byte), as Enter and
  // the break key leave it.
  void show_final();

 private:
  enum class Edit {
    backspace,
    tab,
    left,
    right,
    word_left,
    word_right,
    to_start,
    to_end,
    erase_to_end,
    erase_all,
    del,
    toggle_insert,
    toggle_key_line,
    beep,
    none,
  };
  struct Place {
    int row;
    int col;
    bool pending_wrap;
  };

  static Edit edit_of(Key key);
  bool can_echo(Edit edit) const;
  void apply(Edit edit);
  void type(unsigned char byte);
  bool store(unsigned char byte);
  void backspace();
  void tab();
  void right();
  void erase(std::size_t from, std::size_t count);
  void move_to(std::size_t index);
  void word_left();
  void word_right();

  // Where answer index i sits on the screen, as a cursor the model can take.
  Place place_of(std::size_t index, bool on_a_character) const;
  // The edit position at index i: on its character, or after the answer.
  Place cursor_place(std::size_t index) const;
  void place_cursor(const Place& place);
  void draw_changes();
  char cell(std::size_t index) const;  // a blank after the answer
  void draw_cells(std::size_t first, std::size_t last);
  void blank_rows_upward(std::size_t first, std::size_t last);
  void follow_scrolls();

  ScreenModel& screen_;
  Echo echo_;
  Text answer_;
  Text shown_;  // the answer as the screen shows it (live and as-typed echo)
  std::size_t cursor_ = 0;
  bool insert_ = false;
  int start_row_;
  int start_col_;  // 80 when the answer starts in the pending-wrap state
  std::uint64_t scrolls_seen_;
};

}  // namespace console
