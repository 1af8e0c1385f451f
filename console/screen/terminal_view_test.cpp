// What one edit costs on the terminal link: the bytes TerminalView sends for
// each key of the line editor, in a window of 80 x 25. That the terminal then
// shows the model's rows is checked through libvterm by the terminal tests.
#include "console/screen/terminal_view.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/screen/line_editor.h"

namespace console {
namespace {

using namespace keys;

// The bytes sent for each key, typed into "Name? " followed by an answer of
// 40 characters, with the cursor 20 characters from its end.
class TerminalEditBytes : public ::testing::Test {
 protected:
  TerminalEditBytes() {
    model_.set_sink(&view_);
    view_.set_size(25, 80);
    model_.print("Name? ");
    editor_.emplace(model_, true);
    for (int i = 0; i < 40; ++i) editor_->key(Key::of_byte('a' + i % 26));
    to_the_middle();
  }

  void to_the_middle() { sent_for(std::vector<Key>(20, left)); }

  // What reaches the terminal for the keys, the cursor placed as before a wait.
  std::string sent_for(const std::vector<Key>& keys) {
    out_.flush();  // to no file: only what follows is kept
    for (const Key key : keys) editor_->key(key);
    view_.sync_cursor();
    return out_.pending();
  }

  ScreenModel model_;
  OutputBuffer out_;
  TerminalView view_{model_, out_};
  std::optional<LineEditor> editor_;
};

TEST_F(TerminalEditBytes, EditingKeysUseTheShortestCursorMove) {
  struct Case {
    const char* what;
    std::vector<Key> keys;
    std::size_t at_most;
  };
  const Case cases[] = {
      {"Left", {left}, 1},
      {"Right", {right}, 1},  // the glyph under the cursor written again
      {"Home", {home}, 5},    // ESC [ 2 0 D
      {"End", {end}, 5},
      // the 20 characters after the cursor and the blank left at the end are redrawn
      {"Backspace in the middle", {backspace}, 21 + 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bytes = sent_for(c.keys);
    RecordProperty(std::string("bytes for ") + c.what, static_cast<int>(bytes.size()));
    std::cout << "[figure] bytes for " << c.what << " = " << bytes.size() << "\n";
    EXPECT_LE(bytes.size(), c.at_most) << testing::PrintToString(bytes);
    sent_for({end});
    to_the_middle();
  }
}

}  // namespace
}  // namespace console
