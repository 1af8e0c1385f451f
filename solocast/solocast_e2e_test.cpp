// solocast run end to end: scripted keys in, transcript rows, PHASE.DAT and
// the printer file LPT1 out.
#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/prompt_answers.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/transcript_checks.h"

namespace {

using suite_testing::crlf_lines;
using suite_testing::expect_fatal_error_row;
using suite_testing::last_screen;
using suite_testing::rows_from;
using suite_testing::RunResult;
using suite_testing::TempDir;
using Rows = std::vector<std::string>;

// The key wait takes the leading blank of `keys`.
RunResult run_solocast(const TempDir& dir, std::string_view keys) {
  RunResult run = suite_testing::run_program("solocast", keys, dir.path());
  // A timeout is recorded without stopping the test, so the caller still gets the run and its own
  // checks can show how far the output came.
  EXPECT_FALSE(run.timed_out);
  return run;
}

// The default is the correction behind kExamplePass and kExamplePrintOut; a test that passes other
// text can't compare with those.
void write_phase(const TempDir& dir, std::string_view phase = "-7\r\n") {
  dir.write_file("PHASE.DAT", phase);
}

// Lets a test compare the start of a screen and ignore what follows. Too few rows are reported as
// a failure, and the smaller count then keeps the copy within the vector.
Rows first_rows(const Rows& rows, std::size_t count) {
  EXPECT_GE(rows.size(), count);
  return Rows(rows.begin(), rows.begin() + std::min(count, rows.size()));
}

// Must stay above kExamplePass, which copies it as its last row: these objects are built in the
// order they stand in the file.
const std::string kMenuRow = "PRESS P TO PRINT, PRESS R TO RERUN, Q to quit.";

// MA 165, orbit 2000, correction -7: the whole pass screen up to the key menu.
const Rows kExamplePass = {
    "",
    "MA EVENT PREDICTION (WITH CORRECTION FACTOR)   QM4TRV, ORVANDALE, CA",
    "",
    "PRESENT CORRECTION IS:      -7 ",
    "NOTE: Correction is accumulative.  Add further correction to PRESENT",
    "      CORRECTION.  (Apply correction to prediction, -(minus) or +)",
    "",
    "DO YOU WISH TO CHANGE CORRECTION? (Y or N)-- N",
    "",
    " INPUT MA? 165",
    "",
    "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000",
    "",
    "",
    "",
    "MA:  165      ORBIT #:  2000 ",
    "",
    "DAY #:  22     20 HOURS      48 MINUTES        11 SECONDS ",
    "",
    "    PDT--   13 HOURS    48  MINUTES  11 SECONDS - - PDT",
    "",
    kMenuRow,
};

// The same prediction as kExamplePass, with the log's own spacing. The correction is not the
// stored value but the working one turned back, -52 + 45 = -7. It follows the colon directly
// because the minus sign takes the place where a positive number has a blank.
const std::string kExamplePrintOut = crlf_lines({
    "                            TRV MAEVENT",
    "",
    "MA:  165      ORBIT #:   2000 ",
    "",
    "PREDICTED:",
    "DAY #:  22     20 HOURS     48 MINUTES      11 SECONDS--UTC ",
    "",
    "       PDT--   13 HOURS    48  MINUTES  11  SECONDS - -PDT ",
    "",
    "",
    "ACTUAL:",
    "              HOURS_______  MINUTES_______  SECONDS_____",
    "",
    "CORRECTION NOW IS:-7  SECONDS.",
    "",
    "",
});

TEST(SolocastScreens, InstructionsThenTwoClearsThenThePass) {
  TempDir dir;
  write_phase(dir);
  const RunResult run = run_solocast(dir, " N\r165\r2000\rQ");
  const auto screens = suite_testing::transcript_screens(run.out);
  // Three clears make four screens: what came before the first clear, the instructions, the empty
  // one between the clear in body() and the clear in run_pass(), and the pass itself.
  ASSERT_EQ(screens.size(), 4u);
  const Rows& instructions = screens[1];
  ASSERT_EQ(instructions.size(), 25u);
  EXPECT_EQ(instructions[2], "               MA EVENT PREDICTION, QM4TRV, ORVANDALE, CA");
  EXPECT_EQ(instructions[4], "PHASE.DAT  1.  Basic entry is with MA (phase) and Orbit #.");
  EXPECT_EQ(instructions[12], "     DISK*     is 8 seconds, and that prediction is in error by");
  EXPECT_EQ(instructions[15], "");
  // The five rows of paragraph 4 are held only to being filled and at most 79 columns wide, so
  // their wording may change, but not their number, since the rows after them are checked by
  // index.
  for (int row = 16; row < 21; ++row) {
    EXPECT_LE(instructions[row].size(), 79u);
    EXPECT_FALSE(instructions[row].empty());
  }
  EXPECT_EQ(instructions[21], "");
  EXPECT_EQ(instructions[24], "                                            press any key ");
  EXPECT_TRUE(screens[2].empty());
  EXPECT_EQ(screens[3], kExamplePass);
}

TEST(SolocastPass, ShowsThePredictionAndPrintsItAlikeEachTime) {
  TempDir dir;
  write_phase(dir);
  const RunResult run = run_solocast(dir, " N\r165\r2000\rPpQ");
  EXPECT_EQ(run.status, 0) << run.err;
  Rows expected = kExamplePass;
  // Each print-out leads back to the menu line and puts nothing else on the screen, so P and p add
  // one menu row each to the pass.
  expected.insert(expected.end(), {kMenuRow, kMenuRow});
  EXPECT_EQ(last_screen(run.out), expected);
  // The second print-out is appended to the first, and it is identical because print_out only
  // reads the run.
  EXPECT_EQ(dir.read_file("LPT1"), kExamplePrintOut + kExamplePrintOut);
  EXPECT_EQ(dir.read_file("PHASE.DAT"), "-7\r\n");
}

// The hour sum of exactly 24 stays; 25 loses one day; whole minutes of 0 show
// as -1 on both lines and in the print-out.
TEST(SolocastPass, PdtHourAndMinutesShownAsTheCalculationGivesThem) {
  const struct {
    const char* keys;
    const char* utc_row;
    const char* pdt_row;
    const char* printed_utc;
    const char* printed_pdt;
  } cases[] = {
      {" N\r165\r2003\rPQ", "DAY #:  24     7 HOURS      8 MINUTES        17 SECONDS ",
       "    PDT--   24 HOURS    8  MINUTES  17 SECONDS - - PDT",
       "DAY #:  24     7 HOURS     8 MINUTES      17 SECONDS--UTC ",
       "       PDT--   24 HOURS    8  MINUTES  17  SECONDS - -PDT "},
      {" N\r165\r2001\rPQ", "DAY #:  23     8 HOURS      14 MINUTES        53 SECONDS ",
       "    PDT--   1 HOURS    14  MINUTES  53 SECONDS - - PDT",
       "DAY #:  23     8 HOURS     14 MINUTES      53 SECONDS--UTC ",
       "       PDT--   1 HOURS    14  MINUTES  53  SECONDS - -PDT "},
      {" N\r35\r2000\rPQ", "DAY #:  22     15 HOURS     -1 MINUTES        28 SECONDS ",
       "    PDT--   8 HOURS   -1  MINUTES  28 SECONDS - - PDT",
       "DAY #:  22     15 HOURS    -1 MINUTES      28 SECONDS--UTC ",
       "       PDT--   8 HOURS   -1  MINUTES  28  SECONDS - -PDT "},
  };
  // Each case has its own directory, because print-outs append: in a shared one, rows 5 and 7 of
  // LPT1 would still be those of the first case. The zone code 17 gives 7 + 17 = 24, kept; 8 + 17
  // = 25, shown as 1; and 15 + 17 = 32, shown as 8.
  for (const auto& c : cases) {
    TempDir dir;
    write_phase(dir);
    const RunResult run = run_solocast(dir, c.keys);
    EXPECT_EQ(run.status, 0) << run.err;
    const Rows screen = last_screen(run.out);
    // Stops the case on a screen of another length, since the fixed row numbers below would then
    // point at other lines or past the end.
    ASSERT_EQ(screen.size(), kExamplePass.size() + 1) << c.keys;  // the menu again after P
    EXPECT_EQ(screen[17], c.utc_row);
    EXPECT_EQ(screen[19], c.pdt_row);
    const Rows printed = suite_testing::transcript_rows(dir.read_file("LPT1"));
    ASSERT_GE(printed.size(), 8u) << c.keys;
    // Printer lines end in CR LF and the split into rows takes only the LF, so the CR is still
    // part of the row.
    EXPECT_EQ(printed[5], std::string(c.printed_utc) + "\r");
    EXPECT_EQ(printed[7], std::string(c.printed_pdt) + "\r");
  }
}

// The file is not rewritten unless the prompt opens: anything after its first
// field would be lost by a rewrite.
TEST(SolocastCorrection, OnlyExactlyYOpensTheCorrectionPrompt) {
  // Blanks around the answer don't count, as "   y  " shows, but the rest must match whole: "YES"
  // and "Y Y" begin with the right letter and are still refused.
  const struct {
    const char* answer;
    bool opens;
  } cases[] = {{"Y", true},  {"y", true}, {"   y  ", true}, {"YES", false},
               {"N", false}, {"", false}, {"n", false},     {"Y Y", false}};
  for (const auto& c : cases) {
    TempDir dir;
    write_phase(dir, "-7\r\nkept\r\n");
    // The 3 is typed only where the prompt is expected. Were it sent to a run that doesn't open
    // the prompt, it would be taken as the MA count and each later answer would land one question
    // too late.
    const std::string keys =
        std::string(" ") + c.answer + "\r" + (c.opens ? "3\r" : "") + "165\r2000\rQ";
    const RunResult run = run_solocast(dir, keys);
    EXPECT_EQ(run.status, 0) << run.err;
    const Rows rows =
        rows_from(last_screen(run.out),
                  std::string("DO YOU WISH TO CHANGE CORRECTION? (Y or N)-- ") + c.answer);
    // The 3 stands in the third print zone: the label is longer than one zone of 14 columns, so
    // the number starts at column 28, counted from 0, with a blank for its sign.
    const Rows expected = c.opens ? Rows{"CORRECTION IS:  3", "", "NEW CORRECTION:              3 ",
                                         "", " INPUT MA? 165"}
                                  : Rows{"", " INPUT MA? 165"};
    // Skips the question's own row, which was used to find the place, and compares only as many
    // rows as the case expects.
    EXPECT_EQ(first_rows(Rows(rows.begin() + 1, rows.end()), expected.size()), expected)
        << "answer \"" << c.answer << "\"";
    EXPECT_EQ(dir.read_file("PHASE.DAT"), c.opens ? "3\r\n" : "-7\r\nkept\r\n")
        << "answer \"" << c.answer << "\"";
  }
}

// The typed value replaces the total; the next pass reads it back from the file.
TEST(SolocastCorrection, ChangedCorrectionIsSavedAndUsedByTheNextPass) {
  TempDir dir;
  write_phase(dir);
  const RunResult run = run_solocast(dir, " Y\r10\r165\r2000\rrN\r165\r2000\rpq");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.read_file("PHASE.DAT"), "10\r\n");
  const auto screens = suite_testing::transcript_screens(run.out);
  // The second pass adds two screens to the usual four: the empty one between the clear for R and
  // the clear in run_pass(), and the pass itself.
  ASSERT_EQ(screens.size(), 6u);
  EXPECT_EQ(screens[3].back(), kMenuRow);
  EXPECT_TRUE(screens[4].empty());  // R clears, and so does the new pass
  const Rows& next_pass = screens[5];
  ASSERT_EQ(next_pass.size(), kExamplePass.size() + 1);  // the menu again after P
  EXPECT_EQ(next_pass[3], "PRESENT CORRECTION IS:       10 ");
  // The correction went from -7 to 10, which moves the event about 17 seconds later: 11 seconds in
  // kExamplePass become 28 here, within the same minute.
  EXPECT_EQ(next_pass[17], "DAY #:  22     20 HOURS      48 MINUTES        28 SECONDS ");
  const Rows printed = suite_testing::transcript_rows(dir.read_file("LPT1"));
  // Sixteen rows are exactly one print-out, so only the second pass, where p was pressed, reached
  // the printer.
  ASSERT_EQ(printed.size(), 16u);
  EXPECT_EQ(printed[13], "CORRECTION NOW IS: 10  SECONDS.\r");
}

// Letters, digits, Enter, cursor and function keys leave no trace.
TEST(SolocastKeyMenu, OtherKeysAreIgnoredWithoutOutput) {
  TempDir quiet;
  write_phase(quiet);
  const RunResult plain = run_solocast(quiet, " N\r165\r2000\rQ");
  TempDir busy;
  write_phase(busy);
  // The escape sequences are F1, cursor up, F5 and Insert. F1 ends in the letter P, so it must be
  // read as one key; taken byte by byte, it would start a print-out.
  const RunResult noisy = run_solocast(busy, " N\r165\r2000\rx1 \r\x1bOP\x1b[A\x1b[15~\x1b[2~ZQ");
  EXPECT_EQ(noisy.status, 0) << noisy.err;
  EXPECT_EQ(noisy.out, plain.out);
  // LPT1 comes into being only with a print-out, so its absence shows that none of these keys was
  // taken for P.
  EXPECT_EQ(busy.entries(), std::vector<std::string>{"PHASE.DAT"});
}

// In a terminal the key menu polls without Enter: ignored keys change nothing
// on the screen, P prints at once and shows the menu line again.
TEST(SolocastKeyMenu, AnswersSingleKeysInATerminal) {
  TempDir dir;
  write_phase(dir);
  suite_testing::PtySession term({"solocast"}, dir.path());
  ASSERT_TRUE(suite_testing::answer_in_turn(term, {{"press any key", " "},
                                                   {"(Y or N)--", "N\r"},
                                                   {"INPUT MA?", "165\r"},
                                                   {"SUBTRACTS 3 ?", "2000\r"}}));
  ASSERT_TRUE(term.wait_for_text(kMenuRow)) << term.screen_dump();
  // The snapshot is taken once the screen is at rest; output still arriving would make the
  // comparison after the ignored keys fail for no reason.
  term.settle();
  const Rows before = term.rows();
  EXPECT_EQ(before[19], "    PDT--   13 HOURS    48  MINUTES  11 SECONDS - - PDT");
  term.send("\x1bOP\x1b[Ax\r");
  term.settle();
  EXPECT_EQ(term.rows(), before);
  EXPECT_FALSE(dir.exists("LPT1"));
  term.send("P");
  // The pass fills 22 rows including its menu line, so the menu shown again is the 23rd. Waiting
  // for the text alone would succeed at once on the first menu line, before the print-out was
  // done.
  ASSERT_TRUE(term.wait_until([&] { return term.row(23) == kMenuRow; })) << term.screen_dump();
  EXPECT_EQ(dir.read_file("LPT1"), kExamplePrintOut);
  term.send("Q");
  EXPECT_EQ(term.wait_exit(), 0);
  // The terminal settings must be back as they were before the program started, although the menu
  // reads single keys without Enter.
  EXPECT_EQ(suite_testing::termios_difference(term.initial_termios(), term.current_termios()), "");
}

// The keys stop before any menu choice. The polling loop has no exit of its own for that, so the
// end of input must end the program, at label 50, which poll_menu_key sets.
TEST(SolocastFailures, EndOfInputAtTheKeyMenuIsInputPastEndOfFile) {
  TempDir dir;
  write_phase(dir);
  const RunResult run = run_solocast(dir, " N\r165\r2000\r");
  EXPECT_EQ(run.status, 1);
  const Rows rows = rows_from(last_screen(run.out), kMenuRow);
  ASSERT_EQ(rows.size(), 3u) << run.out;
  EXPECT_EQ(rows[1], "");
  expect_fatal_error_row(rows[2], "Input past end of file", 50, "SOLOCAST");
}

TEST(SolocastFailures, MissingPhaseFileEndsTheFirstPass) {
  TempDir dir;
  const RunResult run = run_solocast(dir, " N\r165\r2000\rQ");
  EXPECT_EQ(run.status, 1);
  const Rows screen = last_screen(run.out);
  // The three heading rows, a blank row and the error: the file is opened before the present
  // correction is printed, still under label 30, so the typed answers are never asked for.
  ASSERT_EQ(screen.size(), 5u) << run.out;
  expect_fatal_error_row(screen[4], "File not found", 30, "SOLOCAST");
  EXPECT_TRUE(dir.entries().empty());
}

// The print-out's first line opens the printer.
TEST(SolocastFailures, PrinterThatCannotBeOpenedFailsAtThePrintOut) {
  TempDir dir;
  write_phase(dir);
  // A directory in the printer file's place makes the open fail whatever the user's permissions
  // are. The pass itself runs to its menu, and the error carries label 60 because log_heading
  // prints before label 70 is set.
  std::filesystem::create_directory(dir.file("LPT1"));
  const RunResult run = run_solocast(dir, " N\r165\r2000\rPQ");
  EXPECT_EQ(run.status, 1);
  const Rows rows = rows_from(last_screen(run.out), kMenuRow);
  ASSERT_EQ(rows.size(), 3u) << run.out;
  expect_fatal_error_row(rows[2], "Device unavailable", 60, "SOLOCAST");
}

}  // namespace
