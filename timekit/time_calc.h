// The arithmetic of the time calculator: every quantity is stored the way the
// screens print it, one rounding per store, so the shown seconds keep the
// small Real32 errors a user of the calculator sees.
#pragma once

#include "console/types.h"

namespace timekit {

using console::Real32;
using console::Real64;

// A period in hours, minutes and seconds, as typed or as broken down.
struct Period {
  Real32 hours;
  Real32 minutes;
  Real32 seconds;
};

// A period as total seconds and as decimal hours.
struct DecimalHours {
  Real32 total_seconds;
  Real32 hours;
};

DecimalHours decimal_hours(const Period& period);

// The grand total and the difference of two periods' decimal hours.
Real32 sum_of(Real32 first_hours, Real32 second_hours);
Real32 difference_of(Real32 first_hours, Real32 second_hours);

// Whole hours, whole minutes (both by floor) and the seconds left of x hours.
Period break_down(Real32 decimal_hours);

// The time one mean-anomaly unit takes at a number of orbits per day.
struct MaUnitTime {
  Real32 minutes_per_unit;  // kept: the mode period is computed from it
  Real32 whole_minutes;
  Real32 seconds;
};

// Ends with "Division by zero" for 0 orbits per day.
MaUnitTime ma_unit_time(Real32 orbits_per_day);

// How long a mode period of a number of MA units lasts.
Period mode_period(Real32 ma_units, Real32 minutes_per_unit);

// What an observed event gives: the typed time of day, day number and MA.
struct Event {
  Period utc;
  Real32 day;
  Real32 ma;
};

struct OrbitNumber {
  Real64 true_orbit;
  Real32 nasa_orbit;  // the published number the predictor programs take
};

OrbitNumber orbit_number(const Event& event);

}  // namespace timekit
