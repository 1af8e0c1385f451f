/*
 * Checks how a window size is chosen from a reported one and two environment texts, and that a
 * signal during a save leaves the old file whole. The second test forks, since the signal has to
 * end a real process; the parent judges by the wait status and the directory.
 */
#include "console/unix/unix_host.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/files/data_files.h"
#include "console/unix/signals.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

TEST(KnownWindowSize, ADimensionOfZeroIsTakenFromTheEnvironmentElseTheLeastTheScreenNeeds) {
  struct Case {
    WindowSize reported;
    const char* lines;
    const char* columns;
    WindowSize known;
  };
  // Rows and columns are decided separately: {0, 120} with "30" and "90" takes 30 rows from the
  // text but keeps the reported 120 columns.
  const Case cases[] = {
      {{30, 100}, "50", "200", {30, 100}},  // a reported size holds
      {{0, 0}, nullptr, nullptr, {24, 80}}, {{0, 0}, "40", "132", {40, 132}},
      {{0, 120}, "30", "90", {30, 120}},    {{0, 0}, "", "abc", {24, 80}},  // not numbers
      {{0, 0}, "-3", "0", {24, 80}},        {{0, 0}, "25x", "80", {24, 80}},
  };
  for (const Case& c : cases) {
    const WindowSize known = known_window_size(c.reported, c.lines, c.columns);
    EXPECT_EQ(known.rows, c.known.rows) << c.reported.rows << " " << (c.lines ? c.lines : "-");
    EXPECT_EQ(known.cols, c.known.cols) << c.reported.cols << " " << (c.columns ? c.columns : "-");
  }
}

// A signal that ends the program during a save removes the save's temporary.
TEST(EndingSignals, RemoveTheTemporaryOfASaveInProgress) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  dir.write_file("PHASE.DAT", "-7\r\n");
  for (const int sig : {SIGTERM, SIGHUP}) {
    const pid_t child = ::fork();
    if (child == 0) {
      signals::install(-1);
      FileEvents no_events;
      DataFiles files{no_events};
      files.open_output(1, "PHASE.DAT");
      files.write_fields(1, {Real64(5)});
      ::raise(sig);
      ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child has to die of the signal itself: if raise() returned, _exit(0) would show as a
    // normal exit and fail here.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << status;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"PHASE.DAT"}) << sig;
    EXPECT_EQ(dir.read_file("PHASE.DAT"), "-7\r\n");
  }
}

}  // namespace
}  // namespace console
