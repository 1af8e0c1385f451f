// What one edit costs on the terminal link: the bytes TerminalView sends for
// each key of the line editor, in a window of 80 x 25, and what a terminal
// (libvterm, fed in process) then shows.
#include "console/screen/terminal_view.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "console/core/cp437.h"
#include "console/screen/line_editor.h"
#include "tests/support/emulated_screen.h"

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
    editor_.emplace(model_, LineEditor::Echo::live);
    for (int i = 0; i < 40; ++i) editor_->key(Key::of_byte('a' + i % 26));
    to_the_middle();
  }

  void to_the_middle() { sent_for(std::vector<Key>(20, left)); }

  // What reaches the terminal for the keys, the cursor placed as before a wait.
  std::string sent_for(const std::vector<Key>& keys) {
    out_.flush();
    sent_.clear();  // only what follows is kept
    for (const Key key : keys) editor_->key(key);
    view_.sync_cursor();
    out_.flush();
    return sent_;
  }

  std::string sent_;
  ScreenModel model_;
  OutputBuffer out_{[this](std::string_view bytes) { sent_ += bytes; }};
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

void report_bytes(const std::string& what, std::size_t bytes) {
  ::testing::Test::RecordProperty("bytes for " + what, static_cast<int>(bytes));
  std::cout << "[figure] bytes for " << what << " = " << bytes << "\n";
}

std::vector<Key> typing(const std::string& text) {
  std::vector<Key> keys;
  for (const char c : text) keys.push_back(Key::of_byte(static_cast<unsigned char>(c)));
  return keys;
}

// An answer after "Name? " drawn on an emulated terminal: every byte the view
// sends reaches the emulator, which shows what the user would see.
class AnswerOnATerminal {
 public:
  AnswerOnATerminal() {
    model_.set_sink(&view_);
    view_.set_size(25, 80);
    model_.print("Name? ");
    editor_.emplace(model_, LineEditor::Echo::live);
    view_.sync_cursor();
    out_.flush();
  }

  // The bytes sent for the keys, the cursor placed as before a wait for keys.
  std::size_t sent_for(const std::vector<Key>& keys) {
    const std::size_t before = sent_;
    for (const Key key : keys) {
      editor_->key(key);
      view_.sync_cursor();
      out_.flush();
    }
    return sent_ - before;
  }

  // The model's print area as the terminal should show it, trailing blanks trimmed.
  std::vector<std::string> model_rows() const {
    std::vector<std::string> rows;
    for (int row = 1; row <= ScreenModel::rows; ++row) {
      std::string text;
      for (int col = 0; col < ScreenModel::columns; ++col)
        append_utf8(text, cp437_to_unicode(model_.cell(row, col)));
      text.erase(text.find_last_not_of(' ') + 1);
      rows.push_back(text);
    }
    return rows;
  }

  suite_testing::CursorPos model_cursor() const {
    return {model_.cursor_row(), model_.cursor_col() + 1};
  }

  const suite_testing::EmulatedScreen& term() const { return term_; }

 private:
  suite_testing::EmulatedScreen term_;
  std::size_t sent_ = 0;
  ScreenModel model_;
  OutputBuffer out_{[this](std::string_view bytes) {
    sent_ += bytes.size();
    term_.feed(bytes);
  }};
  TerminalView view_{model_, out_};
  std::optional<LineEditor> editor_;
};

// Only the cells an edit changes are drawn: one character overwritten costs
// that character, a Tab its blanks, however long the rest of the answer is.
TEST(AnswerOnATerminal, AnEditDrawsOnlyTheCellsItChanges) {
  struct Case {
    const char* what;
    std::string answer;         // typed first
    std::vector<Key> before;    // then these keys, not counted
    std::vector<Key> measured;  // then these, counted
    std::size_t at_most;
  };
  const Case cases[] = {
      {"Z over the first of abcdefghij", "abcdefghij", {home}, typing("Z"), 1},
      // 150 characters and the move to the next row (CR LF) when the answer crosses it.
      {"150 characters overwritten from Home",
       std::string(150, 'a'),
       {home},
       typing(std::string(150, 'b')),
       150 + 2},
      {"Tab at the start of abcdefghij", "abcdefghij", {home}, {tab}, 8},
      // The 18 cells that change and the way back to after the blanks: ESC [ 1 0 D.
      {"Tab inserted at the start of abcdefghij", "abcdefghij", {home, insert}, {tab}, 18 + 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AnswerOnATerminal answer;
    answer.sent_for(typing(c.answer));
    answer.sent_for(c.before);
    const std::size_t bytes = answer.sent_for(c.measured);
    report_bytes(c.what, bytes);
    EXPECT_LE(bytes, c.at_most);
    EXPECT_EQ(answer.term().rows(), answer.model_rows()) << answer.term().dump();
    EXPECT_EQ(answer.term().cursor(), answer.model_cursor()) << answer.term().dump();
  }
}

// The edit position on the first character of a continuation row shows the
// cursor on that character, not in the last column of the row above.
TEST(AnswerOnATerminal, TheCursorStandsOnTheCharacterAtTheStartOfAContinuationRow) {
  AnswerOnATerminal answer;
  answer.sent_for(typing(std::string(74, 'a') + "b"));  // "Name? " and 74 a's fill row 1
  struct Step {
    Key key;
    suite_testing::CursorPos cursor;
  };
  for (const Step& step : {Step{keys::left, {2, 1}}, Step{keys::left, {1, 80}},
                           Step{keys::right, {2, 1}}, Step{keys::right, {2, 2}}}) {
    answer.sent_for({step.key});
    EXPECT_EQ(answer.term().cursor(), step.cursor) << answer.term().dump();
  }
  EXPECT_EQ(answer.term().rows(), answer.model_rows()) << answer.term().dump();
}

}  // namespace
}  // namespace console
