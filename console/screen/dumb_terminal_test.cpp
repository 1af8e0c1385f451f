// A terminal that cannot move the cursor: the screen model drawn as lines,
// the answer echoed as typed and erased back from its end, other moves
// refused: the bytes sent.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/screen/screen_channel.h"
#include "dumb_terminal_test_fixture.h"

namespace console {
namespace {

using namespace keys;

TEST_F(DumbTerminal, OutputIsDrawnAsLinesAndAClearAsAFormFeedOnALineOfItsOwn) {
  ScreenChannel channel(model_);
  write_item(channel, Text("one"), PrintSep::newline);
  // 80 of the 81 bytes fill a row and force a line end; the last one stands alone on the next row.
  write_item(channel, Text(81, 'b'), PrintSep::newline);
  write_item(channel, Text("\xb0\x01\x1b"), PrintSep::join);
  model_.beep();
  model_.clear();
  // The first clear finds the cursor at column 3, so CR LF precedes its form feed; this one finds
  // column 0 and sends the form feed alone.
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
  // For two Backspaces the second blank goes to column 7 while the terminal stands at 9, hence two
  // BS in a row; the closing BS comes from the sync in sent(). Tab counts from the start of the
  // answer: 3 characters grow to 8, so five blanks.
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
    // Discards the form feed of the clear, so that the next check sees only prompt and answer.
    sent();
    LineEditor& editor = ask("Name? ");
    type("abc");
    EXPECT_EQ(sent(), "Name? abc");
    for (const Key key : step.keys) editor.key(key);
    EXPECT_EQ(sent(), step.bytes);
    EXPECT_EQ(editor.answer(), step.answer);
    // The prompt takes 6 of the 80 columns, leaving 74 for the answer and blanks; this proves
    // erased cells are blank in the model too.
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
  editor.key(esc);
  EXPECT_EQ(sent(), "\b \r" + prompt + "  \r" + prompt);
  EXPECT_EQ(editor.answer(), "");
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
}

TEST(DumbTerminalName, OnlyTheDumbTerminalIsOne) {
  EXPECT_TRUE(is_dumb_terminal("dumb"));
  // "dumber" shows that the whole name is compared, not a prefix.
  for (const char* term : {"xterm-256color", "vt100", "linux", "screen", "dumber"}) {
    EXPECT_FALSE(is_dumb_terminal(term)) << term;
  }
}

}  // namespace
}  // namespace console
