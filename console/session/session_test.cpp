// The session run in process on a fake host: the programs' statements, their answers,
// breaks and endings, the files they commit and the wait for a large enough window, without
// a pseudo-terminal. What only a real terminal shows is left to the terminal tests.
#include "console/session/session.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/session/console.h"
#include "console/session/program.h"
#include "tests/support/fake_host.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using namespace std::chrono_literals;
using suite_testing::FakeHost;
using Rows = std::vector<std::string>;

constexpr const char* hit_any_key = "Hit any key to return to system";

// The session's screen as the terminal shows it, the rows below `rows` all empty.
Rows top_rows(const FakeHost& host, std::size_t rows) {
  Rows shown = host.terminal().rows();
  for (std::size_t row = rows; row < shown.size(); ++row)
    EXPECT_EQ(shown[row], "") << "row " << row + 1 << '\n' << host.terminal().dump();
  shown.resize(rows);
  return shown;
}

int run_body(FakeHost& host, void (*body)()) {
  const Program program{"session_test", "SESSION ", "Runs a test body.", body};
  return run_session(host, program);
}

// What a body found, for the test to look at after the run.
Text& seen() {
  static Text text;
  return text;
}

void ask_number() {
  Real32 number = 0;
  input_values("Number", true, {&number});
  print_item(Value(number), PrintSep::newline);
}

void ask_name() {
  Text name;
  input_values("Name", true, {&name});
  seen() = name;
}

void poll_until_q() {
  print_line("Polling");
  while (poll_key() != "q") {
  }
  print_line("Done");
}

void labelled_error() {
  print_line("Before the label");
  line_label(30);
  print_line("After the label");
  blank_lines(2);
  raise_run_error(err::file_not_found);
}

void unlabelled_error() {
  print_line("No label here");
  raise_run_error(err::division_by_zero);
}

// ---- Answers ----------------------------------------------------------------------------

TEST(Session, ATypedAnswerIsTakenAndARefusedOneAskedAgain) {
  {
    SCOPED_TRACE("on a terminal");
    FakeHost host;
    host.type("abc\r2.5\r");
    EXPECT_EQ(run_body(host, ask_number), 0);
    EXPECT_EQ(top_rows(host, 5),
              (Rows{"Number? abc", "", "Redo from start", "Number? 2.5", " 2.5"}));
  }
  {
    SCOPED_TRACE("on a terminal that cannot move the cursor: rows as lines");
    FakeHost host(FakeHost::Screen::dumb_terminal);
    host.type("abc\r2.5\r");
    EXPECT_EQ(run_body(host, ask_number), 0);
    EXPECT_EQ(host.screen_bytes(),
              "Number? abc\r\n\r\nRedo from start\r\nNumber? 2.5\r\n 2.5 \r\n");
  }
  {
    SCOPED_TRACE("as a transcript, the answer echoed once it is accepted");
    FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
    host.type("1e39\r2.5\r");
    EXPECT_EQ(run_body(host, ask_number), 0);
    EXPECT_EQ(host.screen_bytes(),
              "Number? 1e39\n\nOverflow\nRedo from start\nNumber? 2.5\n 2.5 \n");
  }
}

TEST(Session, KeysArriveAsTheHostDeliversThemAndALoneEscWaitsForItsSequence) {
  FakeHost host;
  host.type("ab");
  host.when_waiting([](FakeHost& h) { h.type("\x1b"); });
  // The decoder's wait for the rest of ESC ends on the clock: the Esc key erases.
  host.when_waiting([](FakeHost& h) { h.type("cd\r"); }, 100ms);
  EXPECT_EQ(run_body(host, ask_name), 0);
  EXPECT_EQ(seen(), "cd");
  EXPECT_GE(host.clock_ms(), 30);
}

// The binding of the statements is for the programs: a Session runs without it.
TEST(Session, ASessionOfItsOwnAsksAndEndsWithoutRunSession) {
  FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
  host.type("7\r");
  const Program program{"session_test", "SESSION ", "Runs a test body.", nullptr};
  Session session(host, program);
  session.start();
  Real32 number = 0;
  session.input_values("Number", true, {&number});
  EXPECT_EQ(number, 7);
  EXPECT_EQ(session.finish(ProgramEnding{ProgramEnding::Kind::normal}), 0);
  EXPECT_EQ(host.screen_bytes(), "Number? 7\n");
}

// ---- Endings ----------------------------------------------------------------------------

TEST(Session, ANormalEndGivesTheHostBackWithStatusZero) {
  FakeHost host;
  host.type("q");
  EXPECT_EQ(run_body(host, poll_until_q), 0);
  EXPECT_EQ(top_rows(host, 2), (Rows{"Polling", "Done"}));
  EXPECT_TRUE(host.given_back());
  EXPECT_EQ(host.terminal().cursor(), (suite_testing::CursorPos{3, 1}));
}

// The message names the label reached and the statements counted since it.
TEST(Session, AFatalErrorShowsItsLineAndAddressAndWaitsForAKeyTypedAfterIt) {
  struct Case {
    const char* what;
    void (*body)();
    Rows rows;
  };
  const Case cases[] = {
      {"labelled",
       labelled_error,
       {"Before the label", "After the label", "", "", "",
        "File not found in line 30 of module SESSION  at address 001E:0003", "", hit_any_key}},
      {"unlabelled",
       unlabelled_error,
       {"No label here", "", "Division by zero in module SESSION  at address 0000:0001", "",
        hit_any_key}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    // A key already on its way when the message appears does not end the pause.
    host.when_waiting([](FakeHost& h) { h.type("x"); }, 100ms);
    host.when_waiting([](FakeHost& h) { h.type("y"); }, 600ms);
    EXPECT_EQ(run_body(host, c.body), 1);
    EXPECT_EQ(top_rows(host, c.rows.size()), c.rows);
    EXPECT_GE(host.clock_ms(), 700) << "the key typed during the pause ended it";
    EXPECT_TRUE(host.given_back());
  }
}

TEST(Session, ScriptedKeysOrATranscriptEndWithoutThePause) {
  for (const FakeHost::Screen screen : {FakeHost::Screen::terminal, FakeHost::Screen::transcript}) {
    for (const FakeHost::Keys keys : {FakeHost::Keys::typed, FakeHost::Keys::scripted}) {
      if (screen == FakeHost::Screen::terminal && keys == FakeHost::Keys::typed) continue;
      FakeHost host(screen, keys);
      EXPECT_EQ(run_body(host, unlabelled_error), 1);
      EXPECT_EQ(host.screen_bytes().find(hit_any_key), std::string::npos) << host.screen_bytes();
      EXPECT_EQ(host.clock_ms(), 0);
    }
  }
}

TEST(Session, ScriptedKeysThatEndBeforeAnAnswerEndInInputPastEnd) {
  FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
  host.type("ab");
  EXPECT_EQ(run_body(host, ask_name), 1);
  EXPECT_EQ(suite_testing::transcript_rows(host.screen_bytes()),
            (Rows{"Name? ab", "Input past end of file in module SESSION  at address 0000:0001"}));
}

void press_break(FakeHost& host) {
  host.press_break();
}

void type_ctrl_c(FakeHost& host) {
  host.type("\x03");
}

TEST(Session, TheBreakEndsTheRunWithStarBreakWhereverItComes) {
  struct Case {
    const char* what;
    void (*body)();
    std::string typed;
    void (*while_waiting)(FakeHost&);  // then, when the body waits
    Rows rows;
  };
  const Case cases[] = {
      {"the host's break while polling",
       poll_until_q,
       "",
       press_break,
       {"Polling", "*Break*", hit_any_key}},
      {"Ctrl-C during an answer", ask_name, "ab", type_ctrl_c, {"Name? ab*Break*", hit_any_key}},
      {"the host's break during an answer",
       ask_name,
       "abc",
       press_break,
       {"Name? abc*Break*", hit_any_key}},
      // Typed ahead, the break takes effect where the next statement starts.
      {"Ctrl-C typed ahead of an answer", ask_name, "ab\x03", nullptr, {"*Break*", hit_any_key}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    host.type(c.typed);
    if (c.while_waiting) host.when_waiting(c.while_waiting);
    host.when_waiting([](FakeHost& h) { h.type(" "); }, 600ms);
    EXPECT_EQ(run_body(host, c.body), 130);
    EXPECT_EQ(top_rows(host, c.rows.size()), c.rows);
    EXPECT_TRUE(host.given_back());
  }
}

// ---- Files ------------------------------------------------------------------------------

void write_and_read_files() {
  open_output(1, "OUT.DAT");
  write_fields(1, {Value(Text("J ON")), Value(Real32(1.5))});
  close_file(1);
  print_item(printer(), Value(Text("printed")), PrintSep::newline);
  open_input(2, "NONE.DAT");
}

TEST(Session, TheHostHearsOfEveryFileCommittedAndOfAMissingDataFile) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
  EXPECT_EQ(run_body(host, write_and_read_files), 1);
  // The printer file after every piece sent to it: the text, then its line end.
  EXPECT_EQ(host.committed_files(), (Rows{"OUT.DAT", "LPT1", "LPT1"}));
  EXPECT_EQ(host.missing_data_file(), "NONE.DAT");
  EXPECT_EQ(dir.read_file("OUT.DAT"), "\"J ON\",1.5\r\n");
  EXPECT_EQ(dir.read_file("LPT1"), "printed\r\n");
}

// ---- The window -------------------------------------------------------------------------

TEST(Session, AWindowTooSmallIsAskedToGrowAndTheSessionGoesOnOnceItHas) {
  FakeHost host(FakeHost::Screen::terminal, FakeHost::Keys::typed, {23, 80});
  Rows while_small;
  host.when_waiting([&while_small](FakeHost& h) {
    while_small = h.terminal().rows();
    h.resize({24, 80});
  });
  host.when_waiting([](FakeHost& h) { h.type("ok\r"); });
  EXPECT_EQ(run_body(host, ask_name), 0);
  ASSERT_FALSE(while_small.empty());
  EXPECT_EQ(while_small[0], "Please enlarge the window to at least 80 x 24.");
  EXPECT_EQ(seen(), "ok");
  EXPECT_EQ(top_rows(host, 1), (Rows{"Name? ok"}));
}

}  // namespace
}  // namespace console
