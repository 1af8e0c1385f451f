// The answer line edited key by key, read back from the screen model.
#include "console/screen/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace console {
namespace {

using namespace keys;

// Counts what the cells alone cannot show: how many glyphs were drawn, a blank written over a cell
// included, and how many beeps sounded.
class CountingSink : public ScreenSink {
 public:
  void glyph(int, int, unsigned char) override { ++glyphs; }
  void next_row(bool) override {}
  void cleared() override {}
  void beep() override { ++beeps; }
  int glyphs = 0;
  int beeps = 0;
};

// Keys as typed: a string stands for the keys of its bytes.
using KeyOrTyping = std::variant<std::string_view, Key>;
// Flattens the parts in order, one key per byte of a string. A literal becomes a string_view
// through its char pointer, so its typing ends at the first NUL byte.
std::vector<Key> presses(std::initializer_list<KeyOrTyping> parts) {
  std::vector<Key> out;
  for (const KeyOrTyping& part : parts) {
    if (const Key* key = std::get_if<Key>(&part)) {
      out.push_back(*key);
    } else {
      for (const char c : std::get<std::string_view>(part)) {
        out.push_back(Key::of_byte(static_cast<unsigned char>(c)));
      }
    }
  }
  return out;
}

Key typed(char c) {
  return Key::of_byte(static_cast<unsigned char>(c));
}

// The answer and cursor are those expected after all the keys. The name becomes part of the test's
// name, so it needs letters, digits or underscores and must be unique in the table.
struct EditCase {
  const char* name;
  std::vector<Key> keys;
  std::string answer;
  std::size_t cursor;
};

class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

TEST_P(LineEditorTest, EditsTheAnswerAndShowsItOnTheScreen) {
  const EditCase& c = GetParam();
  ScreenModel model;
  // The prompt is eight characters long, so the answer starts at column 8, and tab stops fall
  // alike whether counted from the row's start or the answer's.
  model.print("PROMPT? ");
  LineEditor editor(model, LineEditor::Echo::live);
  // Enter returns accepted, so it cannot stand in this table.
  for (const Key key : c.keys) EXPECT_EQ(editor.key(key), LineEditor::Outcome::editing);
  EXPECT_EQ(editor.answer(), c.answer);
  EXPECT_EQ(editor.cursor(), c.cursor);
  std::string row = model.row_bytes(1);
  EXPECT_EQ(row.substr(0, 8 + c.answer.size()), "PROMPT? " + c.answer);
  const std::string shown = "PROMPT? " + c.answer;
  // Catches cells left over past the answer: once abcd is cut to abd, an old d still at column 11
  // would be the last non-blank, not the one at column 10.
  EXPECT_EQ(row.find_last_not_of(' '), shown.find_last_not_of(' '));
  EXPECT_EQ(model.cursor_col(), 8 + static_cast<int>(c.cursor));
}

// In word_left the cursor goes from 13 to 9 to 4, and X replaces the t of two3. In word_right it
// passes the comma and the blank to reach 5. In the last case home switches insert off, so X and Y
// replace a and b; with insert still on the answer would be XYabc.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
    ::testing::Values(
        EditCase{"overwrite", presses({"abc", left, left, "X"}), "aXc", 2},
        EditCase{"insert", presses({"abc", left, left, insert, "XY"}), "aXYbc", 3},
        EditCase{"backspace_middle", presses({"abcd", left, backspace}), "abd", 2},
        EditCase{"backspace_at_start_deletes_under_cursor", presses({"abc", home, backspace}), "bc",
                 0},
        EditCase{"del", presses({"abc", home, del}), "bc", 0},
        EditCase{"right_at_end_appends_blank", presses({"ab", right, "c"}), "ab c", 4},
        EditCase{"home_end", presses({"abc", home, "X", end, "Y"}),
                 "Xbc"
                 "Y",
                 4},
        EditCase{"ctrl_keys_move", presses({"abc", ctrl_k, "X", ctrl_n, ctrl_close_bracket, "Y"}),
                 "XbY", 3},
        EditCase{"word_left", presses({"one two3 four", ctrl_left, ctrl_left, "X"}),
                 "one Xwo3 four", 5},
        EditCase{"word_right", presses({"one, two", home, ctrl_right, "X"}), "one, Xwo", 6},
        EditCase{"ctrl_end_erases_to_end", presses({"abcdef", left, left, left, ctrl_end}), "abc",
                 3},
        EditCase{"esc_erases_all", presses({"abc", esc, "z"}), "z", 1},
        EditCase{"ctrl_u_erases_all", presses({"abc", ctrl_u}), "", 0},
        EditCase{"tab_to_multiple_of_eight", presses({"ab", tab, "c"}), "ab      c", 9},
        EditCase{"line_feed_ignored", presses({"a", line_feed, "b"}), "ab", 2},
        EditCase{"storable_controls", presses({"\x01\x1a"}), "\x01\x1a", 2},
        EditCase{"cursor_keys_switch_insert_off",
                 presses({"abc", insert, home, "X", left, right, "Y"}), "XYc", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditor, EnterAcceptsAndSwitchesInsertOff) {
  ScreenModel model;
  LineEditor editor(model, LineEditor::Echo::live);
  editor.key(insert);
  EXPECT_TRUE(editor.insert_mode());
  EXPECT_EQ(editor.key(enter), LineEditor::Outcome::accepted);
  EXPECT_FALSE(editor.insert_mode());
}

TEST(LineEditor, TheTwoHundredFiftySixthByteBeeps) {
  ScreenModel model;
  CountingSink sink;
  model.set_sink(&sink);
  LineEditor editor(model, LineEditor::Echo::live);
  for (int i = 0; i < 255; ++i) editor.key(typed('7'));
  EXPECT_EQ(sink.beeps, 0);
  // The answer is full at 255 bytes. This byte beeps, and so does right, which at the answer's end
  // would append a blank.
  editor.key(typed('8'));
  editor.key(right);
  EXPECT_EQ(sink.beeps, 2);
  EXPECT_EQ(editor.answer(), std::string(255, '7'));
  editor.key(home);
  editor.key(typed('8'));  // overwriting does not grow the answer
  EXPECT_EQ(editor.answer()[0], '8');
}

TEST(LineEditor, UpDownAndBellKeysBeepWithoutEditing) {
  ScreenModel model;
  CountingSink sink;
  model.set_sink(&sink);
  LineEditor editor(model, LineEditor::Echo::live);
  for (const Key key : presses({"a", up, down, bell, form_feed, nul})) editor.key(key);
  EXPECT_EQ(sink.beeps, 5);
  EXPECT_EQ(editor.answer(), "a");
}

TEST(LineEditor, AnswerRunsOverTheEdgeOntoTheNextRow) {
  ScreenModel model;
  // Ten cells are left on row 1, so a to j fit and k to o go on to row 2. The inserted star later
  // pushes j over the edge.
  model.print(std::string(70, '>'));
  LineEditor editor(model, LineEditor::Echo::live);
  for (int i = 0; i < 15; ++i) editor.key(typed(static_cast<char>('a' + i)));
  EXPECT_EQ(model.row_bytes(1).substr(70), "abcdefghij");
  EXPECT_EQ(model.row_bytes(2).substr(0, 6), "klmno ");
  editor.key(home);
  editor.key(insert);
  editor.key(typed('*'));
  EXPECT_EQ(model.row_bytes(1).substr(70), "*abcdefghi");
  EXPECT_EQ(model.row_bytes(2).substr(0, 6), "jklmno");
  EXPECT_EQ(model.cursor_row(), 1);
  EXPECT_EQ(model.cursor_col(), 71);
}

TEST(LineEditor, AnswerOnTheLastRowScrollsThePrintArea) {
  ScreenModel model;
  // Five cells are left on the last row. The 6 wraps and scrolls, which carries the answer's start
  // from row 24 to row 23, where the X typed after home has to land.
  model.move_cursor(24, 75);
  LineEditor editor(model, LineEditor::Echo::live);
  for (const char c : std::string("123456789")) editor.key(typed(c));
  EXPECT_EQ(model.scroll_count(), 1u);
  EXPECT_EQ(model.row_bytes(23).substr(75), "12345");
  EXPECT_EQ(model.row_bytes(24).substr(0, 4), "6789");
  editor.key(home);
  editor.key(typed('X'));
  EXPECT_EQ(model.row_bytes(23).substr(75), "X2345");
  // After the X the cursor is at row 23, column 76, where a line end would just step down to row
  // 24. From the answer's end on row 24 it scrolls a second time.
  editor.show_final();
  model.line_end();
  EXPECT_EQ(model.scroll_count(), 2u);
  EXPECT_EQ(model.cursor_row(), 24);
}

TEST(LineEditor, EchoOfAnEightyColumnAnswerEndsInThePendingWrapState) {
  ScreenModel model;
  LineEditor editor(model, LineEditor::Echo::live);
  for (int i = 0; i < 80; ++i) editor.key(typed('w'));
  editor.show_final();
  EXPECT_TRUE(model.pending_wrap());
  // With the wrap still pending the line end goes to row 2; from column 0 of row 2 it would go on
  // to row 3.
  model.line_end();
  EXPECT_EQ(model.cursor_row(), 2);
}

TEST(LineEditor, WithoutLiveEchoNothingIsDrawnUntilTheEnd) {
  ScreenModel model;
  CountingSink sink;
  model.set_sink(&sink);
  LineEditor editor(model, LineEditor::Echo::at_end);
  for (const Key key : presses({"abc", backspace, "d"})) editor.key(key);
  EXPECT_EQ(sink.glyphs, 0);
  editor.show_final();
  // The c was erased before the end, so three glyphs are drawn for abd and none to blank a cell.
  EXPECT_EQ(sink.glyphs, 3);
  EXPECT_EQ(model.row_bytes(1).substr(0, 4), "abd ");
}

}  // namespace
}  // namespace console
