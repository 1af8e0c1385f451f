// feedz run with scripted keys: the menu, the six operation screens, the
// return to the menu and the fatal endings, compared as whole rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using suite_testing::RunResult;
using Rows = std::vector<std::string>;

const Rows kMenu = {
    "",
    "",
    "TRANSMISSION LINE IMPEDANCE by QM4TRV.  If you like it pass it on.",
    "If you want changes, let me know.  Air-dielectric, factor others. ",
    "",
    "SELECT OPERATION (Entries are in inches and ohms)",
    "  1. Unknown   Z              for parallel wires",
    "  2. Unknown DIAMETER of conductor for parallel wires",
    "  3. Unknown SPACING  of conductor for parallel wires",
    "  4. Unknown   Z              for coaxial cable",
    "  5. Unknown CENTER conductor for coaxial cable",
    "  6. Unknown OUTER  conductor for coaxial cable",
    "",
};

std::string blanks(int count) {
  return std::string(count, ' ');
}

const std::string kMenuPrompt = "    ENTER NUMBER:  ? ";

RunResult run_feedz(const std::string& keys) {
  suite_testing::TempDir dir;
  RunResult run = suite_testing::run_program("feedz", keys, dir.path());
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(dir.entries().empty()) << "feedz writes no file";
  return run;
}

// The rows since the last clear, the error's address shown as XXXX:XXXX once
// its form has been checked.
Rows last_screen_of(const RunResult& run) {
  return suite_testing::with_addresses_masked(suite_testing::last_screen(run.out));
}

Rows joined(std::initializer_list<Rows> parts) {
  Rows all;
  for (const Rows& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

Rows error_rows(const std::string& message, const std::string& place) {
  return {"", message + " in " + place + "module FEEDZ    at address XXXX:XXXX"};
}

// One operation screen as the user answers it, up to its menu-return line.
struct Screen {
  const char* answer;  // the menu answer that selects it
  const char* inputs;  // the two answers, each ended by Enter
  Rows rows;           // from the row after the menu prompt
  int key_wait_label;
};

const Screen kScreens[] = {
    {"1",
     "1\r0.1\r",
     {
         "",
         "Parallel lines and unknown Z:",
         "",
         "Enter spacing in inches: ? 1",
         "",
         "Enter diameter of conductor in inches: ? 0.1",
         "",
         "Z= ",
         "     359.08",
         "",
         "ENTER for menu",
     },
     400},
    {"2",
     "0\r1\r",
     {
         "",
         "Parallel lines and unknown conductor diameter: ",
         "",
         "Enter desired Z (in ohms): ? 0",
         "",
         "Enter spacing of conductors: ? 1",
         "Conductor diameter is: ",
         blanks(21) + "2.00",
         "ENTER for menu",
     },
     410},
    {"3",
     "300\r0.1\r",
     {
         "",
         "Parallel lines and unknown conductor spacing: ",
         "",
         "Enter desired Z (in ohms): ? 300",
         "",
         "Enter diameter of conductors: ? 0.1",
         "Conductor spacing is: ",
         blanks(24) + "0.61",
         "",
         "ENTER for menu",
     },
     430},
    {"4",
     "1\r0.001\r",
     {
         "Coaxial line and unknown Z: ",
         "",
         "Enter ID of outer conductor in inches: ? 1",
         "",
         "Enter OD of inner conductor in inches: ? 0.001",
         "",
         "Z= ",
         "414.00",
         "",
         "Enter for menu",
     },
     450},
    {"5",
     "50\r0.5\r",
     {
         "   Coaxial line and unknown center conductor (OD).",
         "",
         "Enter desired Z (in ohms): ? 50",
         "",
         "Enter ID of outer conductor in inches: ? 0.5",
         "",
         "INNER conductor outside diameter is:",
         blanks(35) + "0.22",
         "",
         "",
         "Enter for menu",
     },
     500},
    {"6",
     "50\r0.2\r",
     {
         "",
         "Coaxial line and unknown outer conductor",
         "",
         "Enter desired Z (in ohms): ? 50",
         "",
         "Enter OD of inner conductor in inches: ? 0.2",
         "",
         "OUTER conductor inside diameter is:",
         blanks(41) + "0.46",
         "",
         "",
         "Enter for menu",
     },
     550},
};

// Input ends at the key wait, so each run ends with the label of its screen.
TEST(FeedzScreens, ShowEachOperationBelowTheMenuLineForLine) {
  for (const Screen& screen : kScreens) {
    const RunResult run = run_feedz(std::string(screen.answer) + "\r" + screen.inputs);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(last_screen_of(run),
              joined({kMenu,
                      {kMenuPrompt + screen.answer},
                      screen.rows,
                      error_rows("Input past end of file",
                                 "line " + std::to_string(screen.key_wait_label) + " of ")}))
        << "menu answer " << screen.answer;
  }
}

TEST(FeedzMenu, ComparesTheAnswerByValueAndFallsToTheFirstScreen) {
  const struct {
    const char* answer;
    const Screen& screen;
    bool blank_first;
  } cases[] = {
      {"2", kScreens[1], false},  {"2.0", kScreens[1], false}, {"02", kScreens[1], false},
      {"9", kScreens[0], true},   {"0", kScreens[0], true},    {"-1", kScreens[0], true},
      {"1.5", kScreens[0], true}, {"6", kScreens[5], false},
  };
  for (const auto& c : cases) {
    const RunResult run = run_feedz(std::string(c.answer) + "\r" + c.screen.inputs);
    const Rows blank = c.blank_first ? Rows{""} : Rows{};
    const Rows rows = last_screen_of(run);
    ASSERT_GT(rows.size(), kMenu.size() + 2) << c.answer;
    EXPECT_EQ(Rows(rows.begin() + kMenu.size(), rows.end() - 2),
              joined({{kMenuPrompt + c.answer}, blank, c.screen.rows}))
        << "menu answer " << c.answer;
  }
}

TEST(FeedzScreens, ShowResultsTooWideForTheFieldInTheOverflowForm) {
  const struct {
    const char* inner_od;
    const char* shown;
  } cases[] = {
      {"0.0001", "552.00"},   // still fits
      {"1E-8", "%1104.00"},   // a fifth integer digit
      {"10", "%-138.00"},     // the sign needs a fourth position
      {"1E-40", "%5520.00"},  // a subnormal inner OD is no error
  };
  for (const auto& c : cases) {
    const Rows rows = last_screen_of(run_feedz(std::string("4\r1\r") + c.inner_od + "\r"));
    ASSERT_GE(rows.size(), 6u);
    EXPECT_EQ(rows[rows.size() - 6], "Z= ") << c.inner_od;
    EXPECT_EQ(rows[rows.size() - 5], c.shown) << c.inner_od;
  }
}

TEST(FeedzMenu, AnyKeyAfterTheResultRedrawsTheMenuOnACleanScreen) {
  const RunResult run = run_feedz("4\r1\r0.001\rx");
  EXPECT_EQ(suite_testing::transcript_screens(run.out).size(), 3u);  // before, first, second
  // Back at the menu no label is in force any more.
  EXPECT_EQ(last_screen_of(run), joined({kMenu,
                                         {kMenuPrompt,
                                          "Input past end of file in module FEEDZ    at address "
                                          "XXXX:XXXX"}}));
  EXPECT_EQ(run.status, 1);
}

// A failing calculation ends the program right after the answer's row, with
// the key-wait label of the screen laid out before its own.
TEST(FeedzErrors, EndTheProgramAfterTheLastAnswer) {
  const struct {
    const char* keys;
    const char* last_answer_row;
    const char* message;
    const char* place;
  } cases[] = {
      {"1\r0\r0.1\r", "Enter diameter of conductor in inches: ? 0.1", "Illegal function call", ""},
      {"1\r1\r0\r", "Enter diameter of conductor in inches: ? 0", "Illegal function call", ""},
      {"2\r-10560\r1\r", "Enter spacing of conductors: ? 1", "Overflow", "line 400 of "},
      {"3\r300\r-1\r", "Enter diameter of conductors: ? -1", "Illegal function call",
       "line 410 of "},
      {"4\r1\r-1\r", "Enter OD of inner conductor in inches: ? -1", "Illegal function call",
       "line 430 of "},
      {"5\r-6000\r1\r", "Enter ID of outer conductor in inches: ? 1", "Overflow", "line 450 of "},
      {"6\r50\r0\r", "Enter OD of inner conductor in inches: ? 0", "Illegal function call",
       "line 500 of "},
  };
  for (const auto& c : cases) {
    const RunResult run = run_feedz(c.keys);
    EXPECT_EQ(run.status, 1) << c.keys;
    const Rows rows = last_screen_of(run);
    ASSERT_GE(rows.size(), 3u);
    EXPECT_EQ(Rows(rows.end() - 3, rows.end()),
              joined({{c.last_answer_row}, error_rows(c.message, c.place)}))
        << c.keys;
  }
}

}  // namespace

// In a terminal the operation screen continues below the menu and scrolls it up;
// any key, also one typed ahead of the menu-return line, brings the menu back.
TEST(FeedzTerminal, ScrollsTheScreenAndReturnsToTheMenuOnAnyKey) {
  suite_testing::TempDir dir;
  suite_testing::PtySession term({"feedz"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("ENTER NUMBER:")) << term.screen_dump();
  term.send("1\r");
  ASSERT_TRUE(term.wait_for_text("Enter spacing in inches: ?")) << term.screen_dump();
  term.send("1\r");
  ASSERT_TRUE(term.wait_for_text("Enter diameter of conductor in inches: ?")) << term.screen_dump();
  term.send("0.1\r");
  ASSERT_TRUE(term.wait_for_text("ENTER for menu")) << term.screen_dump();
  term.settle();
  // 25 rows written and the cursor on the next: the menu's two blank rows scrolled away.
  EXPECT_EQ(term.scrollback(), Rows({"", ""}));
  EXPECT_EQ(term.row(1), kMenu[2]) << term.screen_dump();
  EXPECT_EQ(term.row(21), "     359.08") << term.screen_dump();
  EXPECT_EQ(term.row(23), "ENTER for menu") << term.screen_dump();
  EXPECT_EQ(term.cursor(), (suite_testing::CursorPos{24, 1}));

  // The menu on a cleared screen, waiting for its answer (the terminal's rows
  // come without trailing blanks).
  Rows menu = joined({kMenu, {"    ENTER NUMBER:  ?", ""}});
  menu[3].pop_back();
  const auto menu_shown = [&] {
    const Rows rows = term.rows();
    return Rows(rows.begin(), rows.begin() + menu.size()) == menu;
  };
  term.send("x");
  ASSERT_TRUE(term.wait_until(menu_shown)) << term.screen_dump();

  term.send("4\r1\r0.001\r ");  // the blank is waiting before the result is shown
  ASSERT_TRUE(term.wait_until([&] {
    return term.raw_output().find("Enter for menu") != std::string::npos;
  })) << term.screen_dump();
  ASSERT_TRUE(term.wait_until(menu_shown)) << term.screen_dump();
  EXPECT_TRUE(term.running());
}
