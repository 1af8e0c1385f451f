#include "timekit/time_calc.h"

#include "console/arith.h"

namespace timekit {

using console::store_real32;
using console::store_real64;
using console::whole_part;

namespace {

constexpr Real32 kSecondsPerHour = 3600;
constexpr Real32 kSixty = 60;  // minutes per hour and seconds per minute
constexpr Real32 kHoursPerDay = 24;
constexpr Real32 kMaUnitsPerOrbit = 256;
constexpr Real32 kDayOffset = 730;
constexpr Real64 kEpochDays = 199.75495374;
constexpr Real64 kOrbitPeriodDays = 0.4768731892108917236328125;  // the Real32 nearest 0.4768732
static_assert(kOrbitPeriodDays == Real64{0.4768732f});
constexpr Real64 kOrbitOffset = 3;  // published orbit number minus the true one

Real32 total_seconds(const Period& period) {
  const Real32 hour_seconds = store_real32(double{period.hours} * kSecondsPerHour);
  const Real32 minute_seconds = store_real32(double{period.minutes} * kSixty);
  return store_real32(double{hour_seconds} + minute_seconds + period.seconds);
}

Real32 hours_of(Real32 seconds) {
  return store_real32(double{seconds} / kSecondsPerHour);
}

}  // namespace

DecimalHours decimal_hours(const Period& period) {
  const Real32 seconds = total_seconds(period);
  return {seconds, hours_of(seconds)};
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
  const Real32 minutes_with_fraction = store_real32(double{fraction} * kSixty);
  const Real32 minute_fraction =
      store_real32(double{minutes_with_fraction} - whole_part(minutes_with_fraction));
  const Real32 minutes = store_real32(double{minutes_with_fraction} - minute_fraction);
  const Real32 seconds = store_real32(double{minute_fraction} * kSixty);
  return {hours, minutes, seconds};
}

MaUnitTime ma_unit_time(Real32 orbits_per_day) {
  // The division comes first, then the product with 60, all in one store.
  const Real32 minutes_per_unit = store_real32(
      console::divide(kHoursPerDay, double{orbits_per_day} * kMaUnitsPerOrbit) * kSixty);
  const Real32 whole_minutes = store_real32(whole_part(minutes_per_unit));
  const Real32 fraction = store_real32(double{minutes_per_unit} - whole_minutes);
  const Real32 seconds = store_real32(double{fraction} * kSixty);
  return {minutes_per_unit, whole_minutes, seconds};
}

Period mode_period(Real32 ma_units, Real32 minutes_per_unit) {
  const Real32 hours_with_fraction = store_real32(double{ma_units} * minutes_per_unit / kSixty);
  const Real32 whole_hours = store_real32(whole_part(hours_with_fraction));
  const Real32 hour_fraction = store_real32(double{hours_with_fraction} - whole_hours);
  const Real32 minutes_with_fraction = store_real32(double{hour_fraction} * kSixty);
  const Real32 whole_minutes = store_real32(whole_part(minutes_with_fraction));
  const Real32 seconds = store_real32((double{minutes_with_fraction} - whole_minutes) * kSixty);
  return {whole_hours, whole_minutes, seconds};
}

OrbitNumber orbit_number(const Event& event) {
  const Real32 day = store_real32(double{event.day} + kDayOffset);
  const Real32 hours = hours_of(total_seconds(event.utc));
  const Real32 days = store_real32(double{hours} / kHoursPerDay + day);
  const Real32 orbits = store_real32((double{days} + kEpochDays) / kOrbitPeriodDays);
  const Real64 true_orbit = store_real64(orbits - double{event.ma} / kMaUnitsPerOrbit);
  return {true_orbit, store_real32(true_orbit + kOrbitOffset)};
}

}  // namespace timekit
