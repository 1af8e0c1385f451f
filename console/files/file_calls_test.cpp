// The data files' calls made to fail or wait through the fault seam. Each
// call of a save and of a read fails in turn, the first, then the second,
// and so on until the save succeeds: whichever fails, the file is one whole
// record (the old one, unless the new one had taken its name), nothing is
// left beside it, and the run ends with the error of that failure. A save
// killed at any call leaves the next run a whole record. A rewrite in place
// held up at its cut keeps other saves and readers waiting.
#include "console/files/file_calls.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "console/files/data_files.h"
#include "file_calls_test_fixture.h"
#include "tests/support/error_number.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using suite_testing::error_number_of;
using suite_testing::kMadeCurrent;
using suite_testing::TempDir;
using Names = std::vector<std::string>;

// ---- Saves and reads ------------------------------------------------------------------

FileEvents no_events;

// The new record is the shorter: a rewrite in place cut short leaves part of each.
const Text old_text = "the old text, longer than the new";
const Text new_text = "a new text";
const Text old_record = '"' + old_text + "\"\r\n";
const Text new_record = '"' + new_text + "\"\r\n";

int save(const Text& text, std::chrono::milliseconds lock_patience = default_lock_patience) {
  DataFiles files{no_events, lock_patience};
  return error_number_of([&] {
    files.open_output(1, "PHASE.DAT");
    files.write_fields(1, {text});
    files.close(1);
  });
}

int save_new_text() {
  return save(new_text);
}

// The text a run reads, or "" after an error.
Text read_text(int& error, std::chrono::milliseconds lock_patience = default_lock_patience) {
  DataFiles files{no_events, lock_patience};
  Text text;
  error = error_number_of([&] {
    files.open_input(1, "PHASE.DAT");
    files.read_fields(1, {&text});
    files.close(1);
  });
  return text;
}

// The record a run reads: its one field, or "torn" when more follows it.
Text read_record() {
  DataFiles files{no_events};
  Text text;
  Text more;
  if (error_number_of([&] {
        files.open_input(1, "PHASE.DAT");
        files.read_fields(1, {&text});
      }) != 0)
    return "unreadable";
  return error_number_of([&] { files.read_fields(1, {&more}); }) == err::input_past_end ? text
                                                                                        : "torn";
}

struct Failure {
  int error;
  int run_error;
};
constexpr Failure failures[] = {{EIO, err::device_io_error}, {ENOSPC, err::disk_full}};

// Where the file stands: alone, or with a second name (a hard link), which
// only a rewrite in place keeps.
struct Layout {
  const char* what;
  int (*make)();
  Names entries;
};
const Layout layouts[] = {
    {"renamed into place", [] { return 0; }, {"PHASE.DAT"}},
    {"rewritten in place",
     [] { return ::link("PHASE.DAT", "LINK.DAT"); },
     {"LINK.DAT", "PHASE.DAT"}},
};

TEST(EveryFileCallOfASave, FailingLeavesOneWholeRecordAndNothingBeside) {
  for (const Layout& layout : layouts) {
    for (const Failure& failure : failures) {
      int n = 1;
      for (;; ++n) {
        SCOPED_TRACE(std::string(layout.what) + ", call " + std::to_string(n) + " fails with " +
                     std::strerror(failure.error));
        TempDir dir{kMadeCurrent};
        dir.write_file("PHASE.DAT", old_record);
        ASSERT_EQ(layout.make(), 0);
        const CountedFileCalls calls({.n = n, .error = failure.error});
        const int error = save_new_text();
        const Text text = dir.read_file("PHASE.DAT");
        if (!calls.reached()) {
          EXPECT_EQ(error, 0);
          EXPECT_EQ(text, new_record);
          break;
        }
        SCOPED_TRACE(std::string("the failed call: ") + calls.met());
        EXPECT_TRUE(error == 0 || error == failure.run_error) << error;
        EXPECT_EQ(text, error == 0 || calls.committed() ? new_record : old_record);
        // A temporary that cannot be removed stays for the next save.
        if (std::strcmp(calls.met(), "unlink") != 0) {
          EXPECT_EQ(dir.entries(), layout.entries);
        }
        file_calls = system_file_calls;
        EXPECT_EQ(save_new_text(), 0);
        EXPECT_EQ(dir.entries(), layout.entries) << "after the next save";
      }
      EXPECT_GT(n, 10) << layout.what << ": the calls of a save";
    }
  }
}

// A save killed at its Nth call (as kill -9 would): the next run reads one
// whole record, and the next save leaves nothing beside the file.
TEST(ASaveKilledAtAnyCall, LeavesTheNextRunAWholeRecordAndTheNextSaveNothingBeside) {
  for (const Layout& layout : layouts) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE(std::string(layout.what) + ", killed at call " + std::to_string(n));
      TempDir dir{kMadeCurrent};
      dir.write_file("PHASE.DAT", old_record);
      ASSERT_EQ(layout.make(), 0);
      const pid_t child = ::fork();
      if (child == 0) {
        const CountedFileCalls calls({.n = n, .then = [] { ::raise(SIGKILL); }});
        ::_exit(save_new_text());
      }
      int status = 0;
      ::waitpid(child, &status, 0);
      if (WIFEXITED(status)) {
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_EQ(dir.read_file("PHASE.DAT"), new_record);
        break;
      }
      const Text text = read_record();
      EXPECT_TRUE(text == old_text || text == new_text) << text;
      EXPECT_EQ(save_new_text(), 0);
      EXPECT_EQ(dir.entries(), layout.entries) << "after the next save";
    }
  }
}

TEST(EveryFileCallOfARead, FailingEndsTheReadWithItsError) {
  for (const Failure& failure : failures) {
    for (int n = 1;; ++n) {
      SCOPED_TRACE("call " + std::to_string(n) + " fails with " + std::strerror(failure.error));
      TempDir dir{kMadeCurrent};
      dir.write_file("PHASE.DAT", old_record);
      int error = 0;
      const CountedFileCalls calls({.n = n, .error = failure.error});
      const Text text = read_text(error);
      if (!calls.reached()) {
        EXPECT_EQ(text, old_text);
        break;
      }
      SCOPED_TRACE(std::string("the failed call: ") + calls.met());
      if (error == 0) {
        EXPECT_EQ(text, old_text);
      }
      EXPECT_TRUE(error == 0 || error == failure.run_error) << error;
      EXPECT_EQ(dir.read_file("PHASE.DAT"), old_record);
    }
  }
}

// ---- A rewrite in place held up at its cut ------------------------------------------

int g_held[2];     // the held save tells the test it is at its cut
int g_release[2];  // the test lets it go on

// A child that saves `text` by rewriting in place and stops just before it
// cuts the file to the new length: the file then holds the new text's bytes
// over the old text's.
pid_t save_held_at_the_cut(const Text& text) {
  if (::pipe(g_held) != 0 || ::pipe(g_release) != 0) return -1;
  const pid_t child = ::fork();
  if (child == 0) {
    // The copy of the old text is cut first, then the file.
    const CountedFileCalls calls({.n = 2,
                                  .then =
                                      [] {
                                        char byte = 0;
                                        if (::write(g_held[1], &byte, 1) != 1 ||
                                            ::read(g_release[0], &byte, 1) != 1)
                                          ::_exit(99);
                                      },
                                  .only = "ftruncate"});
    ::_exit(save(text));
  }
  char byte = 0;
  return ::read(g_held[0], &byte, 1) == 1 ? child : -1;
}

void release_held_save() {
  const char byte = 0;
  EXPECT_EQ(::write(g_release[1], &byte, 1), 1);
  for (int fd : {g_held[0], g_held[1], g_release[0], g_release[1]}) ::close(fd);
}

// The child's exit status, or -1 while it still runs after `wait`.
int status_within(pid_t child, std::chrono::milliseconds wait) {
  const auto until = std::chrono::steady_clock::now() + wait;
  for (int status = 0;; std::this_thread::sleep_for(std::chrono::milliseconds(2))) {
    if (::waitpid(child, &status, WNOHANG) == child)
      return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    if (std::chrono::steady_clock::now() > until) return -1;
  }
}

class HeldRewriteInPlace : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_.write_file("PHASE.DAT", old_record);
    ASSERT_EQ(::link("PHASE.DAT", "LINK.DAT"), 0);
    held_ = save_held_at_the_cut(new_text);
    ASSERT_GT(held_, 0);
  }
  TempDir dir_{kMadeCurrent};
  pid_t held_ = -1;
};

// Another save waits for the first to finish, so the file ends as the second
// save's whole record, never as its text cut to the first one's length.
TEST_F(HeldRewriteInPlace, KeepsAnotherSaveWaitingUntilItIsDone) {
  const Text long_text = "the second save, the longest text of all";
  const pid_t second = ::fork();
  if (second == 0) ::_exit(save(long_text));
  EXPECT_EQ(status_within(second, std::chrono::milliseconds(150)), -1) << "the second save waits";
  release_held_save();
  EXPECT_EQ(status_within(held_, std::chrono::seconds(2)), 0);
  EXPECT_EQ(status_within(second, std::chrono::seconds(2)), 0);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), '"' + long_text + "\"\r\n");
  EXPECT_EQ(dir_.entries(), (Names{"LINK.DAT", "PHASE.DAT"}));
}

// A reader never sees the new text over the old: it waits, then reads the
// new record.
TEST_F(HeldRewriteInPlace, KeepsAReaderWaitingUntilTheFileIsWhole) {
  const pid_t reader = ::fork();
  if (reader == 0) ::_exit(read_record() == new_text ? 0 : 1);
  EXPECT_EQ(status_within(reader, std::chrono::milliseconds(150)), -1) << "the reader waits";
  release_held_save();
  EXPECT_EQ(status_within(held_, std::chrono::seconds(2)), 0);
  EXPECT_EQ(status_within(reader, std::chrono::seconds(2)), 0) << "the reader read the new record";
}

// A lock held longer than the patience is a locked file: the read and the
// rewrite in place end with "Permission denied", the file as it was.
TEST(ALockedFile, IsPermissionDeniedOnceThePatienceRunsOut) {
  TempDir dir{kMadeCurrent};
  dir.write_file("PHASE.DAT", old_record);
  ASSERT_EQ(::link("PHASE.DAT", "LINK.DAT"), 0);
  const int held = ::open("PHASE.DAT", O_RDONLY);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  constexpr auto patience = std::chrono::milliseconds(50);
  int error = 0;
  read_text(error, patience);
  EXPECT_EQ(error, err::permission_denied);
  EXPECT_EQ(save(new_text, patience), err::permission_denied);
  EXPECT_EQ(dir.read_file("PHASE.DAT"), old_record);
  EXPECT_EQ(dir.entries(), (Names{"LINK.DAT", "PHASE.DAT"}));
  ::close(held);
  EXPECT_EQ(save(new_text, patience), 0);
}

}  // namespace
}  // namespace console
