// An answer asked on a terminal that cannot move the cursor: the screen
// model, its drawing and a line editor echoing as typed. For the tests of
// the bytes sent (dumb_terminal_test) and of what a terminal shows of them
// (dumb_terminal_screen_test).
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "console/screen/dumb_terminal.h"
#include "console/screen/line_editor.h"

namespace console {

class DumbTerminal : public ::testing::Test {
 protected:
  DumbTerminal() { model_.set_sink(&view_); }

  // What reached the terminal since the last call, the cursor placed as before a wait.
  std::string sent() {
    view_.sync_cursor();
    out_.flush();
    return std::exchange(sent_, {});  // only what follows is kept
  }

  LineEditor& ask(const Text& prompt) {
    model_.print(prompt);
    return editor_.emplace(model_, LineEditor::Echo::as_typed);
  }

  void type(std::string_view text) {
    for (const char c : text) editor_->key(Key::of_byte(static_cast<unsigned char>(c)));
  }

  // Each piece of what is sent, as it reaches the terminal.
  virtual void reached(std::string_view) {}

  std::string sent_;
  ScreenModel model_;
  OutputBuffer out_{[this](std::string_view bytes) {
    sent_ += bytes;
    reached(bytes);
  }};
  DumbTerminalView view_{model_, out_};
  std::optional<LineEditor> editor_;
};

}  // namespace console
