// A save ended by SIGTERM or SIGHUP (the terminal closed) at any of its file
// calls leaves one whole record and nothing beside it: the handler removes the
// save's temporary, and while the old text is out of its file (a rewrite in
// place) the signal waits until the file is whole again.
#include "console/unix/signals.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "../files/file_calls_test_fixture.h"
#include "console/files/data_files.h"
#include "tests/support/error_number.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using Names = std::vector<std::string>;

const Text old_record = "\"the old text, longer than the new\"\r\n";
const Text new_record = "\"new\"\r\n";

int g_signal = 0;

void save_new_record() {
  FileEvents no_events;
  DataFiles files{no_events};
  files.open_output(1, "PHASE.DAT");
  files.write_fields(1, {Text("new")});
  files.close(1);
}

TEST(AnEndingSignal, AtAnyCallOfASaveLeavesOneWholeRecordAndNothingBeside) {
  const struct {
    const char* what;
    bool linked;  // a second name: rewritten in place
  } layouts[] = {{"renamed into place", false}, {"rewritten in place", true}};
  for (const int signal : {SIGTERM, SIGHUP}) {
    for (const auto& layout : layouts) {
      for (int n = 1;; ++n) {
        SCOPED_TRACE(std::string(strsignal(signal)) + ", " + layout.what + ", at call " +
                     std::to_string(n));
        suite_testing::TempDir dir{suite_testing::kMadeCurrent};
        dir.write_file("PHASE.DAT", old_record);
        ASSERT_TRUE(!layout.linked || ::link("PHASE.DAT", "LINK.DAT") == 0);
        g_signal = signal;
        const pid_t child = ::fork();
        if (child == 0) {
          signals::install(-1);
          const CountedFileCalls calls({.n = n, .then = [] { ::raise(g_signal); }});
          ::_exit(suite_testing::error_number_of(save_new_record));
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const Text text = dir.read_file("PHASE.DAT");
        const Names left = dir.entries();
        if (WIFEXITED(status)) {
          EXPECT_EQ(WEXITSTATUS(status), 0);
          EXPECT_EQ(text, new_record);
          break;
        }
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
        EXPECT_TRUE(text == old_record || text == new_record) << text;
        EXPECT_EQ(left, layout.linked ? (Names{"LINK.DAT", "PHASE.DAT"}) : (Names{"PHASE.DAT"}));
      }
    }
  }
}

}  // namespace
}  // namespace console
