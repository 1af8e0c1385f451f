#include "driftfix/drift_calc.h"

#include <gtest/gtest.h>

#include "console/core/run_error.h"
#include "tests/support/error_number.h"

namespace driftfix {
namespace {

using suite_testing::error_number_of;

// The answers of one run and every stored step, in the order the screen takes them.
struct Correction {
  Real64 mean_motion, whole_days, extra_hours, total_correction;
  Real64 period, orbits, seconds_per_orbit, minutes_per_orbit, corrected_period, new_mean_motion;
};

// The steps are chained as the screen chains them; each expected value is the
// double that step stores, given bit for bit.
TEST(MeanMotionCorrection, EachStepStoresItsValueForTheNextStep) {
  const Correction runs[] = {
      // The worked example: 14.2963 rev/day, 10 days, 0 hours, 30 s.
      {14.2963, 10, 0, 30, 0x1.92e6c56dcaa26p+6, 0x1.1ded0e5604189p+7, 0x1.adc2f4b960ad4p-3,
       0x1.ca698d9289415p-9, 0x1.92ea5a40e5c77p+6, 0x1.c977392621858p+3},
      // 1 rev/day, 1 day 12 hours, -60 s: N = 1.5, Cs = -40, Cm = -2/3.
      {1, 1, 12, -60, 1440, 1.5, -40, -0x1.5555555555555p-1, 0x1.67d5555555555p+10,
       0x1.001e5ad3c5a97p+0},
      // Hours without days: the period is a quarter of a day; no correction keeps M0.
      {14.2963, 0, 6, 0, 0x1.92e6c56dcaa26p+6, 0x1.c97b4a2339c0fp+1, 0, 0, 0x1.92e6c56dcaa26p+6,
       14.2963},
      // A day and an hour: the length is summed before the product, which the
      // sum of the two products, or the hours times M0 over 24, would not give.
      {14.2963, 1, 1, -20, 0x1.92e6c56dcaa26p+6, 0x1.dc8b17e4b17e6p+3, -0x1.57cf2a2de6f0fp+0,
       -0x1.6ebad7a86dcddp-6, 0x1.92cfd9c0501b8p+6, 0x1.c995522d5ca5bp+3},
      // A negative correction, computed with as typed.
      {13.52, 7, 5, -12.5, 0x1.aa0916b8ce031p+6, 0x1.85d3a06d3a06dp+6, -0x1.06ae4c28f174dp-3,
       -0x1.1831624dce5a7p-9, 0x1.aa06e65609677p+6, 0x1.b0a6101fdc98cp+3},
  };
  for (const Correction& r : runs) {
    SCOPED_TRACE(testing::Message() << "M0 " << r.mean_motion << ", " << r.whole_days << " d "
                                    << r.extra_hours << " h, C " << r.total_correction);
    const Real64 period = period_of(r.mean_motion);
    EXPECT_EQ(period, r.period);
    const Real64 orbits = orbits_in(r.whole_days, r.extra_hours, r.mean_motion);
    EXPECT_EQ(orbits, r.orbits);
    const Real64 seconds = seconds_per_orbit(r.total_correction, orbits);
    EXPECT_EQ(seconds, r.seconds_per_orbit);
    const Real64 minutes = minutes_per_orbit(seconds);
    EXPECT_EQ(minutes, r.minutes_per_orbit);
    const Real64 corrected = corrected_period(period, minutes);
    EXPECT_EQ(corrected, r.corrected_period);
    EXPECT_EQ(mean_motion_of(corrected), r.new_mean_motion);
  }
}

// The minutes come from the stored seconds, not from the correction over 60 N
// in one expression, which rounds differently here.
TEST(MeanMotionCorrection, MinutesDivideTheStoredSeconds) {
  const Real64 orbits = orbits_in(10, 0, 14.2963);
  const Real64 minutes = minutes_per_orbit(seconds_per_orbit(30, orbits));
  EXPECT_EQ(minutes, 0x1.ca698d9289415p-9);
  EXPECT_NE(minutes, 30 / (60 * orbits));
}

TEST(MeanMotionCorrection, FailuresEndWithTheirErrors) {
  using console::err::division_by_zero;
  using console::err::overflow;
  const struct {
    const char* what;
    void (*steps)();
    int error;
  } cases[] = {
      {"mean motion 0", [] { period_of(0); }, division_by_zero},
      {"no orbits, a correction", [] { seconds_per_orbit(5, orbits_in(0, 0, 14.2963)); },
       division_by_zero},
      {"no orbits, no correction", [] { seconds_per_orbit(0, orbits_in(0, 0, 14.2963)); },
       overflow},
      {"a correction that cancels the period", [] { mean_motion_of(corrected_period(100, -100)); },
       division_by_zero},
      {"a period beyond range", [] { period_of(1e-310); }, overflow},
      {"orbits beyond range", [] { orbits_in(1e308, 0, 10); }, overflow},
      {"days beyond range", [] { orbits_in(1.79e308, 2.4e307, 1e-300); }, overflow},
      {"seconds beyond range", [] { seconds_per_orbit(1e308, 1e-10); }, overflow},
      {"corrected period beyond range", [] { corrected_period(1.7e308, 1.7e308); }, overflow},
  };
  for (const auto& c : cases) EXPECT_EQ(error_number_of(c.steps), c.error) << c.what;
}

}  // namespace
}  // namespace driftfix
