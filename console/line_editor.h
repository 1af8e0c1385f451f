// The answer line: edited in place on the screen model, key by key. Pure:
// the keys come from the caller, the echo goes to the screen model.
#pragma once

#include <cstddef>
#include <cstdint>

#include "console/screen.h"
#include "console/types.h"

namespace console {

class LineEditor {
 public:
  static constexpr std::size_t max_length = 255;
  enum class Outcome { editing, accepted };

  // With live_echo off (a transcript) nothing is drawn until the answer ends.
  LineEditor(ScreenModel& screen, bool live_echo);

  Outcome key(const Text& key);
  const Text& answer() const { return answer_; }
  std::size_t cursor() const { return cursor_; }
  bool insert_mode() const { return insert_; }

  // The answer's end on the screen (cursor after its last byte), as Enter and
  // the break key leave it.
  void show_final();

 private:
  void control_key(unsigned char code);
  void extended_key(unsigned char scan);
  void type(unsigned char byte);
  void erase(std::size_t from, std::size_t count);
  void move_to(std::size_t index);
  void word_left();
  void word_right();

  // Where answer index i sits on the screen, as a cursor the model can take.
  void place_cursor(std::size_t index);
  void redraw_from(std::size_t index, std::size_t old_length);
  void follow_scrolls();

  ScreenModel& screen_;
  bool live_;
  Text answer_;
  std::size_t cursor_ = 0;
  bool insert_ = false;
  int start_row_;
  int start_col_;  // 80 when the answer starts in the pending-wrap state
  std::uint64_t scrolls_seen_;
};

}  // namespace console
