// The session's screen as a terminal shows it, read from the fake host's emulated terminal:
// the answers, the endings, the breaks and the wait for a large enough window, row by row.
// The Windows build has no emulated terminal; session_test runs the same bodies there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "session_test_bodies.h"

namespace console {
namespace {

using namespace test_bodies;

// The session's screen as the terminal shows it, the rows below `rows` all empty.
Rows top_rows(const FakeHost& host, std::size_t rows) {
  Rows shown = host.terminal().rows();
  for (std::size_t row = rows; row < shown.size(); ++row)
    EXPECT_EQ(shown[row], "") << "row " << row + 1 << '\n' << host.terminal().dump();
  shown.resize(rows);
  return shown;
}

TEST(SessionScreen, ATypedAnswerIsTakenAndARefusedOneAskedAgain) {
  FakeHost host;
  host.type("abc\r2.5\r");
  EXPECT_EQ(run_body(host, ask_number), 0);
  EXPECT_EQ(top_rows(host, 5), (Rows{"Number? abc", "", "Redo from start", "Number? 2.5", " 2.5"}));
}

TEST(SessionScreen, ANormalEndGivesTheHostBackWithStatusZero) {
  FakeHost host;
  host.type("q");
  EXPECT_EQ(run_body(host, poll_until_q), 0);
  EXPECT_EQ(top_rows(host, 2), (Rows{"Polling", "Done"}));
  EXPECT_TRUE(host.given_back());
  EXPECT_EQ(host.terminal().cursor(), (suite_testing::CursorPos{3, 1}));
}

TEST(SessionScreen, AFatalErrorShowsItsLineAndAddressAndWaitsForAKeyTypedAfterIt) {
  expect_fatal_errors_shown(FakeHost::Screen::terminal, top_rows);
}

TEST(SessionScreen, TheBreakEndsTheRunWithStarBreakWhereverItComes) {
  expect_breaks_shown(FakeHost::Screen::terminal, top_rows);
}

TEST(SessionScreen, AWindowTooSmallIsAskedToGrowAndTheSessionGoesOnOnceItHas) {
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
