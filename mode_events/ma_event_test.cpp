#include "mode_events/ma_event.h"

#include <gtest/gtest.h>

#include <ostream>

#include "console/core/run_error.h"

namespace mode_events {

void PrintTo(const MaEventTime& t, std::ostream* os) {
  *os << "{orbit " << t.orbit_shown << ", day " << t.day << ", " << t.utc_hours << " h "
      << t.minutes << " min " << t.seconds << " s, local " << t.local_hours << " h}";
}

namespace {

MaEventTime predict(Real64 orbit, Real64 ma_count, Real64 stored_correction, Real64 zone_code) {
  return predict_ma_event(orbit, ma_count, working_correction_of(stored_correction), zone_code);
}

struct Example {
  Real64 orbit, ma_count, stored_correction, zone_code;
  MaEventTime expected;
};

// The published worked examples, covering minutes shown as -1, a local sum of
// exactly 24 left alone, and an event before the day origin (floor, not truncation).
TEST(PredictMaEvent, MatchesWorkedExamples) {
  const Example examples[] = {
      {2000, 165, -7, 16, {2000, 22, 20, 48, 11, 12}},
      {2000, 35, -7, 16, {2000, 22, 15, -1, 28, 7}},
      {2500, 190, -7, 16, {2500, 261, 8, 23, 57, 24}},
      {421, 0, 0, 16, {421, -731, 13, 50, 31, 5}},
      {2000, 0, 10, 17, {2000, 22, 13, 25, 52, 6}},
  };
  for (const Example& e : examples) {
    EXPECT_EQ(predict(e.orbit, e.ma_count, e.stored_correction, e.zone_code), e.expected)
        << "orbit " << e.orbit << " MA " << e.ma_count;
  }
}

// UTC 20 h (orbit 2000, MA 165, correction -7) against zone codes the menu never sets.
TEST(PredictMaEvent, AddsAnyZoneCodeAndReducesOnlyOnceAboveTwentyFour) {
  const struct {
    Real64 zone_code, local_hours;
  } cases[] = {{0, 20}, {-21, -1}, {4, 24}, {5, 1}, {40, 36}};
  for (const auto& c : cases) {
    EXPECT_EQ(predict(2000, 165, -7, c.zone_code).local_hours, c.local_hours)
        << "zone code " << c.zone_code;
  }
}

// Counts beyond 0 to 255 and fractional orbits move the event along the orbit
// with no range check: each pair names the same instant.
TEST(PredictMaEvent, MaCountsAndOrbitsOutsideTheUsualRangeShiftTheTime) {
  const MaEventTime reference = predict(2000, 165, -7, 16);
  const struct {
    Real64 orbit, ma_count;
  } same_instant[] = {{1999, 165 + 256}, {2001, 165 - 256}, {2000.5, 165 - 128}};
  for (const auto& c : same_instant) {
    MaEventTime expected = reference;
    expected.orbit_shown = c.orbit;
    EXPECT_EQ(predict(c.orbit, c.ma_count, -7, 16), expected) << "orbit " << c.orbit;
  }
}

TEST(PredictMaEvent, TruncatesSecondsWithoutCarryingIntoTheMinutes) {
  // Here the seconds come to 59.97: whole minutes 30 are shown as 29.
  const MaEventTime t = predict(2001, 193, -7, 16);
  EXPECT_EQ(t.utc_hours, 9);
  EXPECT_EQ(t.minutes, 29);
  EXPECT_EQ(t.seconds, 59);
}

TEST(PredictMaEvent, EndsWithOverflowWhenTheEventTimeLeavesTheRealRange) {
  try {
    predict(1.797e308, 1.7e308, 0, 16);
    FAIL() << "no error raised";
  } catch (const console::ProgramEnding& ending) {
    EXPECT_EQ(ending.kind, console::ProgramEnding::Kind::error);
    EXPECT_EQ(ending.error_number, console::err::overflow);
  }
}

// The shown correction is recomputed in double precision from the working
// one, so a stored value that the subtraction rounds does not come back exact.
TEST(Correction, ShownValueIsRecomputedFromTheWorkingValue) {
  const struct {
    Real64 stored, working, shown;
  } cases[] = {{-7, -52, -7}, {10, -35, 10}, {0.1, -44.9, 0.10000000000000142}};
  for (const auto& c : cases) {
    const Real64 working = working_correction_of(c.stored);
    EXPECT_EQ(working, c.working) << "stored " << c.stored;
    EXPECT_EQ(shown_correction_of(working), c.shown) << "stored " << c.stored;
  }
}

}  // namespace
}  // namespace mode_events
