// The mean-motion correction, one function per step in the order the screen
// runs them: each step is evaluated in double and stored as a Real64, the
// later steps taking the stored values, and a value beyond the Real64 range
// ends with "Overflow".
#pragma once

#include "console/core/types.h"

namespace driftfix {

using console::Real64;

// P = 1440 / M0: the orbital period in minutes of a mean motion in revolutions
// per day; "Division by zero" for a mean motion of 0.
Real64 period_of(Real64 mean_motion);

// N: the orbits in a period of whole days plus hours at the mean motion, in
// three stores: the hours as a fraction of a day (Hh / 24), the length in days
// (Dd + F), the orbits (T x M0).
Real64 orbits_in(Real64 whole_days, Real64 extra_hours, Real64 mean_motion);

// Cs = C / N: the seconds of correction per orbit; for N = 0 "Division by
// zero", or "Overflow" when the correction is 0 as well.
Real64 seconds_per_orbit(Real64 total_correction, Real64 orbits);

// Cm = Cs / 60: the same correction in minutes, from the stored seconds.
Real64 minutes_per_orbit(Real64 seconds_per_orbit);

// P1 = P + Cm: the corrected period in minutes.
Real64 corrected_period(Real64 period, Real64 minutes_per_orbit);

// M1 = 1440 / P1: the mean motion of a period, the period's own division the
// other way round; "Division by zero" for a period of 0.
Real64 mean_motion_of(Real64 period);

}  // namespace driftfix
