/*
 * Converts between hours, minutes and seconds and decimal hours, and derives mean-anomaly times
 * and orbit numbers. The functions share no state; results travel through arguments, as from
 * minutes_per_unit to mode_hours to mode_period, or from day_count to true_orbit to nasa_orbit.
 * Sums and products are worked out in double and rounded only where they pass through a store
 * function, so moving, adding or merging a store can change the last digits shown.
 */
#include "timekit/time_calc.h"

#include "console/core/arith.h"

namespace timekit {

using console::store_real32;
using console::store_real64;
using console::whole_part;

namespace {

constexpr Real32 kSecondsPerHour = 3600;
constexpr Real32 kMinutesPerHour = 60;
constexpr Real32 kSecondsPerMinute = 60;
constexpr Real32 kHoursPerDay = 24;
constexpr Real32 kMaUnitsPerOrbit = 256;
constexpr Real32 kDayOffset = 730;
constexpr Real64 kEpochDays = 199.75495374;
constexpr Real64 kOrbitPeriodDays = 0.4768731892108917236328125;  // the Real32 nearest 0.4768732
// The comparison is exact, so a mistyped digit that changes the constant stops the build.
static_assert(kOrbitPeriodDays == Real64{0.4768732f});
constexpr Real64 kOrbitOffset = 3;  // published orbit number minus the true one

}  // namespace

Real32 total_seconds(const Period& period) {
  // Each product is stored by itself, so a huge hour count overflows here even if the later
  // division would bring it back into range.
  const Real32 hour_seconds = store_real32(double{period.hours} * kSecondsPerHour);
  const Real32 minute_seconds = store_real32(double{period.minutes} * kSecondsPerMinute);
  return store_real32(double{hour_seconds} + minute_seconds + period.seconds);
}

Real32 hours_of(Real32 seconds) {
  return store_real32(double{seconds} / kSecondsPerHour);
}

Real32 decimal_hours(const Period& period) {
  return hours_of(total_seconds(period));
}

Real32 sum_of(Real32 first_hours, Real32 second_hours) {
  return store_real32(double{first_hours} + second_hours);
}

Real32 difference_of(Real32 first_hours, Real32 second_hours) {
  return store_real32(double{first_hours} - second_hours);
}

Period break_down(Real32 decimal_hours) {
  const double x = decimal_hours;
  const Real32 fraction = store_real32(x - whole_part(x));
  const Real32 hours = store_real32(x - fraction);
  const Real32 minutes_with_fraction = store_real32(double{fraction} * kMinutesPerHour);
  const Real32 minute_fraction =
      store_real32(double{minutes_with_fraction} - whole_part(minutes_with_fraction));
  const Real32 minutes = store_real32(double{minutes_with_fraction} - minute_fraction);
  const Real32 seconds = store_real32(double{minute_fraction} * kSecondsPerMinute);
  return {hours, minutes, seconds};
}

// For 2 orbits per day this is 24 / (2 * 256) = 0.046875 hours, or 2.8125 minutes.
Real32 minutes_per_unit(Real32 orbits_per_day) {
  // The division comes first, then the product with 60, all in one store.
  return store_real32(console::divide(kHoursPerDay, double{orbits_per_day} * kMaUnitsPerOrbit) *
                      kMinutesPerHour);
}

UnitTime unit_time(Real32 minutes_per_unit) {
  const Real32 whole_minutes = store_real32(whole_part(minutes_per_unit));
  const Real32 fraction = store_real32(double{minutes_per_unit} - whole_minutes);
  const Real32 seconds = store_real32(double{fraction} * kSecondsPerMinute);
  return {whole_minutes, seconds};
}

Real32 mode_hours(Real32 ma_units, Real32 minutes_per_unit) {
  return store_real32(double{ma_units} * minutes_per_unit / kMinutesPerHour);
}

// Not interchangeable with break_down: the fraction of a minute is not stored before it is
// multiplied by 60, so the seconds are rounded once instead of twice.
Period mode_period(Real32 mode_hours) {
  const Real32 whole_hours = store_real32(whole_part(mode_hours));
  const Real32 hour_fraction = store_real32(double{mode_hours} - whole_hours);
  const Real32 minutes_with_fraction = store_real32(double{hour_fraction} * kMinutesPerHour);
  const Real32 whole_minutes = store_real32(whole_part(minutes_with_fraction));
  const Real32 seconds =
      store_real32((double{minutes_with_fraction} - whole_minutes) * kSecondsPerMinute);
  return {whole_hours, whole_minutes, seconds};
}

Real32 day_count(Real32 day) {
  return store_real32(double{day} + kDayOffset);
}

Real64 true_orbit(Real32 seconds, Real32 day_count, Real32 ma) {
  const Real32 hours = hours_of(seconds);
  const Real32 days = store_real32(double{hours} / kHoursPerDay + day_count);
  const Real32 orbits = store_real32((double{days} + kEpochDays) / kOrbitPeriodDays);
  // Only orbits has been rounded to Real32; the MA share is taken off in double, so even a small
  // one survives in the result.
  return store_real64(orbits - double{ma} / kMaUnitsPerOrbit);
}

Real32 nasa_orbit(Real64 true_orbit) {
  return store_real32(true_orbit + kOrbitOffset);
}

}  // namespace timekit
