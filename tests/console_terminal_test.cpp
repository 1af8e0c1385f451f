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
#include "tests/support/figures.h"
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

// ---- The line editor on a real terminal -------------------------------------------

// Sends the keys one at a time, each once the echo of the one before has come. A lone ESC
// is the Esc key only when nothing follows it for 30 ms.
void type_keys(PtySession& term, const std::vector<std::string>& keys) {
  for (const std::string& k : keys) {
    term.send(k);
    term.settle(k == key::esc ? 50ms : 10ms);
  }
  term.settle(80ms);  // longer than the wait that turns a lone ESC into the Esc key
}

// The edits that put what only a real terminal does to the test: raw mode, which hands every
// key to the program at once and unchanged (a key sequence with its parameters, all 8 bits of
// a character, Backspace not taken by the line discipline, Enter as CR); an ESC alone or with
// the key after it, told apart on the real clock; and a beep, a burst of 256 keys and an
// answer across rows drawn through the pseudo-terminal. The other edits run on the fake host
// (console/session/session_editing_test.cpp).
std::vector<AnswerEdit> answer_edits() {
  using namespace key;
  const std::string a74 = repeated('a', 74);  // fills row 1 after the 6-column prompt
  return {
      {"word moves",
       {"one two three", ctrl_left, ctrl_left, "X", ctrl_right, "Y"},
       {"Name? one Xwo Yhree"},
       {1, 16},
       "one Xwo Yhree"},
      {"a lone Esc erases the answer", {"abcdef", left, esc}, {"Name?"}, {1, 7}, ""},
      {"Alt keys are ignored", {"ab", "\x1bx", "\x1b\x7f", "c"}, {"Name? abc"}, {1, 10}, "abc"},
      {"a typed character of the code page is its byte",
       {"\u00e9"},
       {"Name? \u00e9"},
       {1, 8},
       "\x82"},
      {"Backspace across the row boundary",
       {a74, "bc", left, left, left, backspace},
       {"Name? " + repeated('a', 73) + "b", "c"},
       {1, 79},
       repeated('a', 73) + "bc"},
      {"the 256th byte is refused with a beep",
       {repeated('x', 255), "y"},
       {"Name? " + repeated('x', 74), repeated('x', 80), repeated('x', 80), repeated('x', 21)},
       {4, 22},
       repeated('x', 255),
       1},
  };
}

// Each case is a test of its own: they run side by side, each in a fraction of a second.
class EditsTheAnswer : public ::testing::TestWithParam<AnswerEdit> {};

TEST_P(EditsTheAnswer, KeyByKey) {
  const AnswerEdit& c = GetParam();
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

INSTANTIATE_TEST_SUITE_P(ConsoleTerminal, EditsTheAnswer, ::testing::ValuesIn(answer_edits()),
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
  report_figure("cpu_share_poll_key_loop_percent", 100 * share(poll_used));
  report_figure("cpu_share_wait_key_percent", 100 * share(wait_used));
  report_figure("wake_ups_poll_key_loop", static_cast<double>(poll_used.switches));
  report_figure("wake_ups_wait_key", static_cast<double>(wait_used.switches));
  EXPECT_LT(share(poll_used), 0.001);
  EXPECT_LT(share(wait_used), 0.001);
  EXPECT_EQ(poll_used.switches, 0);
  EXPECT_EQ(wait_used.switches, 0);
  polling.send("q");
  waiting.send("k");
  EXPECT_EQ(polling.wait_exit(), 0);
  EXPECT_EQ(waiting.wait_exit(), 0);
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
  report_figure("echo_delay_median_ms", median(delays_ms));
  report_figure("echo_bytes_median", bytes_median);
  report_figure("echo_bytes_max", *std::max_element(bytes.begin(), bytes.end()));
  EXPECT_LE(bytes_median, 4);
  // Below the 30 ms a key sequence may wait for its end: no typed key waits for that.
  EXPECT_LT(median(delays_ms), 20);
}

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
  report_figure("scrolled_row_bytes_for_7_characters", per_row);
  report_figure("scrolled_row_overhead_bytes", per_row - text);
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
