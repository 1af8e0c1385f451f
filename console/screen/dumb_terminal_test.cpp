// A terminal that cannot move the cursor: the screen model drawn as lines,
// the answer echoed as typed, erased with BS, blank, BS, other moves refused.
#include "console/screen/dumb_terminal.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "console/screen/line_editor.h"
#include "console/screen/screen_channel.h"

namespace console {
namespace {

using namespace keys;

class DumbTerminal : public ::testing::Test {
 protected:
  // The view hears of model changes only once attached, so this comes before any print.
  DumbTerminal() { model_.set_sink(&view_); }

  // What reached the terminal since the last call, the cursor placed as before a wait.
  std::string sent() {
    // Syncing first matters: it may append backspaces to out_, which the flush must still deliver.
    view_.sync_cursor();
    out_.flush();
    return std::exchange(sent_, {});  // only what follows is kept
  }

  LineEditor& ask(const Text& prompt) {
    model_.print(prompt);
    // emplace destroys the previous editor, so a reference from an earlier ask() must not be used
    // after this.
    return editor_.emplace(model_, LineEditor::Echo::as_typed);
  }

  void type(std::string_view text) {
    for (const char c : text) editor_->key(Key::of_byte(static_cast<unsigned char>(c)));
  }

  // The order of these members counts: view_ is built from model_ and out_, and out_ appends to
  // sent_.
  std::string sent_;
  ScreenModel model_;
  OutputBuffer out_{[this](std::string_view bytes) { sent_ += bytes; }};
  DumbTerminalView view_{model_, out_};
  std::optional<LineEditor> editor_;
};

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

// The prompt's 78 columns leave room for "ab"; "cd" starts row 2, and BS cannot climb back to row
// 1.
TEST_F(DumbTerminal, AnAnswerOverTheRowEdgeIsErasedOnlyAlongItsLastRow) {
  LineEditor& editor = ask(std::string(78, '>'));
  type("abcd");
  EXPECT_EQ(sent(), std::string(78, '>') + "ab\r\ncd");
  editor.key(backspace);
  EXPECT_EQ(sent(), "\b \b");
  // Erasing "c" would leave the cursor at the end of the row above, out of reach.
  editor.key(backspace);
  // Esc would have to erase "ab" on the row above as well, so it is refused whole and the answer
  // stays "abc".
  editor.key(esc);
  EXPECT_EQ(sent(), "\a\a");
  EXPECT_EQ(editor.answer(), "abc");
  type("x");
  EXPECT_EQ(sent(), "x");
  EXPECT_EQ(model_.row_bytes(2).substr(0, 3), "cx ");
  editor.show_final();
  // The terminal's cursor is past column 0 here, so the shell needs a fresh line.
  EXPECT_EQ(view_.ending_sequence(), "\r\n");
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
