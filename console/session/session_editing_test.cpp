// The answer edited key by key on the fake host, read from its emulated terminal: the keys as
// a terminal sends them, decoded, edited and drawn by the session in process, on the host's
// clock. What only a real terminal shows (its modes, keys on the real clock, the bytes through
// a pseudo-terminal) is console_terminal_test's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "session_test_bodies.h"
#include "tests/support/answer_edits.h"
#include "tests/support/figures.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/test_names.h"

namespace console {
namespace {

using namespace test_bodies;
using suite_testing::AnswerEdit;
using suite_testing::CursorPos;
using suite_testing::repeated;
using suite_testing::whole_screen;
namespace key = suite_testing::key;

// As a person types: longer than the wait that turns a lone ESC into the Esc key.
constexpr auto kKeyGap = 50ms;

struct AnswerRun {
  int status = -1;
  Rows rows;  // the terminal when Enter was typed
  CursorPos cursor{0, 0};
  std::string dump;                     // the same, for a failure message
  std::string screen;                   // every byte drawn before Enter
  std::vector<std::size_t> drawn_from;  // how many had been drawn when each key came, and Enter

  // The bytes drawn for the key at `index` of those typed.
  double drawn_for(std::size_t index) const {
    return static_cast<double>(drawn_from.at(index + 1) - drawn_from.at(index));
  }
};

// Asks for a name and types each of `keys` once the session waits for more, kKeyGap after the
// one before, then Enter.
AnswerRun answer_typed(const std::vector<std::string>& keys) {
  FakeHost host;
  AnswerRun run;
  for (const std::string& k : keys) {
    host.when_waiting(
        [&run, k](FakeHost& h) {
          run.drawn_from.push_back(h.screen_bytes().size());
          h.type(k);
        },
        kKeyGap);
  }
  host.when_waiting(
      [&run](FakeHost& h) {
        run.drawn_from.push_back(h.screen_bytes().size());
        run.rows = h.terminal().rows();
        run.cursor = h.terminal().cursor();
        run.dump = h.terminal().dump();
        run.screen = h.screen_bytes();
        h.type(key::enter);
      },
      kKeyGap);
  run.status = run_body(host, ask_name);
  return run;
}

std::vector<AnswerEdit> answer_edits() {
  using namespace key;
  const std::string a74 = repeated('a', 74);  // fills row 1 after the 6-column prompt
  return {
      {"typing overwrites", {"abcd", home, "XY"}, {"Name? XYcd"}, {1, 9}, "XYcd"},
      {"Ins inserts", {"abcd", home, ins, "XY"}, {"Name? XYabcd"}, {1, 9}, "XYabcd"},
      {"Right switches insert off",
       {"abcd", home, ins, "X", right, "Y"},
       {"Name? XaYcd"},
       {1, 10},
       "XaYcd"},
      {"Backspace at 0 deletes under the cursor",
       {"abcd", home, backspace},
       {"Name? bcd"},
       {1, 7},
       "bcd"},
      {"Backspace in the middle", {"abcd", left, left, backspace}, {"Name? acd"}, {1, 8}, "acd"},
      {"Backspace as Ctrl-H", {"abc", "\x08"}, {"Name? ab"}, {1, 9}, "ab"},
      {"Del", {"abcd", home, right, del}, {"Name? acd"}, {1, 8}, "acd"},
      {"Right at the end appends a blank", {"ab", right, "c"}, {"Name? ab c"}, {1, 11}, "ab c"},
      {"Right at the end moves over the blank it adds",
       {"ab", right, right},
       {"Name? ab"},
       {1, 11},
       "ab"},
      {"Ctrl-End erases to the end",
       {"abcdef", left, left, left, ctrl_end},
       {"Name? abc"},
       {1, 10},
       "abc"},
      {"typing after Esc starts afresh", {"abcdef", esc, "z"}, {"Name? z"}, {1, 8}, "z"},
      {"a terminal's report is not typed",
       {"ab", "\x1b]11;rgb:0000/0000/0000\x1b\\", "\x1bP1$r0m\x07", "c"},
       {"Name? abc"},
       {1, 10},
       "abc"},
      {"Tab", {"ab", "\t", "c"}, {"Name? ab      c"}, {1, 16}, "ab      c"},
      {"Tab at a multiple of 8",
       {"abcdefgh", "\t", "i"},
       {"Name? abcdefgh        i"},
       {1, 24},
       "abcdefgh        i"},
      {"Left in the SS3 form", {"abc", "\x1bOD", "\x1bOD", "X"}, {"Name? aXc"}, {1, 9}, "aXc"},
      {"Home and End in the VT220 form",
       {"abc", "\x1b[1~", "X", "\x1b[4~", "Y"},
       {"Name? XbcY"},
       {1, 11},
       "XbcY"},
      {"Up only beeps", {"ab", up}, {"Name? ab"}, {1, 9}, "ab", 1},
      {"Ctrl-A is stored and shown as its glyph",
       {"a\001b"},
       {"Name? a\u263ab"},
       {1, 10},
       "a\001b"},
      {"a character outside the code page is refused with a beep",
       {"a", "\u20ac", "b"},
       {"Name? ab"},
       {1, 9},
       "ab",
       1},
      {"the last column leaves the cursor waiting on it", {a74}, {"Name? " + a74}, {1, 80}, a74},
      {"Left onto the first character of a continuation row",
       {a74, "b", left},
       {"Name? " + a74, "b"},
       {2, 1},
       a74 + "b"},
      {"Left from there onto the last column of the row above",
       {a74, "b", left, left},
       {"Name? " + a74, "b"},
       {1, 80},
       a74 + "b"},
      {"Right from the row above onto the continuation row",
       {a74, "b", left, left, right},
       {"Name? " + a74, "b"},
       {2, 1},
       a74 + "b"},
  };
}

class EditsTheAnswer : public ::testing::TestWithParam<AnswerEdit> {};

TEST_P(EditsTheAnswer, KeyByKey) {
  const AnswerEdit& c = GetParam();
  const AnswerRun run = answer_typed(c.keys);
  ASSERT_EQ(run.status, 0);
  EXPECT_EQ(run.rows, whole_screen(c.rows, 25)) << run.dump;
  EXPECT_EQ(run.cursor, c.cursor);
  EXPECT_EQ(std::count(run.screen.begin(), run.screen.end(), '\a'), c.beeps);
  EXPECT_EQ(suite_testing::foreign_control(run.screen), "");
  EXPECT_EQ(seen(), c.answer);
}

INSTANTIATE_TEST_SUITE_P(SessionEditing, EditsTheAnswer, ::testing::ValuesIn(answer_edits()),
                         [](const auto& info) {
                           return suite_testing::test_name(info.param.what);
                         });

TEST(SessionEditing, ABackspaceRedrawsOnlyTheRestOfTheAnswer) {
  std::vector<std::string> keys{repeated('a', 40)};
  keys.insert(keys.end(), 20, key::left);
  keys.insert(keys.end(), 10, key::backspace);
  const AnswerRun run = answer_typed(keys);
  ASSERT_EQ(run.status, 0);
  std::vector<double> bytes;
  for (std::size_t k = keys.size() - 10; k < keys.size(); ++k) bytes.push_back(run.drawn_for(k));
  const double per_backspace = suite_testing::median(bytes);
  suite_testing::report_figure("backspace_bytes_with_20_characters_after_the_cursor",
                               per_backspace);
  // The 20 characters after the cursor and the blank left at the end, with the moves there
  // and back in at most 6 bytes: far less than the answer or its row.
  EXPECT_LE(per_backspace, 21 + 6);
  EXPECT_EQ(run.rows.at(0), "Name? " + repeated('a', 30)) << run.dump;
}

}  // namespace
}  // namespace console
