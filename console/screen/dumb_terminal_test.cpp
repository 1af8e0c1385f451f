// A terminal that cannot move the cursor: the screen model drawn as lines,
// the answer echoed as typed and erased back from its end, other moves
// refused; and what a terminal (libvterm, fed in process) then shows.
#include "console/screen/dumb_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/screen/line_editor.h"
#include "console/screen/screen_channel.h"
#include "tests/support/emulated_screen.h"

namespace console {
namespace {

using namespace keys;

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

  // Whether the terminal's lines up to the cursor end in the prompt and the
  // answer, with the cursor after them: on the same line, or at the start of
  // an empty next one when they fill their last row.
  ::testing::AssertionResult shows(const std::string& prompt, const Text& answer) const {
    const std::size_t length = prompt.size() + answer.size();
    const int rows = static_cast<int>(std::max<std::size_t>(1, (length + 79) / 80));
    const std::vector<std::string> lines = term_.rows();
    suite_testing::CursorPos cursor = term_.cursor();
    const bool full = length > 0 && length % 80 == 0;
    if (full && cursor.col == 1) {
      if (!lines[cursor.row - 1].empty()) return ::testing::AssertionFailure() << "line below";
      cursor = {cursor.row - 1, 81};
    }
    std::string text;
    for (int line = cursor.row - rows + 1; line <= cursor.row; ++line) {
      if (line < 1) return ::testing::AssertionFailure() << "too few lines";
      text += lines[line - 1] + std::string(80 - lines[line - 1].size(), ' ');
    }
    const std::string expected = prompt + answer + std::string(80 * rows - length, ' ');
    if (text != expected) return ::testing::AssertionFailure() << "shown: [" << text << "]";
    const int col = static_cast<int>(length - 80 * (rows - 1)) + 1;
    if (cursor.col != std::min(col, 80) && !(full && cursor.col == 81))
      return ::testing::AssertionFailure() << "cursor " << cursor << ", not column " << col;
    return ::testing::AssertionSuccess();
  }

  std::string sent_;
  suite_testing::EmulatedScreen term_;
  ScreenModel model_;
  OutputBuffer out_{[this](std::string_view bytes) {
    sent_ += bytes;
    term_.feed(bytes);
  }};
  DumbTerminalView view_{model_, out_};
  std::optional<LineEditor> editor_;
};

TEST_F(DumbTerminal, OutputIsDrawnAsLinesAndAClearAsAFormFeedOnALineOfItsOwn) {
  ScreenChannel channel(model_);
  write_item(channel, Text("one"), PrintSep::newline);
  write_item(channel, Text(81, 'b'), PrintSep::newline);
  write_item(channel, Text("\xb0\x01\x1b"), PrintSep::join);
  model_.beep();
  model_.clear();
  model_.clear();
  write_item(channel, Text("two"), PrintSep::newline);
  EXPECT_EQ(sent(),
            "one\r\n" + std::string(80, 'b') + "\r\nb\r\n\u2591\u263a\u2190\a\r\n\f\ftwo\r\n");
}

TEST_F(DumbTerminal, TheAnswerIsEchoedAsTypedAndErasedBackAlongTheRow) {
  struct Step {
    const char* what;
    std::vector<Key> keys;  // after typing "abc"
    std::string bytes;      // sent for them
    std::string answer;
  };
  const Step steps[] = {
      {"Backspace", {backspace}, "\b \b", "ab"},
      {"two Backspaces", {backspace, backspace}, "\b \b\b \b", "a"},
      {"Esc", {esc}, "\b\b\b   \b\b\b", ""},
      {"Ctrl-U", {ctrl_u}, "\b\b\b   \b\b\b", ""},
      {"Tab", {tab}, "     ", "abc     "},
      {"Right at the end appends a blank", {right}, " ", "abc "},
      {"keys that would move the cursor beep",
       {left, home, ctrl_left, ctrl_b, ctrl_k, ctrl_close_bracket, up},
       "\a\a\a\a\a\a\a",
       "abc"},
      {"keys that leave the cursor at the end do nothing",
       {end, ctrl_right, del, ctrl_end},
       "",
       "abc"},
      {"Ins changes nothing on the screen", {insert, Key::of_byte('d')}, "d", "abcd"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    model_.clear();
    sent();
    LineEditor& editor = ask("Name? ");
    type("abc");
    EXPECT_EQ(sent(), "Name? abc");
    for (const Key key : step.keys) editor.key(key);
    EXPECT_EQ(sent(), step.bytes);
    EXPECT_EQ(editor.answer(), step.answer);
    EXPECT_EQ(model_.row_bytes(1),
              Text("Name? " + step.answer).append(74 - step.answer.size(), ' '));
    EXPECT_EQ(model_.cursor_col(), 6 + static_cast<int>(step.answer.size()));
  }
}

TEST_F(DumbTerminal, AnAnswerOverTheRowEdgeIsErasedOnEveryRow) {
  const std::string prompt(78, '>');
  LineEditor& editor = ask(prompt);
  type("abcd");
  EXPECT_EQ(sent(), prompt + "ab\r\ncd");
  editor.key(backspace);
  editor.key(backspace);
  // The answer ends at the end of the row above, where the next character
  // goes on the terminal's line: its start.
  EXPECT_EQ(sent(), "\b \b\b \b");
  // The terminal cannot go up: its line takes the row above, written afresh
  // up to the cell erased; that cell is the row's last, so the line is
  // started again for the cursor to stand on it.
  editor.key(backspace);
  EXPECT_EQ(sent(), prompt + "a \r" + prompt + "a");
  EXPECT_EQ(editor.answer(), "a");
  type("xy");
  EXPECT_EQ(sent(), "x\r\ny");
  EXPECT_EQ(model_.row_bytes(1), prompt + "ax");
  EXPECT_EQ(term_.rows()[0], prompt + "ab");  // the row as it was, above
  EXPECT_EQ(term_.rows()[1], prompt + "ax");
  EXPECT_EQ(term_.rows()[2], "y");
  editor.key(esc);
  EXPECT_EQ(sent(), "\b \r" + prompt + "  \r" + prompt);
  EXPECT_EQ(editor.answer(), "");
  EXPECT_EQ(term_.rows()[2], prompt);  // on the line the terminal is on
  EXPECT_EQ(view_.ending_sequence(), "\r\n");
}

TEST_F(DumbTerminal, AGlyphInTheLastColumnIsErasedWithoutBackspacingFromIt) {
  const std::string prompt = "STARTING MEAN MOTION:  ";
  LineEditor& editor = ask(prompt);
  type(std::string(56, 'x') + "A");
  sent();
  // Held on column 80 or past it, the terminal's cursor is put back by CR and
  // the row's cells: BS would reach column 79 on some terminals, 80 on others.
  editor.key(backspace);
  const std::string to_column_80 = "\r" + prompt + std::string(56, 'x');
  EXPECT_EQ(sent(), to_column_80 + " " + to_column_80);
  type("B");
  EXPECT_EQ(sent(), "B");
  editor.key(esc);
  EXPECT_EQ(sent(), "\r" + prompt + std::string(57, ' ') + "\r" + prompt);
  EXPECT_EQ(term_.rows()[0], "STARTING MEAN MOTION:");
}

// Whatever the keys, the terminal's lines from the prompt to the cursor read
// the prompt and the answer the editor holds, and the cursor stands after it:
// checked after every key (a wait for keys before each), and once after all
// the keys (keys that arrive together, as a script's).
TEST_F(DumbTerminal, TheTerminalShowsTheAnswerThatIsKept) {
  const std::string names = "J ON,J OFF,B ON,OMNIS ON";
  const std::string sample = "SAMPLE: MODE B, MODE JL, MODE S, OFF   ";
  struct Case {
    const char* what;
    int row;  // of the prompt
    std::string prompt;
    std::string keys;  // typed, \b for Backspace and \x1b for Esc
    std::string answer;
  };
  const Case cases[] = {
      {"Backspace in column 80", 1, "STARTING MEAN MOTION:  ", std::string(56, 'x') + "A\b",
       std::string(56, 'x')},
      {"Backspace in column 80, then typing", 1, sample, names + std::string(15, ' ') + "YZ\bW",
       names + std::string(15, ' ') + "YW"},
      {"Esc after 57 characters, then typing", 1,
       "STARTING MEAN MOTION:  ", std::string(57, 'x') + "\x1b" + "14", "14"},
      {"Backspace on the first character of the second row, then typing", 1, sample,
       names + std::string(17, ' ') + "Q\bR", names + std::string(17, ' ') + "R"},
      {"Backspace back over the row edge, then typing", 1, sample,
       std::string(45, 'a') + std::string(8, '\b') + "bc", std::string(37, 'a') + "bc"},
      {"Esc on an answer of four rows, then typing", 1, sample,
       std::string(255, 'e') + "\x1b" + "xy", "xy"},
      {"Esc on an answer of two rows, then typing it again", 1, sample,
       std::string(60, 'e') + "\x1b" + std::string(60, 'f'), std::string(60, 'f')},
      {"an answer that begins in the pending-wrap state", 1, std::string(80, '>'),
       "abc\b\b\b\bd\x1b", ""},
      {"Backspace back over the row edge on the last row", 24, sample,
       std::string(45, 'a') + std::string(8, '\b') + "bc", std::string(37, 'a') + "bc"},
  };
  for (const bool wait_before_each_key : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (wait_before_each_key ? "" : ", keys together"));
      model_.clear();
      ScreenChannel channel(model_);
      for (int row = 1; row < c.row; ++row) write_item(channel, Text(), PrintSep::newline);
      LineEditor& editor = ask(c.prompt);
      for (const char key : c.keys) {
        editor.key(Key::of_byte(static_cast<unsigned char>(key)));
        if (!wait_before_each_key) continue;
        sent();
        const ::testing::AssertionResult shown = shows(c.prompt, editor.answer());
        EXPECT_TRUE(shown) << term_.dump();
        if (!shown) break;
      }
      sent();
      EXPECT_EQ(editor.answer(), c.answer);
      EXPECT_TRUE(shows(c.prompt, editor.answer())) << term_.dump();
    }
  }
}

TEST(DumbTerminalName, OnlyTheDumbTerminalIsOne) {
  EXPECT_TRUE(is_dumb_terminal("dumb"));
  for (const char* term : {"xterm-256color", "vt100", "linux", "screen", "dumber"}) {
    EXPECT_FALSE(is_dumb_terminal(term)) << term;
  }
}

}  // namespace
}  // namespace console
