// driftfix run with scripted answers: the whole screen of one correction and
// the fatal endings of the divisions, compared as whole rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using Rows = std::vector<std::string>;

// The answers stay text because the same characters serve as keys and as the echo in the expected
// rows: 14.2963 has to come back just as it was typed.
struct Answers {
  std::string mean_motion, days, hours, correction;
};

// Each run gets a fresh directory, so a file left behind would show up in entries(). That check
// stands before the return because the directory object ends with this function.
suite_testing::RunResult run_driftfix(const std::string& keys) {
  suite_testing::TempDir dir;
  suite_testing::RunResult run = suite_testing::run_program("driftfix", keys, dir.path());
  EXPECT_FALSE(run.timed_out);
  EXPECT_TRUE(dir.entries().empty()) << "driftfix writes no file and prints nothing";
  return run;
}

// The \r is the Enter key, so {"1", "1", "12", "-60"} becomes "1\r1\r12\r-60\r".
std::string keys_of(const Answers& a) {
  return a.mean_motion + "\r" + a.days + "\r" + a.hours + "\r" + a.correction + "\r";
}

// The first list is taken by value and extended as a copy, so rows passed by name keep their
// contents and calls can be nested.
Rows joined(Rows first, const Rows& second) {
  first.insert(first.end(), second.begin(), second.end());
  return first;
}

// Kept apart from the questions because a mean motion of 0 fails while the period is formed, with
// just these rows on the screen.
Rows opening_rows(const std::string& mean_motion) {
  return {
      "MEAN MOTION CORRECTOR        by QM4TRV, Orvandale, CA ",
      "",
      "STARTING MEAN MOTION:  " + mean_motion,
  };
}

// The questions as answered, each with the lines before it.
Rows question_rows(const Answers& a, const std::string& period) {
  // The period text brings its own blanks: " 1440 " gives two blanks after the colon and one
  // before "minutes."
  return joined(opening_rows(a.mean_motion),
                {
                    "Orbital period: " + period + "minutes.",
                    "",
                    "Assuming accuracy at beginning of computational period enter",
                    "whole days since period began: " + a.days,
                    "",
                    "Additional hours (rounded) since period",
                    "began...enter 0 if necessary: " + a.hours,
                    "",
                    "Enter TOTAL PROGRAM correction in seconds.",
                    "If prediction is early, use + correction: ? " + a.correction,
                });
}

// The address in a fatal row is masked, so the comparison covers the message and module name but
// not the place in the program.
Rows masked_rows(const std::string& out) {
  return suite_testing::with_addresses_masked(suite_testing::last_screen(out));
}

TEST(Driftfix, ShowsTheCorrectionAndEndsWithoutAPause) {
  // Ten days at 14.2963 orbits a day make 142.963 orbits. 30 seconds over these is about .20984
  // seconds or .0034974 minutes per orbit, and 1440 / 100.72886 gives 14.2958.
  const Answers answers{"14.2963", "10", "0", "30"};
  const suite_testing::RunResult run = run_driftfix(keys_of(answers));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(masked_rows(run.out),
            joined(question_rows(answers, " 100.7253625063828 "),
                   {
                       "Total seconds correction per orbit:        .2098445052216308 ",
                       "Minutes per orbit correction:  3.497408420360513D-03 ",
                       "Corrected minutes per orbit:  100.7288599148031 ",
                       "",
                       "NEW MEAN MOTION               14.29580362",
                       "",
                       "  Change epoch to agree with latest observation and maintain record of",
                       "  remaining error, if any, in preparation for next correction period.",
                   }));
  EXPECT_EQ(suite_testing::transcript_screens(run.out).size(), 2u) << "one clear at the start";
}

TEST(Driftfix, ShowsASmallNewMeanMotionWithItsLeadingBlank) {
  // One day and 12 hours at one orbit a day is 1.5 orbits, so -60 seconds becomes -40 per orbit.
  // The period drops from 1440 to 1439.3333 minutes, and 1440 / 1439.3333 is 1.00046318.
  const suite_testing::RunResult run = run_driftfix(keys_of({"1", "1", "12", "-60"}));
  EXPECT_EQ(run.status, 0);
  const Rows rows = masked_rows(run.out);
  ASSERT_GE(rows.size(), 4u);
  // The result is fourth from the end, before an empty row and two rows of advice. It has one
  // digit less than 14.29580362, hence 16 blanks here and 15 there.
  EXPECT_EQ(rows[rows.size() - 4], "NEW MEAN MOTION" + std::string(16, ' ') + "1.00046318");
}

// A failing division ends the program right after the rows shown so far.
TEST(Driftfix, EndsWithTheErrorOfAFailingDivision) {
  // Zero divided by zero reports Overflow, while the 5 in the next case over the same zero reports
  // a division by zero.
  const Answers no_time_no_correction{"1", "0", "0", "0"};
  const Answers no_time{"1", "0", "0", "5"};
  const Answers hours_cancelling_days{"1", "1", "-24", "5"};
  // One orbit in one day takes the whole -86400 seconds, which is -1440 minutes. Added to the
  // period of 1440 it leaves 0, so the last division fails after three more rows are shown.
  const Answers correction_cancelling_period{"1", "1", "0", "-86400"};
  const struct {
    const char* name;
    std::string keys;
    Rows shown;
    const char* message;
  } cases[] = {
      {"no mean motion", "0\r", opening_rows("0"), "Division by zero"},
      {"no time and no correction", keys_of(no_time_no_correction),
       question_rows(no_time_no_correction, " 1440 "), "Overflow"},
      {"no time", keys_of(no_time), question_rows(no_time, " 1440 "), "Division by zero"},
      {"hours cancelling the days", keys_of(hours_cancelling_days),
       question_rows(hours_cancelling_days, " 1440 "), "Division by zero"},
      {"a correction cancelling the period", keys_of(correction_cancelling_period),
       joined(question_rows(correction_cancelling_period, " 1440 "),
              {
                  "Total seconds correction per orbit:       -86400 ",
                  "Minutes per orbit correction: -1440 ",
                  "Corrected minutes per orbit:  0 ",
              }),
       "Division by zero"},
  };
  for (const auto& c : cases) {
    const suite_testing::RunResult run = run_driftfix(c.keys);
    EXPECT_EQ(run.status, 1) << c.name;
    // The error text is preceded by an empty row, and nothing may follow it.
    EXPECT_EQ(
        masked_rows(run.out),
        joined(c.shown, {"", std::string(c.message) + " in module DRIFTFIX at address XXXX:XXXX"}))
        << c.name;
  }
}

}  // namespace
