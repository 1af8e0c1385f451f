// stampcnv run with scripted keys: one conversion per run, its screen compared
// as whole rows, the print-out as the printer file's bytes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using Rows = std::vector<std::string>;

// The rows must match show_menu's print_line calls one for one, blank rows included, since screens
// are compared whole. The selection prompt is not here because menu_with adds it with the typed
// answer.
const Rows kMenu = {
    "",
    "stampcvs   by QM4TRV Orvandale,CA",
    "",
    "",
    "     Conversions:",
    "",
    "    1. Decimal to Hex.",
    "    2. Hex to Decimal.",
    "    3. Back to DOS.",
    "",
};

// Works on a copy of kMenu and puts the typed selection on the prompt's own row, after the "? "
// that the input adds. It serves both the conversion screens and the closing menu with "3".
Rows menu_with(const std::string& selection) {
  Rows rows = kMenu;
  rows.push_back("       Select now: ? " + selection);
  return rows;
}

// An empty Rows adds nothing, while Rows{""} adds one blank row; decimal_questions depends on that
// difference.
Rows joined(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

// Decimal to Hex up to the answer row.
Rows decimal_questions(const std::string& selection, const std::string& answer) {
  // Only selection 1 passes through blank_line_then_decimal_to_hex and gains the blank row. An
  // unlisted number such as 7 falls back to decimal_to_hex and starts at the heading.
  return joined(
      {menu_with(selection),
       selection == "1" ? Rows{""} : Rows{},
       {"Decimal to Hex conversion.  QM4TRV", "", "Result will be pg.hightime for that entry.", "",
        "You will be entering julian day, hours, minutes.", "",
        "Separate numbers with commas:  ", "", "julian day, hours, minutes:  ? " + answer}});
}

// The stamp is passed with the leading blank of a positive number. The blank that follows a
// printed number is in the literal below, which is why three blanks stand before "decimal".
Rows decimal_screen(const std::string& selection, const std::string& answer,
                    const std::string& stamp, const std::string& hex) {
  return joined({decimal_questions(selection, answer),
                 {"", "", stamp + "   decimal is " + hex + "  hexadecimal",
                  "   Do you want a print-out? y or n "}});
}

Rows hex_question(const std::string& entry) {
  return joined({menu_with("2"),
                 {"        HEX TIME CONVERTER FOR 1991   QM4TRV, Orvandale, CA", "",
                  "ENTER HIGHTIME.PG (or any time in seconds in hex): ? " + entry}});
}

// The entry shows twice, as typed at the prompt and as reprinted, so lower case and inner blanks
// must survive in both rows.
Rows hex_screen(const std::string& entry, const std::string& day_time) {
  return joined({hex_question(entry),
                 {"", "ENTRY IN HEX: " + entry, "", day_time, "",
                  "        Do you want print-out? y or n   :       "}});
}

// A fatal error's row, its address masked.
std::string error_row(const std::string& message, const std::string& place) {
  return message + " in " + place + "module STAMPCNV at address XXXX:XXXX";
}

struct Case {
  const char* name;
  // Each \r ends an input line, but the print-out question takes a single key without one. The
  // closing "3\r" is left out here because the loop adds it.
  std::string keys;
  Rows screen;        // the conversion's screen, from its clear
  std::string paper;  // the printer file; empty when nothing is printed
  int status;         // 0: the run goes on to selection 3
};

TEST(Stampcnv, ConvertsAndPrintsAsAsked) {
  // The hex is 277FD140, not 277FD13C, because the exact count 662688060 is stored as 662688064,
  // the nearest multiple of 64.
  const std::string day1_paper =
      " 1 Julian Day, 0 Hours, 1 Minutes is: 277FD140   Hexadecimal  \r\n";
  // In "277E 7F80" only 277E counts: 10110 seconds, or 2 hours 48 minutes into day -7669. Day
  // 20000 gives 1728000000 + 662601600 = 2390601600, which a Real32 holds but a 32-bit integer
  // does not, so it fails one blank row later than 1E35.
  const Case cases[] = {
      {"day 0", "1\r0,0,0\rn", decimal_screen("1", "0,0,0", " 6.626016E+08", "277E7F80"), "", 0},
      {"day 1 minute 1 prints on y", "1\r1,0,1\ry",
       decimal_screen("1", "1,0,1", " 6.626881E+08", "277FD140"), day1_paper, 0},
      {"day 100 12:30", "1\r100,12,30\rN",
       decimal_screen("1", "100,12,30", " 6.712866E+08", "28030540"), "", 0},
      {"selection 7 without the blank line", "7\r1,0,1\rY",
       decimal_screen("7", "1,0,1", " 6.626881E+08", "277FD140"), day1_paper, 0},
      {"entry 277FD340 prints on any other key", "2\r277FD340\rx",
       hex_screen("277FD340", "JULIAN DAY: 1  HOURS: 0  MINUTES: 9 "),
       "277FD340 HEX TIME is  1 JULIAN DAY,  0 HOURS,  9 MINUTES\r\n", 0},
      // Exact whole minutes show their own minute, on the screen and on paper.
      {"entry 277E828C is 00:13", "2\r277E828C\ry",
       hex_screen("277E828C", "JULIAN DAY: 0  HOURS: 0  MINUTES: 13 "),
       "277E828C HEX TIME is  0 JULIAN DAY,  0 HOURS,  13 MINUTES\r\n", 0},
      {"entry 277E8DCC is 01:01", "2\r277E8DCC\ry",
       hex_screen("277E8DCC", "JULIAN DAY: 0  HOURS: 1  MINUTES: 1 "),
       "277E8DCC HEX TIME is  0 JULIAN DAY,  1 HOURS,  1 MINUTES\r\n", 0},
      {"entry in lower case", "2\r277e7f80\rn",
       hex_screen("277e7f80", "JULIAN DAY: 0  HOURS: 0  MINUTES: 0 "), "", 0},
      {"entry 2A000000 prints on Enter", "2\r2A000000\r\r",
       hex_screen("2A000000", "JULIAN DAY: 486  HOURS: 14  MINUTES: 11 "),
       "2A000000 HEX TIME is  486 JULIAN DAY,  14 HOURS,  11 MINUTES\r\n", 0},
      {"FFFF reads as -1", "2\rFFFF\rn",
       hex_screen("FFFF", "JULIAN DAY:-7670  HOURS: 23  MINUTES: 59 "), "", 0},
      {"an empty entry reads as 0", "2\r\rN",
       hex_screen("", "JULIAN DAY:-7669  HOURS: 0  MINUTES: 0 "), "", 0},
      {"a blank ends the entry", "2\r277E 7F80\rn",
       hex_screen("277E 7F80", "JULIAN DAY:-7669  HOURS: 2  MINUTES: 48 "), "", 0},
      // The total is stored right after the answer, the stamp after the blank
      // line that follows it.
      {"a total beyond Real32", "1\r1E35,0,0\r",
       joined({decimal_questions("1", "1E35,0,0"), {"", error_row("Overflow", "")}}), "", 1},
      {"day 20000 is beyond 32 bits", "1\r20000,0,0\r",
       joined({decimal_questions("1", "20000,0,0"), {"", "", error_row("Overflow", "")}}), "", 1},
      {"input ends at the print-out question", "1\r0,0,0\r",
       joined({decimal_screen("1", "0,0,0", " 6.626016E+08", "277E7F80"),
               {"", error_row("Input past end of file", "line 66 of ")}}),
       "", 1},
      {"input ends at the entry, laid out after label 66", "2\r",
       joined({hex_question(""), {error_row("Input past end of file", "line 66 of ")}}), "", 1},
      {"input ends at the second print-out question", "2\r0\r",
       joined({hex_screen("0", "JULIAN DAY:-7669  HOURS: 0  MINUTES: 0 "),
               {"", error_row("Input past end of file", "line 100 of ")}}),
       "", 1},
  };
  for (const Case& c : cases) {
    // A fresh directory for each case keeps an earlier LPT1 from passing as this run's print-out.
    suite_testing::TempDir dir;
    const std::string keys = c.status == 0 ? c.keys + "3\r" : c.keys;
    const suite_testing::RunResult run = suite_testing::run_program("stampcnv", keys, dir.path());
    EXPECT_EQ(run.status, c.status) << c.name;
    auto screens = suite_testing::transcript_screens(run.out);
    // Two clears before the first menu: the start and the menu pass.
    ASSERT_EQ(screens.size(), c.status == 0 ? 4u : 3u) << c.name;
    // The address in an error row is masked on the actual side to match the fixed XXXX:XXXX of
    // error_row.
    EXPECT_EQ(suite_testing::with_addresses_masked(screens[2]), c.screen) << c.name;
    if (c.status == 0) {
      EXPECT_EQ(screens[3], menu_with("3")) << c.name;
    }
    // A missing printer file reads as empty text, which is how a declined print-out is checked.
    EXPECT_EQ(dir.exists("LPT1") ? dir.read_file("LPT1") : "", c.paper) << c.name;
  }
}

}  // namespace
