// lptpdf.exe, the Windows edition's lptpdf, under wine against lptpdf_standard
// of this build, which draws its pages with the same writer: the same printer
// file gives the same PDF, byte for byte, and a tear-off empties PRINTER.TXT
// with the Unix tear-off's promises kept (nothing removed that the PDF does
// not hold, no PDF left by a refused or failed run, no earlier PDF replaced,
// nothing left by a run that was ended).
//
// wine keeps each Windows lock on a file as a POSIX record lock as well, so a
// lock taken here on the byte that stands for a lock there is met by the .exe:
// the printer's (a program printing) and the tear-off's turn.
//
// Run by scripts/windows --test with SUITE_WINDOWS_BIN naming the cross
// build's bin folder; without it every test is skipped.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "tear_off_test_fixture.h"
#include "tests/support/child_process.h"
#include "tests/support/key_scripts.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_run.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using suite_testing::Fd;
using suite_testing::run_command;
using suite_testing::RunResult;
using suite_testing::TempDir;
using Lines = std::vector<std::string>;

// Where the Windows edition keeps its locks on the printer file (far past any
// text, as Windows's locks keep others from the bytes they cover).
constexpr off_t kPrinterLockByte = 0x7FFFFFFF00000000;
constexpr off_t kTearOffTurnByte = kPrinterLockByte + 1;

Lines windows_lptpdf(const Lines& args) {
  Lines argv{suite_testing::wine_run(), (suite_testing::windows_bin() / "lptpdf.exe").string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

RunResult run_exe(const TempDir& dir, const Lines& args, const std::string& input = "") {
  return run_command(windows_lptpdf(args), input, dir.path(), 20s);
}

// The PDF that this build's lptpdf with the same writer makes of `printed`.
std::string linux_pdf(const std::string& printed) {
  TempDir dir;
  dir.write_file("LPT1", printed);
  const RunResult run = run_command({"lptpdf_standard"}, "", dir.path());
  EXPECT_EQ(run.status, 0) << run.err;
  return dir.read_file("LPT1.pdf");
}

std::string tool_output(const TempDir& dir, const std::string& command) {
  return run_command({"/bin/sh", "-c", command}, "", dir.path()).out;
}

// A lock on one byte of the printer file held by this process, as the .exe
// holds the printer's or the turn.
class HeldLock {
 public:
  HeldLock(const TempDir& dir, off_t byte)
      : fd_(::open(dir.file("PRINTER.TXT").c_str(), O_RDWR | O_CLOEXEC)) {
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    held_ = fd_.open() && ::fcntl(fd_.get(), F_SETLK, &lock) == 0;
  }
  bool held() const { return held_; }
  int fd() const { return fd_.get(); }

 private:
  Fd fd_;
  bool held_ = false;
};

class WindowsLptpdf : public TearOffRuns {
 protected:
  WindowsLptpdf() : TearOffRuns(windows_lptpdf({}), "PRINTER.TXT", ".PRINTER.pdf.") {}
  void SetUp() override {
    if (suite_testing::windows_bin().empty())
      GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  }

  // The folder once wine has closed an ended run's files.
  Lines entries_settled(const Lines& expected) const {
    const auto deadline = std::chrono::steady_clock::now() + 1s;
    while (dir.entries() != expected && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(5ms);
    return dir.entries();
  }
};

// Double width, a form feed, a page's 66 lines, code page 437's box drawing:
// the .exe writes the bytes this build's writer does, to a file, through
// standard output, and on Letter paper.
TEST_F(WindowsLptpdf, MakesThePagesThisBuildMakes) {
  printed = "PREDICTED:\x1bW\x01J ON\r\n\x1bW\x00"s + "DAY #:  22\r\n\f\xc9\xcd\xbb\r\n";
  for (int line = 1; line <= 70; ++line) printed += "LINE " + std::to_string(line) + "\r\n";
  dir.write_file("PRINTER.TXT", printed);
  const std::string expected = linux_pdf(printed);

  const RunResult to_file = run_exe(dir, {});
  EXPECT_EQ(to_file.status, 0) << to_file.err;
  EXPECT_TRUE(dir.read_file("PRINTER.pdf") == expected) << "the PDF differs from this build's";
  EXPECT_NE(tool_output(dir, "pdfinfo PRINTER.pdf").find("Pages:           3"), std::string::npos);
  EXPECT_TRUE(tool_output(dir, "pdftotext -raw PRINTER.pdf -").starts_with("PREDICTED:J ON\n"))
      << "no control byte on the paper";

  const RunResult piped = run_exe(dir, {"-o", "-", "-"}, printed);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_TRUE(piped.out == expected) << "standard input and output carry the bytes as they are";

  ASSERT_EQ(run_exe(dir, {"--paper", "letter", "-o", "letter.pdf"}).status, 0);
  TempDir linux_dir;
  linux_dir.write_file("LPT1", printed);
  ASSERT_EQ(run_command({"lptpdf_standard", "--paper", "letter"}, "", linux_dir.path()).status, 0);
  EXPECT_TRUE(dir.read_file("letter.pdf") == linux_dir.read_file("LPT1.pdf"));
}

// The help, asked for the Windows way too, names this edition's files.
TEST_F(WindowsLptpdf, HelpNamesThisEditionsFiles) {
  const RunResult help = run_exe(dir, {"/?"});
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_TRUE(help.out.starts_with("Usage: lptpdf ")) << help.out;
  for (const char* text : {"(default PRINTER.TXT;", "PRINTER.pdf for PRINTER.TXT",
                           "(PRINTER_0002.pdf, ...)", "See the manual page: lptpdf.txt"})
    EXPECT_NE(help.out.find(text), std::string::npos) << text;
}

// What evtcast.exe printed, torn off: the PDF shows its name, PRINTER.TXT is
// emptied, the next tear-off takes the next name, an empty printer file has
// nothing to give.
TEST_F(WindowsLptpdf, TearsOffWhatEvtcastPrinted) {
  dir.copy_samples();
  const RunResult evtcast = run_command(
      {suite_testing::wine_run(), (suite_testing::windows_bin() / "evtcast.exe").string()},
      suite_testing::key_script("evtcast", "worked example").whole_run(), dir.path(), 20s);
  ASSERT_EQ(evtcast.status, 0) << evtcast.err;
  printed = dir.read_file("PRINTER.TXT");
  ASSERT_NE(printed.find("PREDICTED:"), std::string::npos);

  const RunResult first = run_exe(dir, {"--tear-off"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "PRINTER.pdf\n");
  EXPECT_EQ(dir.read_file("PRINTER.TXT"), "");
  EXPECT_TRUE(dir.read_file("PRINTER.pdf") == linux_pdf(printed));

  dir.write_file("PRINTER.TXT", "NEXT\r\n");
  const RunResult second = run_exe(dir, {"--tear-off", "printer.txt"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, "printer_0002.pdf\n") << "the name as given, in any case";
  EXPECT_EQ(dir.read_file("PRINTER.TXT"), "");
  EXPECT_TRUE(dir.read_file("PRINTER.pdf") == linux_pdf(printed)) << "the first PDF is kept";

  const RunResult empty = run_exe(dir, {"--tear-off"});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(empty.err, "lptpdf: PRINTER.TXT is empty: nothing has been printed\n");
  EXPECT_EQ(dir.entries(),
            (Lines{"EVTCAST.DAT", "PHASE.DAT", "PRINTER.TXT", "PRINTER.pdf", "printer_0002.pdf"}));
}

// A data file is never torn off; a turn another tear-off holds refuses the
// run before it writes anything; an empty PDF no run holds (a claim left by a
// killed run) is taken; names in UTF-8 reach the file system.
TEST_F(WindowsLptpdf, RefusesWhatIsNotItsToTake) {
  dir.copy_samples();
  dir.write_file("PRINTER.TXT", "A\r\n");
  const RunResult data_file = run_exe(dir, {"--tear-off", "EVTCAST.DAT"});
  EXPECT_EQ(data_file.status, 1);
  EXPECT_EQ(data_file.err,
            "lptpdf: --tear-off empties only the printer file PRINTER.TXT; EVTCAST.DAT is kept "
            "as it is\n");

  {
    const HeldLock turn(dir, kTearOffTurnByte);
    ASSERT_TRUE(turn.held());
    const RunResult refused = run_exe(dir, {"--tear-off"});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.err,
              "lptpdf: PRINTER.TXT is being torn off by another lptpdf; try again later\n");
    EXPECT_EQ(dir.entries(), (Lines{"EVTCAST.DAT", "PHASE.DAT", "PRINTER.TXT"}));
  }
  EXPECT_EQ(dir.read_file("PRINTER.TXT"), "A\r\n");

  dir.write_file("PRINTER.pdf", "");
  const RunResult abandoned = run_exe(dir, {"--tear-off"});
  EXPECT_EQ(abandoned.status, 0) << abandoned.err;
  EXPECT_EQ(abandoned.out, "PRINTER.pdf\n");

  // Names in UTF-8: the folder listed for the next free name, and an input
  // whose extension gives way to .pdf.
  const std::string folder = "S\u00e4tkit";
  std::filesystem::create_directory(dir.file(folder));
  dir.write_file(folder + "/PRINTER.TXT", "B\r\n");
  dir.write_file(folder + "/PRINTER.pdf", "kept");
  const RunResult in_folder = run_exe(dir, {"--tear-off", folder + "\\PRINTER.TXT"});
  EXPECT_EQ(in_folder.status, 0) << in_folder.err;
  EXPECT_EQ(in_folder.out, folder + "\\PRINTER_0002.pdf\n");
  EXPECT_EQ(dir.read_file(folder + "/PRINTER.pdf"), "kept");
  dir.write_file("\u00dcbung.TXT", "C\r\n");
  EXPECT_EQ(run_exe(dir, {"\u00dcbung.TXT"}).status, 0);
  EXPECT_TRUE(dir.exists("\u00dcbung.pdf")) << "the extension's place taken by .pdf";
}

// While a tear-off converts, a program prints (under the printer lock) or
// something changes a byte already converted: the new print-out stays for the
// next PDF, the changed file is kept whole and no PDF is left.
TEST_F(WindowsLptpdf, WhatChangesDuringATearOffIsKept) {
  write_long_printer_file();
  const auto printing = start();
  ASSERT_TRUE(wait_converting(*printing)) << "the tear-off ended too soon";
  const std::string late = "LATE PRINT-OUT\r\n";
  {
    const HeldLock printer(dir, kPrinterLockByte);
    ASSERT_TRUE(printer.held());
    ASSERT_EQ(::pwrite(printer.fd(), late.data(), late.size(), printed.size()),
              static_cast<ssize_t>(late.size()));
  }
  EXPECT_EQ(wait_end(*printing), 0);
  EXPECT_TRUE(dir.read_file("PRINTER.TXT") == late);
  EXPECT_TRUE(dir.read_file("PRINTER.pdf") == linux_pdf(printed));

  std::filesystem::remove(dir.file("PRINTER.pdf"));
  dir.write_file("PRINTER.TXT", printed);
  const auto changing = start();
  ASSERT_TRUE(wait_converting(*changing)) << "the tear-off ended too soon";
  {
    const HeldLock printer(dir, kPrinterLockByte);
    ASSERT_TRUE(printer.held());
    ASSERT_EQ(::pwrite(printer.fd(), "Z", 1, 10000), 1);
  }
  EXPECT_EQ(wait_end(*changing), 1);
  std::string changed = printed;
  changed[10000] = 'Z';
  EXPECT_TRUE(dir.read_file("PRINTER.TXT") == changed) << "the printer file was cut";
  EXPECT_EQ(entries_settled({"PRINTER.TXT"}), Lines{"PRINTER.TXT"}) << "the refused run's PDF";
}

// The break (wine's Ctrl-C for SIGINT) and a kill, in the middle of a
// tear-off: nothing is left of the run, neither its temporary nor the name it
// claimed, and the printer file is whole.
TEST_F(WindowsLptpdf, AnEndedTearOffLeavesNothingBehind) {
  write_long_printer_file();
  for (const auto& [sig, status] : {std::pair{SIGINT, 130}, std::pair{SIGKILL, 128 + SIGKILL}}) {
    SCOPED_TRACE(sig);
    const auto run = start();
    ASSERT_TRUE(wait_converting(*run)) << "the tear-off ended too soon";
    const HeldLock printer(dir, kPrinterLockByte);  // so the run cannot end by itself
    ASSERT_TRUE(printer.held());
    ::kill(run->pid(), sig);
    EXPECT_EQ(wait_end(*run), status);
    EXPECT_EQ(entries_settled({"PRINTER.TXT"}), Lines{"PRINTER.TXT"});
    EXPECT_TRUE(dir.read_file("PRINTER.TXT") == printed);
  }
}

}  // namespace
