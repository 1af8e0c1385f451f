#include "stampcnv/stamp_calc.h"

#include "console/core/arith.h"
#include "console/core/number_grammar.h"

namespace stampcnv {

namespace {

using console::store_real32;

constexpr std::int64_t kSecondsPerDay = 86400;
constexpr std::int64_t kSecondsPerHour = 3600;
constexpr std::int64_t kSecondsPerMinute = 60;
// The count at day 0, 277E7F80 hex; exact in a Real32.
constexpr std::int64_t kDayZeroCount = 662601600;
static_assert(static_cast<std::int64_t>(static_cast<Real32>(kDayZeroCount)) == kDayZeroCount);

// The quotient rounded down, so a negative count falls on the earlier day.
std::int64_t floor_divide(std::int64_t a, std::int64_t b) {
  const std::int64_t quotient = a / b;
  return quotient * b > a ? quotient - 1 : quotient;
}

}  // namespace

Real32 total_seconds(Real32 day, Real32 hours, Real32 minutes) {
  return store_real32(double{day} * kSecondsPerDay + double{hours} * kSecondsPerHour +
                      double{minutes} * kSecondsPerMinute);
}

Real32 stamp_of(Real32 total) {
  return store_real32(double{total} + kDayZeroCount);
}

Text hex_text(std::int32_t value) {
  static constexpr char kDigits[] = "0123456789ABCDEF";
  auto bits = static_cast<std::uint32_t>(value);
  Text reversed;
  do {
    reversed += kDigits[bits % 16];
    bits /= 16;
  } while (bits != 0);
  return Text(reversed.rbegin(), reversed.rend());
}

std::int64_t seconds_after_day_zero(const Text& hex_digits) {
  // The value is a 16- or 32-bit integer, so the difference is exact.
  return static_cast<std::int64_t>(console::hex_value(hex_digits)) - kDayZeroCount;
}

DayTime day_time_of(std::int64_t seconds) {
  const std::int64_t day = floor_divide(seconds, kSecondsPerDay);
  const std::int64_t into_day = seconds - day * kSecondsPerDay;
  const std::int64_t hours = into_day / kSecondsPerHour;
  const std::int64_t minutes = into_day % kSecondsPerHour / kSecondsPerMinute;
  return {static_cast<Real64>(day), static_cast<Real64>(hours), static_cast<Real64>(minutes)};
}

}  // namespace stampcnv
