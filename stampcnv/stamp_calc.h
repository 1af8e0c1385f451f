// Satellite clock counts: seconds since 1970-01-01 00:00 written in
// hexadecimal, against a day of 1991 with hours and minutes. Day n is n whole
// days after 1990-12-31 00:00, the count 277E7F80 hex.
#pragma once

#include <cstdint>

#include "console/core/types.h"

namespace stampcnv {

using console::Real32;
using console::Real64;
using console::Text;

// The seconds of the day number, hours and minutes, stored as a Real32.
Real32 total_seconds(Real32 day, Real32 hours, Real32 minutes);

// The clock count of a total: total plus the count at day 0, stored as a
// Real32 (so counts near 2^29 and above are multiples of 64 seconds).
Real32 stamp_of(Real32 total);

// The 32-bit two's-complement pattern in upper-case hex without leading zeros.
Text hex_text(std::int32_t value);

// A count written in hex (the digits after "&H") less the count at day 0:
// whole seconds, negative before day 0.
std::int64_t seconds_after_day_zero(const Text& hex_digits);

// The day, the hour of that day and the minute of that hour that hold a
// number of seconds after day 0. They are taken from the whole seconds by
// floor division, so every whole-minute count shows its exact minute, and a
// count before day 0 gives the earlier day with its hours and minutes.
struct DayTime {
  Real64 day;
  Real64 hours;
  Real64 minutes;
};
DayTime day_time_of(std::int64_t seconds);

}  // namespace stampcnv
