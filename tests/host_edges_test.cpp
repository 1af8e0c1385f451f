// The console among ordinary Unix situations: keys and screen on different
// ends of pipes, job control, signals, failing output, odd data files and
// command lines. Each test runs a built program and checks what a user sees:
// the rows, the exit status and the terminal's modes before, during and after.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "console_driver_run.h"
#include "tests/support/proc_stat.h"
#include "tests/support/prompt_answers.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

using Rows = std::vector<std::string>;

// The driver under /bin/sh with its standard input or output redirected.
std::vector<std::string> driver_redirected(const std::string& scenario,
                                           const std::string& redirection,
                                           const std::filesystem::path& file) {
  return {"/bin/sh", "-c",
          "exec env CONSOLE_DRIVER_SCENARIO=" + scenario + " \"$0\" " + redirection + " \"$1\"",
          (suite_bin() / "console_driver").string(), file.string()};
}

bool modes_changed(const PtySession& term) {
  return termios_difference(term.initial_termios(), term.current_termios()) != "";
}

// Waits for a change that the program's output need not announce (the
// terminal's modes), looking again every few milliseconds.
bool soon(PtySession& term, const std::function<bool()>& done) {
  for (int tries = 0; tries < 400; ++tries) {
    term.pump(5ms);
    if (done()) return true;
  }
  return false;
}

// ---- Keys and screen on different ends ----------------------------------------------

TEST(HostEdges, KeysFromAPipeLeaveCtrlCTheBreakKeyOfTheScreenTerminal) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("keys").c_str(), 0600), 0);
  // Held open for writing so the driver waits for keys that never come.
  const Fd writer(::open(dir.file("keys").c_str(), O_RDWR));
  PtySession term(driver_redirected("answer", "<", dir.file("keys")), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?")) << term.screen_dump();
  ASSERT_TRUE(soon(term, [&] { return modes_changed(term); }));
  const termios during = term.current_termios();
  EXPECT_TRUE(during.c_lflag & ISIG);
  EXPECT_FALSE(during.c_lflag & ECHO);
  EXPECT_FALSE(during.c_oflag & OPOST);
  term.send("\x03");
  EXPECT_EQ(term.wait_exit(), 130);
  EXPECT_EQ(term.row(1), "Name? *Break*");
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

TEST(HostEdges, ScreenIntoAFileChangesOnlyTheInputModesOfTheKeyTerminal) {
  TempDir dir;
  PtySession term(driver_redirected("answer", ">", dir.file("out")), dir.path());
  ASSERT_TRUE(soon(term, [&] { return modes_changed(term); }));
  const termios during = term.current_termios();
  EXPECT_EQ(during.c_oflag, term.initial_termios().c_oflag);
  EXPECT_FALSE(during.c_lflag & (ICANON | ECHO | ISIG | IEXTEN));
  term.send("abc\r");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(dir.read_file("out"), "\fName? abc\n[abc]\n");
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

TEST(HostEdges, CtrlCWhileTheWindowIsTooSmallIsTheBreakEnding) {
  TempDir dir;
  PtySession term(driver_command("answer"), dir.path(), {20, 60});
  ASSERT_TRUE(term.wait_for_text("Please enlarge")) << term.screen_dump();
  term.send("\x03");
  EXPECT_EQ(term.wait_exit(), 130);
  EXPECT_EQ(term.row(2), "*Break*") << term.screen_dump();
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

// A terminal that cannot move the cursor gets lines, and the answer echoed as
// it is typed: no cursor sequence at all.
TEST(HostEdges, ADumbTerminalIsDrawnAsLinesWithTheAnswerEchoedAsTyped) {
  TempDir dir;
  PtySession term({"/usr/bin/env", "TERM=dumb", "CONSOLE_DRIVER_SCENARIO=answer",
                   (suite_bin() / "console_driver").string()},
                  dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?")) << term.screen_dump();
  term.send("abc\x7f\x1b[Dd\r");
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(term.raw_output(), "\fName? abc\b \a\bd\r\n[abd]\r\n");
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

// The row of the screen that begins with `start` and the one below it, or ""
// where there is none.
std::pair<std::string, std::string> rows_from(const PtySession& term, std::string_view start) {
  const Rows rows = term.rows();
  for (std::size_t i = 0; i < rows.size(); ++i)
    if (rows[i].starts_with(start)) return {rows[i], i + 1 < rows.size() ? rows[i + 1] : ""};
  return {};
}

std::string row_beginning(const PtySession& term, std::string_view start) {
  return rows_from(term, start).first;
}

PtySession on_a_dumb_terminal(const std::string& program, const TempDir& dir) {
  return PtySession({"/usr/bin/env", "TERM=dumb", program_path(program).string()}, dir.path());
}

// Erased from the last column of a row, the answer shows what the program
// takes: the cell erased is that column's on every terminal, whether it holds
// the cursor there or has moved past the row's end.
TEST(HostEdges, ADumbTerminalErasesTheLastColumnOfARowWhereTheProgramDoes) {
  const std::string prompt = "STARTING MEAN MOTION:  ";
  struct Case {
    const char* what;
    std::string typed;  // after the prompt
    const char* key;    // then this key
    std::string shown;  // then the prompt's row, trailing blanks trimmed
    int cursor_col;
  };
  const Case cases[] = {
      {"Backspace after a character in column 80", std::string(56, 'x') + "A", "\x7f",
       prompt + std::string(56, 'x'), 80},
      {"Esc after a character in column 80", std::string(57, 'x'), "\x1b",
       "STARTING MEAN MOTION:", 24},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    PtySession term = on_a_dumb_terminal("driftfix", dir);
    ASSERT_TRUE(term.wait_for_text("STARTING")) << term.screen_dump();
    term.send(c.typed);
    ASSERT_TRUE(term.wait_for_text(prompt + c.typed)) << term.screen_dump();
    term.send(c.key);
    EXPECT_TRUE(term.wait_until([&] { return row_beginning(term, "STARTING") == c.shown; }))
        << term.screen_dump();
    EXPECT_EQ(term.cursor().col, c.cursor_col) << term.screen_dump();
    // Erased again (Ctrl-U, as Esc) and typed over, the answer shown is the one taken.
    term.send(std::string("\x15") + "14\r");
    EXPECT_TRUE(term.wait_for_text("Orbital period")) << term.screen_dump();
    EXPECT_EQ(row_beginning(term, "STARTING"), prompt + "14") << term.screen_dump();
  }
}

// An answer that runs onto a second row is erased on either row, and what
// the rows show when Enter is pressed is what the program saves.
TEST(HostEdges, ADumbTerminalShowsTheEventNamesThatAreSaved) {
  const std::string prompt = "SAMPLE: MODE B, MODE JL, MODE S, OFF   ";
  const std::string names = "J ON,J OFF,B ON,OMNIS ON";
  struct Case {
    const char* what;
    std::string keys;         // typed after the prompt, before Enter
    std::string shown;        // the prompt's row, trailing blanks trimmed
    std::string saved_names;  // as EVTCAST.DAT holds them
  };
  const Case cases[] = {
      {"Backspace after a character in column 80", names + std::string(15, ' ') + "YZ\x7f",
       prompt + names + std::string(15, ' ') + "Y",
       "\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON               Y\""},
      {"Backspace on the first character of the second row", names + std::string(17, ' ') + "Q\x7f",
       prompt + names, "\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    dir.copy_samples();
    PtySession term = on_a_dumb_terminal("evtcast", dir);
    const std::string names_and_enter = c.keys + "\r";
    ASSERT_TRUE(answer_in_turn(term, {{"press any key", " "},
                                      {"MAKE SELECTION", "3\r"},
                                      {"SAMPLE: MODE B", names_and_enter.c_str()},
                                      {"COUNTS", "165,190,200,240\r"}}));
    ASSERT_TRUE(term.wait_for_text("ORBIT #")) << term.screen_dump();
    EXPECT_EQ(dir.read_file("EVTCAST.DAT"), "-7,165,190,200,240,16," + c.saved_names + "\r\n");
    // The next question follows on the next row, as on any terminal.
    EXPECT_EQ(rows_from(term, "SAMPLE: MODE B"),
              std::pair(c.shown, std::string("SELECT FOUR MEAN ANOMOLY COUNTS (separated by "
                                             "commas): 165,190,200,240")))
        << term.screen_dump();
    term.send("2000\r");
    EXPECT_EQ(term.wait_exit(), 0) << term.screen_dump();
  }
}

// ---- Output that fails ------------------------------------------------------------

TEST(HostEdges, FailedStandardOutputEndsTheProgramWithStatusOne) {
  TempDir dir;
  struct Case {
    const char* command;
    const char* stderr_text;
  };
  const Case cases[] = {
      {"exec \"$0\" >/dev/full", "driftfix: write error: No space left on device\n"},
      {"exec \"$0\" --help >/dev/full", "driftfix: write error: No space left on device\n"},
      {"exec \"$0\" --version >/dev/full", "driftfix: write error: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    const RunResult run =
        run_command({"/bin/sh", "-c", c.command, program_path("driftfix")}, "", dir.path(), 2s);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.err, c.stderr_text);
    EXPECT_EQ(run.status, 1);
  }
}

// A program that would run on for ever on its keys stops when its reader goes.
TEST(HostEdges, AReaderThatGoesAwayEndsTheProgram) {
  TempDir dir;
  const RunResult run =
      run_command({"/bin/sh", "-c", "yes 1 | { \"$0\"; echo $? >status; } | head -c 100 >/dev/null",
                   program_path("feedz")},
                  "", dir.path(), 2s);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.err, "feedz: write error: Broken pipe\n");
  EXPECT_EQ(dir.read_file("status"), "1\n");
}

// A write past the file-size limit is a failed write with its own error, the
// old data file whole and no temporary left.
TEST(HostEdges, WritesPastTheFileSizeLimitEndWithTheirErrors) {
  struct Case {
    const char* keys;
    const char* row;
  };
  const Case cases[] = {
      {" Y\r5\r", "Disk full in line 30 of module SOLOCAST at address XXXX:XXXX"},
      {" N\r165\r2000\rP", "Device I/O error in line 60 of module SOLOCAST at address XXXX:XXXX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    TempDir dir;
    dir.write_file("PHASE.DAT", "-7\r\n");
    const RunResult run =
        run_command({"/bin/sh", "-c", "ulimit -f 0; exec \"$0\"", program_path("solocast")}, c.keys,
                    dir.path(), 2s);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(with_address_masked(transcript_rows(run.out).back()), c.row);
    EXPECT_EQ(dir.read_file("PHASE.DAT"), "-7\r\n");
    const std::vector<std::string> left = dir.entries();
    EXPECT_TRUE(left == Rows{"PHASE.DAT"} || left == (Rows{"LPT1", "PHASE.DAT"}));
  }
}

// ---- Signals ------------------------------------------------------------------------

TEST(HostEdges, EverySignalThatEndsTheProcessLeavesTheTerminalAsFound) {
  for (const int sig : {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU, SIGRTMIN + 1}) {
    SCOPED_TRACE(strsignal(sig));
    TempDir dir;
    PtySession term(driver_command("answer"), dir.path());
    ASSERT_TRUE(term.wait_for_text("Name?"));
    term.signal(sig);
    EXPECT_EQ(term.wait_exit(), 128 + sig);
    EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
    EXPECT_TRUE(term.raw_output().ends_with("\x1b[r\x1b[?7h\x1b[2;1H"));
  }
}

// LPT1 holds only whole print-outs: one a handled signal cuts short is taken back.
TEST(HostEdges, AnEndingSignalTakesBackThePrintOutItCutShort) {
  TempDir dir;
  dir.write_file("LPT1", "EARLIER PRINT-OUT\r\n");
  const RunResult run = run_command(driver_command("print-out-sigterm"), "", dir.path(), 2s);
  EXPECT_EQ(run.status, 128 + SIGTERM);
  EXPECT_EQ(dir.read_file("LPT1"), "EARLIER PRINT-OUT\r\n");
}

TEST(HostEdges, StopGivesTheTerminalBackAndContinueDrawsTheScreenAgain) {
  TempDir dir;
  PtySession term(driver_command("answer"), dir.path());
  ASSERT_TRUE(term.wait_for_text("Name?"));
  term.send("ab");
  ASSERT_TRUE(term.wait_for_text("Name? ab"));
  term.signal(SIGTSTP);
  ASSERT_TRUE(soon(term, [&] { return !modes_changed(term); })) << "not restored on stop";
  const std::size_t before = term.raw_output().size();
  // Continued only once really stopped: a SIGCONT that came first would be
  // followed by the stop, for good.
  ASSERT_TRUE(soon(term, [&] { return suite_testing::is_stopped(term.pid()); }));
  ::kill(term.pid(), SIGCONT);
  ASSERT_TRUE(soon(term, [&] { return modes_changed(term); })) << "not raw after continue";
  ASSERT_TRUE(term.wait_until(
      [&] { return term.raw_output().find("\x1b[J", before) != std::string::npos; }));
  term.send("c\r");  // not echoed by the terminal: the program echoes it where it belongs
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(term.rows(), whole_screen({"Name? abc", "[abc]"}, 25));
}

TEST(HostEdges, AStopDuringTheWaitAfterAFatalErrorComesBackToTheSameWait) {
  TempDir dir;
  PtySession term(driver_command("error"), dir.path());
  ASSERT_TRUE(term.wait_for_text(kHitAnyKey));
  term.signal(SIGTSTP);
  ASSERT_TRUE(soon(term, [&] { return !modes_changed(term); })) << "not restored on stop";
  const std::size_t before = term.raw_output().size();
  // Continued only once really stopped: a SIGCONT that came first would be
  // followed by the stop, for good.
  ASSERT_TRUE(soon(term, [&] { return suite_testing::is_stopped(term.pid()); }));
  ::kill(term.pid(), SIGCONT);
  ASSERT_TRUE(soon(term, [&] { return modes_changed(term); })) << "not raw after continue";
  ASSERT_TRUE(
      soon(term, [&] { return term.raw_output().find("\x1b[J", before) != std::string::npos; }));
  std::this_thread::sleep_for(600ms);  // past the pause that drops keys typed ahead
  term.send("x");
  EXPECT_EQ(term.wait_exit(1s), 1);
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

TEST(HostEdges, SigintEndsTheWaitAfterAFatalError) {
  TempDir dir;
  PtySession term(driver_command("error"), dir.path());
  ASSERT_TRUE(term.wait_for_text(kHitAnyKey));
  std::this_thread::sleep_for(600ms);  // past the pause that drops keys typed ahead
  term.signal(SIGINT);
  EXPECT_EQ(term.wait_exit(1s), 1);
  EXPECT_EQ(termios_difference(term.initial_termios(), term.current_termios()), "");
}

// ---- Data files and command lines -------------------------------------------------------

TEST(HostEdges, ADataFileThatIsNoRegularFileIsRefusedAtOnce) {
  TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("EVTCAST.DAT").c_str(), 0600), 0);
  const RunResult run = run_program("evtcast", " ", dir.path(), 2s);
  EXPECT_FALSE(run.timed_out);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(with_address_masked(transcript_rows(run.out).back()),
            "Path/File access error in line 30 of module EVTCAST  at address XXXX:XXXX");
}

TEST(HostEdges, TheCommandLineMessageNamesTheFirstWrongArgument) {
  TempDir dir;
  struct Case {
    std::vector<std::string> argv;
    const char* message;
  };
  const Case cases[] = {
      {{"feedz", "--version", "foo"}, "feedz: unexpected argument 'foo' (try 'feedz --help')\n"},
      {{"evtcast", "--help", "x"}, "evtcast: unexpected argument 'x' (try 'evtcast --help')\n"},
      {{"timekit", "-v"}, "timekit: unexpected argument '-v' (try 'timekit --help')\n"},
      {{"driftfix", "a", "--help"}, "driftfix: unexpected argument 'a' (try 'driftfix --help')\n"},
  };
  for (const Case& c : cases) {
    const RunResult run = run_command(c.argv, "", dir.path(), 2s);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
  }
}

}  // namespace
}  // namespace suite_testing
