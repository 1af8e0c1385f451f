// The time calculator run as a user runs it: scripted keys in, transcript rows
// out, and a terminal session for the keys the guide screen must ignore.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace suite_testing;
using Rows = std::vector<std::string>;

// Holds the menu rows only, without the clear before them or the prompt after them. Tests use its
// size to find the first prompt and its first row as the sign that the menu follows a screen
// directly.
const Rows kMenu = {
    "     Prepared by QM4TRV, Orvandale, CA",
    "",
    "A. ADDHOURS-Totals two time periods.  Entry is hrs., min., sec.",
    "",
    "B. SUBHOURS-Subtracts two time periods.  Entry is hrs., min., sec.",
    "",
    "C. DECHMS---Converts decimal hrs. to hrs., min., sec.",
    "",
    "D. HMSDEC---Converts hrs., min., sec. to decimal hours.",
    "",
    "E. MACALC---Time calculation/MA unit (phase 256).",
    "                 Entry is orbits per day. ",
    "",
    "F. ORBITNO--Determines orbit #.",
    "",
    "G. KITGUIDE-Text file describing this program.",
    "",
    "Q. Enter Q to return to DOS",
};

// Two print zones of 14 columns each. The sign place of the hours comes after them, which is why
// the expected rows add " 4 HOURS" or "-2 HOURS" to this.
const std::string kBreakdownIndent(28, ' ');
// SUBHOURS ends its line with two more blanks, so its tests spell the text out or match only the
// start of the row.
const std::string kPressAnyKey = "Press any key to continue.";
const std::string kPressRerun = "    Press R to RERUN, press M for MENU.";
const std::string kOrbitTitle =
    "CONVERTS AN OBSERVED OR CALCULATED EVENT TIME TO AN ORBIT #--- QM4TRV";

// The head is taken by value and extended, so constants such as kMenu can be passed in and stay
// unchanged.
Rows concat(Rows head, const Rows& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

// Each run gets its own empty directory. Only a timeout is checked here; the exit status is left
// to the caller, because many tests let the keys run out in the middle of a screen and the program
// then ends with status 1.
RunResult run_timekit(std::string_view keys) {
  TempDir dir;
  RunResult run = run_program("timekit", keys, dir.path());
  EXPECT_FALSE(run.timed_out);
  return run;
}

// The screens after the start's menu: [0] is the one the first selection cleared.
std::vector<Rows> screens_after_menu(const RunResult& run) {
  std::vector<Rows> screens = transcript_screens(run.out);
  // The first element is what came before the starting clear and the second is the menu, so a
  // selected screen needs at least three. On failure one empty screen is returned, which keeps
  // front() valid in the callers and lets their comparisons fail normally.
  if (screens.size() < 3) {
    ADD_FAILURE() << "no screen after the menu:\n" << run.out;
    return {Rows{}};
  }
  return std::vector<Rows>(screens.begin() + 2, screens.end());
}

// Both ends are clamped to the rows present, so short output gives a short slice and a failed
// comparison instead of a read past the end. With 10 rows, start 8 and count 5 give the last two
// rows, and start 12 gives none.
Rows row_slice(const Rows& rows, std::size_t start, std::size_t count) {
  start = std::min(start, rows.size());
  return Rows(rows.begin() + start, rows.begin() + std::min(start + count, rows.size()));
}

// ---- The menu -----------------------------------------------------------------

TEST(TimekitMenu, StartsWithAClearAndTheMenuAndEndsOnQ) {
  for (const std::string answer : {"Q", "q"}) {
    const RunResult run = run_timekit(answer + "\r");
    EXPECT_EQ(run.status, 0) << run.err;
    // Compares the whole transcript, so anything printed after Q would fail the test. The last
    // empty row comes from the line end that follows each answer to the selection prompt.
    EXPECT_EQ(transcript_rows(run.out),
              concat(concat({kClearRow}, kMenu), {"ENTER SELECTION: " + answer, ""}));
  }
}

// The keys stop after the selection, so each run breaks off at the first point where the opened
// screen needs input. The exit status is therefore not checked, only how the screen begins.
TEST(TimekitMenu, EachLetterInEitherCaseOpensItsScreen) {
  struct Case {
    const char* letters;
    const char* first_text_row;
  };
  const Case cases[] = {
      {"Aa", "TOTALS TWO TIME PERIODS                      QM4TRV"},
      {"Bb", "SUBTRACTS TWO TIME PERIODS                          QM4TRV"},
      {"Cc", "CONVERTS HOURS IN DECIMAL TO HOURS, MINUTES, SECONDS.   QM4TRV"},
      {"Dd", "CONVERTS HOURS, MINUTES AND SECONDS  TO HOUR AND DECIMAL.  QM4TRV"},
      {"Ee", "    MEAN ANOMALY TIME CALCULATION (PHASE 256) per MA UNIT  QM4TRV"},
      {"Ff", "CONVERTS AN OBSERVED OR CALCULATED EVENT TIME TO AN ORBIT #--- QM4TRV"},
      {"Gg", "        See KITGUIDE.TXT for brief instructions."},
  };
  for (const Case& c : cases) {
    for (const char letter : std::string_view(c.letters)) {
      SCOPED_TRACE(letter);
      const Rows screen = screens_after_menu(run_timekit(std::string(1, letter) + "\r")).front();
      // The first row that is not empty is taken because MACALC opens with a blank line and the
      // guide screen with three.
      const auto text_row = std::find_if(screen.begin(), screen.end(),
                                         [](const std::string& row) { return !row.empty(); });
      ASSERT_NE(text_row, screen.end());
      EXPECT_EQ(*text_row, c.first_text_row);
    }
  }
}

TEST(TimekitMenu, UnmatchedAnswersGetTheBarePromptAgain) {
  // Blanks around a letter are trimmed, so " b " still selects SUBHOURS.
  const RunResult run = run_timekit("\rAB\r1\rH\r b \r");
  const Rows rows = transcript_rows(run.out);
  // Index 19 is the first prompt: one clear row and 18 menu rows come before it. Each rejected
  // answer takes two rows, the prompt and a blank, so four of them fill eight rows with no message
  // and no second menu between them.
  EXPECT_EQ(row_slice(rows, 1 + kMenu.size(), 8),
            (Rows{"ENTER SELECTION: ", "", "ENTER SELECTION: AB", "", "ENTER SELECTION: 1", "",
                  "ENTER SELECTION: H", ""}));
  // The fifth answer must have been accepted, because a selected screen starts with a clear and
  // its title is the first row after that.
  EXPECT_EQ(row_slice(screens_after_menu(run).front(), 0, 1),
            Rows{"SUBTRACTS TWO TIME PERIODS                          QM4TRV"});
}

// Each case plays one screen to its end with the key that leaves it: a blank, an arrow key, m or
// M. The arrow key must be consumed as one key, since leftover characters of its sequence would
// turn up in the selection row, which has to read exactly Q.
TEST(TimekitMenu, ComesBackBelowTheEndedScreenWithoutAClear) {
  struct Case {
    const char* keys;
    const char* last_row_before_menu;
  };
  const Case cases[] = {
      {"D\r1\r30\r0\r ", "Press any key to continue."},
      {"B\r1\r0\r0\r2\r30\r0\r\x1b[A", "Press any key to continue.  "},  // an extended key too
      {"F\r0\r0\r0\r1\r0\rm", "    Press R to RERUN, press M for MENU."},
      {"G\rM", "            Press M for MENU."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = run_timekit(std::string(c.keys) + "Q\r");
    EXPECT_EQ(run.status, 0) << run.err;
    const std::vector<Rows> screens = screens_after_menu(run);
    // A clear on the way back to the menu would start a second screen and break this count.
    ASSERT_EQ(screens.size(), 1u) << run.out;
    const Rows& screen = screens.front();
    const auto ending = std::find(screen.begin(), screen.end(), c.last_row_before_menu);
    ASSERT_NE(ending, screen.end()) << run.out;
    // Everything after the ending row is compared, so the menu must follow at once and Q must be
    // the only answer.
    EXPECT_EQ(Rows(ending + 1, screen.end()), concat(kMenu, {"ENTER SELECTION: Q", ""}));
  }
}

// ---- The calculations' screens ---------------------------------------------------

TEST(TimekitScreens, HmsdecShowsTotalSecondsAndDecimalHours) {
  // 1 h 30 min is 3600 + 1800 = 5400 seconds, and 5400 / 3600 = 1.5. The double blank before 5400
  // is the caption's own blank plus the sign place of the number, and the blank after it belongs
  // to the number as well.
  const Rows screen = screens_after_menu(run_timekit("D\r1\r30\r0\r")).front();
  EXPECT_EQ(row_slice(screen, 0, 13),
            (Rows{"CONVERTS HOURS, MINUTES AND SECONDS  TO HOUR AND DECIMAL.  QM4TRV", "",
                  "Entry is made in hours, minutes and seconds on separate lines.", "",
                  "ENTER WHOLE HOUR(s):     1", "ENTER WHOLE MINUTE(s):   30",
                  "ENTER WHOLE SECOND(s):   0", "", "TOTAL SECONDS:  5400 ", "",
                  " 1.5   DECIMAL HOURS", "", kPressAnyKey}));
}

TEST(TimekitScreens, AddhoursShowsBothPeriodsTheTotalAndItsBreakdown) {
  // 2 h 45 min 30 s is 9930 seconds, or 2.758333 hours, and adding 1.5 gives 4.258333. The exact
  // seconds would be 30; the expected 29.99954 is what remains after Real32 rounding of the total.
  // The last row compared is the first menu row, so the menu must follow directly.
  const Rows screen = screens_after_menu(run_timekit("A\r1\r30\r0\r2\r45\r30\r Q\r")).front();
  EXPECT_EQ(row_slice(screen, 0, 24),
            (Rows{"TOTALS TWO TIME PERIODS                      QM4TRV",
                  "",
                  "Entry is made in hours, minutes and seconds on separate lines.",
                  "",
                  "ENTER WHOLE HOUR(s):     1",
                  "ENTER WHOLE MINUTE(s):   30",
                  "ENTER WHOLE SECOND(s):   0",
                  "",
                  " 1.5   DECIMAL HOURS",
                  "",
                  "Second entry is made in hours, minutes and seconds on separate lines.",
                  "",
                  "ENTER WHOLE HOUR(s):     2",
                  "ENTER WHOLE MINUTE(s):   45",
                  "ENTER WHOLE SECOND(s):   30",
                  "",
                  " 2.758333   SECOND ENTRY ----- DECIMAL HOURS",
                  "",
                  " 4.258333 -DECIMAL TOTAL     GRAND TOTAL HOURS:",
                  "",
                  kBreakdownIndent + " 4 HOURS,   15 MINUTES,   29.99954 SECONDS",
                  "",
                  kPressAnyKey,
                  kMenu.front()}));
}

TEST(TimekitScreens, SubhoursSubtractsTheSecondPeriod) {
  // The second period is the larger one, so the result is negative: 1 - 2.5 = -1.5. Rounding the
  // hours down gives -2, and the half hour left over shows as 30 minutes counted forward.
  const Rows screen = screens_after_menu(run_timekit("B\r1\r0\r0\r2\r30\r0\r")).front();
  EXPECT_EQ(row_slice(screen, 0, 1),
            Rows{"SUBTRACTS TWO TIME PERIODS                          QM4TRV"});
  // Row 16 is the decimal value of the second entry: 12 rows for the title, the first entry and
  // the second instruction, then three prompts and a blank.
  EXPECT_EQ(row_slice(screen, 16, 7),
            (Rows{" 2.5   SECOND ENTRY ----- DECIMAL HOURS", "",
                  "-1.5 -DEC. DIF         TOTAL DIFFERENCE:", "",
                  kBreakdownIndent + "-2 HOURS,   30 MINUTES,   0 SECONDS", "",
                  "Press any key to continue.  "}));
}

// The cases cover a sum that rounds to a whole day, a plain difference, whole and fractional
// input, a negative value and zero. For 12.345 hours, 0.345 * 60 = 20.7 minutes and 0.7 * 60 = 42
// seconds, with 0.00096 of rounding left in Real32.
TEST(TimekitScreens, BreakdownRows) {
  struct Case {
    const char* keys;
    std::string row;
  };
  const Case cases[] = {
      {"A\r23\r59\r59\r0\r0\r1\r", " 24 HOURS,   0 MINUTES,   0 SECONDS"},
      {"B\r2\r30\r0\r1\r0\r0\r", " 1 HOURS,   30 MINUTES,   0 SECONDS"},
      {"C\r2.75\r", " 2 HOURS,   45 MINUTES,   0 SECONDS"},
      {"C\r-1.5\r", "-2 HOURS,   30 MINUTES,   0 SECONDS"},
      {"C\r12.345\r", " 12 HOURS,   20 MINUTES,   42.00096 SECONDS"},
      {"C\r0\r", " 0 HOURS,   0 MINUTES,   0 SECONDS"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Rows screen = screens_after_menu(run_timekit(c.keys)).front();
    // Found by its beginning, so that the SUBHOURS line with its trailing blanks matches too.
    const auto press = std::find_if(screen.begin(), screen.end(), [](const std::string& row) {
      return row.starts_with(kPressAnyKey);
    });
    // Keeps press - 3 inside the screen; without it a very short screen would give an iterator
    // before the first row.
    ASSERT_GE(press - screen.begin(), 3);
    EXPECT_EQ(Rows(press - 3, press), (Rows{"", kBreakdownIndent + c.row, ""}));
  }
}

TEST(TimekitScreens, DechmsScreen) {
  // The Real32 value nearest to 1.1 lies about 2.4E-08 above it. Multiplied by 3600 that leaves
  // about 8.58E-05 seconds, which shows in exponent form instead of as 0.
  const Rows screen = screens_after_menu(run_timekit("C\r1.1\r")).front();
  EXPECT_EQ(
      row_slice(screen, 0, 7),
      (Rows{"CONVERTS HOURS IN DECIMAL TO HOURS, MINUTES, SECONDS.   QM4TRV", "",
            "Enter hours as decimal: 1.1", "",
            kBreakdownIndent + " 1 HOURS,   6 MINUTES,   8.583069E-05 SECONDS", "", kPressAnyKey}));
}

TEST(TimekitScreens, MacalcShowsTheUnitTimeAndTheModePeriod) {
  // 1440 / 2.0966 / 256 is about 2.682915 minutes, so the unit time is 2 minutes and 40.97
  // seconds. For 100 units that is about 268.29 minutes: 4 hours, 28 minutes and 17.49 seconds.
  const Rows screen = screens_after_menu(run_timekit("E\r2.0966\r100\r Q\r")).front();
  EXPECT_EQ(row_slice(screen, 0, 19),
            (Rows{"", "    MEAN ANOMALY TIME CALCULATION (PHASE 256) per MA UNIT  QM4TRV", "",
                  "  ORBITS PER DAY       2.0966", "", "", "MINUTES/PHASE ANGLE:", "",
                  "               2 MINUTES     40.97491 SECONDS", "",
                  "MA UNITS PER MODE (B or JL) PERIOD: 100", "", "", "TOTAL TIME FOR JL PERIOD:",
                  "", "               4 HOURS   28  MINUTES   17.49069  SECONDS  ", "",
                  kPressAnyKey, kMenu.front()}));
}

// One orbit per day gives 1440 / 256 = 5.625 minutes, or 5 minutes 37.5 seconds, and 256 such
// units make a full 24 hours. The case with -2 orbits shows that the minutes are rounded down and
// not toward zero: -2.8125 becomes -3 minutes plus 11.25 seconds.
TEST(TimekitScreens, MacalcWholesAreFloors) {
  struct Case {
    const char* keys;
    const char* unit_row;
    const char* period_row;
  };
  const Case cases[] = {
      {"E\r2\r128\r", "               2 MINUTES     48.75 SECONDS",
       "               6 HOURS   0  MINUTES   0  SECONDS  "},
      {"E\r1\r256\r", "               5 MINUTES     37.5 SECONDS",
       "               24 HOURS   0  MINUTES   0  SECONDS  "},
      {"E\r-2\r0\r", "              -3 MINUTES     11.25 SECONDS",
       "               0 HOURS   0  MINUTES   0  SECONDS  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Rows screen = screens_after_menu(run_timekit(c.keys)).front();
    // Row 8 holds the unit time and row 15 the mode period, counted from the blank line that opens
    // the screen.
    EXPECT_EQ(row_slice(screen, 8, 1), Rows{c.unit_row});
    EXPECT_EQ(row_slice(screen, 15, 1), Rows{c.period_row});
  }
}

// The whole pass is compared, including the two blank rows after the MA entry, between which the
// seconds are worked out. The true orbit keeps its Real64 digits, while the NASA number is 3
// higher and shows only Real32 precision.
TEST(TimekitScreens, OrbitnoShowsTrueAndPublishedOrbit) {
  const Rows screen = screens_after_menu(run_timekit("F\r12\r0\r0\r100\r128\r")).front();
  EXPECT_EQ(row_slice(screen, 0, 23),
            (Rows{kOrbitTitle,
                  "",
                  "Entry is made in hours, minutes, seconds (of the event); Julian day;",
                  "and the MA (mean anomoly).",
                  "",
                  "Entries are all made on separate lines.",
                  "Enter GMT.",
                  "",
                  "ENTER WHOLE HOUR(s):     12",
                  "ENTER WHOLE MINUTE(s):   0",
                  "ENTER WHOLE SECOND(s):   0",
                  "ENTER WHOLE JULIAN DAY:  100",
                  "ENTER MA (EVENT)         128",
                  "",
                  "",
                  "TRUE ORBIT#:   2159.93798828125 (FEB 89 NASA ORBIT # - 3)",
                  "",
                  "NASA ORBIT#:   2162.938 ",
                  "",
                  "          Round to nearest whole number.",
                  "  Use NASA number for these programs.",
                  "",
                  kPressRerun}));
}

TEST(TimekitScreens, OrbitnoResultRows) {
  struct Case {
    const char* keys;
    const char* true_row;
    const char* nasa_row;
  };
  const Case cases[] = {
      {"F\r0\r0\r0\r1\r0\r", "TRUE ORBIT#:   1951.787109375 (FEB 89 NASA ORBIT # - 3)",
       "NASA ORBIT#:   1954.787 "},
      // the time of day is lost in the Real32 day count, which rounds to the next day
      {"F\r23\r59\r59\r365\r255\r", "TRUE ORBIT#:   2716.193603515625 (FEB 89 NASA ORBIT # - 3)",
       "NASA ORBIT#:   2719.194 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const Rows screen = screens_after_menu(run_timekit(c.keys)).front();
    // Row 15 is the true orbit and row 17 the NASA number, with a blank between them. Checking
    // both ties them together: 1951.787109375 + 3 shows as 1954.787.
    EXPECT_EQ(row_slice(screen, 15, 3), (Rows{c.true_row, "", c.nasa_row}));
  }
}

TEST(TimekitScreens, OrbitnoRerunsFromTheTitleWithoutAClear) {
  // The x waiting before the R is dropped.
  const RunResult run = run_timekit("F\r12\r0\r0\r100\r128\rxR0\r0\r0\r1\r0\rmQ\r");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<Rows> screens = screens_after_menu(run);
  // A rerun that cleared the screen would split the two passes into separate screens.
  ASSERT_EQ(screens.size(), 1u) << run.out;
  const Rows& screen = screens.front();
  const std::size_t pass_rows = 23;  // from the title to the rerun line
  // The last row of the first pass is followed at once by the title of the second, so not even a
  // blank line may come between them.
  EXPECT_EQ(row_slice(screen, pass_rows - 1, 2), (Rows{kPressRerun, kOrbitTitle}));
  // The second pass uses other entries than the first, so this result cannot be the old one still
  // standing. It sits 15 rows below the second title, as in a first pass.
  EXPECT_EQ(row_slice(screen, pass_rows + 15, 1),
            Rows{"TRUE ORBIT#:   1951.787109375 (FEB 89 NASA ORBIT # - 3)"});
  // The second pass is as long as the first, so its rerun line is row 45, and m brings the menu on
  // row 46.
  EXPECT_EQ(row_slice(screen, 2 * pass_rows - 1, 2), (Rows{kPressRerun, kMenu.front()}));
}

TEST(TimekitScreens, GuideScreenLeavesOnlyOnM) {
  // R, Q, a return, four arrow keys and r come first and must all be dropped. Only then does m
  // leave the screen, and the Q after it answers the menu prompt and gives status 0.
  const RunResult run = run_timekit(std::string("G\rRQ\r\x1b[A\x1b[B\x1b[D\x1b[Cr") + "mQ\r");
  EXPECT_EQ(run.status, 0) << run.err;
  const std::vector<Rows> screens = screens_after_menu(run);
  ASSERT_EQ(screens.size(), 1u) << run.out;
  const Rows& screen = screens.front();
  EXPECT_EQ(row_slice(screen, 0, 6),
            (Rows{"", "", "", "        See KITGUIDE.TXT for brief instructions.", "", ""}));
  // Seven text lines with a blank after the third and the sixth.
  const Rows advertisement = row_slice(screen, 6, 9);
  // The loop covers just the rows the slice holds. Should the text be shorter, the check of rows
  // 15 to 18 below fails, because the rows that follow would have moved up.
  for (std::size_t i = 0; i < advertisement.size(); ++i) {
    EXPECT_EQ(advertisement[i].empty(), i == 3 || i == 7) << i << ": " << advertisement[i];
    // A longer row would not fit on a line of an 80-column screen.
    EXPECT_LE(advertisement[i].size(), 80u);
  }
  EXPECT_EQ(row_slice(screen, 15, 4),
            (Rows{"", "", "            Press M for MENU.", kMenu.front()}));
}

// ---- Fatal errors ------------------------------------------------------------------

TEST(TimekitErrors, EndTheProgramWithTheLabelOfTheirPlace) {
  // The last rows show both where the program stopped and which label was in force. The overflow
  // cases use 1E35 hours because 1E35 * 3600 = 3.6E38 is above the Real32 limit of about 3.4E38.
  // In the last ORBITNO case the true orbit of 3.41E38 fits Real64 and is printed, and the
  // narrowing for the NASA number then fails.
  struct Case {
    const char* keys;
    Rows last_rows;
  };
  const Case cases[] = {
      {"E\r0\r",
       {"  ORBITS PER DAY       0", "",
        "Division by zero in line 100 of module TIMEKIT  at address XXXX:XXXX"}},
      // A calculation runs after the lines listed before it: here the blank
      // line after the entries, then the error's own line end.
      {"A\r1E+35\r0\r0\r",
       {"ENTER WHOLE SECOND(s):   0", "", "",
        "Overflow in line 20 of module TIMEKIT  at address XXXX:XXXX"}},
      {"B\r1\r0\r0\r1E35\r0\r0\r",
       {"ENTER WHOLE SECOND(s):   0", "", "",
        "Overflow in line 40 of module TIMEKIT  at address XXXX:XXXX"}},
      {"D\r1E35\r0\r0\r",
       {"ENTER WHOLE SECOND(s):   0", "", "",
        "Overflow in line 100 of module TIMEKIT  at address XXXX:XXXX"}},
      {"E\r1E-35\r100000\r",
       {"MA UNITS PER MODE (B or JL) PERIOD: 100000", "", "",
        "Overflow in line 100 of module TIMEKIT  at address XXXX:XXXX"}},
      {"F\r1E35\r0\r0\r1\r0\r",
       {"ENTER MA (EVENT)         0", "", "",
        "Overflow in line 700 of module TIMEKIT  at address XXXX:XXXX"}},
      // The orbit count overflows after the second blank line, the published
      // number only after the true one is shown.
      {"F\r0\r0\r0\r1.7E38\r0\r",
       {"ENTER MA (EVENT)         0", "", "", "",
        "Overflow in line 700 of module TIMEKIT  at address XXXX:XXXX"}},
      {"F\r0\r0\r0\r1.62E38\r-3.4E38\r",
       {"TRUE ORBIT#:   3.410410632526223D+38 (FEB 89 NASA ORBIT # - 3)", "",
        "Overflow in line 700 of module TIMEKIT  at address XXXX:XXXX"}},
      // Input that ends where a key is needed.
      {"",
       {"ENTER SELECTION: ",
        "Input past end of file in line 2 of module TIMEKIT  at address XXXX:XXXX"}},
      {"B\r1\r0\r0\r2\r30\r0\r",
       {"Press any key to continue.  ", "",
        "Input past end of file in line 40 of module TIMEKIT  at address XXXX:XXXX"}},
      {"G\r",
       {"            Press M for MENU.", "",
        "Input past end of file in line 700 of module TIMEKIT  at address XXXX:XXXX"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const RunResult run = run_timekit(c.keys);
    // Each of these runs ends in a fatal error, also those where the input merely runs out, so the
    // status is 1 throughout.
    EXPECT_EQ(run.status, 1);
    Rows rows = transcript_rows(run.out);
    // The address in the message is replaced by a fixed pattern, so the cases need not know it.
    // The check for empty rows is needed because back() on an empty vector is undefined.
    if (!rows.empty()) rows.back() = with_address_masked(rows.back());
    // Compares as many rows from the end as the case lists. The smaller of the two sizes is
    // subtracted, since the sizes are unsigned and a short transcript would otherwise wrap round
    // to a huge start index.
    EXPECT_EQ(row_slice(rows, rows.size() - std::min(rows.size(), c.last_rows.size()),
                        c.last_rows.size()),
              c.last_rows)
        << run.out;
  }
}

// ---- In a terminal ------------------------------------------------------------------

TEST(TimekitTerminal, GuideScreenIgnoresOtherKeysUntilM) {
  TempDir dir;
  PtySession term({"timekit"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("ENTER SELECTION:")) << term.screen_dump();
  term.send("G\r");
  ASSERT_TRUE(term.wait_for_text("Press M for MENU.")) << term.screen_dump();
  // Taken only after the last line of the guide is on screen, so the later comparison starts from
  // a finished picture.
  const Rows guide = term.rows();
  // Includes Q and a return, which would end the program at the menu, so a screen that left early
  // would show in the checks below.
  for (const char* key : {"R", "Q", "\r", "\x1b[A", "\x1b[B", "\x1b[D", "\x1b[C", "x"}) {
    term.send(key);
  }
  // The keys should cause no output, so there is no text to wait for; the pause gives a wrong
  // reaction time to appear before the rows are compared.
  term.settle(200ms);
  EXPECT_EQ(term.rows(), guide) << term.screen_dump();
  // An unchanged picture alone does not prove that the program still waits, as it could have ended
  // without printing.
  EXPECT_TRUE(term.running());
  term.send("M");
  ASSERT_TRUE(term.wait_for_text("ENTER SELECTION:")) << term.screen_dump();
  term.send("Q\r");
  EXPECT_EQ(term.wait_exit(), 0);
}

}  // namespace
