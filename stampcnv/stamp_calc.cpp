#include "stampcnv/stamp_calc.h"

#include "console/arith.h"
#include "console/number_grammar.h"

namespace stampcnv {

namespace {

using console::store_real32;
using console::store_real64;
using console::whole_part;

constexpr Real64 kSecondsPerDay = 86400;
constexpr Real32 kSecondsPerHour = 3600;
constexpr Real32 kSecondsPerMinute = 60;
constexpr Real32 kDayZeroCount = 662601600;  // exact in a Real32
constexpr char kDayZeroHex[] = "277e7f80";
constexpr Real64 kHoursPerDay = 24;
constexpr Real64 kMinutesPerHour = 60;

}  // namespace

Real32 total_seconds(Real32 day, Real32 hours, Real32 minutes) {
  return store_real32(day * kSecondsPerDay + double{hours} * kSecondsPerHour +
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

Real64 seconds_after_day_zero(const Text& hex_digits) {
  const Real64 entry_value = console::hex_value(hex_digits);
  const Real64 base_value = console::hex_value(kDayZeroHex);
  return store_real64(entry_value - base_value);
}

DayTime day_time_of(Real64 difference) {
  DayTime time{};
  time.days = store_real64(console::divide(difference, kSecondsPerDay));
  time.hours_of_day = store_real64(kHoursPerDay * (time.days - whole_part(time.days)));
  time.minutes_of_hour =
      store_real64(kMinutesPerHour * (time.hours_of_day - whole_part(time.hours_of_day)));
  return time;
}

}  // namespace stampcnv
