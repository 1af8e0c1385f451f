// The answer line edited key by key, read back from the screen model.
#include "console/line_editor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace console {
namespace {

// A key without a character code is a zero byte followed by its scan code.
Text ext(char scan) {
  return Text{'\0', scan};
}
const Text left = ext(75), right = ext(77), home = ext(71), end = ext(79), del = ext(83),
           ins = ext(82), ctrl_left = ext(115), ctrl_right = ext(116), ctrl_end = ext(117),
           up = ext(72);
const Text backspace = "\b", tab = "\t", esc = "\x1b";

// Counts glyphs and beeps, to check what the row contents cannot show: refused keys, and whether
// anything was drawn at all.
class CountingSink : public ScreenSink {
 public:
  void glyph(int, int, unsigned char) override { ++glyphs; }
  void next_row(bool) override {}
  void cleared() override {}
  void beep() override { ++beeps; }
  int glyphs = 0;
  int beeps = 0;
};

// Keys as typed: a string of ordinary keys is split into its bytes.
std::vector<Text> keys(std::initializer_list<Text> parts) {
  std::vector<Text> out;
  for (const Text& part : parts) {
    // Only a leading zero byte keeps a part whole: "\x01\x1a" also has two bytes but becomes two
    // keys.
    if (part.size() == 2 && part[0] == '\0') {
      out.push_back(part);
    } else {
      for (const char c : part) out.push_back(Text(1, c));
    }
  }
  return out;
}

// The cursor is an index into the answer, not a screen column.
struct EditCase {
  const char* name;
  std::vector<Text> keys;
  std::string answer;
  std::size_t cursor;
};

class LineEditorTest : public ::testing::TestWithParam<EditCase> {};

// Runs every case after an eight-column prompt and compares the editor's state with the row on the
// screen. Enter cannot appear in a case, because each key must report that editing goes on.
TEST_P(LineEditorTest, EditsTheAnswerAndShowsItOnTheScreen) {
  const EditCase& c = GetParam();
  ScreenModel model;
  model.print("PROMPT? ");
  LineEditor editor(model, true);
  for (const Text& key : c.keys) EXPECT_EQ(editor.key(key), LineEditor::Outcome::editing);
  EXPECT_EQ(editor.answer(), c.answer);
  EXPECT_EQ(editor.cursor(), c.cursor);
  std::string row = model.row_bytes(1);
  EXPECT_EQ(row.substr(0, 8 + c.answer.size()), "PROMPT? " + c.answer);
  const std::string shown = "PROMPT? " + c.answer;
  // Catches glyphs left behind by a shortened answer: if deleting the a of "abc" did not blank the
  // old tail, the row would end in "bcc". Comparing the last non-blank column lets an answer end
  // in blanks.
  EXPECT_EQ(row.find_last_not_of(' '), shown.find_last_not_of(' '));
  EXPECT_EQ(model.cursor_col(), 8 + static_cast<int>(c.cursor));
}

// Expected values follow from overwrite mode being the default. In ctrl_keys_move, code 11 goes
// home and X replaces a; code 14 goes to index 3, code 29 steps back to 2, and Y replaces c,
// giving "XbY" with the cursor at 3.
INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditorTest,
    ::testing::Values(
        EditCase{"overwrite", keys({"abc", left, left, "X"}), "aXc", 2},
        EditCase{"insert", keys({"abc", left, left, ins, "XY"}), "aXYbc", 3},
        EditCase{"backspace_middle", keys({"abcd", left, backspace}), "abd", 2},
        EditCase{"backspace_at_start_deletes_under_cursor", keys({"abc", home, backspace}), "bc",
                 0},
        EditCase{"del", keys({"abc", home, del}), "bc", 0},
        EditCase{"right_at_end_appends_blank", keys({"ab", right, "c"}), "ab c", 4},
        EditCase{"home_end", keys({"abc", home, "X", end, "Y"}),
                 "Xbc"
                 "Y",
                 4},
        EditCase{"ctrl_keys_move", keys({"abc", "\x0b", "X", "\x0e", "\x1d", "Y"}), "XbY", 3},
        EditCase{"word_left", keys({"one two3 four", ctrl_left, ctrl_left, "X"}), "one Xwo3 four",
                 5},
        EditCase{"word_right", keys({"one, two", home, ctrl_right, "X"}), "one, Xwo", 6},
        EditCase{"ctrl_end_erases_to_end", keys({"abcdef", left, left, left, ctrl_end}), "abc", 3},
        EditCase{"esc_erases_all", keys({"abc", esc, "z"}), "z", 1},
        EditCase{"ctrl_u_erases_all", keys({"abc", "\x15"}), "", 0},
        EditCase{"tab_to_multiple_of_eight", keys({"ab", tab, "c"}), "ab      c", 9},
        EditCase{"line_feed_ignored", keys({"a", "\n", "b"}), "ab", 2},
        EditCase{"storable_controls", keys({"\x01\x1a"}), "\x01\x1a", 2},
        EditCase{"cursor_keys_switch_insert_off", keys({"abc", ins, home, "X", left, right, "Y"}),
                 "XYc", 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LineEditor, EnterAcceptsAndSwitchesInsertOff) {
  ScreenModel model;
  LineEditor editor(model, true);
  editor.key(ins);
  EXPECT_TRUE(editor.insert_mode());
  EXPECT_EQ(editor.key("\r"), LineEditor::Outcome::accepted);
  EXPECT_FALSE(editor.insert_mode());
}

// At 255 bytes both ways of growing are refused, a typed byte and Right at the end, with one beep
// each and no change to the answer.
TEST(LineEditor, TheTwoHundredFiftySixthByteBeeps) {
  ScreenModel model;
  CountingSink sink;
  model.set_sink(&sink);
  LineEditor editor(model, true);
  for (int i = 0; i < 255; ++i) editor.key("7");
  EXPECT_EQ(sink.beeps, 0);
  editor.key("8");
  editor.key(right);
  EXPECT_EQ(sink.beeps, 2);
  EXPECT_EQ(editor.answer(), std::string(255, '7'));
  editor.key(home);
  editor.key("8");  // overwriting does not grow the answer
  EXPECT_EQ(editor.answer()[0], '8');
}

TEST(LineEditor, UpDownAndBellKeysBeepWithoutEditing) {
  ScreenModel model;
  CountingSink sink;
  model.set_sink(&sink);
  LineEditor editor(model, true);
  // Up, Down and the codes 7, 12 and 0 beep once each, which makes five; the a is stored silently.
  for (const Text& key : keys({"a", up, ext(80), "\x07", "\x0c", Text(1, '\0')})) editor.key(key);
  EXPECT_EQ(sink.beeps, 5);
  EXPECT_EQ(editor.answer(), "a");
}

// Ten bytes fit from column 70 and five go to row 2. The insertion at the front must repaint
// across the edge, pushing j onto row 2, and then bring the cursor back to index 1, column 71 of
// row 1.
TEST(LineEditor, AnswerRunsOverTheEdgeOntoTheNextRow) {
  ScreenModel model;
  model.print(std::string(70, '>'));
  LineEditor editor(model, true);
  for (int i = 0; i < 15; ++i) editor.key(Text(1, static_cast<char>('a' + i)));
  EXPECT_EQ(model.row_bytes(1).substr(70), "abcdefghij");
  EXPECT_EQ(model.row_bytes(2).substr(0, 6), "klmno ");
  editor.key(home);
  editor.key(ins);
  editor.key("*");
  EXPECT_EQ(model.row_bytes(1).substr(70), "*abcdefghi");
  EXPECT_EQ(model.row_bytes(2).substr(0, 6), "jklmno");
  EXPECT_EQ(model.cursor_row(), 1);
  EXPECT_EQ(model.cursor_col(), 71);
}

// Five bytes fit from column 75; the sixth wraps and scrolls, so the answer's start moves from row
// 24 to 23. Home followed by X lands on the right byte only if the editor has followed that
// scroll.
TEST(LineEditor, AnswerOnTheLastRowScrollsThePrintArea) {
  ScreenModel model;
  model.move_cursor(24, 75);
  LineEditor editor(model, true);
  for (const char c : std::string("123456789")) editor.key(Text(1, c));
  EXPECT_EQ(model.scroll_count(), 1u);
  EXPECT_EQ(model.row_bytes(23).substr(75), "12345");
  EXPECT_EQ(model.row_bytes(24).substr(0, 4), "6789");
  editor.key(home);
  editor.key("X");
  EXPECT_EQ(model.row_bytes(23).substr(75), "X2345");
  // The cursor stands at index 1 on row 23 here. Moving it behind the 9 on row 24 is what makes
  // the following line end scroll a second time.
  editor.show_final();
  model.line_end();
  EXPECT_EQ(model.scroll_count(), 2u);
  EXPECT_EQ(model.cursor_row(), 24);
}

// Offset 80 is a row boundary, so the cursor stays on row 1 with the wrap pending. The line end
// then advances to row 2 alone, without leaving an empty row between.
TEST(LineEditor, EchoOfAnEightyColumnAnswerEndsInThePendingWrapState) {
  ScreenModel model;
  LineEditor editor(model, true);
  for (int i = 0; i < 80; ++i) editor.key("w");
  editor.show_final();
  EXPECT_TRUE(model.pending_wrap());
  model.line_end();
  EXPECT_EQ(model.cursor_row(), 2);
}

TEST(LineEditor, WithoutLiveEchoNothingIsDrawnUntilTheEnd) {
  ScreenModel model;
  CountingSink sink;
  model.set_sink(&sink);
  LineEditor editor(model, false);
  // Editing still happens unseen: the backspace removes c before d is typed, so show_final() draws
  // three glyphs, not the four that were typed.
  for (const Text& key : keys({"abc", backspace, "d"})) editor.key(key);
  EXPECT_EQ(sink.glyphs, 0);
  editor.show_final();
  EXPECT_EQ(sink.glyphs, 3);
  EXPECT_EQ(model.row_bytes(1).substr(0, 4), "abd ");
}

}  // namespace
}  // namespace console
