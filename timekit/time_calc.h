// The arithmetic of the time calculator: every quantity is stored the way the
// screens print it, one rounding per store, so the shown seconds keep the
// small Real32 errors a user of the calculator sees. Each function is one step
// of a screen, so the screen can run it after the lines that come before it.
#pragma once

#include "console/core/types.h"

namespace timekit {

using console::Real32;
using console::Real64;

// A period in hours, minutes and seconds, as typed or as broken down.
struct Period {
  Real32 hours;
  Real32 minutes;
  Real32 seconds;
};

// The seconds of a period: hours and minutes are stored as seconds, then
// both are added to the seconds before the one rounding.
Real32 total_seconds(const Period& period);
Real32 hours_of(Real32 seconds);
// Both steps at once: the decimal hours of a period.
Real32 decimal_hours(const Period& period);

// The grand total and the difference of two periods' decimal hours.
Real32 sum_of(Real32 first_hours, Real32 second_hours);
Real32 difference_of(Real32 first_hours, Real32 second_hours);

// Whole hours, whole minutes (both by floor) and the seconds left of x hours.
Period break_down(Real32 decimal_hours);

// The minutes one mean-anomaly unit takes at a number of orbits per day; ends
// with "Division by zero" for 0 orbits per day.
Real32 minutes_per_unit(Real32 orbits_per_day);

// Those minutes as whole minutes (by floor) and the seconds of the rest.
struct UnitTime {
  Real32 whole_minutes;
  Real32 seconds;
};
UnitTime unit_time(Real32 minutes_per_unit);

// The hours a mode period of a number of MA units lasts, and those hours as
// whole hours, whole minutes (both by floor) and seconds.
Real32 mode_hours(Real32 ma_units, Real32 minutes_per_unit);
Period mode_period(Real32 mode_hours);

// The orbit number of an observed event: the typed day number becomes a day
// count first; the true orbit follows from the event's seconds into that day
// and its MA; the published number the predictor programs take is 3 more.
Real32 day_count(Real32 day);
Real64 true_orbit(Real32 seconds, Real32 day_count, Real32 ma);
Real32 nasa_orbit(Real64 true_orbit);

}  // namespace timekit
