// solocast: predicts one MA event at a time in UTC and Pacific daylight time,
// with the correction kept in PHASE.DAT; prints, reruns or quits on a key.
#include <string_view>

#include "console/console.h"
#include "evtcast/event_lines.h"
#include "evtcast/ma_event.h"

namespace {

using console::PrintSep;
using console::Real64;
using console::Text;
using ma_event::MaEventTime;
constexpr PrintSep join = PrintSep::join;
constexpr PrintSep zone = PrintSep::zone;
constexpr PrintSep newline = PrintSep::newline;

constexpr int kPhaseFile = 1;
constexpr const char* kPhaseName = "PHASE.DAT";
constexpr Real64 kPacificDaylightZone = 17;

Real64 stored_correction = 0;
Real64 working_correction = 0;
Real64 ma_count = 0;
Real64 orbit_number = 0;
MaEventTime prediction{};

// ---- Instruction screen --------------------------------------------------------

constexpr const char* kInstructions[] = {
    "",
    "",
    "               MA EVENT PREDICTION, QM4TRV, ORVANDALE, CA",
    "",
    "PHASE.DAT  1.  Basic entry is with MA (phase) and Orbit #.",
    "           2.  Use NASA orbit numbers.  This version corrects",
    "  *MUST        the NASA number by THREE (3).  If the prediction",
    "               varies by more than seconds experiment by trying",
    "    BE         an orbit number that is one higher or one lower.",
    "           3.  The error entry is accumulative.  When changing",
    "     ON        that entry do so only by the amount of additional",
    "               error.  For example:  If the existing error entry",
    "     DISK*     is 8 seconds, and that prediction is in error by",
    "               +2 seconds, add the two seconds to 8 seconds making",
    "               the total correction 10 seconds.",
    "",
    "           4.  This program may be copied and shared freely with other",
    "               operators.  It is given as it is, with no warranty of any",
    "               kind.  Its predictions are only as good as the correction",
    "               kept in PHASE.DAT: check them against your own observations",
    "               before you rely on them.",
    "",
    "  IF YOU FIND THIS PROGRAM OF SOME VALUE SEND 5 BUCKS TO AMSAT",
    "  for the ORVELLA fund.  We have to keep the MA events coming!",
    "                                            press any key ",
};

void show_instructions() {
  console::clear_screen();
  console::print_lines(kInstructions);
}

void wait_for_any_key() {
  console::line_label(10);
  console::wait_key();
}

// ---- PHASE.DAT -----------------------------------------------------------------

void read_correction() {
  console::open_input(kPhaseFile, kPhaseName);
  console::read_fields(kPhaseFile, {&stored_correction});
  console::close_file(kPhaseFile);
}

// Only exactly "Y" or "y" opens the prompt; the typed value replaces the old total.
void offer_correction_change() {
  Text answer;
  console::input_values("DO YOU WISH TO CHANGE CORRECTION? (Y or N)-- ", false, {&answer});
  if (answer != "Y" && answer != "y") return;
  console::input_values("CORRECTION IS:  ", false, {&stored_correction});
  console::open_output(kPhaseFile, kPhaseName);
  console::write_fields(kPhaseFile, {stored_correction});
  console::print_line();
  console::print_item("NEW CORRECTION:  ", zone);
  console::print_item(stored_correction, newline);
  console::close_file(kPhaseFile);
}

// ---- Result lines, on the screen and in the print-out --------------------------

using event_lines::log_actual_lines;
using event_lines::log_blank_lines;
using event_lines::log_heading;
using event_lines::on_printer;
using event_lines::on_screen;
using event_lines::Print;
using event_lines::print_time;
using event_lines::print_utc_line;
using event_lines::TimeTexts;

void print_orbit_line(Print print, const Text& orbit_text) {
  event_lines::print_orbit_line(print, "MA: ", ma_count, orbit_text, prediction.orbit_shown);
}

void print_pdt_line(Print print, const Text& lead, const TimeTexts& after) {
  print(lead, join);
  print_time(print, prediction.local_hours, prediction, after);
}

void show_prediction() {
  console::blank_lines(3);
  print_orbit_line(on_screen, "ORBIT #: ");
  console::print_line();
  print_utc_line(on_screen, prediction, {"HOURS     ", "MINUTES       ", "SECONDS "});
  console::print_line();
  print_pdt_line(on_screen, "    PDT--  ", {"HOURS   ", " MINUTES ", "SECONDS - - PDT"});
  console::print_line();
}

void print_out() {
  console::line_label(60);
  log_heading();
  log_blank_lines(1);
  console::line_label(70);
  print_orbit_line(on_printer, "ORBIT #:  ");
  log_blank_lines(1);
  on_printer("PREDICTED:", newline);
  print_utc_line(on_printer, prediction, {"HOURS    ", "MINUTES     ", "SECONDS--UTC "});
  log_blank_lines(1);
  print_pdt_line(on_printer, "       PDT--  ", {"HOURS   ", " MINUTES ", " SECONDS - -PDT "});
  log_blank_lines(2);
  log_actual_lines();
  log_blank_lines(1);
  on_printer("CORRECTION NOW IS:", join);
  on_printer(ma_event::shown_correction_of(working_correction), join);
  on_printer(" SECONDS.", newline);
  log_blank_lines(2);
}

// ---- A pass and its key menu ---------------------------------------------------

// Every pass works with what PHASE.DAT holds, so the file is read again after
// a change. Later passes come from the key menu, past the later labels.
void run_pass() {
  console::line_label(30);
  console::clear_screen();
  console::print_line();
  console::print_line("MA EVENT PREDICTION (WITH CORRECTION FACTOR)   QM4TRV, ORVANDALE, CA");
  console::print_line();
  read_correction();
  console::print_item("PRESENT CORRECTION IS:  ", zone);
  console::print_item(stored_correction, newline);
  console::print_line("NOTE: Correction is accumulative.  Add further correction to PRESENT");
  console::print_line("      CORRECTION.  (Apply correction to prediction, -(minus) or +)");
  console::print_line();
  offer_correction_change();
  read_correction();
  working_correction = ma_event::working_correction_of(stored_correction);
  console::print_line();
  console::input_values(" INPUT MA", true, {&ma_count});
  console::print_line();
  console::input_values("ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ", true, {&orbit_number});
  prediction =
      ma_event::predict_ma_event(orbit_number, ma_count, working_correction, kPacificDaylightZone);
  show_prediction();
}

enum class MenuAction { print, rerun, quit };

struct MenuKey {
  std::string_view key;
  MenuAction action;
};
constexpr MenuKey kMenuKeys[] = {{"P", MenuAction::print}, {"R", MenuAction::rerun},
                                 {"p", MenuAction::print}, {"r", MenuAction::rerun},
                                 {"q", MenuAction::quit},  {"Q", MenuAction::quit}};

// Any other key, or none, is polled past without a trace on the screen.
MenuAction poll_menu_key() {
  console::line_label(50);
  for (;;) {
    const Text key = console::poll_key();
    for (const MenuKey& entry : kMenuKeys) {
      if (key == entry.key) return entry.action;
    }
  }
}

// Returns when the user asks for a new pass.
void key_menu() {
  for (;;) {
    console::line_label(35);
    console::print_line("PRESS P TO PRINT, PRESS R TO RERUN, Q to quit.");
    switch (poll_menu_key()) {
      case MenuAction::print:
        print_out();
        break;
      case MenuAction::rerun:
        console::clear_screen();
        return;
      case MenuAction::quit:
        console::end_program();
    }
  }
}

void body() {
  show_instructions();
  wait_for_any_key();
  console::line_label(30);
  console::clear_screen();
  for (;;) {
    run_pass();
    key_menu();
  }
}

constexpr console::Program kProgram{
    "solocast", "SOLOCAST", "Predicts one MA event at a time in UTC and Pacific daylight time",
    &body};

}  // namespace

int main(int argc, char** argv) {
  return console::run(kProgram, argc, argv);
}
