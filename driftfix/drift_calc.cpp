/*
 * Computes the correction as small pure steps, each result passing through store_real64 before the
 * next step uses it. Divisors supplied by the caller go through divide, which handles zero; the
 * constant divisors need only a plain division.
 */
#include "driftfix/drift_calc.h"

#include "console/core/arith.h"

namespace driftfix {

using console::divide;
using console::store_real64;

namespace {

constexpr Real64 kMinutesPerDay = 1440;
constexpr Real64 kHoursPerDay = 24;
constexpr Real64 kSecondsPerMinute = 60;

}  // namespace

Real64 period_of(Real64 mean_motion) {
  return store_real64(divide(kMinutesPerDay, mean_motion));
}

Real64 orbits_in(Real64 whole_days, Real64 extra_hours, Real64 mean_motion) {
  const Real64 extra_days = store_real64(extra_hours / kHoursPerDay);
  // 1 day and 12 hours give 0.5, then 1.5 days; at 2 revolutions per day that is 3 orbits.
  const Real64 period_days = store_real64(whole_days + extra_days);
  return store_real64(period_days * mean_motion);
}

Real64 seconds_per_orbit(Real64 total_correction, Real64 orbits) {
  return store_real64(divide(total_correction, orbits));
}

Real64 minutes_per_orbit(Real64 seconds_per_orbit) {
  return store_real64(seconds_per_orbit / kSecondsPerMinute);
}

Real64 corrected_period(Real64 period, Real64 minutes_per_orbit) {
  return store_real64(period + minutes_per_orbit);
}

Real64 mean_motion_of(Real64 period) {
  // Dividing 1440 by a value is its own inverse: 16 revolutions per day give 90 minutes, and 90
  // gives 16 back.
  return period_of(period);
}

}  // namespace driftfix
