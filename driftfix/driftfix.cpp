// driftfix: corrects a satellite's mean motion from the time error its
// predictions gathered over a period, in one pass from top to bottom.
#include "console/session/console.h"
#include "driftfix/drift_calc.h"

namespace {

using console::ask;
using console::clear_screen;
using console::print_item;
using console::print_line;
using console::print_using;
using console::PrintSep;
using console::Real64;
using console::Text;

// What the run carries from one part of the screen to the next.
struct DriftfixRun {
  Real64 starting_mean_motion = 0;  // M0, revolutions per day
  Real64 period = 0;                // P, minutes
  Real64 orbits = 0;                // N, in the period of the correction
};

// ---- Shared steps -----------------------------------------------------------

void show_number_line(const Text& label, PrintSep after_label, Real64 value) {
  print_item(label, after_label);
  print_item(value, PrintSep::newline);
}

// ---- The screen, top to bottom ----------------------------------------------

void show_period(DriftfixRun& run) {
  clear_screen();
  print_line("MEAN MOTION CORRECTOR        by QM4TRV, Orvandale, CA ");
  print_line();
  ask("STARTING MEAN MOTION:  ", false, &run.starting_mean_motion);
  run.period = driftfix::period_of(run.starting_mean_motion);
  print_item("Orbital period: ", PrintSep::join);
  print_item(run.period, PrintSep::join);
  print_line("minutes.");
  print_line();
}

void ask_length_of_period(DriftfixRun& run) {
  print_line("Assuming accuracy at beginning of computational period enter");
  Real64 whole_days = 0;
  ask("whole days since period began: ", false, &whole_days);
  print_line();
  print_line("Additional hours (rounded) since period");
  Real64 extra_hours = 0;
  ask("began...enter 0 if necessary: ", false, &extra_hours);
  run.orbits = driftfix::orbits_in(whole_days, extra_hours, run.starting_mean_motion);
  print_line();
}

// The correction is positive when the prediction is early.
void show_correction(const DriftfixRun& run) {
  print_line("Enter TOTAL PROGRAM correction in seconds.");
  Real64 total_correction = 0;
  ask("If prediction is early, use + correction: ", true, &total_correction);
  const Real64 seconds = driftfix::seconds_per_orbit(total_correction, run.orbits);
  show_number_line("Total seconds correction per orbit: ", PrintSep::zone, seconds);
  const Real64 minutes = driftfix::minutes_per_orbit(seconds);
  show_number_line("Minutes per orbit correction: ", PrintSep::join, minutes);
  const Real64 corrected_period = driftfix::corrected_period(run.period, minutes);
  show_number_line("Corrected minutes per orbit: ", PrintSep::join, corrected_period);
  const Real64 new_mean_motion = driftfix::mean_motion_of(corrected_period);
  print_line();
  print_item("NEW MEAN MOTION", PrintSep::join);
  print_using("               ##.########", new_mean_motion, PrintSep::newline);
  print_line();
}

void show_reminder() {
  print_line("  Change epoch to agree with latest observation and maintain record of");
  print_line("  remaining error, if any, in preparation for next correction period.");
}

// ---- The program ------------------------------------------------------------

void body() {
  DriftfixRun run;
  show_period(run);
  ask_length_of_period(run);
  show_correction(run);
  show_reminder();
}

}  // namespace

// The program as the hosts run it.
namespace driftfix {
extern const console::Program program{
    "driftfix", "DRIFTFIX", "Corrects a satellite's mean motion from the time error over a period",
    &body};
}
