#include "timekit/time_calc.h"

#include <gtest/gtest.h>

#include "console/run_error.h"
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
  const Case cases[] = {
      {{1, 30, 0}, 5400, 1.5f},
      {{0, 0, 1}, 1, static_cast<Real32>(1.0 / 3600)},
      {{0, 90, 0}, 5400, 1.5f},  // minutes over 59 are used as typed
      {{2, 45, 30}, 9930, 2.7583334445953369f},
      {{-1, 0.5f, 0}, -3570, static_cast<Real32>(-3570.0 / 3600)},
  };
  for (const Case& c : cases) {
    const DecimalHours result = decimal_hours(c.period);
    EXPECT_EQ(result.total_seconds, c.total_seconds) << c.period.hours << ":" << c.period.minutes;
    EXPECT_EQ(result.hours, c.hours) << c.period.hours << ":" << c.period.minutes;
  }
}

TEST(DecimalHours, AddsBothProductsBeforeTheOneRounding) {
  // Above 2^25 a Real32 holds multiples of 4: 33555600 + 30 - 1.5 rounds once to
  // 33555628, but storing 33555630 first (as 33555632) would give 33555632.
  EXPECT_EQ(decimal_hours({9321, 0.5f, -1.5f}).total_seconds, 33555628.0f);
}

TEST(DecimalHours, HoursBeyondRangeOverflow) {
  EXPECT_EQ(error_number_of([] { decimal_hours({1e35f, 0, 0}); }), console::err::overflow);
}

TEST(PeriodArithmetic, GrandTotalAndDifference) {
  const Real32 first = decimal_hours({1, 30, 0}).hours;
  const Real32 second = decimal_hours({2, 45, 30}).hours;
  EXPECT_EQ(sum_of(first, second), 4.2583332061767578f);
  EXPECT_EQ(sum_of(decimal_hours({23, 59, 59}).hours, decimal_hours({0, 0, 1}).hours), 24.0f);
  EXPECT_EQ(difference_of(decimal_hours({1, 0, 0}).hours, decimal_hours({2, 30, 0}).hours), -1.5f);
}

TEST(BreakDown, WholeHoursAndMinutesByFloor) {
  struct Case {
    Real32 decimal_hours;
    Period expected;
  };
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
    MaUnitTime expected;
  };
  const Case cases[] = {
      {2, {2.8125f, 2, 48.75f}},
      {1, {5.625f, 5, 37.5f}},
      {2.0966f, {2.682915210723877f, 2, 40.97491455078125f}},
      {-2, {-2.8125f, -3, 11.25f}},  // floor goes to the next lower whole minute
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbits_per_day);
    const MaUnitTime result = ma_unit_time(c.orbits_per_day);
    EXPECT_EQ(result.minutes_per_unit, c.expected.minutes_per_unit);
    EXPECT_EQ(result.whole_minutes, c.expected.whole_minutes);
    EXPECT_EQ(result.seconds, c.expected.seconds);
  }
}

TEST(MaUnitTime, ZeroOrbitsPerDayIsDivisionByZero) {
  EXPECT_EQ(error_number_of([] { ma_unit_time(0); }), console::err::division_by_zero);
  EXPECT_EQ(error_number_of([] { ma_unit_time(-0.0f); }), console::err::division_by_zero);
}

TEST(ModePeriod, HoursMinutesSecondsOfAPeriod) {
  struct Case {
    Real32 orbits_per_day;
    Real32 ma_units;
    Period expected;
  };
  const Case cases[] = {
      {2, 128, {6, 0, 0}},
      {1, 256, {24, 0, 0}},
      {2.0966f, 100, {4, 28, 17.490692138671875f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.orbits_per_day);
    expect_period(mode_period(c.ma_units, ma_unit_time(c.orbits_per_day).minutes_per_unit),
                  c.expected);
  }
}

TEST(ModePeriod, PeriodBeyondRangeOverflows) {
  const Real32 minutes_per_unit = ma_unit_time(1e-35f).minutes_per_unit;
  EXPECT_EQ(error_number_of([&] { mode_period(100000, minutes_per_unit); }),
            console::err::overflow);
}

TEST(OrbitNumber, TrueAndPublishedOrbit) {
  struct Case {
    Event event;
    Real64 true_orbit;
    Real32 nasa_orbit;
  };
  const Case cases[] = {
      {{{12, 0, 0}, 100, 128}, 2159.93798828125, 2162.93798828125f},
      {{{0, 0, 0}, 1, 0}, 1951.787109375, 1954.787109375f},
      // the day fraction of 23:59:59 is lost: the Real32 day count rounds to 1096
      {{{23, 59, 59}, 365, 255}, 2716.193603515625, 2719.193603515625f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event.day);
    const OrbitNumber result = orbit_number(c.event);
    EXPECT_EQ(result.true_orbit, c.true_orbit);
    EXPECT_EQ(result.nasa_orbit, c.nasa_orbit);
  }
}

TEST(OrbitNumber, TrueOrbitKeepsTheMaFractionInReal64) {
  // 0.1/256 orbit below o needs more digits than a Real32 near 1951 holds.
  EXPECT_EQ(orbit_number({{0, 0, 0}, 1, 0.1f}).true_orbit, 1951.787109375 - double{0.1f} / 256);
}

}  // namespace
}  // namespace timekit
