// The session run in process on a fake host: the programs' statements, their answers,
// breaks and endings, the files they commit and the wait for a large enough window, without
// a pseudo-terminal. Every build runs these, the Windows build under wine; the rows of an
// emulated terminal are session_screen_test's, and what only a real terminal shows is left
// to the terminal tests.
#include "console/session/session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "console/files/printer_file.h"
#include "session_test_bodies.h"
#include "tests/support/error_number.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using namespace test_bodies;

// The lines a terminal that cannot move the cursor shows, the lines after `rows` all empty.
Rows top_lines(const FakeHost& host, std::size_t rows) {
  Rows shown;
  const std::string& bytes = host.screen_bytes();
  for (std::size_t start = 0; start < bytes.size();) {
    const std::size_t end = std::min(bytes.find("\r\n", start), bytes.size());
    shown.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  for (std::size_t row = rows; row < shown.size(); ++row)
    EXPECT_EQ(shown[row], "") << "line " << row + 1 << '\n' << bytes;
  shown.resize(rows);
  return shown;
}

// ---- Answers ----------------------------------------------------------------------------

TEST(Session, ATypedAnswerIsTakenAndARefusedOneAskedAgain) {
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

TEST(Session, AFatalErrorShowsItsLineAndAddressAndWaitsForAKeyTypedAfterIt) {
  expect_fatal_errors_shown(FakeHost::Screen::dumb_terminal, top_lines);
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

// A terminal that has taken nothing for a while is asked for no key: not when it stalled
// before the ending, nor when the pause's own question stalls it.
TEST(Session, AStalledTerminalEndsWithoutThePause) {
  for (const char* stalls_after : {"", hit_any_key}) {
    SCOPED_TRACE(stalls_after);
    FakeHost host;
    host.stall_after(stalls_after);
    EXPECT_EQ(run_body(host, unlabelled_error), 1);
    EXPECT_EQ(host.clock_ms(), 0) << "no wait for a key";
  }
}

TEST(Session, ScriptedKeysThatEndBeforeAnAnswerEndInInputPastEnd) {
  FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
  host.type("ab");
  EXPECT_EQ(run_body(host, ask_name), 1);
  EXPECT_EQ(suite_testing::transcript_rows(host.screen_bytes()),
            (Rows{"Name? ab", "Input past end of file in module SESSION  at address 0000:0001"}));
}

TEST(Session, TheBreakEndsTheRunWithStarBreakWhereverItComes) {
  expect_breaks_shown(FakeHost::Screen::dumb_terminal, top_lines);
}

// ---- Files ------------------------------------------------------------------------------

// Two print-outs: the first ends where the program looks for a key, the
// second is cut short by the missing file.
void write_and_read_files() {
  open_output(1, "OUT.DAT");
  write_fields(1, {Value(Text("J ON")), Value(Real32(1.5))});
  close_file(1);
  print_item(printer(), Value(Text("print")), PrintSep::join);
  print_item(printer(), Value(Text("ed")), PrintSep::newline);
  print_item(printer(), Value(Text("whole")), PrintSep::newline);
  poll_key();
  print_item(printer(), Value(Text("cut short")), PrintSep::newline);
  open_input(2, "NONE.DAT");
}

// The printer file is LPT1, or PRINTER.TXT where LPT1 is a device name. The
// host hears of it once a print-out is whole, never of one cut short.
TEST(Session, TheHostHearsOfEveryFileCommittedAndOfAMissingDataFile) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
  EXPECT_EQ(run_body(host, write_and_read_files), 1);
  EXPECT_EQ(host.committed_files(), (Rows{"OUT.DAT", printer_file_name}));
  EXPECT_EQ(host.missing_data_file(), "NONE.DAT");
  EXPECT_EQ(dir.read_file("OUT.DAT"), "\"J ON\",1.5\r\n");
  EXPECT_EQ(dir.read_file(printer_file_name), "printed\r\nwhole\r\n");
}

// Whether another program could start a print-out now: a printer of its own
// that does not wait gets the lock, and takes back what it never sent.
bool printer_is_free() {
  FileEvents no_events;
  Printer other(no_events, std::chrono::milliseconds(0));
  return suite_testing::error_number_of([&] { other.write("?"); }) == 0;
}

void print_then_fail() {
  print_item(printer(), Value(Text("half a print-out")), PrintSep::newline);
  raise_run_error(err::overflow);
}

// A failure in the middle of a print-out gives the printer back before "Hit
// any key", the print-out taken back: other programs and a tear-off go on
// while the message waits for its key.
TEST(Session, AFailureInAPrintOutGivesThePrinterBackBeforeThePause) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  dir.write_file(printer_file_name, "earlier\r\n");
  FakeHost host(FakeHost::Screen::dumb_terminal);
  bool looked = false;
  host.when_waiting(
      [&](FakeHost& h) {
        EXPECT_NE(h.screen_bytes().find(hit_any_key), std::string::npos);
        EXPECT_TRUE(printer_is_free());
        EXPECT_EQ(dir.read_file(printer_file_name), "earlier\r\n");
        looked = true;
        h.type(" ");
      },
      600ms);
  EXPECT_EQ(run_body(host, print_then_fail), 1);
  EXPECT_TRUE(looked);
  EXPECT_EQ(host.committed_files(), Rows{});
  EXPECT_EQ(dir.read_file(printer_file_name), "earlier\r\n");
}

// ---- The window -------------------------------------------------------------------------

// The request is drawn on the terminal's top row, the answer after it once the window fits.
TEST(Session, AWindowTooSmallIsAskedToGrowAndTheSessionGoesOnOnceItHas) {
  FakeHost host(FakeHost::Screen::terminal, FakeHost::Keys::typed, {23, 80});
  std::string while_small;
  host.when_waiting([&while_small](FakeHost& h) {
    while_small = h.screen_bytes();
    h.resize({24, 80});
  });
  host.when_waiting([](FakeHost& h) { h.type("ok\r"); });
  EXPECT_EQ(run_body(host, ask_name), 0);
  EXPECT_NE(while_small.find("Please enlarge the window to at least 80 x 24."), std::string::npos)
      << while_small;
  EXPECT_EQ(while_small.find("Name?"), std::string::npos) << while_small;
  EXPECT_EQ(seen(), "ok");
  EXPECT_NE(host.screen_bytes().find("Name? ok", while_small.size()), std::string::npos);
}

}  // namespace
}  // namespace console
