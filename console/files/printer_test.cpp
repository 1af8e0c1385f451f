#include "console/files/printer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/error_number.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using suite_testing::error_number_of;
using suite_testing::Fd;
using suite_testing::kMadeCurrent;
using suite_testing::TempDir;

class PrinterTest : public ::testing::Test {
 protected:
  Printer& printer() { return printer_; }
  void release_printer() { printer_.release(); }

  TempDir dir_{kMadeCurrent};
  FileEvents no_events_;
  Printer printer_{no_events_};
};

struct ChannelCase {
  const char* name;
  Text written;
  bool then_end_line;
  Text device_receives;
  int column_after;
};

const Text eighty(80, 'x');
// The double-width commands: ESC "W" and the byte 1 or 0.
const Text wide_on = "\x1bW\x01";
const Text wide_off = Text("\x1bW") + '\0';

class PrinterBytes : public PrinterTest, public ::testing::WithParamInterface<ChannelCase> {};

TEST_P(PrinterBytes, ReachTheDeviceWhenTheLineOrThePrintOutEnds) {
  const ChannelCase& c = GetParam();
  printer().write(c.written);
  if (c.then_end_line) {
    printer().end_line();
  } else {
    printer().end_print_out();
  }
  // Read before the printer is released: nothing may wait in a buffer.
  EXPECT_EQ(dir_.read_file("LPT1"), c.device_receives);
  EXPECT_EQ(printer().column(), c.column_after);
}

INSTANTIATE_TEST_SUITE_P(
    Columns, PrinterBytes,
    ::testing::Values(
        ChannelCase{"PrintingBytesCount", "AB \x7f\xb0", false, "AB \x7f\xb0", 5},
        ChannelCase{"EndLineIsCrLf", "AB", true, "AB\r\n", 0},
        ChannelCase{"CrGetsAnLf", "AB\rC", false, "AB\r\nC", 1},
        ChannelCase{"LfAndOtherControlsLeaveTheColumn", "AB\n\a\t\x1b\x01", false,
                    "AB\n\a\t\x1b\x01", 2},
        ChannelCase{"BackspaceTakesOneOffNotBelowZero", "AB\b\b\bC", false, "AB\b\b\bC", 1},
        ChannelCase{"EscapeSequenceCountsOnlyTheW", wide_on + "AB" + wide_off, false,
                    wide_on + "AB" + wide_off, 4},
        ChannelCase{"LineOf81Wraps", eighty + "y", false, eighty + "\r\ny", 1},
        ChannelCase{"LineOf80ThenEndLeavesAnEmptyLine", eighty, true, eighty + "\r\n\r\n", 0},
        ChannelCase{"WInAnEscapeSequenceCountsTowardTheWrap", Text(75, 'x') + wide_on + "abcde",
                    false, Text(75, 'x') + wide_on + "abcd\r\ne", 1},
        // The byte after ESC "W" is its parameter: the line end waits for it.
        ChannelCase{"WrapAfterEscWComesAfterItsParameter", Text(79, 'x') + wide_off + "ab", false,
                    Text(79, 'x') + wide_off + "\r\nab", 2},
        ChannelCase{"EscWParameterThenEndLineLeavesAnEmptyLine", Text(79, 'x') + wide_on, true,
                    Text(79, 'x') + wide_on + "\r\n\r\n", 0},
        ChannelCase{"EscWWithoutParameterThenEndLine", Text(79, 'x') + "\x1bW", true,
                    Text(79, 'x') + "\x1bW\r\n\r\n", 0},
        ChannelCase{"WWithoutEscapeWrapsAtOnce", Text(79, 'x') + "W\x01", false,
                    Text(79, 'x') + "W\r\n\x01", 0},
        ChannelCase{"BackspaceDelaysTheWrap", Text(79, 'x') + "\bab", false,
                    Text(79, 'x') + "\bab\r\n", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Print statements write ESC, "W" and the parameter as three items; the
// column reads 0 while the line end waits, so the parameter fits.
TEST_F(PrinterTest, EscWSplitAcrossItemsStaysWhole) {
  Channel& lpt = printer();
  write_item(lpt, Text(79, 'x'), PrintSep::join);
  write_item(lpt, Text(1, 27), PrintSep::join);
  write_item(lpt, "W", PrintSep::join);
  EXPECT_EQ(lpt.column(), 0);
  write_item(lpt, Text(1, 0), PrintSep::newline);
  EXPECT_EQ(dir_.read_file("LPT1"), Text(79, 'x') + wide_off + "\r\n\r\n");
}

// The write calls this process has made, as the kernel counts them.
long write_calls() {
  std::ifstream io("/proc/self/io");
  std::string key;
  long count = 0;
  while (io >> key >> count)
    if (key == "syscw:") return count;
  ADD_FAILURE() << "no syscw in /proc/self/io";
  return 0;
}

// A line goes to the device in one call when it ends, and is in the file from
// then on: a crash loses nothing printed. What does not end its line waits
// for the line's end or the print-out's.
TEST_F(PrinterTest, EachLineIsWrittenInOneCallWhenItEnds) {
  Channel& lpt = printer();
  const long before = write_calls();
  // A log line as the predictors print it, its double width in three items.
  write_item(lpt, Text(), PrintSep::zone);
  write_item(lpt, "PREDICTED:", PrintSep::join);
  for (const Text& item : {Text(1, 27), Text("W"), Text(1, 1)})
    write_item(lpt, item, PrintSep::join);
  write_item(lpt, "J ON", PrintSep::newline);
  const Text first = Text(14, ' ') + "PREDICTED:" + wide_on + "J ON\r\n";
  EXPECT_EQ(write_calls() - before, 1);
  EXPECT_EQ(dir_.read_file("LPT1"), first);
  // Longer than a printer line: it continues on the next one, in the same call.
  write_item(lpt, Text(100, 'x'), PrintSep::newline);
  write_item(lpt, Text(), PrintSep::newline);
  EXPECT_EQ(write_calls() - before, 3);
  write_item(lpt, "TAIL", PrintSep::zone);
  EXPECT_EQ(write_calls() - before, 3);
  printer().end_print_out();
  EXPECT_EQ(write_calls() - before, 4);
  EXPECT_EQ(dir_.read_file("LPT1"),
            first + Text(80, 'x') + "\r\n" + Text(20, 'x') + "\r\n\r\nTAIL" + Text(10, ' '));
}

TEST_F(PrinterTest, OpensOnTheFirstByteAndAppendsAcrossRuns) {
  dir_.write_file("LPT1", "earlier run\r\n");
  printer().write("");
  EXPECT_EQ(dir_.read_file("LPT1"), "earlier run\r\n");
  printer().write("ABC");
  release_printer();
  // The next run starts a fresh column and follows the earlier print-out.
  EXPECT_EQ(printer().column(), 0);
  printer().write("D");
  printer().end_line();
  EXPECT_EQ(dir_.read_file("LPT1"), "earlier run\r\nABCD\r\n");
}

TEST_F(PrinterTest, NothingIsCreatedUntilSomethingIsPrinted) {
  printer().write("");
  release_printer();
  EXPECT_FALSE(std::filesystem::exists("LPT1"));
}

// Zones and the fit check are measured on the printer's own column, which
// skips the escape bytes of a double-width command.
TEST_F(PrinterTest, ItemsArePlacedOnThePrinterColumn) {
  Channel& lpt = printer();
  write_item(lpt, wide_on + "AB", PrintSep::zone);
  write_item(lpt, Real64(-5), PrintSep::newline);
  write_item(lpt, Text(76, 'x'), PrintSep::join);
  write_item(lpt, Real32(1234), PrintSep::newline);
  for (int i = 1; i <= 6; ++i) write_item(lpt, Real32(i), PrintSep::zone);
  lpt.end_line();

  const Text zone_rest(11, ' ');
  Text expected = wide_on + "AB" + zone_rest + "-5 \r\n";
  expected += Text(76, 'x') + "\r\n 1234 \r\n";
  for (int i = 1; i <= 4; ++i) expected += " " + std::to_string(i) + " " + zone_rest;
  expected += " 5 \r\n 6 " + zone_rest + "\r\n";
  EXPECT_EQ(dir_.read_file("LPT1"), expected);
}

// Whether another open file of LPT1 (lptpdf, another program) gets the lock.
bool lock_is_free() {
  const Fd other(::open("LPT1", O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(other.open());
  return ::flock(other.get(), LOCK_EX | LOCK_NB) == 0;
}

// A print-out is everything printed up to the next wait for a key: it holds
// the lock across its writes, so a print-out of another program cannot come
// between its lines, and gives it back when it ends.
TEST_F(PrinterTest, APrintOutHoldsTheLockUntilItEnds) {
  printer().write("A");
  printer().end_line();
  EXPECT_FALSE(lock_is_free());
  printer().write("B");
  EXPECT_FALSE(lock_is_free());
  printer().end_print_out();
  EXPECT_TRUE(lock_is_free());
  printer().write("C");
  EXPECT_FALSE(lock_is_free());
  release_printer();
  EXPECT_TRUE(lock_is_free());
  EXPECT_EQ(dir_.read_file("LPT1"), "A\r\nBC");
}

// Another print-out under way: the printer waits for it, and a print-out that
// never ends is a printer that is not ready.
TEST_F(PrinterTest, APrintOutWaitsForAnotherOneUpToItsPatience) {
  dir_.write_file("LPT1", "");
  const Fd other(::open("LPT1", O_RDONLY | O_CLOEXEC));
  ASSERT_EQ(::flock(other.get(), LOCK_EX), 0);
  FileEvents events;
  Printer impatient(events, std::chrono::milliseconds(50));
  EXPECT_EQ(error_number_of([&] { impatient.write("A"); }), err::device_timeout);
  EXPECT_EQ(dir_.read_file("LPT1"), "") << "nothing written without the lock";
  ASSERT_EQ(::flock(other.get(), LOCK_UN), 0);
  impatient.write("B");
  impatient.end_print_out();
  EXPECT_EQ(dir_.read_file("LPT1"), "B");
}

// The printer file taken away between two print-outs: the next one goes to
// the file that is LPT1 now, never to the one that was renamed or removed; an
// emptied LPT1 takes it at its start.
TEST_F(PrinterTest, EachPrintOutGoesToTheFileThatIsThePrinterFileNow) {
  printer().write("A");
  printer().end_print_out();
  std::filesystem::rename("LPT1", "torn-off");
  printer().write("B");
  printer().end_print_out();
  EXPECT_EQ(dir_.read_file("torn-off"), "A");
  EXPECT_EQ(dir_.read_file("LPT1"), "B");

  std::filesystem::remove("LPT1");
  printer().write("C");
  printer().end_print_out();
  EXPECT_EQ(dir_.read_file("LPT1"), "C");

  std::filesystem::resize_file("LPT1", 0);
  printer().write("D");
  printer().end_print_out();
  EXPECT_EQ(dir_.read_file("LPT1"), "D");
}

// The host hears of the printer file once a print-out is whole (at the next
// look for a key, or the end), never of a piece of one, nor of one cut short.
TEST_F(PrinterTest, TheHostHearsOfEachWholePrintOutOnce) {
  struct Committed : FileEvents {
    std::vector<std::string> names;
    void file_committed(const std::string& name) override { names.push_back(name); }
  } events;
  const std::vector<std::string> once{"LPT1"};
  const std::vector<std::string> twice{"LPT1", "LPT1"};
  Printer lpt(events);
  lpt.write("A");
  lpt.end_line();
  lpt.write("B");
  lpt.end_line();
  EXPECT_EQ(events.names, std::vector<std::string>{});
  lpt.end_print_out();
  lpt.end_print_out();  // a second look for a key, nothing printed between
  EXPECT_EQ(events.names, once);
  lpt.write("C");
  lpt.release();
  EXPECT_EQ(events.names, twice);
  lpt.write("D");
  lpt.end_line();
  lpt.abandon();
  EXPECT_EQ(events.names, twice);
  EXPECT_EQ(dir_.read_file("LPT1"), "A\r\nB\r\nC");
}

// A print-out cut short (a failure, the break) is taken back under the lock,
// so the printer file holds only whole print-outs, and the lock is given back
// at once. A print-out already whole stays.
TEST_F(PrinterTest, APrintOutCutShortIsTakenBack) {
  dir_.write_file("LPT1", "earlier\r\n");
  printer().write("A");
  printer().end_line();
  printer().write("B");
  printer().abandon();
  EXPECT_EQ(dir_.read_file("LPT1"), "earlier\r\n");
  EXPECT_TRUE(lock_is_free());

  printer().write("C");
  printer().end_print_out();
  printer().abandon();
  EXPECT_EQ(dir_.read_file("LPT1"), "earlier\r\nC");

  // Emptied meanwhile by someone who took no lock: the cut never lengthens it.
  printer().write("D");
  printer().end_line();
  std::filesystem::resize_file("LPT1", 0);
  printer().abandon();
  EXPECT_EQ(dir_.read_file("LPT1"), "");
}

}  // namespace
}  // namespace console
