// Programs started the way scripts and odd terminals start them: standard
// descriptors closed, a window that reports no size, folders with control
// characters in their names, files written by other editors. Each test runs a
// built program.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console_driver_run.h"
#include "tests/support/document_blocks.h"
#include "tests/support/proc_stat.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

// The program under /bin/sh with `redirections` applied.
std::vector<std::string> shell_run(const std::string& program, const std::string& redirections) {
  return {"/bin/sh", "-c", "exec \"$0\" " + redirections, program_path(program).string()};
}

// ---- Closed standard descriptors ---------------------------------------------------

// Nothing the program opens may take a closed descriptor's place: a closed
// standard input is an input that has ended.
TEST(ClosedDescriptors, AClosedStandardInputIsAnEndOfInputAtOnce) {
  TempDir dir;
  const char* redirections[] = {"<&- >out", "<&- >&-", "<&- >out 2>&-", "<&- >&- 2>&-"};
  for (const char* redirection : redirections) {
    SCOPED_TRACE(redirection);
    const RunResult run = run_command(shell_run("feedz", redirection), "", dir.path(), 2s);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 1) << run.err;
  }
  const RunResult run = run_command(shell_run("feedz", "<&- >out"), "", dir.path(), 2s);
  EXPECT_NE(dir.read_file("out").find("Input past end of file"), std::string::npos)
      << dir.read_file("out");
}

TEST(ClosedDescriptors, AClosedStandardOutputOrErrorLeavesTheKeysToTheProgram) {
  TempDir dir;
  for (const char* redirection : {">&-", "2>&-", ">&- 2>&-"}) {
    SCOPED_TRACE(redirection);
    const RunResult run = run_command(shell_run("timekit", redirection), "Q\r", dir.path(), 2s);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0) << run.err;
  }
}

// ---- A window of unknown size ------------------------------------------------------

// A terminal that reports 0 x 0 (a serial console) is taken for the least size
// the screen needs, not asked to grow.
TEST(UnknownWindowSize, IsTakenForTheSizeTheScreenNeeds) {
  TempDir dir;
  PtySession term(
      {"/bin/sh", "-c", "stty rows 0 cols 0 && exec \"$0\"", program_path("timekit").string()},
      dir.path());
  ASSERT_TRUE(term.wait_for_text("ENTER SELECTION")) << term.screen_dump();
  EXPECT_EQ(term.row(1), "     Prepared by QM4TRV, Orvandale, CA") << term.screen_dump();
  term.send("Q\r");
  EXPECT_EQ(term.wait_exit(), 0);
}

// ---- A terminal that takes nothing ----------------------------------------------------

// Whether the program still runs after `wait`, its terminal left unread.
bool still_running_unread(PtySession& term, std::chrono::milliseconds wait) {
  const auto deadline = Clock::now() + wait;
  while (Clock::now() < deadline) {
    if (!term.running()) return false;
    std::this_thread::sleep_for(10ms);
  }
  return term.running();
}

// Whether the program, its terminal left unread, sleeps for good (in 20
// looks in a row: a busy machine moves the terminal's buffers late, so a
// short sleep may still end) within a second and a half.
bool asleep_unread(PtySession& term) {
  int looks_asleep = 0;
  for (int look = 0; look < 150 && looks_asleep < 20; ++look) {
    looks_asleep = blocked_in(term.pid()).empty() ? 0 : looks_asleep + 1;
    std::this_thread::sleep_for(10ms);
  }
  return looks_asleep == 20;
}

// A stalled link or a paused pane: the program waits to write. Ctrl-C or
// SIGINT ends it as the break, at once, and the terminal gets its modes back.
struct BreakRequest {
  const char* name;
  std::function<void(PtySession&)> request;
};
void PrintTo(const BreakRequest& request, std::ostream* os) {
  *os << request.name;
}

class StalledTerminal : public ::testing::TestWithParam<BreakRequest> {};

TEST_P(StalledTerminal, TheBreakEndsTheProgramWhileItsOutputWaits) {
  TempDir dir;
  PtySession term(driver_command("break"), dir.path());
  ASSERT_TRUE(term.wait_for_text("line 1")) << term.screen_dump();
  // Left unread, the terminal soon takes nothing more: the program sleeps in a
  // write or in a wait for one.
  ASSERT_TRUE(asleep_unread(term)) << term.screen_dump();
  GetParam().request(term);
  EXPECT_FALSE(still_running_unread(term, 1500ms)) << blocked_in(term.pid());
  EXPECT_EQ(term.wait_exit(), 130);
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

INSTANTIATE_TEST_SUITE_P(
    BreakKeyAndSignal, StalledTerminal,
    ::testing::Values(BreakRequest{"CtrlC", [](PtySession& term) { term.send("\x03"); }},
                      BreakRequest{"Sigint", [](PtySession& term) { term.signal(SIGINT); }}),
    [](const ::testing::TestParamInfo<BreakRequest>& info) { return info.param.name; });

// Keys typed while the program waits to write are read meanwhile (a Ctrl-C
// among them would be the break) and kept: the answer typed during the stall
// is the one the question gets once the terminal takes the rows again.
TEST(StalledTerminal, KeysTypedWhileItsOutputWaitsAreKept) {
  TempDir dir;
  PtySession term(driver_command("flood", dir.file("dump")), dir.path());
  ASSERT_TRUE(term.wait_for_text("Ready")) << term.screen_dump();
  term.send(" ");
  ASSERT_TRUE(asleep_unread(term)) << term.screen_dump();
  term.send("typed ahead\r");
  ASSERT_TRUE(asleep_unread(term)) << "the keys woke the wait; it sleeps again, still unread";
  ASSERT_TRUE(term.wait_for_text("[typed ahead]", 10s)) << term.screen_dump();
  EXPECT_EQ(dir.read_file("dump"), "typed ahead");
  EXPECT_EQ(term.wait_exit(), 0);
}

// A printer that takes nothing (a spooler's FIFO, already full) gives way to
// the break at once instead of ending in a device timeout.
TEST(StalledPrinter, GivesWayToTheBreak) {
  TempDir dir;
  dir.write_file("PHASE.DAT", "-7\r\n");
  const FullFifo spooler(dir.file("LPT1"));
  PtySession term({"solocast"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("press any key")) << term.screen_dump();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text("(Y or N)")) << term.screen_dump();
  term.send("N\r165\r2000\r");
  ASSERT_TRUE(term.wait_for_text("PRESS P TO PRINT")) << term.screen_dump();
  term.send("P");
  ASSERT_TRUE(asleep_unread(term));
  const auto start = Clock::now();
  term.send("\x03");
  ASSERT_TRUE(term.wait_for_text("*Break*")) << term.screen_dump();
  EXPECT_LT(Clock::now() - start, 1s);
  ASSERT_TRUE(term.wait_for_text("Hit any key")) << term.screen_dump();
  // The printer is given back before the pause: another program may print meanwhile.
  const Fd other(::open(dir.file("LPT1").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  EXPECT_EQ(::flock(other.get(), LOCK_EX | LOCK_NB), 0) << std::strerror(errno);
  // Keys that come within half a second of the pause are not taken for it.
  std::this_thread::sleep_for(600ms);
  term.send(" ");
  EXPECT_EQ(term.wait_exit(), 130);
}

// ---- The screen into a pipe, the keys from the terminal ----------------------------------

// A pager reads the terminal for its own keys, so the documents name a file or
// tee for keeping the text of a run; that way leaves the terminal as found.
TEST(ScreenIntoAPipe, TheDocumentsNameTeeNotAPagerAndTeeLeavesTheTerminalAsFound) {
  std::vector<std::filesystem::path> documents = {suite_source() / "README.md"};
  for (const std::string& program : suite_programs())
    documents.push_back(suite_source() / "man" / (program + ".1"));
  for (const std::filesystem::path& document : documents) {
    const std::string text = read_text(document);
    EXPECT_NE(text.find("tee"), std::string::npos) << document;
    for (std::size_t at = text.find("| less"); at != std::string::npos;
         at = text.find("| less", at + 1))
      EXPECT_NE(text.substr(at, 200).find("the pager reads the same terminal"), std::string::npos)
          << document << " shows a pager pipeline as a way to run a program";
  }

  TempDir dir;
  PtySession term({"/bin/sh", "-c", "\"$0\" | tee out.txt", program_path("timekit").string()},
                  dir.path());
  ASSERT_TRUE(term.wait_for_text("ENTER SELECTION")) << term.screen_dump();
  term.send("Q\r");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_NE(dir.read_file("out.txt").find("ENTER SELECTION: Q"), std::string::npos);
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

}  // namespace
}  // namespace suite_testing
