// The test harness checked against system programs whose behaviour is known.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/key_scripts.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

using Rows = std::vector<std::string>;

// ---- Scripted runs ----

TEST(ScriptedRun, FeedsInputAndKeepsOutputAndErrorApart) {
  TempDir dir;
  // cat returns only at the end of its input, so reaching "exit 3" also shows that the input is
  // closed after the keys.
  const RunResult run =
      run_command({"/bin/sh", "-c", "cat; echo oops >&2; exit 3"}, "key\r\n", dir.path());
  EXPECT_EQ(run.out, "key\r\n");
  EXPECT_EQ(run.err, "oops\n");
  EXPECT_EQ(run.status, 3);
  EXPECT_FALSE(run.timed_out);
}

TEST(ScriptedRun, RunsInTheWorkingFolder) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", "1,2\r\n\x1a");
  const RunResult run = run_command({"/bin/cat", "EVTCAST.DAT"}, "", dir.path());
  EXPECT_EQ(run.out, "1,2\r\n\x1a");
  EXPECT_EQ(run.status, 0);
}

TEST(ScriptedRun, CarriesInputLargerThanAPipeWhileReadingOutput) {
  TempDir dir;
  // 1 << 20 is 1,048,576 bytes, far more than a Linux pipe holds by default. If the input were
  // written in full before the output was read, cat would block on its output, stop reading, and
  // both sides would wait for ever.
  const std::string input(1 << 20, 'x');
  const RunResult run = run_command({"/bin/cat"}, input, dir.path());
  EXPECT_EQ(run.out.size(), input.size());
  EXPECT_EQ(run.status, 0);
}

TEST(ScriptedRun, SurvivesAProgramThatStopsReading) {
  TempDir dir;
  // /bin/true ends without reading, so the rest of the input meets a pipe with no reader. That
  // must neither end the test program by SIGPIPE nor change the status reported.
  const RunResult run = run_command({"/bin/true"}, std::string(1 << 20, 'x'), dir.path());
  EXPECT_EQ(run.status, 0);
  EXPECT_FALSE(run.timed_out);
}

TEST(ScriptedRun, KillsARunPastItsTimeoutWithWhatItStarted) {
  TempDir dir;
  // The background sleep keeps standard output open; it has to be ended too.
  const RunResult run =
      run_command({"/bin/sh", "-c", "sleep 30 & echo started; sleep 30"}, "", dir.path(), 300ms);
  EXPECT_TRUE(run.timed_out);
  // A program ended by a signal is reported the shell's way, as 128 plus the signal number; 9 is
  // SIGKILL, which gives 137.
  EXPECT_EQ(run.status, 128 + 9);
  EXPECT_EQ(run.out, "started\n");
  // Both sleeps last 30 seconds, so a run that waited for either of them would miss this limit by
  // far.
  EXPECT_LT(run.elapsed, 5s);
}

TEST(ScriptedRun, ReportsTheSignalThatEndedTheProgram) {
  TempDir dir;
  // $$ is the shell's own process number, so the shell ends itself with SIGTERM, signal 15, and
  // the status is 143.
  EXPECT_EQ(run_command({"/bin/sh", "-c", "kill -TERM $$"}, "", dir.path()).status, 128 + 15);
}

TEST(ScriptedRun, RefusesAProgramThatCannotStart) {
  TempDir dir;
  EXPECT_THROW(run_command({"/nonexistent/program"}, "", dir.path()), std::runtime_error);
  // Here the program exists and the working folder does not; that too must throw rather than come
  // back as an exit status.
  EXPECT_THROW(run_command({"/bin/true"}, "", dir.path() / "missing"), std::runtime_error);
  EXPECT_THROW(PtySession({"/nonexistent/program"}, dir.path()), std::runtime_error);
}

// ---- Transcripts ----

TEST(Transcript, RowsAndScreens) {
  struct Case {
    const char* out;
    Rows rows;
    Rows last_screen;
  };
  // The cases cover a last row without a line feed, a clear in the middle of a row, two clears in
  // a row, a clear at the very end, which leaves the last screen empty, and bytes above 127, which
  // pass through unchanged.
  const Case cases[] = {
      {"", {}, {}},
      {"A\nB\n", {"A", "B"}, {"A", "B"}},
      {"A\n\n", {"A", ""}, {"A", ""}},
      {"A\n\fB\nC? ", {"A", "\f", "B", "C? "}, {"B", "C? "}},
      {"A\fB\n", {"A", "\f", "B"}, {"B"}},
      {"\f\fX\n", {"\f", "\f", "X"}, {"X"}},
      {"A\n\f", {"A", "\f"}, {}},
      {"\xc3\x87\xe2\x96\x91\n", {"\xc3\x87\xe2\x96\x91"}, {"\xc3\x87\xe2\x96\x91"}},
  };
  for (const auto& c : cases) {
    // PrintToString shows control characters as escapes, so a failing case can be told from the
    // others in the log.
    SCOPED_TRACE(::testing::PrintToString(std::string(c.out)));
    EXPECT_EQ(transcript_rows(c.out), c.rows);
    EXPECT_EQ(last_screen(c.out), c.last_screen);
  }
}

TEST(Transcript, ScreensStartAtEveryClear) {
  const auto screens = transcript_screens("intro\n\fmenu\n1\n\fresult\n");
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0], Rows{"intro"});
  EXPECT_EQ(screens[1], (Rows{"menu", "1"}));
  EXPECT_EQ(screens[2], Rows{"result"});
}

// ---- Key scripts ----

TEST(KeyScripts, ReadsStepsAndFinishWithTheirEscapes) {
  const KeyScript feedz = key_script("feedz", "worked example");
  EXPECT_EQ(feedz.steps, (Rows{"1\r", "1\r", ".1\r"}));
  EXPECT_EQ(feedz.finish, Rows{"\x03"});
  // whole_run is the steps joined in order with the finish keys after them; \x03 is the byte
  // Ctrl+C sends.
  EXPECT_EQ(feedz.whole_run(), "1\r1\r.1\r\x03");
  const KeyScript evtcast = key_script("evtcast", "worked example");
  EXPECT_EQ(evtcast.steps, (Rows{" ", "1\r", "2000\r"}));
  EXPECT_TRUE(evtcast.finish.empty());
}

// The README check feeds each program's worked example to a block that starts it.
TEST(KeyScripts, EveryProgramHasAWorkedExample) {
  // The program name in the message tells which one failed, as the loop goes on after an empty
  // script.
  for (const std::string& program : suite_programs())
    EXPECT_FALSE(key_script(program, "worked example").steps.empty()) << program;
}

TEST(KeyScripts, RefusesAScriptTheFileDoesNotHave) {
  EXPECT_THROW(key_script("evtcast", "no such script"), std::runtime_error);
  EXPECT_THROW(key_script("no_such_program", "worked example"), std::runtime_error);
}

// ---- Working folders ----

TEST(TempDirTest, KeepsBytesExactlyAndCleansUp) {
  // Declared outside the block because the path is needed after the TempDir is gone.
  std::filesystem::path where;
  {
    TempDir dir;
    where = dir.path();
    // The length is given because the bytes hold a NUL, at which a plain literal would be cut to
    // three bytes.
    const std::string bytes("a\r\n\0\xff", 5);
    dir.write_file("PHASE.DAT", bytes);
    EXPECT_EQ(dir.read_file("PHASE.DAT"), bytes);
    EXPECT_EQ(dir.entries(), Rows{"PHASE.DAT"});
    EXPECT_THROW(dir.read_file("missing"), std::runtime_error);
    // Deleting PHASE.DAT takes write permission on the folder, which an ordinary user no longer
    // has after this. The destructor has to remove the folder all the same.
    std::filesystem::permissions(
        where, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
  }
  EXPECT_FALSE(std::filesystem::exists(where));
}

// The console's unit tests work on names in the current directory: the folder is current
// while it lives, and the one before is current again after it.
TEST(TempDirTest, MadeCurrentWhileItLives) {
  // Read before the TempDir exists, since its constructor changes the current directory.
  const std::filesystem::path before = std::filesystem::current_path();
  {
    TempDir dir{kMadeCurrent};
    EXPECT_EQ(std::filesystem::current_path(), dir.path());
    // The unnamed stream is destroyed at the end of the statement, which closes the file, so the
    // byte is on disk before read_file looks for it.
    std::ofstream("LPT1") << "x";
    EXPECT_EQ(dir.read_file("LPT1"), "x");
    std::filesystem::create_directory("sub");
    dir.write_file("sub/A.DAT", "");
    EXPECT_EQ(dir.entries("sub"), Rows{"A.DAT"});
  }
  EXPECT_EQ(std::filesystem::current_path(), before);
}

// ---- Pseudo-terminal sessions ----

std::vector<std::string> shell(const std::string& script) {
  return {"/bin/sh", "-c", script};
}

TEST(PtySessionTest, ShowsRowsCursorAndTheBytesWritten) {
  TempDir dir;
  // Ends only when told, so the screen is read from a live program.
  const std::string bytes = "first\033[2;3Hsecond   \033[5;10HX\303\207\342\226\221";
  // The compiler has already turned the octal escapes into bytes, so printf gets real ESC
  // characters inside its single quotes.
  PtySession term(shell("printf '" + bytes + "'; read line"), dir.path());
  ASSERT_TRUE(term.wait_for_text("X")) << term.screen_dump();
  EXPECT_EQ(term.rows().size(), 25u);
  EXPECT_EQ(term.row(1), "first");
  // The cursor was moved to column 3, hence two blanks in front; the three blanks written after
  // the word are dropped from the row but remain in raw_output.
  EXPECT_EQ(term.row(2), "  second");
  EXPECT_EQ(term.row(5), "         X\u00c7\u2591");  // a glyph is one cell
  // X stands in column 10 and the two glyphs in 11 and 12, so the cursor waits in 13, although
  // five bytes were written.
  EXPECT_EQ(term.cursor(), (CursorPos{5, 13}));
  EXPECT_EQ(term.raw_output(), "first\x1b[2;3Hsecond   \x1b[5;10HX\xc3\x87\xe2\x96\x91");
  EXPECT_TRUE(term.running());
  term.send("\r");
  // The terminal turns the carriage return into a line feed, which completes the shell's read and
  // lets the script end.
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST(PtySessionTest, KeepsRowsThatScrollOffTheTop) {
  TempDir dir;
  PtySession term({"/usr/bin/seq", "30"}, dir.path());
  ASSERT_EQ(term.wait_exit(), 0);
  // The line feed after 30 leaves the cursor on an empty row 25, so rows 1 to 24 hold 7 to 30 and
  // the first six numbers have scrolled off.
  EXPECT_EQ(term.scrollback(), (Rows{"1", "2", "3", "4", "5", "6"}));
  EXPECT_EQ(term.row(1), "7");
  EXPECT_EQ(term.row(24), "30");
  EXPECT_EQ(term.row(25), "");
  EXPECT_EQ(term.cursor(), (CursorPos{25, 1}));
}

TEST(PtySessionTest, ReadsEveryByteWrittenJustBeforeTheEnd) {
  TempDir dir;
  PtySession term({"/usr/bin/seq", "20000"}, dir.path(), {24, 80});
  ASSERT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(term.row(23), "20000");
  // On 24 rows the last one is empty after the final line feed, so 23 numbers stay on the screen
  // and 19,977 are in the scrollback. A byte lost at the program's end would upset this count or
  // the row above.
  EXPECT_EQ(term.scrollback().size(), 20000u - 23u);
}

TEST(PtySessionTest, ResizesTheScreenAndSignalsTheProgram) {
  TempDir dir;
  // The shell runs a trap only after its current command returns, so the short sleeps let it
  // answer the resize within about 10 ms.
  PtySession term(shell("trap 'stty size; printf \"\\033[30;98Hend\"' WINCH; printf ready; "
                        "while :; do sleep 0.01; done"),
                  dir.path());
  ASSERT_TRUE(term.wait_for_text("ready"));
  term.resize(30, 100);
  ASSERT_TRUE(term.wait_for_text("30 100")) << term.screen_dump();
  ASSERT_TRUE(term.wait_for_text("end")) << term.screen_dump();
  EXPECT_EQ(term.size().cols, 100);
  EXPECT_EQ(term.rows().size(), 30u);
  // "end" starts at column 98 and fills the row to column 100, which shows that the emulated
  // screen itself became wider, not just the size told to the program.
  EXPECT_EQ(term.row(30), std::string(97, ' ') + "end");
}

// The terminal settings let dd's single read return once six bytes are there, without waiting for
// a line end and without echoing them. The script then drops the leading ESC, so that the rest of
// the reply can be printed as plain text on row 4.
TEST(PtySessionTest, AnswersTheProgramsCursorQuery) {
  TempDir dir;
  // The reply to ESC [ 6 n is ESC [ 2 ; 3 R, six bytes.
  PtySession term(shell("stty -icanon -echo min 6; printf '\033[2;3H\033[6n'; "
                        "reply=$(dd bs=6 count=1 2>/dev/null); printf '\033[4Hgot %s' "
                        "\"${reply#?}\""),
                  dir.path());
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(term.row(4), "got [2;3R");
}

TEST(PtySessionTest, ReadsTheSettingsTheProgramLeftBehind) {
  struct Case {
    const char* script;
    bool changed;
  };
  for (const Case& c : {Case{"stty -echo -icanon", true}, Case{"stty -echo; stty echo", false},
                        Case{"true", false}}) {
    SCOPED_TRACE(c.script);
    TempDir dir;
    PtySession term(shell(c.script), dir.path());
    ASSERT_EQ(term.wait_exit(), 0);
    const std::string difference =
        termios_difference(term.initial_termios(), term.current_termios());
    // c_lflag holds the ECHO and ICANON bits, so only a script that leaves them altered may have
    // it named in the difference; switching echo off and on again must not count.
    EXPECT_EQ(difference.find("c_lflag") != std::string::npos, c.changed) << difference;
  }
}

TEST(PtySessionTest, ReportsHowTheProgramEnded) {
  TempDir dir;
  PtySession exits(shell("exit 4"), dir.path());
  EXPECT_EQ(exits.wait_exit(), 4);

  PtySession waits({"/bin/cat"}, dir.path());
  // cat waits for input, so the 50 ms run out. -1 means that the program is still running, and the
  // session stays usable for the signal and the second wait.
  EXPECT_EQ(waits.wait_exit(50ms), -1);
  EXPECT_TRUE(waits.running());
  waits.signal(SIGTERM);
  EXPECT_EQ(waits.wait_exit(), 128 + SIGTERM);
  EXPECT_FALSE(waits.running());
}

TEST(PtySessionTest, GivesUpAtOnceOnTextAnEndedProgramNeverShowed) {
  TempDir dir;
  PtySession term(shell("printf abc"), dir.path());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(term.wait_for_text("xyz", 10s));
  // The limit lies well under the 10 seconds allowed, so the wait has to notice the program's end
  // instead of sitting out its time.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
  EXPECT_EQ(term.row(1), "abc");
}

TEST(PtySessionTest, EndsAProgramStillRunningWithTheSession) {
  TempDir dir;
  pid_t pid;
  {
    PtySession term({"/bin/sleep", "30"}, dir.path());
    // The number is copied out while the session exists, because the check comes after its
    // destruction.
    pid = term.pid();
  }
  // Signal 0 sends nothing and only asks whether the process exists. A process that has ended but
  // was not waited for still counts as existing, so failure here needs both.
  EXPECT_NE(::kill(pid, 0), 0);  // ended and reaped
}

TEST(PtySessionTest, TypedKeysReachTheProgram) {
  TempDir dir;
  // The second read keeps the program alive while the screen and the cursor are checked.
  PtySession term(shell("read line; printf '\033[3H<%s>' \"$line\"; read done"), dir.path());
  term.send("abc\r");  // echoed by the pty, then the program's own answer on row 3
  ASSERT_TRUE(term.wait_for_text("<abc>")) << term.screen_dump();
  EXPECT_EQ(term.row(1), "abc");
  term.settle();
  // "<abc>" fills columns 1 to 5 of row 3, which leaves the cursor in column 6.
  EXPECT_EQ(term.cursor(), (CursorPos{3, 6}));
}

}  // namespace
}  // namespace suite_testing
