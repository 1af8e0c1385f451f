// solocast: predicts one MA event at a time in UTC and Pacific daylight time,
// with the correction kept in PHASE.DAT; prints, reruns or quits on a key.
#include <string_view>

#include "console/core/menu.h"
#include "console/session/console.h"
#include "mode_events/event_lines.h"
#include "mode_events/instruction_screen.h"
#include "mode_events/ma_event.h"

namespace {

using console::ask;
using console::blank_lines;
using console::chosen_entry;
using console::clear_screen;
using console::close_file;
using console::input_saved_values;
using console::is_one_of;
using console::line_label;
using console::MenuEntry;
using console::open_input;
using console::open_output;
using console::poll_key;
using console::print_item;
using console::print_line;
using console::PrintSep;
using console::read_fields;
using console::Real64;
using console::Text;
using console::write_fields;
using mode_events::log_actual_lines;
using mode_events::log_blank_lines;
using mode_events::log_heading;
using mode_events::MaEventTime;
using mode_events::on_printer;
using mode_events::on_screen;
using mode_events::Print;
using mode_events::print_time;
using mode_events::print_utc_line;
using mode_events::show_instructions_and_wait;
using mode_events::TimeTexts;

constexpr int kPhaseFile = 1;
constexpr const char* kPhaseName = "PHASE.DAT";
constexpr Real64 kPacificDaylightZone = 17;

// What the run carries from a pass's questions to its screen lines and its
// print-outs; every pass asks for all of it again.
struct SolocastRun {
  Real64 stored_correction = 0;  // as PHASE.DAT holds it
  Real64 working_correction = 0;
  Real64 ma_count = 0;
  MaEventTime prediction{};
};

// ---- Instruction screen -----------------------------------------------------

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

// ---- PHASE.DAT --------------------------------------------------------------

void read_correction(Real64& stored_correction) {
  open_input(kPhaseFile, kPhaseName);
  read_fields(kPhaseFile, {&stored_correction});
  close_file(kPhaseFile);
}

// Only exactly "Y" or "y" opens the prompt; the typed value replaces the old total.
void offer_correction_change(Real64& stored_correction) {
  Text answer;
  ask("DO YOU WISH TO CHANGE CORRECTION? (Y or N)-- ", false, &answer);
  if (!is_one_of(answer, {"Y", "y"})) return;
  input_saved_values("CORRECTION IS:  ", false, {&stored_correction});
  open_output(kPhaseFile, kPhaseName);
  write_fields(kPhaseFile, {stored_correction});
  print_line();
  print_item("NEW CORRECTION:  ", PrintSep::zone);
  print_item(stored_correction, PrintSep::newline);
  close_file(kPhaseFile);
}

// ---- Result lines, on the screen and in the print-out -----------------------

void print_orbit_line(Print print, const SolocastRun& run, const Text& orbit_text) {
  mode_events::print_orbit_line(print, "MA: ", run.ma_count, orbit_text,
                                run.prediction.orbit_shown);
}

void print_pdt_line(Print print, const MaEventTime& prediction, const Text& lead,
                    const TimeTexts& after) {
  print(lead, PrintSep::join);
  print_time(print, prediction.local_hours, prediction, after);
}

void show_prediction(const SolocastRun& run) {
  blank_lines(3);
  print_orbit_line(on_screen, run, "ORBIT #: ");
  print_line();
  print_utc_line(on_screen, run.prediction, {"HOURS     ", "MINUTES       ", "SECONDS "});
  print_line();
  print_pdt_line(on_screen, run.prediction, "    PDT--  ",
                 {"HOURS   ", " MINUTES ", "SECONDS - - PDT"});
  print_line();
}

void print_out(const SolocastRun& run) {
  line_label(60);
  log_heading();
  log_blank_lines(1);
  line_label(70);
  print_orbit_line(on_printer, run, "ORBIT #:  ");
  log_blank_lines(1);
  on_printer("PREDICTED:", PrintSep::newline);
  print_utc_line(on_printer, run.prediction, {"HOURS    ", "MINUTES     ", "SECONDS--UTC "});
  log_blank_lines(1);
  print_pdt_line(on_printer, run.prediction, "       PDT--  ",
                 {"HOURS   ", " MINUTES ", " SECONDS - -PDT "});
  log_blank_lines(2);
  log_actual_lines();
  log_blank_lines(1);
  on_printer("CORRECTION NOW IS:", PrintSep::join);
  on_printer(mode_events::shown_correction_of(run.working_correction), PrintSep::join);
  on_printer(" SECONDS.", PrintSep::newline);
  log_blank_lines(2);
}

// ---- A pass and its key menu ------------------------------------------------

// Every pass works with what PHASE.DAT holds, so the file is read again after
// a change. Later passes come from the key menu, past the later labels.
void run_pass(SolocastRun& run) {
  line_label(30);
  clear_screen();
  print_line();
  print_line("MA EVENT PREDICTION (WITH CORRECTION FACTOR)   QM4TRV, ORVANDALE, CA");
  print_line();
  read_correction(run.stored_correction);
  print_item("PRESENT CORRECTION IS:  ", PrintSep::zone);
  print_item(run.stored_correction, PrintSep::newline);
  print_line("NOTE: Correction is accumulative.  Add further correction to PRESENT");
  print_line("      CORRECTION.  (Apply correction to prediction, -(minus) or +)");
  print_line();
  offer_correction_change(run.stored_correction);
  read_correction(run.stored_correction);
  run.working_correction = mode_events::working_correction_of(run.stored_correction);
  print_line();
  ask(" INPUT MA", true, &run.ma_count);
  print_line();
  Real64 orbit_number = 0;
  ask("ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ", true, &orbit_number);
  run.prediction = mode_events::predict_ma_event(orbit_number, run.ma_count, run.working_correction,
                                                 kPacificDaylightZone);
  show_prediction(run);
}

enum class MenuAction { print, rerun, quit };

constexpr MenuEntry<std::string_view, MenuAction> kMenuKeys[] = {
    {"P", MenuAction::print}, {"R", MenuAction::rerun}, {"p", MenuAction::print},
    {"r", MenuAction::rerun}, {"q", MenuAction::quit},  {"Q", MenuAction::quit}};

// Any other key, or none, is polled past without a trace on the screen.
MenuAction poll_menu_key() {
  line_label(50);
  for (;;) {
    if (const auto* key = chosen_entry(poll_key(), kMenuKeys)) {
      return key->action;
    }
  }
}

// Prints as often as asked; returns true for a new pass, false to quit.
bool rerun_chosen(const SolocastRun& run) {
  for (;;) {
    line_label(35);
    print_line("PRESS P TO PRINT, PRESS R TO RERUN, Q to quit.");
    switch (poll_menu_key()) {
      case MenuAction::print:
        print_out(run);
        break;
      case MenuAction::rerun:
        clear_screen();
        return true;
      case MenuAction::quit:
        return false;
    }
  }
}

// ---- The program ------------------------------------------------------------

// Pass after pass until Q.
void body() {
  SolocastRun run;
  show_instructions_and_wait(kInstructions);
  line_label(30);
  clear_screen();
  do {
    run_pass(run);
  } while (rerun_chosen(run));
}

}  // namespace

// The program as the hosts run it.
namespace solocast {
extern const console::Program program{
    "solocast", "SOLOCAST", "Predicts one MA event at a time in UTC and Pacific daylight time",
    &body, kPhaseName};
}
