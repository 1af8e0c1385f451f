/*
 * Turns an orbit number and a position within that orbit into a day and clock time: it counts days
 * from an epoch, then splits off whole days, hours, minutes and seconds in turn. The caller first
 * forms the working correction from the stored one and passes it in, since it shifts the epoch.
 * Nothing is kept between calls. Intermediate results go through store_real64 one by one, so
 * merging or reordering steps could change a printed figure.
 */
#include "mode_events/ma_event.h"

#include "console/core/arith.h"

namespace mode_events {

using console::divide;
using console::store_real64;
using console::whole_part;

namespace {

constexpr Real64 kOrbitOffset = 3;  // published orbit numbers run three ahead of the model's
constexpr Real64 kCorrectionBase = 45;
// The negative sign makes a larger correction move the epoch back and the event later: going from
// -7 to 10 is 17 steps of about 0.99 seconds, so the event comes about 17 seconds later.
constexpr Real64 kCorrectionScale = -1.15e-05;  // days per second of working correction
constexpr Real64 kEpochDays = 199.75502425;
constexpr Real64 kMaPerOrbit = 256;
// The single-precision value nearest 0.4768732, widened without change: the
// predictions are tuned to this exact period, not to the double nearest 0.4768732.
constexpr Real64 kOrbitPeriodDays = 0.4768731892108917236328125;
constexpr Real64 kHoursPerDay = 24;
constexpr Real64 kMinutesPerHour = 60;  // also seconds per minute
constexpr Real64 kDayOffset = 730;
constexpr Real64 kMinuteAdjust = 1;

static_assert(kOrbitPeriodDays == static_cast<double>(0.4768732f));

Real64 local_hour_of(Real64 utc_hours, Real64 zone_code) {
  Real64 local = store_real64(utc_hours + zone_code);
  if (local > kHoursPerDay) local = store_real64(local - kHoursPerDay);
  return local;
}

}  // namespace

Real64 working_correction_of(Real64 stored_correction) {
  return store_real64(stored_correction - kCorrectionBase);
}

Real64 shown_correction_of(Real64 working_correction) {
  return store_real64(working_correction + kCorrectionBase);
}

MaEventTime predict_ma_event(Real64 orbit_entered, Real64 ma_count, Real64 working_correction,
                             Real64 zone_code) {
  const Real64 orbit_count = store_real64(orbit_entered - kOrbitOffset);
  const Real64 correction_days = store_real64(working_correction * kCorrectionScale);
  const Real64 epoch = store_real64(kEpochDays + correction_days);
  const Real64 event_days =
      store_real64((divide(ma_count, kMaPerOrbit) + orbit_count) * kOrbitPeriodDays - epoch);

  // whole_part rounds down, so the fraction is not negative even before the epoch: -0.42 days
  // gives a fraction of 0.58 and -1 whole days.
  const Real64 day_fraction = store_real64(event_days - whole_part(event_days));
  const Real64 whole_days = store_real64(event_days - day_fraction);

  const Real64 hours = store_real64(day_fraction * kHoursPerDay);
  const Real64 hour_fraction = store_real64(hours - whole_part(hours));
  const Real64 utc_hours = store_real64(hours - hour_fraction);

  const Real64 minutes = store_real64(hour_fraction * kMinutesPerHour);
  const Real64 minute_fraction = store_real64(minutes - whole_part(minutes));
  const Real64 whole_minutes = store_real64(minutes - minute_fraction);

  const Real64 seconds = store_real64(minute_fraction * kMinutesPerHour);
  const Real64 whole_seconds = store_real64(whole_part(seconds));

  const Real64 orbit_shown = store_real64(orbit_count + kOrbitOffset);
  const Real64 day = store_real64(whole_days - kDayOffset);
  // Taken off only after the seconds are formed, which it must not disturb: 20.8199 hours leave
  // 49.19 minutes, shown as 48, and 11 seconds.
  const Real64 minutes_shown = store_real64(whole_minutes - kMinuteAdjust);
  return {.orbit_shown = orbit_shown,
          .day = day,
          .utc_hours = utc_hours,
          .minutes = minutes_shown,
          .seconds = whole_seconds,
          .local_hours = local_hour_of(utc_hours, zone_code)};
}

}  // namespace mode_events
