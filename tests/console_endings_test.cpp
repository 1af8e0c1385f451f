// The ways a console program ends, seen from outside: a fatal error's message and its pause,
// the break key, the signals, the end of scripted input; and that the terminal is left as it
// was found after every one of them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "console_driver_run.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace suite_testing {
namespace {

using Rows = std::vector<std::string>;

// The number is the line label the message reports: the "error" script calls line_label(30) before
// it raises, while the scripts behind the two rows below set no label and so expect 0. The tests
// compare these rows after with_addresses_masked, so the addresses in a real message do not decide
// the result.
const std::string kFileNotFoundAt30 = fatal_error_row("File not found", 30, kDriverModule);
const std::string kDivisionByZero = fatal_error_row("Division by zero", 0, kDriverModule);
const std::string kInputPastEnd = fatal_error_row("Input past end of file", 0, kDriverModule);

// ---- Fatal errors -------------------------------------------------------------------

struct ErrorCase {
  const char* scenario;
  Rows rows;  // the screen, up to the message
};
// The blank row before each message comes from the cursor's place: say() has already ended its
// line, and the message still starts one row further down. An error raised in the middle of a row
// leaves no blank row, as the "Name? ab" case further down shows.
const ErrorCase kErrorCases[] = {
    {"error", {"Before the label", "After the label", "", kFileNotFoundAt30}},
    {"error-unlabelled", {"No label here", "", kDivisionByZero}},
};

// Test names show the scenario, not the struct's bytes.
void PrintTo(const ErrorCase& c, std::ostream* os) {
  *os << c.scenario;
}

class FatalErrors : public ::testing::TestWithParam<ErrorCase> {};

INSTANTIATE_TEST_SUITE_P(ConsoleEndings, FatalErrors, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return test_name(info.param.scenario); });

TEST_P(FatalErrors, OnATerminalShowTheirMessageAndWaitForAKey) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  PtySession term(driver_command(c.scenario), dir.path());
  ASSERT_TRUE(term.wait_for_text(kHitAnyKey)) << term.screen_dump();
  term.send("x");  // typed during the pause: it must not end the wait
  // The sleep gives a wrongly accepted "x" time to end the program before running() is checked. It
  // also puts the "y" below well after the message, where a key has to count.
  std::this_thread::sleep_for(800ms);
  term.settle();
  Rows shown = c.rows;
  // On a terminal a blank row and the prompt follow the message; the redirected runs in the next
  // test expect c.rows alone.
  shown.insert(shown.end(), {"", kHitAnyKey});
  EXPECT_EQ(with_addresses_masked(term.rows()), whole_screen(shown, 25));
  EXPECT_TRUE(term.running()) << "a key typed before the message ended the wait";
  term.send("y");
  EXPECT_EQ(term.wait_exit(), 1);
  // The cursor ends at the start of the row after the prompt. For "error" that is 4 rows plus
  // these 2, so row 7.
  EXPECT_EQ(term.cursor(), (CursorPos{static_cast<int>(shown.size()) + 1, 1}));
}

TEST_P(FatalErrors, WithRedirectedInputOrOutputEndWithoutThePause) {
  const ErrorCase& c = GetParam();
  TempDir dir;
  {
    SCOPED_TRACE("both through pipes");
    const RunResult run = run_command(driver_command(c.scenario), "", dir.path());
    EXPECT_EQ(run.status, 1);
    // The time limit catches a pause that prints no prompt, which the transcript alone would not
    // show.
    EXPECT_LT(run.elapsed, 1s);
    // Both scripts begin with clear_screen, which a transcript records as a row of its own; on a
    // terminal only its effect is seen.
    Rows transcript{kClearRow};
    transcript.insert(transcript.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(with_addresses_masked(transcript_rows(run.out)), transcript);
  }
  {
    SCOPED_TRACE("keys from /dev/null, screen on the terminal");
    PtySession term(driver_shell_command(c.scenario, "</dev/null"), dir.path());
    EXPECT_EQ(term.wait_exit(1s), 1);
    EXPECT_EQ(with_addresses_masked(term.rows()), whole_screen(c.rows, 25));
    EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
  }
  {
    SCOPED_TRACE("keys from the terminal, screen to a file");
    // The relative file name lands in the temporary directory the session is started in, where
    // read_file looks for it below.
    PtySession term(driver_shell_command(c.scenario, ">screen.txt"), dir.path());
    EXPECT_EQ(term.wait_exit(1s), 1);
    Rows transcript{kClearRow};
    transcript.insert(transcript.end(), c.rows.begin(), c.rows.end());
    EXPECT_EQ(with_addresses_masked(transcript_rows(dir.read_file("screen.txt"))), transcript);
    EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
  }
}

// ---- The break key ----------------------------------------------------------------------

TEST(ConsoleEndings, TheBreakDuringAnAnswerShowsTheAnswerThenBreak) {
  TempDir dir;
  PtySession term(driver_command("answer"), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?"));
  // The two lefts put the cursor between 2 and 3, so the expected "1234*Break*" proves that the
  // break is written after the whole answer and does not overwrite its tail.
  for (const std::string& k : {std::string("1234"), key::left, key::left, key::ctrl_c}) {
    term.send(k);
    term.settle(10ms);
  }
  ASSERT_TRUE(term.wait_for_text(kHitAnyKey)) << term.screen_dump();
  EXPECT_EQ(term.rows(), whole_screen({"Name? 1234*Break*", kHitAnyKey}, 25));
  EXPECT_EQ(press_until_exit(term), 130);

  // Through a pipe Ctrl-C is just a byte of the input, yet it must give the same status, 130 (128
  // plus SIGINT's 2). No prompt follows, because there is no pause.
  const RunResult run = run_command(driver_command("answer"), "12" + key::ctrl_c, dir.path());
  EXPECT_EQ(run.status, 130);
  EXPECT_EQ(transcript_rows(run.out), (Rows{kClearRow, "Name? 12*Break*"}));
}

TEST(ConsoleEndings, TheBreakWhileWaitingForAKey) {
  struct Case {
    const char* what;
    std::function<void(PtySession&)> press;
  };
  // The break can arrive as a signal from outside or as a key typed at the terminal; both must
  // give the same screen and status.
  const Case cases[] = {
      {"SIGINT", [](PtySession& term) { term.signal(SIGINT); }},
      {"Ctrl-C", [](PtySession& term) { term.send(key::ctrl_c); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtySession term(driver_command("wait"), dir.path());
    ASSERT_TRUE(term.wait_for_text("Press a key"));
    c.press(term);
    ASSERT_TRUE(term.wait_for_text(kHitAnyKey)) << term.screen_dump();
    EXPECT_EQ(term.rows(), whole_screen({"Press a key *Break*", kHitAnyKey}, 25));
    EXPECT_EQ(press_until_exit(term), 130);
  }
}

TEST(ConsoleEndings, TheBreakStopsAPrintingLoopRightAfterItsLastText) {
  TempDir dir;
  PtySession term(driver_command("break"), dir.path());
  ASSERT_TRUE(term.wait_for_text("line "));
  term.send(key::ctrl_c);
  ASSERT_TRUE(term.wait_for_text(kHitAnyKey)) << term.screen_dump();
  term.settle();
  const Rows rows = term.rows();
  // The loop prints whole lines, so "*Break*" starts the row after the last one.
  const auto at = std::find(rows.begin(), rows.end(), "*Break*");
  // These checks guard the at[-1] and at[1] reads below, so they must stay an ASSERT and come
  // first.
  ASSERT_TRUE(at != rows.end() && at != rows.begin() && at + 1 != rows.end()) << term.screen_dump();
  // How many lines are printed before the break lands varies from run to run, so the number is
  // matched by pattern.
  EXPECT_TRUE(std::regex_match(at[-1], std::regex("line [0-9]+"))) << at[-1];
  EXPECT_EQ(at[1], kHitAnyKey);
  EXPECT_EQ(press_until_exit(term), 130);
}

// ---- The terminal after the end ----------------------------------------------------------

// Whether every mode the console sets in its output is undone later in it.
void expect_modes_undone(const std::string& raw) {
  // Only the last set counts: set, unset, set again with nothing after it fails. A mode that was
  // not set at all passes, as there is nothing to undo.
  const auto undone = [&](const std::string& set, const std::string& unset) {
    const std::size_t last_set = raw.rfind(set);
    return last_set == std::string::npos || raw.find(unset, last_set) != std::string::npos;
  };
  EXPECT_TRUE(undone("\x1b[?7l", "\x1b[?7h")) << "autowrap left off";
  // The search text spells out rows 1 to 24, so it has to follow any change to the region the
  // console sets; otherwise the check passes without finding anything.
  EXPECT_TRUE(undone("\x1b[1;24r", "\x1b[r")) << "scroll region left set";
}

// Nothing stands on the cursor's row or below it.
void expect_nothing_from_the_cursor_down(const PtySession& term) {
  for (int row = term.cursor().row; row <= term.size().rows; ++row)
    EXPECT_EQ(term.row(row), "") << "row " << row << " after the end\n" << term.screen_dump();
}

struct Ending {
  const char* what;
  const char* scenario;
  // Brings the ending about and returns the exit status, so the program has ended by the time the
  // test looks at the terminal.
  std::function<int(PtySession&)> end;
  int status;
  CursorPos cursor_after;  // the row after the last one written
};

// Test names show the ending, not the struct's bytes.
void PrintTo(const Ending& ending, std::ostream* os) {
  *os << ending.what;
}

std::vector<Ending> endings() {
  const auto by_signal = [](int sig) {
    // The closure is called long after endings() has returned, so sig is captured by value.
    return [sig](PtySession& term) {
      term.signal(sig);
      return term.wait_exit();
    };
  };
  const auto after_typing = [](const std::string& keys, int sig) {
    // The keys are copied too: the parameter refers to a temporary string that is gone once the
    // table is built.
    return [keys, sig](PtySession& term) {
      term.send(keys);
      // Lets the typed keys reach the answer before the signal, so that it really strikes in the
      // middle of one.
      term.settle();
      term.signal(sig);
      return term.wait_exit();
    };
  };
  // An ending in the middle of row 1, as in "wait" or "answer", moves the cursor to row 2. The
  // "poll" script has already ended its row and stands at {2, 1}, so no further row may be added.
  // The break adds the prompt on row 2 and ends on row 3.
  return {
      {"normal end",
       "wait",
       [](PtySession& term) {
         term.send("k");
         return term.wait_exit();
       },
       0,
       {2, 1}},
      {"fatal error", "error", press_until_exit, 1, {7, 1}},
      {"break",
       "wait",
       [](PtySession& term) {
         term.send(key::ctrl_c);
         return press_until_exit(term);
       },
       130,
       {3, 1}},
      {"SIGTERM while waiting for a key", "wait", by_signal(SIGTERM), 128 + SIGTERM, {2, 1}},
      {"SIGHUP while waiting for a key", "wait", by_signal(SIGHUP), 128 + SIGHUP, {2, 1}},
      {"SIGTERM in a poll_key loop", "poll", by_signal(SIGTERM), 128 + SIGTERM, {2, 1}},
      {"SIGTERM in the middle of an answer",
       "answer",
       after_typing("12" + key::left, SIGTERM),
       128 + SIGTERM,
       {2, 1}},
      {"SIGHUP in the middle of an answer",
       "answer",
       after_typing("12", SIGHUP),
       128 + SIGHUP,
       {2, 1}},
      {"a crash signal (SIGSEGV from outside) in the middle of an answer",
       "answer",
       after_typing("12", SIGSEGV),
       128 + SIGSEGV,
       {2, 1}},
  };
}

// Each ending is a test of its own: they run side by side.
class EveryEnding : public ::testing::TestWithParam<Ending> {};

TEST_P(EveryEnding, LeavesTheTerminalAsItWasFound) {
  const Ending& c = GetParam();
  // The crash signal may leave a core file; none is wanted here.
  const rlimit no_core{0, 0};
  ::setrlimit(RLIMIT_CORE, &no_core);
  TempDir dir;
  // The driver inherits the core limit set above, so it has to be started after that call.
  PtySession term(driver_command(c.scenario), dir.path());
  // Each script used here writes to row 1 first, so text there means the program is up and has
  // taken over the terminal.
  ASSERT_TRUE(term.wait_until([&] { return !term.row(1).empty(); })) << term.screen_dump();
  term.settle();
  EXPECT_EQ(c.end(term), c.status);
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
  EXPECT_EQ(term.cursor(), c.cursor_after) << term.screen_dump();
  EXPECT_TRUE(term.cursor_visible());
  EXPECT_FALSE(term.alt_screen());
  expect_modes_undone(term.raw_output());
  expect_nothing_from_the_cursor_down(term);
}

// GoogleTest allows only letters, digits and underscores in these names and wants them unique, so
// the wording of "what" goes through test_name.
INSTANTIATE_TEST_SUITE_P(ConsoleEndings, EveryEnding, ::testing::ValuesIn(endings()),
                         [](const auto& info) { return test_name(info.param.what); });

// ---- Scripted keyboard ------------------------------------------------------------------

TEST(ConsoleEndings, EachOfLfCrAndCrLfIsOneEnter) {
  struct Case {
    const char* input;
    Rows answers;
  };
  // Had CR LF counted twice, the first case would show an extra "[]" after "[c]". The word "end"
  // makes the script return, which is why the status is 0 and no "[end]" appears.
  const Case cases[] = {
      {"a\nb\rc\r\nend\n", {"[a]", "[b]", "[c]"}},
      {"\r\n\r\nend\r", {"[]", "[]"}},
      {"\n\nend\n", {"[]", "[]"}},
      {"x\n\rend\r\n", {"[x]", "[]"}},  // LF CR is two line ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(std::string(c.input)));
    TempDir dir;
    const RunResult run = run_command(driver_command("answers"), c.input, dir.path());
    EXPECT_EQ(run.status, 0);
    Rows answers;
    // Keeps the script's bracketed echoes and drops the clear row and the "A? " question rows.
    for (const std::string& row : transcript_rows(run.out))
      if (row.starts_with("[")) answers.push_back(row);
    EXPECT_EQ(answers, c.answers);
  }
}

TEST(ConsoleEndings, TheEndOfScriptedInputEndsAWaitWithError62) {
  struct Case {
    const char* what;
    const char* scenario;
    const char* input;
    Rows rows;  // the transcript, the last row the error's
  };
  // The message starts on the next row when text is unfinished ("Name? ab", "A? ") and leaves a
  // blank row when the line was already ended ("Polling").
  const Case cases[] = {
      {"in an answer", "answer", "ab", {kClearRow, "Name? ab", kInputPastEnd}},
      {"at the next question", "answers", "a\n", {kClearRow, "A? a", "[a]", "A? ", kInputPastEnd}},
      {"in wait_key", "wait", "", {kClearRow, "Press a key ", kInputPastEnd}},
      {"in a poll_key loop", "poll", "", {kClearRow, "Polling", "", kInputPastEnd}},
      {"in a poll_key loop after other keys",
       "poll",
       "ab\r",
       {kClearRow, "Polling", "", kInputPastEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    const RunResult run = run_command(driver_command(c.scenario), c.input, dir.path(), 5s);
    EXPECT_EQ(run.status, 1);
    // A poll_key loop does not block, so without the error it would spin forever once the input is
    // used up.
    EXPECT_LT(run.elapsed, 1s);
    EXPECT_EQ(with_addresses_masked(transcript_rows(run.out)), c.rows);
  }
  TempDir dir;
  // The counterpart: "q" is read before the input ends, so the loop finishes normally and the
  // used-up input causes no error.
  const RunResult run = run_command(driver_command("poll"), "abq", dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(transcript_rows(run.out), (Rows{kClearRow, "Polling", "Done"}));
}

}  // namespace
}  // namespace suite_testing
