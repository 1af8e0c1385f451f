// Host failures of the printer and of data files, each met by a child process
// that uses the console functions in a scratch directory, as a program would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>
#include <thread>

#include "console/files/data_files.h"
#include "console/files/printer.h"
#include "tests/support/error_number.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using suite_testing::error_number_of;
using suite_testing::kMadeCurrent;
using suite_testing::ScratchMount;
using suite_testing::TempDir;

using Clock = std::chrono::steady_clock;

constexpr uid_t nobody = 65534;

// The open files and the printer of one run, as a session holds them.
FileEvents no_events;
DataFiles files{no_events};
Printer printer{no_events};

// The exit status of a child that ran `body`: the run error it ended with,
// 0 when it returned, -1 when it was killed or failed otherwise. After an
// error the child leaves at once, so whatever the failure left on disk stays
// there to be seen.
int error_in_child(const std::function<void()>& body) {
  pid_t child = ::fork();
  if (child == 0) {
    ::signal(SIGPIPE, SIG_IGN);
    int status = error_number_of([&] {
      body();
      files.close_all();
    });
    ::_exit(status);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Permission bits do not stop root, so a child that must meet them gives up
// its privileges first.
void become_unprivileged() {
  if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0)) ::_exit(99);
}

void print_line_to_printer(const Text& text) {
  write_item(printer, text, PrintSep::newline);
}

// ---- Printer ---------------------------------------------------------------

TEST(PrinterFaults, PrinterThatCannotBeOpenedIsUnavailableAtOnce) {
  const struct {
    const char* what;
    void (*make_lpt1)();
  } cases[] = {
      {"FIFO without reader", [] { ::mkfifo("LPT1", 0600); }},
      {"link into a missing directory",
       [] { std::filesystem::create_symlink("gone/lp0", "LPT1"); }},
      {"a directory", [] { std::filesystem::create_directory("LPT1"); }},
  };
  for (const auto& c : cases) {
    TempDir dir{kMadeCurrent};
    c.make_lpt1();
    auto start = Clock::now();
    EXPECT_EQ(error_in_child([] { print_line_to_printer("X"); }), err::device_unavailable)
        << c.what;
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(1)) << c.what;
  }
}

TEST(PrinterFaults, NoPermissionIsUnavailable) {
  TempDir dir{kMadeCurrent};
  ::chmod(".", 0555);
  EXPECT_EQ(error_in_child([] {
              become_unprivileged();
              print_line_to_printer("X");
            }),
            err::device_unavailable);
}

TEST(PrinterFaults, FullDeviceIsOutOfPaper) {
  TempDir dir{kMadeCurrent};
  std::filesystem::create_symlink("/dev/full", "LPT1");
  EXPECT_EQ(error_in_child([] { print_line_to_printer("X"); }), err::out_of_paper);
}

TEST(PrinterFaults, ReaderGoneIsDeviceFault) {
  TempDir dir{kMadeCurrent};
  ::mkfifo("LPT1", 0600);
  EXPECT_EQ(error_in_child([] {
              int reader = ::open("LPT1", O_RDONLY | O_NONBLOCK);
              print_line_to_printer("first");
              ::close(reader);
              print_line_to_printer("second");
            }),
            err::device_fault);
}

TEST(PrinterFaults, ReaderThatNeverReadsIsDeviceTimeout) {
  TempDir dir{kMadeCurrent};
  ::mkfifo("LPT1", 0600);
  auto start = Clock::now();
  EXPECT_EQ(error_in_child([] {
              Printer impatient{no_events, std::chrono::milliseconds(200)};
              [[maybe_unused]] int reader = ::open("LPT1", O_RDONLY | O_NONBLOCK);
              for (;;) write_item(impatient, Text(79, 'x'), PrintSep::newline);
            }),
            err::device_timeout);
  // The patience runs from the last byte the device took, not from the start.
  auto waited = Clock::now() - start;
  EXPECT_GT(waited, std::chrono::milliseconds(180));
  EXPECT_LT(waited, std::chrono::seconds(2));
}

// A spooler slower than the program: the printer waits for room and every
// byte arrives, in order.
TEST(PrinterFaults, SlowReaderGetsEveryByte) {
  TempDir dir{kMadeCurrent};
  ::mkfifo("LPT1", 0600);
  int reader = ::open("LPT1", O_RDONLY | O_NONBLOCK);
  const int lines = 4000;
  auto line = [](int i) { return std::to_string(i) + Text(60, 'a' + i % 26); };
  pid_t child = ::fork();
  if (child == 0) {
    ::_exit(error_number_of([&] {
      for (int i = 0; i < lines; ++i) print_line_to_printer(line(i));
    }));
  }
  Text expected;
  for (int i = 0; i < lines; ++i) expected += line(i) + "\r\n";
  // A block a millisecond: slower than the child writes.
  Text received;
  char block[4096];
  int status = 0;
  for (;;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ssize_t n = ::read(reader, block, sizeof block);
    if (n > 0) {
      received.append(block, n);
    } else if (::waitpid(child, &status, WNOHANG) == child) {
      break;  // the pipe is empty and its writer has ended
    }
  }
  ::close(reader);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(received.size(), expected.size());
  EXPECT_TRUE(received == expected);
}

// ---- Data files ------------------------------------------------------------

const Text old_content = "-7,165,\"J ON\"\r\n";

void rewrite_with_a_long_record() {
  files.open_output(1, "EVTCAST.DAT");
  for (int i = 0; i < 2000; ++i) files.write_fields(1, {Real64(i), Text(100, 'z')});
  files.close(1);
}

TEST(DataFileFaults, RewriteWithoutPermissionKeepsTheOldFile) {
  const struct {
    const char* what;
    mode_t directory_mode;
    mode_t file_mode;
  } cases[] = {
      {"read-only file in a read-only directory", 0555, 0444},
      {"read-only file", 0777, 0444},
  };
  for (const auto& c : cases) {
    TempDir dir{kMadeCurrent};
    dir.write_file("EVTCAST.DAT", old_content);
    ::chmod("EVTCAST.DAT", c.file_mode);
    ::chmod(".", c.directory_mode);
    EXPECT_EQ(error_in_child([] {
                become_unprivileged();
                rewrite_with_a_long_record();
              }),
              err::permission_denied)
        << c.what;
    EXPECT_EQ(dir.read_file("EVTCAST.DAT"), old_content) << c.what;
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"EVTCAST.DAT"}) << c.what;
  }
}

TEST(DataFileFaults, UnreadableFileIsPermissionDenied) {
  TempDir dir{kMadeCurrent};
  dir.write_file("EVTCAST.DAT", old_content);
  ::chmod("EVTCAST.DAT", 0200);
  ::chmod(".", 0777);
  EXPECT_EQ(error_in_child([] {
              become_unprivileged();
              files.open_input(1, "EVTCAST.DAT");
            }),
            err::permission_denied);
}

TEST(DataFileFaults, NoFileHandlesLeftIsTooManyFiles) {
  TempDir dir{kMadeCurrent};
  EXPECT_EQ(error_in_child([] {
              rlimit limit{8, 8};
              ::setrlimit(RLIMIT_NOFILE, &limit);
              for (int n = 1; n <= 255; ++n) files.open_output(n, "F" + std::to_string(n));
            }),
            err::too_many_files);
}

void fill_to_the_last_byte(const char* name) {
  int fd = ::open(name, O_WRONLY | O_CREAT, 0600);
  const Text block(4096, 'f');
  while (::write(fd, block.data(), block.size()) > 0) {
  }
  while (::write(fd, block.data(), 1) > 0) {
  }
  ::close(fd);
}

TEST(DataFileFaults, DiskFullKeepsTheOldFile) {
  TempDir dir{kMadeCurrent};
  ScratchMount mount(dir.path(), "size=64k");
  if (!mount.mounted()) GTEST_SKIP() << "cannot mount a small tmpfs here: " << mount.error();
  // Into the mounted file system, which now covers the folder.
  std::filesystem::current_path(dir.path());
  dir.write_file("EVTCAST.DAT", old_content);
  fill_to_the_last_byte("FILLER");
  EXPECT_EQ(error_in_child(rewrite_with_a_long_record), err::disk_full);
  EXPECT_EQ(dir.read_file("EVTCAST.DAT"), old_content);
  EXPECT_EQ(dir.entries(), (std::vector<std::string>{"EVTCAST.DAT", "FILLER"}));
}

// ---- Killed in the middle of rewrites ----------------------------------------

Text record_text(int version) {
  Text text;
  for (int line = 0; line < 40; ++line)
    text += std::to_string(version) + ",\"line " + std::to_string(line) + Text(50, '.') + "\"\r\n";
  return text;
}

void rewrite(int version) {
  files.open_output(1, "PHASE.DAT");
  for (int line = 0; line < 40; ++line)
    files.write_fields(1, {Real64(version), Text("line " + std::to_string(line) + Text(50, '.'))});
  files.close(1);
}

// The kills must fall before, inside and after rewrites wherever the disk's
// sync is fast or slow: they come within about three rewrite times.
std::chrono::microseconds kill_window() {
  const int rewrites = 5;
  auto start = Clock::now();
  error_in_child([] {
    for (int version = 1; version <= rewrites; ++version) rewrite(version);
  });
  auto each =
      std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start) / rewrites;
  return std::clamp<std::chrono::microseconds>(3 * each, std::chrono::milliseconds(2),
                                               std::chrono::milliseconds(30));
}

// The version a file holds when it is one whole record, or -1.
int whole_version(const Text& content) {
  int version = std::atoi(content.c_str());
  return content == record_text(version) ? version : -1;
}

// The 200 kills run in four shards, each a test of its own with the next seed, so that they
// run side by side and none takes long.
class KilledRewrites : public ::testing::TestWithParam<int> {};

TEST_P(KilledRewrites, LeaveAWholeFile) {
  TempDir dir{kMadeCurrent};
  std::uniform_int_distribution<int> delay_us(0, kill_window().count());
  dir.write_file("PHASE.DAT", record_text(0));
  std::mt19937 random(4711 + GetParam());
  const int trials = 50;
  int kept_old = 0;
  int temporaries_left = 0;
  auto start = Clock::now();
  for (int trial = 0; trial < trials; ++trial) {
    int before = whole_version(dir.read_file("PHASE.DAT"));
    pid_t child = ::fork();
    if (child == 0) {
      error_number_of([&] {
        for (int version = before + 1;; ++version) rewrite(version);
      });
      ::_exit(1);
    }
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    int after = whole_version(dir.read_file("PHASE.DAT"));
    ASSERT_GE(after, 0) << "trial " << trial << " left a partial file";
    if (after == before) ++kept_old;
    // A killed program cannot remove its temporary; clear it for the next trial.
    for (const std::string& name : dir.entries()) {
      if (name == "PHASE.DAT") continue;
      ++temporaries_left;
      std::filesystem::remove(name);
    }
  }
  auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
  std::printf(
      "%d kills within %d us: %d kept the old file, %d a new one; %d temporaries left; %lld ms\n",
      trials, delay_us.max(), kept_old, trials - kept_old, temporaries_left,
      static_cast<long long>(elapsed.count()));
}

INSTANTIATE_TEST_SUITE_P(DataFileFaults, KilledRewrites, ::testing::Range(0, 4));

}  // namespace
}  // namespace console
