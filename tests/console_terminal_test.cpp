// The console on a real pseudo-terminal, read through libvterm: the terminal shows what the
// screen model holds, sends only its own control sequences, edits answers key by key, and
// waits without using the processor. The figures are printed and recorded as properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "console_driver_run.h"
#include "tests/support/proc_stat.h"
#include "tests/support/pty_session.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace suite_testing {
namespace {

using Rows = std::vector<std::string>;

const std::string kDashes(80, '-');  // the screen script's last row
const std::string kLeftArrow = "\u2190";

// ---- The screen script and the model it leaves -------------------------------

struct ModelDump {
  unsigned long scrolls = 0;
  CursorPos cursor{0, 0};  // as the terminal shows it: 1-based, the pending wrap in column 80
  Rows rows;               // the model's 25 rows, trailing blanks trimmed
};

void trim_blanks(std::string& text) {
  text.erase(text.find_last_not_of(' ') + 1);
}

ModelDump read_model_dump(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  ModelDump dump;
  std::string word;
  int row = 0, col = 0;
  in >> word >> dump.scrolls >> word >> row >> col >> word;
  dump.cursor = {row, std::min(col, 79) + 1};
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    trim_blanks(line);
    dump.rows.push_back(line);
  }
  return dump;
}

// The terminal of `rows` rows shows the print area, the key line when it has a 25th row, and
// nothing below.
Rows terminal_rows_of(const ModelDump& model, int rows) {
  const int shown = rows >= 25 ? 25 : 24;
  return whole_screen(Rows(model.rows.begin(), model.rows.begin() + shown), rows);
}

struct ScreenRun {
  Rows rows;  // while the script waits for its key
  CursorPos cursor{0, 0};
  Rows scrollback;
  std::string raw;
  ModelDump model;
  int status = -1;
  CursorPos cursor_after_end{0, 0};
};

ScreenRun run_screen_script(TermSize size) {
  TempDir dir;
  PtySession term(driver_command("screen", dir.file("model")), dir.path(), size);
  ScreenRun run;
  EXPECT_TRUE(term.wait_for_text(kDashes)) << term.screen_dump();
  term.settle();
  run.rows = term.rows();
  run.cursor = term.cursor();
  run.scrollback = term.scrollback();
  term.send(" ");
  run.status = term.wait_exit();
  run.raw = term.raw_output();
  run.cursor_after_end = term.cursor();
  run.model = read_model_dump(dir.file("model"));
  return run;
}

TEST(ConsoleTerminal, ShowsTheModelRowForRowAndSendsOnlyItsOwnSequences) {
  struct Case {
    TermSize size;
    CursorPos cursor_after_end;  // the row after the pending-wrap row
  };
  for (const Case& c :
       {Case{{25, 80}, {25, 1}}, Case{{24, 80}, {24, 1}}, Case{{30, 100}, {25, 1}}}) {
    SCOPED_TRACE(testing::Message() << "window " << c.size.cols << " x " << c.size.rows);
    const ScreenRun run = run_screen_script(c.size);
    ASSERT_EQ(run.status, 0);
    ASSERT_EQ(run.model.rows.size(), 25u);
    EXPECT_EQ(run.rows, terminal_rows_of(run.model, c.size.rows));
    EXPECT_EQ(run.cursor, run.model.cursor);
    EXPECT_EQ(run.cursor, (CursorPos{24, 80}));
    EXPECT_EQ(run.cursor_after_end, c.cursor_after_end);
    // Terminal controls from data are drawn as glyphs, ESC as the left arrow.
    EXPECT_NE(std::find(run.rows.begin(), run.rows.end(),
                        "Data: " + kLeftArrow + "[2J title " + kLeftArrow + "]0;title move " +
                            kLeftArrow + "[5;5H end"),
              run.rows.end());
    EXPECT_EQ(foreign_control(run.raw), "");
  }
}

TEST(ConsoleTerminal, RowsScrolledOffTheTopReachTheScrollbackOfA24RowWindow) {
  const ScreenRun run = run_screen_script({24, 80});
  EXPECT_EQ(run.model.scrolls, 6u);
  EXPECT_EQ(run.scrollback, (Rows{"Scrolled 01", "Scrolled 02", "Scrolled 03", "Scrolled 04",
                                  "Scrolled 05", "Scrolled 06"}));
}

TEST(ConsoleTerminal, AsksForALargerWindowAndRedrawsOnceItIsLargeEnough) {
  struct Case {
    const char* what;
    TermSize start;
    TermSize shrunk_to;  // {0, 0}: the window starts too small
  };
  const Case cases[] = {
      {"starts 23 rows high", {23, 80}, {0, 0}},
      {"starts 79 columns wide", {24, 79}, {0, 0}},
      {"shrinks to 60 columns while running", {25, 80}, {25, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtySession term(driver_command("screen", dir.file("model")), dir.path(), c.start);
    if (c.shrunk_to.rows != 0) {
      ASSERT_TRUE(term.wait_for_text(kDashes)) << term.screen_dump();
      term.resize(c.shrunk_to.rows, c.shrunk_to.cols);
    }
    ASSERT_TRUE(term.wait_for_text("enlarge")) << term.screen_dump();
    term.settle();
    // One line of request and nothing of the screen beneath it.
    const Rows small = term.rows();
    EXPECT_EQ(std::count(small.begin(), small.end(), ""), term.size().rows - 1)
        << term.screen_dump();
    EXPECT_NE(small[0].find("80 x 24"), std::string::npos) << term.screen_dump();
    EXPECT_TRUE(term.running());

    term.resize(24, 80);
    ASSERT_TRUE(term.wait_for_text(kDashes)) << term.screen_dump();
    term.settle();
    const Rows redrawn = term.rows();
    const CursorPos cursor = term.cursor();
    term.send(" ");
    ASSERT_EQ(term.wait_exit(), 0);
    const ModelDump model = read_model_dump(dir.file("model"));
    EXPECT_EQ(redrawn, terminal_rows_of(model, 24));
    EXPECT_EQ(cursor, model.cursor);
    EXPECT_EQ(foreign_control(term.raw_output()), "");
  }
}

// ---- The line editor, key by key ------------------------------------------------

// Sends the keys one at a time, each once the echo of the one before has come. A lone ESC
// is the Esc key only when nothing follows it for 30 ms.
void type_keys(PtySession& term, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    term.send(k);
    term.settle(k == key::esc ? 50ms : 10ms);
  }
  term.settle(80ms);  // longer than the wait that turns a lone ESC into the Esc key
}

std::string repeated(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

struct EditCase {
  const char* what;
  std::vector<std::string> keys;
  Rows rows;  // the screen before Enter
  CursorPos cursor;
  std::string answer;
  int beeps = 0;
};

// Test names show what the case edits, not the struct's bytes.
void PrintTo(const EditCase& c, std::ostream* os) {
  *os << c.what;
}

std::vector<EditCase> edit_cases() {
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
      {"word moves",
       {"one two three", ctrl_left, ctrl_left, "X", ctrl_right, "Y"},
       {"Name? one Xwo Yhree"},
       {1, 16},
       "one Xwo Yhree"},
      {"Ctrl-End erases to the end",
       {"abcdef", left, left, left, ctrl_end},
       {"Name? abc"},
       {1, 10},
       "abc"},
      {"a lone Esc erases the answer", {"abcdef", left, esc}, {"Name?"}, {1, 7}, ""},
      {"typing after Esc starts afresh", {"abcdef", esc, "z"}, {"Name? z"}, {1, 8}, "z"},
      {"Alt keys are ignored", {"ab", "\x1bx", "\x1b\x7f", "c"}, {"Name? abc"}, {1, 10}, "abc"},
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
      {"a typed character of the code page is its byte",
       {"\u00e9"},
       {"Name? \u00e9"},
       {1, 8},
       "\x82"},
      {"a character outside the code page is refused with a beep",
       {"a", "\u20ac", "b"},
       {"Name? ab"},
       {1, 9},
       "ab",
       1},
      {"the last column leaves the cursor waiting on it", {a74}, {"Name? " + a74}, {1, 80}, a74},
      {"Backspace across the row boundary",
       {a74, "bc", left, left, left, backspace},
       {"Name? " + repeated('a', 73) + "b", "c"},
       {1, 79},
       repeated('a', 73) + "bc"},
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
      {"the 256th byte is refused with a beep",
       {repeated('x', 255), "y"},
       {"Name? " + repeated('x', 74), repeated('x', 80), repeated('x', 80), repeated('x', 21)},
       {4, 22},
       repeated('x', 255),
       1},
  };
}

// Each case is a test of its own: they run side by side, each in a fraction of a second.
class EditsTheAnswer : public ::testing::TestWithParam<EditCase> {};

TEST_P(EditsTheAnswer, KeyByKey) {
  const EditCase& c = GetParam();
  TempDir dir;
  PtySession term(driver_command("answer", dir.file("answer")), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?")) << term.screen_dump();
  term.settle();
  type_keys(term, c.keys);
  EXPECT_EQ(term.rows(), whole_screen(c.rows, 25)) << term.screen_dump();
  EXPECT_EQ(term.cursor(), c.cursor);
  EXPECT_EQ(std::count(term.raw_output().begin(), term.raw_output().end(), '\a'), c.beeps);
  EXPECT_EQ(foreign_control(term.raw_output()), "");
  term.send(key::enter);
  ASSERT_EQ(term.wait_exit(), 0) << term.screen_dump();
  EXPECT_EQ(dir.read_file("answer"), c.answer);
}

INSTANTIATE_TEST_SUITE_P(ConsoleTerminal, EditsTheAnswer, ::testing::ValuesIn(edit_cases()),
                         [](const auto& info) { return test_name(info.param.what); });

TEST(ConsoleTerminal, ARefusedAnswerIsAskedAgainBelowTheMessage) {
  struct Case {
    const char* answer;
    Rows rows;
  };
  const Case cases[] = {
      {"abc", {"Number? abc", "", "Redo from start", "Number?"}},
      {"1e39", {"Number? 1e39", "", "Overflow", "Redo from start", "Number?"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    TempDir dir;
    PtySession term(driver_command("number"), dir.path());
    ASSERT_TRUE(term.wait_for_text("Number?")) << term.screen_dump();
    term.send(std::string(c.answer) + key::enter);
    ASSERT_TRUE(term.wait_for_text("Redo from start")) << term.screen_dump();
    term.settle();
    EXPECT_EQ(term.rows(), whole_screen(c.rows, 25));
    EXPECT_EQ(term.cursor(), (CursorPos{static_cast<int>(c.rows.size()), 9}));
    term.send("2.5" + key::enter);
    ASSERT_EQ(term.wait_exit(), 0);
    Rows accepted = c.rows;
    accepted.back() = "Number? 2.5";
    accepted.push_back(" 2.5");
    EXPECT_EQ(term.rows(), whole_screen(accepted, 25));
  }
}

// Showing the key line from an answer on row 24 must not scroll the print area (a line feed
// from row 24 to row 25 would, as row 24 is the bottom of the scroll region).
TEST(ConsoleTerminal, ShowingTheKeyLineFromTheLastRowLeavesThePrintAreaStill) {
  TempDir dir;
  PtySession term(driver_command("answers"), dir.path());
  ASSERT_TRUE(term.wait_for_text("A?")) << term.screen_dump();
  for (int i = 1; i <= 12; ++i) term.send(std::to_string(i) + key::enter);
  ASSERT_TRUE(term.wait_for_text("[12]")) << term.screen_dump();
  term.send("xy");
  term.settle();
  const Rows before = term.rows();
  ASSERT_EQ(before.at(23), "A? xy") << term.screen_dump();
  term.send("\x14");  // Ctrl-T
  term.settle();
  EXPECT_EQ(term.rows(), before) << term.screen_dump();
  EXPECT_EQ(term.cursor(), (CursorPos{24, 6}));
}

// ---- Figures ----------------------------------------------------------------------

void report(const std::string& name, double value) {
  std::cout << "[figure] " << name << " = " << value << std::endl;
  testing::Test::RecordProperty(name, std::to_string(value));
}

// A second of waiting, timed by the scheduler's own clock, which sees far below a clock tick;
// bench/run watches for ten seconds.
TEST(ConsoleFigures, WaitingForAKeyUsesNoProcessor) {
  TempDir dir;
  PtySession polling(driver_command("poll"), dir.path());
  PtySession waiting(driver_command("wait"), dir.path());
  ASSERT_TRUE(polling.wait_for_text("Polling"));
  ASSERT_TRUE(waiting.wait_for_text("Press a key"));
  polling.settle();
  waiting.settle();
  const CpuSample poll_start = cpu_sample(polling.pid());
  const CpuSample wait_start = cpu_sample(waiting.pid());
  const auto watched = 1s;
  std::this_thread::sleep_for(watched);
  const CpuSample poll_used = cpu_sample(polling.pid()) - poll_start;
  const CpuSample wait_used = cpu_sample(waiting.pid()) - wait_start;
  const auto share = [&](const CpuSample& used) {
    return std::chrono::duration<double>(used.run) / watched;
  };
  report("cpu_share_poll_key_loop_percent", 100 * share(poll_used));
  report("cpu_share_wait_key_percent", 100 * share(wait_used));
  report("wake_ups_poll_key_loop", static_cast<double>(poll_used.switches));
  report("wake_ups_wait_key", static_cast<double>(wait_used.switches));
  EXPECT_LT(share(poll_used), 0.001);
  EXPECT_LT(share(wait_used), 0.001);
  EXPECT_EQ(poll_used.switches, 0);
  EXPECT_EQ(wait_used.switches, 0);
  polling.send("q");
  waiting.send("k");
  EXPECT_EQ(polling.wait_exit(), 0);
  EXPECT_EQ(waiting.wait_exit(), 0);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

TEST(ConsoleFigures, ATypedCharacterCostsAFewBytesAndComesBackAtOnce) {
  TempDir dir;
  PtySession term(driver_command("answer"), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?"));
  term.settle();
  std::vector<double> delays_ms, bytes;
  for (int n = 0; n < 200; ++n) {
    const char c = static_cast<char>('a' + n % 26);
    const std::size_t before = term.raw_output().size();
    const auto start = Clock::now();
    term.send(std::string(1, c));
    ASSERT_TRUE(
        term.wait_until([&] { return term.raw_output().find(c, before) != std::string::npos; }));
    delays_ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    term.settle(5ms);
    bytes.push_back(static_cast<double>(term.raw_output().size() - before));
  }
  const double bytes_median = median(bytes);
  report("echo_delay_median_ms", median(delays_ms));
  report("echo_bytes_median", bytes_median);
  report("echo_bytes_max", *std::max_element(bytes.begin(), bytes.end()));
  EXPECT_LE(bytes_median, 4);
  // Below the 30 ms a key sequence may wait for its end: no typed key waits for that.
  EXPECT_LT(median(delays_ms), 20);
}

TEST(ConsoleFigures, ABackspaceRedrawsOnlyTheRestOfTheAnswer) {
  TempDir dir;
  PtySession term(driver_command("answer"), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?"));
  term.send(std::string(40, 'a'));
  type_keys(term, std::vector<std::string>(20, key::left));
  std::vector<double> bytes;
  for (int n = 0; n < 10; ++n) {
    const std::size_t before = term.raw_output().size();
    type_keys(term, {key::backspace});
    bytes.push_back(static_cast<double>(term.raw_output().size() - before));
  }
  const double per_backspace = median(bytes);
  report("backspace_bytes_with_20_characters_after_the_cursor", per_backspace);
  // The 20 characters after the cursor and the blank left at the end, with the moves there
  // and back in at most 6 bytes: far less than the answer or its row.
  EXPECT_LE(per_backspace, 21 + 6);
  EXPECT_EQ(term.row(1), "Name? " + std::string(30, 'a'));
}

// An edit draws only the cells it changes, however much of the answer follows them.
struct DrawCase {
  const char* what;
  std::string answer;  // typed first
  std::string before;  // then these keys, not counted
  std::string measured;
  std::size_t at_most;
};

void PrintTo(const DrawCase& c, std::ostream* os) {
  *os << c.what;
}

std::vector<DrawCase> draw_cases() {
  return {
      {"Z over the first of abcdefghij", "abcdefghij", key::home, "Z", 1},
      // 150 characters and the move to the next row (CR LF) where the answer crosses it.
      {"150 characters overwritten from Home", std::string(150, 'a'), key::home,
       std::string(150, 'b'), 150 + 2},
      {"Tab at the start of abcdefghij", "abcdefghij", key::home, "\t", 8},
      // The 18 cells that change and the way back to after the blanks: ESC [ 1 0 D.
      {"Tab inserted at the start of abcdefghij", "abcdefghij", key::home + key::ins, "\t", 18 + 5},
  };
}

class AnEditCosts : public ::testing::TestWithParam<DrawCase> {};

TEST_P(AnEditCosts, OnlyTheCellsItChanges) {
  const DrawCase& c = GetParam();
  TempDir dir;
  PtySession term(driver_command("answer", dir.file("answer")), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?")) << term.screen_dump();
  term.settle();
  type_keys(term, {c.answer, c.before});
  const std::size_t before = term.raw_output().size();
  type_keys(term, {c.measured});
  const std::size_t bytes = term.raw_output().size() - before;
  report("bytes_for_" + test_name(c.what), static_cast<double>(bytes));
  EXPECT_LE(bytes, c.at_most);
  term.send(key::enter);
  ASSERT_EQ(term.wait_exit(), 0) << term.screen_dump();
}

INSTANTIATE_TEST_SUITE_P(ConsoleFigures, AnEditCosts, ::testing::ValuesIn(draw_cases()),
                         [](const auto& info) { return test_name(info.param.what); });

TEST(ConsoleFigures, AScrolledRowCostsItsTextAndALineFeed) {
  TempDir dir;
  PtySession term(driver_command("scroll"), dir.path(), {24, 80});
  ASSERT_TRUE(term.wait_for_text("Row 023"));
  term.settle();
  const std::size_t before = term.raw_output().size();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text("Row 123"));
  term.settle();
  const double per_row = static_cast<double>(term.raw_output().size() - before) / 100;
  const double text = 7;  // "Row nnn"
  report("scrolled_row_bytes_for_7_characters", per_row);
  report("scrolled_row_overhead_bytes", per_row - text);
  EXPECT_LE(per_row - text, 3);

  Rows expected_scrollback, expected_rows;
  for (int n = 1; n <= 123; ++n) {
    char row[16];
    std::snprintf(row, sizeof row, "Row %03d", n);
    (n <= 100 ? expected_scrollback : expected_rows).push_back(row);
  }
  EXPECT_EQ(term.scrollback(), expected_scrollback);
  EXPECT_EQ(term.rows(), whole_screen(expected_rows, 24));
  term.send(" ");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
}  // namespace suite_testing
