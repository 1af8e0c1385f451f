// evtcast run end to end: scripted keys in, transcript rows, EVTCAST.DAT and
// the printer file LPT1 out.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/child_process.h"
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

// Reads the sample in binary mode so its line ends arrive unchanged; the no-change test compares
// this text byte for byte with what is left on disk. If the sample cannot be opened, the result is
// an empty string, and the tests that use it then fail further on.
std::string sample_settings() {
  std::ifstream in(suite_testing::suite_source() / "samples" / "EVTCAST.DAT", std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The key wait takes the blank; `answers` are the typed lines that follow.
RunResult run_evtcast(const TempDir& dir, std::initializer_list<std::string_view> answers) {
  // The instruction screen waits for a single key and takes no line, so the blank has no carriage
  // return after it. Every answer after it ends with one, as the Enter key would send it. The
  // answers must follow the order of the prompts: menu selection, dialogue answers if there are
  // any, then the orbit number.
  std::string keys = " ";
  for (std::string_view answer : answers) keys.append(answer).append("\r");
  // The temporary directory is passed to the run, so EVTCAST.DAT is read from there and LPT1
  // appears there as an ordinary file.
  RunResult run = suite_testing::run_program("evtcast", keys, dir.path());
  // An ASSERT macro returns without a value and so cannot stand in a function that returns
  // RunResult. A timed-out run is therefore marked as failed here and still handed to the caller,
  // whose own checks go on.
  EXPECT_FALSE(run.timed_out);
  return run;
}

constexpr std::string_view kEsc = "\x1b";
// These strings are built at start-up in the order they are defined, so both must stay above
// kSampleLog, which is put together from them.
const std::string kDoubleWidthOn = std::string(kEsc) + "W" + std::string(1, '\1');
// The count constructor is needed for the zero byte: appending a "\0" literal would add nothing,
// because a C string ends at its first zero. The parameter is the byte 0 or 1, not the digit
// character.
const std::string kDoubleWidthOff = std::string(kEsc) + "W" + std::string(1, '\0');

// The settings screen of the sample record, its 25 rows.
const Rows kSampleSettingsScreen = {
    "",
    "MA EVENT PREDICTION (WITH CORRECTION FACTOR)   QM4TRV, ORVANDALE, CA",
    "",
    "   Printer MUST be ON with paper IN the printer!",
    "",
    "NOTE: Correction is accumulative.  Add further correction to PRESENT",
    "      CORRECTION.  (Apply correction to prediction, -(minus) or +)",
    "",
    "CURRENT TIME CORRECTION:    -7 ",
    "",
    "              J ON          J OFF         B ON          OMNIS ON",
    "MA COUNTS:    165            190           200           240 ",
    "",
    "TIME ZONES--PST-16,PDT-17,MST-17,MDT-18,CST-18,CDT-19,EST-19,EDT-20",
    "CURRENT TIME ZONE            16 ",
    "",
    "    SELECTION  MENU: (enter singly, please) Control break is ok at ",
    "        'MAKE SELECTION:',  if making more than one change.",
    "",
    "        1.  NO CHANGES",
    "        2.  CHANGE TIME CORRECTION (in seconds) ",
    "        3.  CHANGE EVENT NAMES and MEAN ANOMOLY ",
    "        4.  CHANGE TIME/ZONE",
    "",
    "",
};

// Orbit 2000 with the sample settings: the orbit answer and the four events.
const Rows kSamplePredictionRows = {
    "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000",
    "",
    "",
    "MA1:  165     ORBIT #:  2000 ",
    "DAY #:  22     20 HOURS      48 MINUTES        11 SECONDS ",
    "LOCAL ZONE- 12 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE",
    "",
    "",
    "",
    "MA2:  190     ORBIT #:  2000 ",
    "DAY #:  22     21 HOURS      55 MINUTES        15 SECONDS ",
    "LOCAL ZONE- 13 HOURS    55  MINUTES  15 SECONDS-LOCAL ZONE",
    "",
    "",
    "",
    "",
    "MA3:  200     ORBIT #:  2000 ",
    "DAY #:  22     22 HOURS      22 MINUTES        4 SECONDS ",
    "LOCAL ZONE- 14 HOURS    22  MINUTES  4 SECONDS-LOCAL ZONE",
    "",
    "",
    "",
    "",
    "MA4:  240     ORBIT #:  2000 ",
    "DAY #:  23     0 HOURS      9 MINUTES        22 SECONDS ",
    "LOCAL ZONE- 16 HOURS    9  MINUTES  22 SECONDS-LOCAL ZONE",
    "",
};

// These two lines close the prediction part of all four events in the log. Like the escape
// strings, they must be defined before kSampleLog.
const std::string kActualLines =
    crlf_lines({"ACTUAL:", "              HOURS_______  MINUTES_______  SECONDS_____"});

// The printer log of a run with the sample settings and orbit 2000.
const std::string kSampleLog =
    crlf_lines(
        {"                            TRV MAEVENT", "", "MA1:  165     ORBIT #:   2000 ", ""}) +
    "PREDICTED:" + kDoubleWidthOn + "J ON\r\n" + kDoubleWidthOff +
    crlf_lines({"DAY #:  22    20 HOURS     48 MINUTES      11 SECONDS--UTC ", "",
                "LOCAL ZONE- 12 HOURS    48  MINUTES  11  SECONDS-LOCAL ZONE", ""}) +
    kActualLines + crlf_lines({"*********CORRECTION NOW IS:-7  Second(s).**********", "", "", ""}) +
    // event 2
    crlf_lines({"", "MA2:  190     ORBIT #:   2000 ", ""}) + "PREDICTED: " + kDoubleWidthOn +
    "J OFF" + kDoubleWidthOff + "\r\n" +
    crlf_lines({"DAY #:  22     21 HOURS     55 MINUTES      15 SECONDS--UTC ", "",
                "LOCAL ZONE- 13 HOURS    55  MINUTES  15  SECONDS-LOCAL ZONE", ""}) +
    kActualLines + crlf_lines({"", "", ""}) +
    // event 3
    crlf_lines({"MA3:  200     ORBIT #:   2000 ", ""}) + "PREDICTED: " + kDoubleWidthOn + "B ON" +
    kDoubleWidthOff + "\r\n" +
    crlf_lines({"DAY #:  22     22 HOURS     22 MINUTES      4 SECONDS--UTC ", "",
                "LOCAL ZONE- 14 HOURS    22  MINUTES  4  SECONDS-LOCAL ZONE", ""}) +
    kActualLines + crlf_lines({"", ""}) +
    // event 4
    crlf_lines({"MA4:  240     ORBIT #:   2000 ", ""}) + "PREDICTED: " + kDoubleWidthOn +
    "OMNIS ON" + kDoubleWidthOff + "\r\n" +
    crlf_lines({"DAY #:  23     0 HOURS     9 MINUTES      22 SECONDS--UTC ", "",
                "LOCAL ZONE- 16 HOURS    9  MINUTES  22  SECONDS-LOCAL ZONE", ""}) +
    kActualLines + crlf_lines({"", "", ""});

// The form in which the program writes the sample record back: numbers bare, names in double
// quotes, one line ended by CR LF. Here it serves as input, to show that the program can read its
// own output.
const std::string kSampleRewritten =
    "-7,165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n";

// Checks how the transcript divides at each clearing of the screen. Element 0 is what precedes the
// first clear and is not examined, 1 holds the instructions, and 4 holds the settings together
// with everything after them, since nothing clears the screen later.
TEST(EvtcastScreens, InstructionsThenThreeClearsThenTheSettings) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", sample_settings());
  const RunResult run = run_evtcast(dir, {"1", "2000"});
  const auto screens = suite_testing::transcript_screens(run.out);
  ASSERT_EQ(screens.size(), 5u);
  const Rows& instructions = screens[1];
  ASSERT_EQ(instructions.size(), 25u);
  EXPECT_EQ(instructions[2], "               MA EVENT PREDICTION, QM4TRV, ORVANDALE, CA");
  EXPECT_EQ(instructions[3], "EVTCAST.DAT");
  EXPECT_EQ(instructions[11], "     DISK!     error.  For example:  If the existing error entry");
  // Rows 15 to 18 are item 4 of the instructions. Their wording is left open; they only have to be
  // filled and stay below 80 columns.
  for (int row = 15; row < 19; ++row) {
    EXPECT_LE(instructions[row].size(), 79u);
    EXPECT_FALSE(instructions[row].empty());
  }
  EXPECT_EQ(instructions[20],
            " sample:  EVTCAST.DAT   (Create with any ASCII program, if missing.)");
  EXPECT_EQ(instructions[21], "         -7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON");
  EXPECT_EQ(instructions[24], "  the ORVELLA fund.  Keep the MA events coming!----press any key");
  // show_settings clears the screen three times and prints nothing in between, which leaves two
  // empty screens. Dropping one of the clears would also change the count of 5 asserted above.
  EXPECT_TRUE(screens[2].empty());
  EXPECT_TRUE(screens[3].empty());
  // The last screen goes on with the menu answer and the predictions, so only its first 25 rows
  // are compared. The assertion comes first because begin() + 25 would be invalid on a shorter
  // screen.
  ASSERT_GE(screens[4].size(), 25u);
  EXPECT_EQ(Rows(screens[4].begin(), screens[4].begin() + 25), kSampleSettingsScreen);
}

// The record reads the same however the file spreads or quotes its fields.
TEST(EvtcastScreens, SettingsScreenShowsTheRecordWhateverTheFileLayout) {
  // The three layouts are the sample as supplied, the quoted form the program writes, and one
  // field per line. The last has no line end after OMNIS ON, so the end of the file must also
  // close a field.
  const std::string layouts[] = {
      sample_settings(),
      kSampleRewritten,
      "-7\r\n165\r\n190\r\n200\r\n240\r\n16\r\nJ ON\r\nJ OFF\r\nB ON\r\nOMNIS ON",
  };
  for (const std::string& layout : layouts) {
    TempDir dir;
    dir.write_file("EVTCAST.DAT", layout);
    const RunResult run = run_evtcast(dir, {"1", "2000"});
    const Rows screen = last_screen(run.out);
    ASSERT_GE(screen.size(), 25u) << layout;
    EXPECT_EQ(Rows(screen.begin(), screen.begin() + 25), kSampleSettingsScreen) << layout;
  }
}

// Selection 1 runs no_changes, which does not open the settings file for output, so the file must
// keep its exact bytes. The screen rows and the log are compared whole, so any extra output after
// the fourth event fails the test as well.
TEST(EvtcastRun, NoChangesPredictsAndLogsTheFourEventsAndLeavesTheFile) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", sample_settings());
  const RunResult run = run_evtcast(dir, {"1", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  Rows expected = {"MAKE SELECTION:  1"};
  expected.insert(expected.end(), kSamplePredictionRows.begin(), kSamplePredictionRows.end());
  EXPECT_EQ(rows_from(last_screen(run.out), "MAKE SELECTION:  1"), expected);
  EXPECT_EQ(dir.read_file("LPT1"), kSampleLog);
  EXPECT_EQ(dir.read_file("EVTCAST.DAT"), sample_settings());
}

// The typed value replaces the stored one; 10 after -7 is 10, not 3.
TEST(EvtcastChangeCorrection, NewTotalIsSavedAndUsedAtOnce) {
  // The stored -7 gives 11 seconds for the first event in kSamplePredictionRows. A new total of 10
  // is 17 more, so the same event must show 28 seconds, which proves that the run uses the typed
  // value and not the one it loaded.
  TempDir dir;
  dir.write_file("EVTCAST.DAT", sample_settings());
  const RunResult run = run_evtcast(dir, {"2", "10", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Rows rows = rows_from(last_screen(run.out), "MAKE SELECTION:  2");
  const Rows expected = {
      "MAKE SELECTION:  2",
      "ENTER TIME CORRECTION IN SECONDS: 10",
      "",
      "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000",
      "",
      "",
      "MA1:  165     ORBIT #:  2000 ",
      "DAY #:  22     20 HOURS      48 MINUTES        28 SECONDS ",
  };
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 8), expected);
  EXPECT_EQ(dir.read_file("EVTCAST.DAT"),
            "10,165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n");
  // A positive number is printed with a blank in place of its sign and another blank after it,
  // hence " 10 " here where the sample log has "-7 ".
  EXPECT_NE(dir.read_file("LPT1").find("*********CORRECTION NOW IS: 10  Second(s).**********\r\n"),
            std::string::npos);
}

// Any selection that is not exactly 1 to 4 leads to the correction dialogue,
// after five blank lines; 2.0 is the number 2.
TEST(EvtcastChangeCorrection, SelectionsOutsideTheMenuAskForTheCorrection) {
  // 2.0 equals the menu entry 2 and goes straight to change_correction, so no blank rows come
  // first. The other four values match no entry and pass through
  // blank_lines_then_change_correction, which adds five. From there all cases take the same path,
  // so the prompts and the saved record are the same.
  const struct {
    const char* selection;
    int blank_rows;
  } cases[] = {{"2.0", 0}, {"5", 5}, {"0", 5}, {"-1", 5}, {"1.5", 5}};
  for (const auto& c : cases) {
    TempDir dir;
    dir.write_file("EVTCAST.DAT", sample_settings());
    const RunResult run = run_evtcast(dir, {c.selection, "2.5", "2000"});
    EXPECT_EQ(run.status, 0) << run.err;
    // The screen echoes the selection as typed, so the row reads 2.0 and not 2.
    const std::string menu_row = std::string("MAKE SELECTION:  ") + c.selection;
    Rows expected = {menu_row};
    expected.insert(expected.end(), c.blank_rows, "");
    expected.insert(expected.end(), {"ENTER TIME CORRECTION IN SECONDS: 2.5", "",
                                     "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000"});
    const Rows rows = rows_from(last_screen(run.out), menu_row);
    ASSERT_GE(rows.size(), expected.size()) << c.selection;
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + expected.size()), expected) << c.selection;
    EXPECT_EQ(dir.read_file("EVTCAST.DAT"),
              "2.5,165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n")
        << c.selection;
  }
}

// A shown correction is recomputed from the working one, so 0.1 comes back
// with the rounding of the subtraction.
TEST(EvtcastChangeCorrection, LogShowsTheCorrectionRecomputedFromTheWorkingValue) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", sample_settings());
  // The .1 is typed without a leading zero, and the log shows none either. Printing the stored
  // correction directly would give a plain .1, so the long digits expected below tie the log to
  // shown_correction_of and to the exact arithmetic behind it.
  run_evtcast(dir, {"2", ".1", "2000"});
  EXPECT_NE(dir.read_file("LPT1").find(
                "*********CORRECTION NOW IS: .1000000000000014  Second(s).**********\r\n"),
            std::string::npos);
}

TEST(EvtcastChangeNames, NamesAndCountsAreSavedQuotedAndPredicted) {
  TempDir dir;
  // The first answer fills the four names and the second the four counts; only after both is the
  // record saved. Blanks around a name are dropped and its quotes are taken off, while the comma
  // inside them stays part of the name. Saving puts quotes around all four names.
  dir.write_file("EVTCAST.DAT", sample_settings());
  // A comma belongs to a name only inside double quotes.
  const RunResult run =
      run_evtcast(dir, {"3", "  \"MODE B, HI\" ,MODE JL,  MODE S ,OFF", "35,20,30,300", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Rows rows = rows_from(last_screen(run.out), "MAKE SELECTION:  3");
  const Rows expected = {
      "MAKE SELECTION:  3",
      "SELECT FOUR MODE NAMES (separated by commas)",
      "SAMPLE: MODE B, MODE JL, MODE S, OFF     \"MODE B, HI\" ,MODE JL,  MODE S ,OFF",
      "SELECT FOUR MEAN ANOMOLY COUNTS (separated by commas): 35,20,30,300",
      "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000",
      "",
      "",
      "MA1:  35      ORBIT #:  2000 ",
      "DAY #:  22     15 HOURS     -1 MINUTES        28 SECONDS ",
      "LOCAL ZONE- 7 HOURS   -1  MINUTES  28 SECONDS-LOCAL ZONE",
  };
  EXPECT_EQ(Rows(rows.begin(), rows.begin() + 10), expected);
  EXPECT_EQ(dir.read_file("EVTCAST.DAT"),
            "-7,35,20,30,300,16,\"MODE B, HI\",\"MODE JL\",\"MODE S\",\"OFF\"\r\n");
  // The two searches differ because the events are logged differently. Event 1 has no blank after
  // the colon and ends its line before the double width is switched off; the later events have the
  // blank and switch it off before the line end.
  const std::string log = dir.read_file("LPT1");
  EXPECT_NE(log.find("PREDICTED:" + kDoubleWidthOn + "MODE B, HI\r\n"), std::string::npos);
  EXPECT_NE(log.find("PREDICTED: " + kDoubleWidthOn + "OFF" + kDoubleWidthOff + "\r\n"),
            std::string::npos);
}

// The file has no escape for a quote: a name holding one would shift the
// names at the next start, so the answer is refused like any malformed one.
TEST(EvtcastChangeNames, NameHoldingAQuoteGetsRedoFromStart) {
  // All three answers hold exactly four fields, so a wrong field count cannot be the reason for
  // the refusal. The quote stands inside a name, at the end of one, and around part of a name that
  // has already begun without quotes.
  for (const std::string_view refused : {"A\"B,C,D,E", "A,B,C,OFF\"", "A, B\"C\" ,C,D"}) {
    TempDir dir;
    dir.write_file("EVTCAST.DAT", sample_settings());
    // A refusal asks for all four names again, so the next line must be a complete answer. The
    // counts are not asked for until the names are accepted.
    const RunResult run = run_evtcast(dir, {"3", refused, "\"A B\",C,D,E", "1,2,3,4", "2000"});
    EXPECT_EQ(run.status, 0) << run.err;
    const Rows rows = rows_from(last_screen(run.out), "MAKE SELECTION:  3");
    const std::string sample_prompt = "SAMPLE: MODE B, MODE JL, MODE S, OFF   ";
    const Rows expected = {
        "MAKE SELECTION:  3",
        "SELECT FOUR MODE NAMES (separated by commas)",
        sample_prompt + std::string(refused),
        "",
        "Redo from start",
        sample_prompt + "\"A B\",C,D,E",
        "SELECT FOUR MEAN ANOMOLY COUNTS (separated by commas): 1,2,3,4",
        "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000",
    };
    ASSERT_GE(rows.size(), expected.size()) << refused;
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + expected.size()), expected) << refused;
    // Nothing of the refused answer may reach the file, and the correction -7 and zone code 16
    // come through unchanged.
    EXPECT_EQ(dir.read_file("EVTCAST.DAT"), "-7,1,2,3,4,16,\"A B\",\"C\",\"D\",\"E\"\r\n")
        << refused;
  }
}

// The first event falls at 20 hours UTC, and the expected local hour is 20 + code - 24: code 16
// gives 12, 17 gives 13 and 20 gives 16. Selections 2 and 3 share code 17 and so the same local
// row. 9 and 4.5 match no entry and keep the 16 from the sample, yet the record is still written
// back in its quoted form.
TEST(EvtcastChangeZone, SelectionSetsTheZoneCodeAndTheFileIsAlwaysRewritten) {
  const struct {
    const char* selection;
    const char* zone_code;
    const char* local_row;
  } cases[] = {
      {"1", "16", "LOCAL ZONE- 12 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
      {"2", "17", "LOCAL ZONE- 13 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
      {"3", "17", "LOCAL ZONE- 13 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
      {"6", "19", "LOCAL ZONE- 15 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
      {"8", "20", "LOCAL ZONE- 16 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
      {"9", "16", "LOCAL ZONE- 12 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
      {"4.5", "16", "LOCAL ZONE- 12 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    dir.write_file("EVTCAST.DAT", sample_settings());
    const RunResult run = run_evtcast(dir, {"4", c.selection, "2000"});
    EXPECT_EQ(run.status, 0) << run.err;
    const std::string select_row = std::string("           SELECT NUMBER:  ") + c.selection;
    const Rows rows = rows_from(last_screen(run.out), "MAKE SELECTION:  4");
    const Rows expected = {
        "MAKE SELECTION:  4",
        "",
        "",
        "",
        "",
        "          To change time (zone/local) select number: ",
        "",
        "              1. PST           5. CST",
        "              2. PDT           6. CDT",
        "              3. MST           7. EST",
        "              4. MDT           8. EDT",
        "",
        select_row,
        "ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ? 2000",
        "",
        "",
        "MA1:  165     ORBIT #:  2000 ",
        "DAY #:  22     20 HOURS      48 MINUTES        11 SECONDS ",
        c.local_row,
    };
    ASSERT_GE(rows.size(), expected.size()) << c.selection;
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + expected.size()), expected) << c.selection;
    // Only the sixth field may differ between the cases; the other nine must be saved as they were
    // loaded.
    EXPECT_EQ(dir.read_file("EVTCAST.DAT"), std::string("-7,165,190,200,240,") + c.zone_code +
                                                ",\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n")
        << c.selection;
  }
}

// A name longer than its zone pushes the later names into later zones, and
// a name running past the last zone start moves the next one to a new row.
TEST(EvtcastScreens, LongEventNamePushesLaterNamesIntoLaterZones) {
  // Print zones start at columns 1, 15, 29, 43 and 57. The 16 characters of the first name run
  // from column 15 to 30, past the start at 29, so J OFF goes to 43 and B ON to 57. No zone is
  // left for OMNIS ON, which starts a new row and moves the MA COUNTS row from index 11 to 12.
  TempDir dir;
  dir.write_file("EVTCAST.DAT", "-7,165,190,200,240,16,TRANSPONDER J ON,J OFF,B ON,OMNIS ON\r\n");
  const RunResult run = run_evtcast(dir, {"1", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const Rows screen = last_screen(run.out);
  ASSERT_GE(screen.size(), 13u);
  EXPECT_EQ(screen[10], "              TRANSPONDER J ON            J OFF         B ON");
  EXPECT_EQ(screen[11], "OMNIS ON");
  EXPECT_EQ(screen[12], "MA COUNTS:    165            190           200           240 ");
  // The log prints a name without zones, so its length moves nothing there.
  EXPECT_NE(dir.read_file("LPT1").find("PREDICTED:" + kDoubleWidthOn + "TRANSPONDER J ON\r\n"),
            std::string::npos);
}

// A second name of 67 characters puts the "W" of ESC "W" 0 in column 80: the
// automatic line end follows the parameter byte, so no printer reads ESC "W"
// CR, and the statement's own line end leaves an empty line as before.
TEST(EvtcastLog, FullLineKeepsTheDoubleWidthCommandWhole) {
  // ESC and the parameter byte take up no column. "PREDICTED: " fills 11, the first W 1, the name
  // 67 and the second W 1, which makes 80. The long name has to be the second one, because event 1
  // ends its line before it switches the width off.
  const std::string name(67, 'N');
  TempDir dir;
  dir.write_file("EVTCAST.DAT", "-7,165,190,200,240,16,J ON," + name + ",B ON,OMNIS ON\r\n");
  const RunResult run = run_evtcast(dir, {"1", "2000"});
  EXPECT_EQ(run.status, 0) << run.err;
  const std::string log = dir.read_file("LPT1");
  EXPECT_NE(log.find("PREDICTED: " + kDoubleWidthOn + name + kDoubleWidthOff +
                     crlf_lines(
                         {"", "", "DAY #:  22     21 HOURS     55 MINUTES      15 SECONDS--UTC "})),
            std::string::npos)
      << log;
  // Guards against the line end falling between W and its parameter byte, where the printer would
  // take the CR as the parameter.
  EXPECT_EQ(log.find(std::string(kEsc) + "W\r"), std::string::npos);
}

// The settings file is read after line 4 of the settings screen; nothing is created.
TEST(EvtcastFailures, MissingOrShortSettingsFileEndsWithItsError) {
  // The short record has nine fields where load_settings reads ten, so the read runs into the end
  // of the file at the last name. In both cases the run stops inside load_settings and the
  // scripted answers are not used.
  const struct {
    const char* file;  // nullptr: no EVTCAST.DAT
    const char* message;
  } cases[] = {
      {nullptr, "File not found"},
      {"-7,165,190,200,240,16,J ON,J OFF,B ON\r\n", "Input past end of file"},
  };
  for (const auto& c : cases) {
    TempDir dir;
    if (c.file) dir.write_file("EVTCAST.DAT", c.file);
    const RunResult run = run_evtcast(dir, {"1", "2000"});
    EXPECT_EQ(run.status, 1) << c.message;
    const Rows screen = last_screen(run.out);
    // Four rows are printed before the file is read. The empty fifth row comes with the error
    // report, as the print_line after load_settings is not reached.
    ASSERT_EQ(screen.size(), 6u) << run.out;
    EXPECT_EQ(screen[3], "   Printer MUST be ON with paper IN the printer!");
    EXPECT_EQ(screen[4], "");
    // 30 is the label show_settings sets with line_label before it reads the file.
    expect_fatal_error_row(screen[5], c.message, 30, "EVTCAST ");
    const std::vector<std::string> left =
        c.file ? std::vector<std::string>{"EVTCAST.DAT"} : std::vector<std::string>{};
    // The directory listing shows that the failed run created neither a settings file nor LPT1.
    EXPECT_EQ(dir.entries(), left) << c.message;
  }
}

// The printer is opened by the first log line, after event 1 is on the screen.
TEST(EvtcastFailures, PrinterThatCannotBeOpenedEndsAfterTheFirstEventLines) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", sample_settings());
  // A directory with the printer's name makes opening LPT1 for output fail.
  std::filesystem::create_directory(dir.file("LPT1"));
  const RunResult run = run_evtcast(dir, {"1", "2000"});
  EXPECT_EQ(run.status, 1);
  const Rows rows = rows_from(last_screen(run.out), "MA1:  165     ORBIT #:  2000 ");
  // The seven rows are the three lines of event 1, the two blank lines of its screen_blanks_after,
  // the blank row that comes with the error, and the error itself. The label is still 30, since
  // evtcast sets no other after the settings screen.
  ASSERT_EQ(rows.size(), 7u) << run.out;
  EXPECT_EQ(rows[2], "LOCAL ZONE- 12 HOURS    48  MINUTES  11 SECONDS-LOCAL ZONE");
  EXPECT_EQ(Rows(rows.begin() + 3, rows.begin() + 6), Rows(3, ""));
  expect_fatal_error_row(rows[6], "Device unavailable", 30, "EVTCAST ");
}

}  // namespace
