/*
 * Checks the time arithmetic against exact expected values. EXPECT_EQ allows no tolerance, so a
 * rounding that is added, dropped or moved makes a case fail even if the result is off by one last
 * digit. Most cases chain the functions, passing the stored result of one to the next, so an early
 * change also shows in later results. Inputs that must fail run inside error_number_of, whose
 * result is compared with the console's error numbers.
 */
#include "timekit/time_calc.h"

#include <gtest/gtest.h>

#include "console/core/run_error.h"
#include "tests/support/error_number.h"

namespace timekit {
namespace {

using suite_testing::error_number_of;

void expect_period(const Period& actual, const Period& expected) {
  EXPECT_EQ(actual.hours, expected.hours);
  EXPECT_EQ(actual.minutes, expected.minutes);
  EXPECT_EQ(actual.seconds, expected.seconds);
}

TEST(DecimalHours, StoresTotalSecondsThenHours) {
  struct Case {
    Period period;
    Real32 total_seconds;
    Real32 hours;
  };
  // The expected hours are divided in double and then cast, the same single rounding hours_of
  // makes. In the last case each field keeps its own sign: -3600 + 30 = -3570 seconds.
  const Case cases[] = {
      {{1, 30, 0}, 5400, 1.5f},
      {{0, 0, 1}, 1, static_cast<Real32>(1.0 / 3600)},
      {{0, 90, 0}, 5400, 1.5f},  // minutes over 59 are used as typed
      {{2, 45, 30}, 9930, 2.7583334445953369f},
      {{-1, 0.5f, 0}, -3570, static_cast<Real32>(-3570.0 / 3600)},
  };
  for (const Case& c : cases) {
    const Real32 seconds = total_seconds(c.period);
    EXPECT_EQ(seconds, c.total_seconds) << c.period.hours << ":" << c.period.minutes;
    EXPECT_EQ(hours_of(seconds), c.hours) << c.period.hours << ":" << c.period.minutes;
    EXPECT_EQ(decimal_hours(c.period), c.hours) << c.period.hours << ":" << c.period.minutes;
  }
}

TEST(DecimalHours, AddsBothProductsBeforeTheOneRounding) {
  // Above 2^25 a Real32 holds multiples of 4: 33555600 + 30 - 1.5 rounds once to
  // 33555628, but storing 33555630 first (as 33555632) would give 33555632.
  EXPECT_EQ(total_seconds({9321, 0.5f, -1.5f}), 33555628.0f);
}

TEST(DecimalHours, HoursBeyondRangeOverflow) {
  // 1e35 * 3600 is 3.6e38, just above the largest Real32 of about 3.4e38, so the product for the
  // hours already overflows.
  EXPECT_EQ(error_number_of([] { decimal_hours({1e35f, 0, 0}); }), console::err::overflow);
}

TEST(PeriodArithmetic, GrandTotalAndDifference) {
  EXPECT_EQ(sum_of(decimal_hours({1, 30, 0}), decimal_hours({2, 45, 30})), 4.2583332061767578f);
  // 86399 / 3600 and 1 / 3600 are both rounded when stored, yet their sum rounds to exactly 24.
  EXPECT_EQ(sum_of(decimal_hours({23, 59, 59}), decimal_hours({0, 0, 1})), 24.0f);
  // A longer second period gives a negative result, not zero or an absolute value.
  EXPECT_EQ(difference_of(decimal_hours({1, 0, 0}), decimal_hours({2, 30, 0})), -1.5f);
}

TEST(BreakDown, WholeHoursAndMinutesByFloor) {
  struct Case {
    Real32 decimal_hours;
    Period expected;
  };
  // The odd seconds are correct results, not noise to tidy up. The Real32 nearest 1.1 is slightly
  // larger than 1.1, so its fraction gives 6.0000014 minutes, and the part over 6 becomes
  // 0.0000858 seconds.
  const Case cases[] = {
      {4.2583332061767578f, {4, 15, 29.999542236328125f}},  // ADDHOURS 1:30:00 + 2:45:30
      {24, {24, 0, 0}},
      {-1.5f, {-2, 30, 0}},
      {1.5f, {1, 30, 0}},
      {2.75f, {2, 45, 0}},
      {1.1f, {1, 6, 8.58306884765625e-05f}},
      {12.345f, {12, 20, 42.00096130371094f}},
      {0, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.decimal_hours);
    expect_period(break_down(c.decimal_hours), c.expected);
  }
}

TEST(MaUnitTime, MinutesAndSecondsPerUnit) {
  struct Case {
    Real32 orbits_per_day;
    Real32 minutes_per_unit;
    UnitTime expected;
  };
  // One orbit per day makes 1440 / 256 = 5.625 minutes a unit. For -2 the floor of -2.8125 is -3,
  // and the remaining 0.1875 minutes are 11.25 seconds, so the seconds stay positive.
  const Case cases[] = {
      {2, 2.8125f, {2, 48.75f}},
      {1, 5.625f, {5, 37.5f}},
      {2.0966f, 2.682915210723877f, {2, 40.97491455078125f}},
      {-2, -2.8125f, {-3, 11.25f}},  // floor goes to the next lower whole minute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbits_per_day);
    const Real32 minutes = minutes_per_unit(c.orbits_per_day);
    EXPECT_EQ(minutes, c.minutes_per_unit);
    const UnitTime result = unit_time(minutes);
    EXPECT_EQ(result.whole_minutes, c.expected.whole_minutes);
    EXPECT_EQ(result.seconds, c.expected.seconds);
  }
}

TEST(MaUnitTime, ZeroOrbitsPerDayIsDivisionByZero) {
  EXPECT_EQ(error_number_of([] { minutes_per_unit(0); }), console::err::division_by_zero);
  // Negative zero compares equal to zero and must end in the same error, not in an infinite
  // result.
  EXPECT_EQ(error_number_of([] { minutes_per_unit(-0.0f); }), console::err::division_by_zero);
}

TEST(ModePeriod, HoursMinutesSecondsOfAPeriod) {
  struct Case {
    Real32 orbits_per_day;
    Real32 ma_units;
    Period expected;
  };
  // At 2 orbits per day, 128 units last 128 * 2.8125 = 360 minutes, or 6 hours; at 1 orbit per
  // day, 256 units are one whole orbit and last 24 hours.
  const Case cases[] = {
      {2, 128, {6, 0, 0}},
      {1, 256, {24, 0, 0}},
      {2.0966f, 100, {4, 28, 17.490692138671875f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbits_per_day);
    expect_period(mode_period(mode_hours(c.ma_units, minutes_per_unit(c.orbits_per_day))),
                  c.expected);
  }
}

TEST(ModePeriod, PeriodBeyondRangeOverflows) {
  // 5.625 / 1e-35 is about 5.6e35 and still fits a Real32, so this call succeeds. The error comes
  // from mode_hours, where 100000 units would last about 9.4e38 hours.
  const Real32 minutes = minutes_per_unit(1e-35f);
  EXPECT_EQ(error_number_of([&] { mode_hours(100000, minutes); }), console::err::overflow);
}

TEST(OrbitNumber, TrueAndPublishedOrbit) {
  struct Case {
    Period utc;
    Real32 day;
    Real32 ma;
    Real64 true_orbit;
    Real32 nasa_orbit;
  };
  // The MA of 0 in the second case takes nothing off, which shows the orbit as stored from the day
  // count alone; 128 takes off half an orbit and 255 almost a whole one.
  const Case cases[] = {
      {{12, 0, 0}, 100, 128, 2159.93798828125, 2162.93798828125f},
      {{0, 0, 0}, 1, 0, 1951.787109375, 1954.787109375f},
      // the day fraction of 23:59:59 is lost: the Real32 day count rounds to 1096
      {{23, 59, 59}, 365, 255, 2716.193603515625, 2719.193603515625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    const Real64 orbit = true_orbit(total_seconds(c.utc), day_count(c.day), c.ma);
    EXPECT_EQ(orbit, c.true_orbit);
    EXPECT_EQ(nasa_orbit(orbit), c.nasa_orbit);
  }
}

// Near 1951 neighbouring Real32 values lie 1/8192 apart, about 0.00012. The share taken off here
// is about 0.00039, so storing the difference as a Real32 would round it to a whole number of
// those steps.
TEST(OrbitNumber, TrueOrbitKeepsTheMaFractionInReal64) {
  // 0.1/256 orbit below o needs more digits than a Real32 near 1951 holds.
  EXPECT_EQ(true_orbit(0, day_count(1), 0.1f), 1951.787109375 - double{0.1f} / 256);
}

}  // namespace
}  // namespace timekit
