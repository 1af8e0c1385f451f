// lptpdf --tear-off met by what happens at the same moment: another tear-off,
// a print-out, a change to the printer file, a signal, a kill, a size limit,
// closed standard streams. Whatever happens, the printer file loses nothing
// that a PDF does not hold, and a run that fails leaves no PDF.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tear_off_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::chrono_literals;
using suite_testing::Fd;
using suite_testing::program_path;
using suite_testing::run_command;
using suite_testing::RunResult;
using suite_testing::TempDir;
using Lines = std::vector<std::string>;

// Holds the turn that a tear-off of the printer file takes, as a tear-off
// under way does.
class HeldTurn {
 public:
  explicit HeldTurn(const TempDir& dir)
      : fd_(::open(dir.file("LPT1").c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock turn {};
    turn.l_type = F_WRLCK;
    turn.l_whence = SEEK_SET;
    held_ = fd_.open() && ::fcntl(fd_.get(), F_OFD_SETLK, &turn) == 0;
  }
  bool held() const { return held_; }

 private:
  Fd fd_;
  bool held_ = false;
};

class TearOff : public TearOffRuns {
 protected:
  TearOff() : TearOffRuns({"lptpdf"}, "LPT1", ".LPT1.pdf.") {}
  void SetUp() override { write_long_printer_file(); }

  RunResult shell(const std::string& command) {
    return run_command({"/bin/sh", "-c", command, program_path("lptpdf")}, "", dir.path(), 2s);
  }
};

// The second of two tear-offs at once refuses before it writes anything, and
// the first converts and removes every print-out once.
TEST_F(TearOff, TwoAtOnceNeverOverlap) {
  const auto first = start();
  ASSERT_TRUE(wait_converting(*first)) << "the first tear-off ended too soon";
  const RunResult second = run_command({"lptpdf", "--tear-off"}, "", dir.path(), 2s);
  EXPECT_EQ(second.status, 1);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "lptpdf: LPT1 is being torn off by another lptpdf; try again later\n");
  EXPECT_EQ(wait_end(*first), 0);
  EXPECT_EQ(dir.read_file("LPT1"), "");
  const Lines entries = dir.entries();
  EXPECT_EQ(entries, (Lines{"LPT1", "LPT1.pdf"}));

  // A refused tear-off to a chosen name leaves the PDF there as it was.
  dir.write_file("LPT1", "A\r\n");
  dir.write_file("out.pdf", "old");
  const HeldTurn turn(dir);
  ASSERT_TRUE(turn.held());
  EXPECT_EQ(run_command({"lptpdf", "--tear-off", "-o", "out.pdf"}, "", dir.path(), 2s).status, 1);
  EXPECT_EQ(dir.read_file("out.pdf"), "old");
  EXPECT_EQ(dir.read_file("LPT1"), "A\r\n");
}

// A change behind the file's first 4 KiB, in what was converted already (the
// first block is read before the PDF's temporary is made), is seen: the
// printer file is kept as it is and the PDF is not left.
TEST_F(TearOff, AChangeAnywhereInWhatWasConvertedKeepsTheFile) {
  constexpr off_t kChanged = 10000;
  const auto run = start();
  ASSERT_TRUE(wait_converting(*run)) << "the tear-off ended too soon";
  {
    const Fd printer(::open(dir.file("LPT1").c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(printer.get(), LOCK_EX), 0);
    ASSERT_EQ(::pwrite(printer.get(), "Z", 1, kChanged), 1);
  }
  std::string changed = printed;
  changed[kChanged] = 'Z';
  EXPECT_EQ(wait_end(*run), 1);
  EXPECT_TRUE(dir.read_file("LPT1") == changed) << "the printer file was cut";
  EXPECT_EQ(dir.entries(), Lines{"LPT1"}) << "the refused tear-off left its PDF";
}

// A print-out appended while a tear-off converts stays for the next PDF.
TEST_F(TearOff, APrintOutAppendedMeanwhileStays) {
  const auto run = start();
  ASSERT_TRUE(wait_converting(*run)) << "the tear-off ended too soon";
  const std::string late = "LATE PRINT-OUT\r\n";
  {
    const Fd printer(::open(dir.file("LPT1").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    ASSERT_EQ(::flock(printer.get(), LOCK_EX), 0);
    ASSERT_EQ(::write(printer.get(), late.data(), late.size()), static_cast<ssize_t>(late.size()));
  }
  EXPECT_EQ(wait_end(*run), 0);
  const std::string left = dir.read_file("LPT1");
  EXPECT_TRUE(left == late) << "LPT1 holds " << left.size() << " bytes";
}

// Closed standard streams are opened on /dev/null: neither the PDF's name nor
// a message can go into the printer file that would take their place.
TEST_F(TearOff, ClosedStandardStreamsAreNotThePrinterFile) {
  const RunResult output_closed = shell("exec \"$0\" --tear-off >&-");
  EXPECT_EQ(output_closed.status, 0) << output_closed.err;
  EXPECT_EQ(dir.read_file("LPT1"), "");
  EXPECT_EQ(dir.read_file("LPT1.pdf").substr(0, 5), "%PDF-");

  dir.write_file("LPT1", "B\r\n");
  const RunResult both_closed = shell("exec \"$0\" --tear-off <&- >&-");
  EXPECT_EQ(both_closed.status, 0) << both_closed.err;
  EXPECT_EQ(dir.read_file("LPT1"), "");

  dir.write_file("LPT1", "C\r\n");
  const HeldTurn turn(dir);
  ASSERT_TRUE(turn.held());
  EXPECT_EQ(shell("exec \"$0\" --tear-off 2>&-").status, 1);
  EXPECT_EQ(dir.read_file("LPT1"), "C\r\n") << "the message went into the printer file";
}

// The break, a terminal closed, a kill: the run ends by its signal and leaves
// neither its temporary nor the name it claimed; the printer file is whole.
TEST_F(TearOff, AnEndingSignalLeavesNothingBehind) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const auto run = start();
    ASSERT_TRUE(wait_converting(*run)) << "the tear-off ended too soon";
    ::kill(run->pid(), sig);
    EXPECT_EQ(wait_end(*run), 128 + sig);
    EXPECT_EQ(dir.entries(), Lines{"LPT1"});
    EXPECT_TRUE(dir.read_file("LPT1") == printed);
  }
}

// kill -9 leaves an empty claimed name and a temporary; the next tear-off
// removes both and takes the name.
TEST_F(TearOff, WhatAKilledRunLeftIsRemovedByTheNext) {
  const auto killed = start();
  ASSERT_TRUE(wait_converting(*killed)) << "the tear-off ended too soon";
  ::kill(killed->pid(), SIGKILL);
  EXPECT_EQ(wait_end(*killed), 128 + SIGKILL);
  ASSERT_EQ(dir.entries().size(), 3u) << "LPT1, the claimed name and the temporary";

  const RunResult next = run_command({"lptpdf", "--tear-off"}, "", dir.path(), 2s);
  EXPECT_EQ(next.status, 0) << next.err;
  EXPECT_EQ(next.out, "LPT1.pdf\n");
  EXPECT_EQ(dir.entries(), (Lines{"LPT1", "LPT1.pdf"}));
  EXPECT_EQ(dir.read_file("LPT1"), "");
}

// A PDF over the file size limit is a write that fails, said as such.
TEST_F(TearOff, AFileTooLargeIsAnError) {
  const RunResult run = shell("ulimit -f 100 && exec \"$0\" --tear-off");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "lptpdf: cannot write LPT1.pdf: File too large\n");
  EXPECT_EQ(dir.entries(), Lines{"LPT1"});
  EXPECT_TRUE(dir.read_file("LPT1") == printed);
}

}  // namespace
