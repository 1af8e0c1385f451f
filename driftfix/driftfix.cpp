// driftfix: corrects a satellite's mean motion from the time error its
// predictions gathered over a period, in one pass from top to bottom.
#include "console/session/console.h"

namespace {

using console::clear_screen;
using console::divide;
using console::input_values;
using console::print_item;
using console::print_line;
using console::print_using;
using console::PrintSep;
using console::Real64;
using console::store_real64;
using console::Text;

constexpr Real64 kMinutesPerDay = 1440;
constexpr Real64 kHoursPerDay = 24;
constexpr Real64 kSecondsPerMinute = 60;

Real64 starting_mean_motion;  // M0, revolutions per day
Real64 period;                // P, minutes
Real64 whole_days;            // Dd
Real64 extra_hours;           // Hh
Real64 extra_days;            // F
Real64 period_days;           // T
Real64 orbits;                // N
Real64 total_correction;      // C, seconds; positive when the prediction is early
Real64 seconds_per_orbit;     // Cs
Real64 minutes_per_orbit;     // Cm
Real64 corrected_period;      // P1, minutes
Real64 new_mean_motion;       // M1, revolutions per day

// ---- Shared steps -----------------------------------------------------------

void ask(const Text& prompt, bool question_mark, Real64& answer) {
  input_values(prompt, question_mark, {&answer});
}

void show_number_line(const Text& label, PrintSep after_label, Real64 value) {
  print_item(label, after_label);
  print_item(value, PrintSep::newline);
}

// ---- The program ------------------------------------------------------------

void body() {
  clear_screen();
  print_line("MEAN MOTION CORRECTOR        by QM4TRV, Orvandale, CA ");
  print_line();
  ask("STARTING MEAN MOTION:  ", false, starting_mean_motion);
  period = store_real64(divide(kMinutesPerDay, starting_mean_motion));
  print_item("Orbital period: ", PrintSep::join);
  print_item(period, PrintSep::join);
  print_line("minutes.");
  print_line();
  print_line("Assuming accuracy at beginning of computational period enter");
  ask("whole days since period began: ", false, whole_days);
  print_line();
  print_line("Additional hours (rounded) since period");
  ask("began...enter 0 if necessary: ", false, extra_hours);
  extra_days = store_real64(extra_hours / kHoursPerDay);
  period_days = store_real64(whole_days + extra_days);
  orbits = store_real64(period_days * starting_mean_motion);
  print_line();
  print_line("Enter TOTAL PROGRAM correction in seconds.");
  ask("If prediction is early, use + correction: ", true, total_correction);
  seconds_per_orbit = store_real64(divide(total_correction, orbits));
  show_number_line("Total seconds correction per orbit: ", PrintSep::zone, seconds_per_orbit);
  minutes_per_orbit = store_real64(seconds_per_orbit / kSecondsPerMinute);
  show_number_line("Minutes per orbit correction: ", PrintSep::join, minutes_per_orbit);
  corrected_period = store_real64(period + minutes_per_orbit);
  show_number_line("Corrected minutes per orbit: ", PrintSep::join, corrected_period);
  new_mean_motion = store_real64(divide(kMinutesPerDay, corrected_period));
  print_line();
  print_item("NEW MEAN MOTION", PrintSep::join);
  print_using("               ##.########", new_mean_motion, PrintSep::newline);
  print_line();
  print_line("  Change epoch to agree with latest observation and maintain record of");
  print_line("  remaining error, if any, in preparation for next correction period.");
}

constexpr console::Program kProgram{
    "driftfix", "DRIFTFIX", "Corrects a satellite's mean motion from the time error over a period",
    &body};

}  // namespace

int main(int argc, char** argv) {
  return console::run(kProgram, argc, argv);
}
