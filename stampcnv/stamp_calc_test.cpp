#include "stampcnv/stamp_calc.h"

#include <gtest/gtest.h>

#include <limits>

namespace stampcnv {
namespace {

TEST(HexText, WritesTheTwosComplementPatternWithoutLeadingZeros) {
  const struct {
    std::int32_t value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {10, "A"},
      {662601600, "277E7F80"},
      {-1, "FFFFFFFF"},
      {std::numeric_limits<std::int32_t>::min(), "80000000"},
      {std::numeric_limits<std::int32_t>::max(), "7FFFFFFF"},
  };
  for (const auto& c : cases) EXPECT_EQ(hex_text(c.value), c.text) << c.value;
}

TEST(StampOf, RoundsTotalAndStampToReal32) {
  const struct {
    Real32 day, hours, minutes;
    Real32 total, stamp;
  } cases[] = {
      {1, 0, 1, 86460, 662688064},  // 662688060 lies nearer this multiple of 64
      // The total is rounded first (a tie, to even), and its sum is a tie again:
      // rounding the exact sum once would give 729734848.
      {777, 0, 7, 67133216, 729734784},
  };
  for (const auto& c : cases) {
    const Real32 total = total_seconds(c.day, c.hours, c.minutes);
    EXPECT_EQ(total, c.total) << c.day;
    EXPECT_EQ(stamp_of(total), c.stamp) << c.day;
  }
}

TEST(DayTimeOf, SplitsTheSecondsAfterDayZero) {
  const struct {
    const char* hex_digits;
    double day, hours, minutes;
  } cases[] = {
      {"277FD340", 1, 0, 9},       {"277E828C", 0, 0, 13},  // exactly 00:13:00
      {"277E8DCC", 0, 1, 1},                                // exactly 01:01:00
      {"0000FFFF", -7670, 23, 59},                          // leading zeros keep the 16-bit reading
      {"", -7669, 0, 0},           {"80000000", -32525, 20, 45},
      {"1277E7F80", 0, 0, 0},  // beyond 8 digits: the low 32 bits
  };
  for (const auto& c : cases) {
    const DayTime time = day_time_of(seconds_after_day_zero(c.hex_digits));
    EXPECT_EQ(time.day, c.day) << c.hex_digits;
    EXPECT_EQ(time.hours, c.hours) << c.hex_digits;
    EXPECT_EQ(time.minutes, c.minutes) << c.hex_digits;
  }
}

// Every whole-minute count, before day 0 too, shows its own day, hour and
// minute, and the seconds of the minute never carry into the next one.
TEST(DayTimeOf, EveryWholeMinuteIsExact) {
  std::int64_t wrong = 0;
  for (std::int64_t day = -400; day < 400; ++day) {
    for (std::int64_t minute = 0; minute < 24 * 60; ++minute) {
      for (const std::int64_t second : {0, 59}) {
        const DayTime time = day_time_of(day * 86400 + minute * 60 + second);
        if (time.day != day || time.hours != minute / 60 || time.minutes != minute % 60) ++wrong;
      }
    }
  }
  EXPECT_EQ(wrong, 0);
}

}  // namespace
}  // namespace stampcnv
