// What a terminal (libvterm, fed in process) shows of the bytes sent to a
// terminal that cannot move the cursor: the answer that is kept. The Windows
// build has no emulated terminal; dumb_terminal_test checks the bytes there.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen/screen_channel.h"
#include "dumb_terminal_test_fixture.h"
#include "tests/support/emulated_screen.h"

namespace console {
namespace {

using namespace keys;

class DumbTerminalScreen : public DumbTerminal {
 protected:
  void reached(std::string_view bytes) override { term_.feed(bytes); }

  // Whether the terminal's lines up to the cursor end in the prompt and the
  // answer, with the cursor after them: on their last line, or at the start
  // of the empty line below when they fill that one.
  ::testing::AssertionResult shows(const std::string& prompt, const Text& answer) const {
    const std::string text = prompt + answer;
    const int rows = std::max(1, static_cast<int>((text.size() + 79) / 80));
    const int end_col = static_cast<int>(text.size()) - 80 * (rows - 1);
    const std::vector<std::string> lines = term_.rows();
    const suite_testing::CursorPos cursor = term_.cursor();
    int last = cursor.row;
    if (end_col == 80 && cursor.col == 1) {
      if (!lines[last - 1].empty()) return ::testing::AssertionFailure() << "a line below";
      --last;
    } else if (cursor.col != std::min(end_col + 1, 80)) {
      return ::testing::AssertionFailure() << "the cursor at " << cursor;
    }
    if (last < rows) return ::testing::AssertionFailure() << "too few lines";
    std::string shown;
    for (int line = last - rows + 1; line <= last; ++line)
      shown += lines[line - 1] + std::string(80 - lines[line - 1].size(), ' ');
    if (shown != text + std::string(80 * rows - text.size(), ' '))
      return ::testing::AssertionFailure() << "shown: [" << shown << "]";
    return ::testing::AssertionSuccess();
  }

  suite_testing::EmulatedScreen term_;
};

// A row the answer is erased back into is drawn again on the terminal's
// line; the row as it was stays above.
TEST_F(DumbTerminalScreen, ARowErasedBackIntoIsDrawnAgainOnTheTerminalsLine) {
  const std::string prompt(78, '>');
  LineEditor& editor = ask(prompt);
  type("abcd");
  for (int i = 0; i < 3; ++i) editor.key(backspace);
  type("xy");
  sent();
  EXPECT_EQ(term_.rows()[0], prompt + "ab");
  EXPECT_EQ(term_.rows()[1], prompt + "ax");
  EXPECT_EQ(term_.rows()[2], "y");
  editor.key(esc);
  sent();
  EXPECT_EQ(term_.rows()[2], prompt);
  EXPECT_EQ(term_.cursor(), (suite_testing::CursorPos{3, 79}));
}

// Whatever the keys, the terminal's lines from the prompt to the cursor read
// the prompt and the answer the editor holds, and the cursor stands after it:
// checked after every key (a wait for keys before each), and once after all
// the keys (keys that arrive together, as a script's).
TEST_F(DumbTerminalScreen, TheTerminalShowsTheAnswerThatIsKept) {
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
      {"Tab over the row edge, then Backspace back over it", 1, sample,
       std::string(40, 'a') + "\t" + std::string(9, '\b'), std::string(39, 'a')},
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

}  // namespace
}  // namespace console
