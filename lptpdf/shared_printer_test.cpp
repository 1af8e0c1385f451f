// One printer file shared by programs running at once and by lptpdf tearing
// it off: every print-out arrives whole, and none is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/prompt_answers.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using suite_testing::Fd;
using suite_testing::program_path;
using suite_testing::run_command;
using suite_testing::RunResult;
using suite_testing::TempDir;

const std::string kMenuRow = "PRESS P TO PRINT, PRESS R TO RERUN, Q to quit.";

// solocast at its key menu after one prediction, in a terminal.
void reach_solocast_menu(suite_testing::PtySession& term) {
  ASSERT_TRUE(suite_testing::answer_in_turn(term, {{"press any key", " "},
                                                   {"(Y or N)--", "N\r"},
                                                   {"INPUT MA?", "165\r"},
                                                   {"SUBTRACTS 3 ?", "2000\r"}}));
  ASSERT_TRUE(term.wait_for_text(kMenuRow)) << term.screen_dump();
}

bool printer_lock_is_free(const TempDir& dir) {
  const Fd other(::open(dir.file("LPT1").c_str(), O_RDONLY | O_CLOEXEC));
  return other.open() && ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
}

// The README's workflow while the program still runs: print, tear off, print
// again. The second print-out lands in the emptied LPT1, and while the program
// waits for a key it holds no lock that would keep lptpdf waiting.
TEST(SharedPrinter, ATearOffDuringARunLosesNoLaterPrintOut) {
  TempDir dir;
  dir.write_file("PHASE.DAT", "-7\r\n");
  suite_testing::PtySession term({"solocast"}, dir.path());
  reach_solocast_menu(term);
  term.send("P");
  ASSERT_TRUE(term.wait_until([&] { return dir.exists("LPT1") && !dir.read_file("LPT1").empty(); }))
      << term.screen_dump();
  term.settle();
  const std::string print_out = dir.read_file("LPT1");
  EXPECT_TRUE(printer_lock_is_free(dir)) << "the print-out ended at the wait for a key";

  const RunResult torn = run_command({"lptpdf", "--tear-off"}, "", dir.path(), 2s);
  ASSERT_EQ(torn.status, 0) << torn.err;
  EXPECT_EQ(dir.read_file("LPT1"), "");

  term.send("P");
  ASSERT_TRUE(term.wait_until([&] { return dir.read_file("LPT1") == print_out; }))
      << "LPT1 holds " << dir.read_file("LPT1").size() << " bytes";
  term.send("Q");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(dir.read_file("LPT1"), print_out);
}

// A program waiting for another's print-out to end still takes the break.
TEST(SharedPrinter, TheBreakEndsAWaitForThePrinter) {
  TempDir dir;
  dir.write_file("PHASE.DAT", "-7\r\n");
  dir.write_file("LPT1", "");
  const Fd other(::open(dir.file("LPT1").c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
  suite_testing::PtySession term({"solocast"}, dir.path());
  reach_solocast_menu(term);
  term.send("P");
  term.settle();
  term.send("\x03");
  ASSERT_TRUE(term.wait_for_text("*Break*", 1s)) << term.screen_dump();
  EXPECT_EQ(suite_testing::press_until_exit(term), 130);
  EXPECT_EQ(dir.read_file("LPT1"), "");
}

// Programs printing into one LPT1 at once: each print-out follows the others
// whole, as on one shared printer, never line by line among them.
TEST(SharedPrinter, PrintOutsOfProgramsRunningAtOnceDoNotTear) {
  constexpr int kRuns = 40;
  TempDir dir;
  std::ifstream sample(suite_testing::suite_source() / "samples" / "EVTCAST.DAT", std::ios::binary);
  dir.write_file("EVTCAST.DAT", std::string(std::istreambuf_iterator<char>(sample), {}));
  const std::string keys = "' 1\\r2000\\r'";
  const RunResult alone = run_command(
      {"/bin/sh", "-c", "printf " + keys + " | \"$0\" >/dev/null", program_path("evtcast")}, "",
      dir.path(), 2s);
  ASSERT_EQ(alone.status, 0) << alone.err;
  const std::string print_out = dir.read_file("LPT1");
  ASSERT_FALSE(print_out.empty());
  std::filesystem::remove(dir.file("LPT1"));

  const std::string many = "i=0; while [ $i -lt " + std::to_string(kRuns) + " ]; do printf " +
                           keys + " | \"$0\" >/dev/null & i=$((i+1)); done; wait";
  const RunResult together =
      run_command({"/bin/sh", "-c", many, program_path("evtcast")}, "", dir.path(), 2s);
  ASSERT_FALSE(together.timed_out);
  std::string expected;
  for (int i = 0; i < kRuns; ++i) expected += print_out;
  EXPECT_TRUE(dir.read_file("LPT1") == expected) << "the print-outs are torn";
}

}  // namespace
