// Satellite clock counts: seconds since 1970-01-01 00:00 written in
// hexadecimal, against a day of 1991 with hours and minutes. Day n is n whole
// days after 1990-12-31 00:00, the count 277E7F80 hex.
#pragma once

#include <cstdint>

#include "console/types.h"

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

// A count written in hex (the digits after "&H") less the count at day 0.
Real64 seconds_after_day_zero(const Text& hex_digits);

// The seconds after day 0 as days, the hours into the day and the minutes into
// the hour, each with its fraction; the whole parts are what the user reads.
struct DayTime {
  Real64 days;
  Real64 hours_of_day;
  Real64 minutes_of_hour;
};
DayTime day_time_of(Real64 difference);

}  // namespace stampcnv
