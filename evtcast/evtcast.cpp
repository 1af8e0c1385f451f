// evtcast: predicts the four mode events of one orbit from the settings kept
// in EVTCAST.DAT, shows them and logs them on the printer, then ends.
#include <array>

#include "console/core/menu.h"
#include "console/session/console.h"
#include "mode_events/event_lines.h"
#include "mode_events/instruction_screen.h"
#include "mode_events/ma_event.h"

namespace {

using console::ask;
using console::blank_lines;
using console::chosen_entry;
using console::chr_text;
using console::clear_screen;
using console::close_file;
using console::input_saved_values;
using console::line_label;
using console::MenuEntry;
using console::open_input;
using console::open_output;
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
using mode_events::print_orbit_line;
using mode_events::print_time;
using mode_events::print_utc_line;
using mode_events::show_instructions_and_wait;
using mode_events::TimeTexts;

constexpr int kSettingsFile = 1;
constexpr const char* kSettingsName = "EVTCAST.DAT";

// The record of EVTCAST.DAT, fields in file order: the one state the screens
// of a run share, from the settings screen to the last event.
struct EvtcastSettings {
  Real64 stored_correction = 0;
  std::array<Real64, 4> ma_counts{};
  Real64 zone_code = 0;
  std::array<Text, 4> event_names;
};

// ---- Settings file ----------------------------------------------------------

void load_settings(EvtcastSettings& s) {
  open_input(kSettingsFile, kSettingsName);
  read_fields(kSettingsFile, {&s.stored_correction, &s.ma_counts[0], &s.ma_counts[1],
                              &s.ma_counts[2], &s.ma_counts[3], &s.zone_code, &s.event_names[0],
                              &s.event_names[1], &s.event_names[2], &s.event_names[3]});
  close_file(kSettingsFile);
}

void write_settings(const EvtcastSettings& s) {
  write_fields(kSettingsFile, {s.stored_correction, s.ma_counts[0], s.ma_counts[1], s.ma_counts[2],
                               s.ma_counts[3], s.zone_code, s.event_names[0], s.event_names[1],
                               s.event_names[2], s.event_names[3]});
}

void save_settings(const EvtcastSettings& settings) {
  open_output(kSettingsFile, kSettingsName);
  write_settings(settings);
  close_file(kSettingsFile);
}

// ---- Change dialogues -------------------------------------------------------

// The typed value is the new total, not an addition to the old one.
void change_correction(EvtcastSettings& settings) {
  input_saved_values("ENTER TIME CORRECTION IN SECONDS: ", false, {&settings.stored_correction});
  open_output(kSettingsFile, kSettingsName);
  write_settings(settings);
  print_line();
  close_file(kSettingsFile);
}

// The answers are saved at once: one that EVTCAST.DAT could not give back
// (a name holding a double quote would end its field early) is refused.
void change_names_and_counts(EvtcastSettings& settings) {
  std::array<Text, 4>& names = settings.event_names;
  std::array<Real64, 4>& counts = settings.ma_counts;
  print_line("SELECT FOUR MODE NAMES (separated by commas)");
  input_saved_values("SAMPLE: MODE B, MODE JL, MODE S, OFF   ", false,
                     {&names[0], &names[1], &names[2], &names[3]});
  input_saved_values("SELECT FOUR MEAN ANOMOLY COUNTS (separated by commas): ", false,
                     {&counts[0], &counts[1], &counts[2], &counts[3]});
  save_settings(settings);
}

// The zone code each selection of the zone menu stands for.
constexpr MenuEntry<Real64, Real64> kZoneCodes[] = {{1, 16}, {2, 17}, {3, 17}, {4, 18},
                                                    {5, 18}, {6, 19}, {7, 19}, {8, 20}};

// Any other selection keeps the zone code, but the file is rewritten all the same.
void change_zone(EvtcastSettings& settings) {
  blank_lines(4);
  print_line("          To change time (zone/local) select number: ");
  print_line();
  print_line("              1. PST           5. CST");
  print_line("              2. PDT           6. CDT");
  print_line("              3. MST           7. EST");
  print_line("              4. MDT           8. EDT");
  print_line();
  Real64 selection = 0;
  ask("           SELECT NUMBER:  ", false, &selection);
  if (const auto* choice = chosen_entry(selection, kZoneCodes)) {
    settings.zone_code = choice->action;
  }
  save_settings(settings);
}

// ---- Instruction screen -----------------------------------------------------

constexpr const char* kInstructions[] = {
    "",
    "",
    "               MA EVENT PREDICTION, QM4TRV, ORVANDALE, CA",
    "EVTCAST.DAT",
    "           1.  Basic entry is with MA (phase) and Orbit #.",
    "  MUST     2.  Use NASA orbit numbers.  This version corrects",
    "               the NASA number by THREE (3).  If the prediction",
    "     BE        varies by more than seconds experiment by trying",
    "               an orbit number that is one higher or one lower.",
    "      ON   3.  The error entry is accumulative.  When changing",
    "               that entry do so only by the amount of additional",
    "     DISK!     error.  For example:  If the existing error entry",
    "               is 8 seconds, and that prediction is in error by",
    "               +2 seconds, add the two seconds to 8 seconds making",
    "               the total correction 10 seconds.",
    "           4.  This program may be copied and shared freely with other",
    "               operators.  It is given as it is, with no warranty of any",
    "               kind; check its predictions against your own observations",
    "               before you rely on them.",
    "",
    " sample:  EVTCAST.DAT   (Create with any ASCII program, if missing.)",
    "         -7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON",
    "",
    "  IF YOU FIND THIS PROGRAM OF SOME VALUE SEND 5 BUCKS TO AMSAT for",
    "  the ORVELLA fund.  Keep the MA events coming!----press any key",
};

// ---- Settings screen and menu -----------------------------------------------

void show_settings(EvtcastSettings& settings) {
  clear_screen();
  clear_screen();
  line_label(30);
  clear_screen();
  print_line();
  print_line("MA EVENT PREDICTION (WITH CORRECTION FACTOR)   QM4TRV, ORVANDALE, CA");
  print_line();
  print_line("   Printer MUST be ON with paper IN the printer!");
  load_settings(settings);
  print_line();
  print_line("NOTE: Correction is accumulative.  Add further correction to PRESENT");
  print_line("      CORRECTION.  (Apply correction to prediction, -(minus) or +)");
  print_line();
  print_item("CURRENT TIME CORRECTION:  ", PrintSep::zone);
  print_item(settings.stored_correction, PrintSep::newline);
  print_line();
  print_item(Text(), PrintSep::zone);
  for (int k = 0; k < 4; ++k)
    print_item(settings.event_names[k], k < 3 ? PrintSep::zone : PrintSep::newline);
  print_item("MA COUNTS:   ", PrintSep::join);
  for (int k = 0; k < 4; ++k)
    print_item(settings.ma_counts[k], k < 3 ? PrintSep::zone : PrintSep::newline);
  print_line();
  print_line("TIME ZONES--PST-16,PDT-17,MST-17,MDT-18,CST-18,CDT-19,EST-19,EDT-20");
  print_item("CURRENT TIME ZONE ", PrintSep::zone);
  print_item(settings.zone_code, PrintSep::newline);
  print_line();
  print_line("    SELECTION  MENU: (enter singly, please) Control break is ok at ");
  print_line("        'MAKE SELECTION:',  if making more than one change.");
  print_line();
  print_line("        1.  NO CHANGES");
  print_line("        2.  CHANGE TIME CORRECTION (in seconds) ");
  print_line("        3.  CHANGE EVENT NAMES and MEAN ANOMOLY ");
  print_line("        4.  CHANGE TIME/ZONE");
  blank_lines(2);
}

void no_changes(EvtcastSettings&) {}

// A selection the menu does not list asks for the correction, further down.
void blank_lines_then_change_correction(EvtcastSettings& settings) {
  blank_lines(5);
  change_correction(settings);
}

using Dialogue = void (*)(EvtcastSettings&);

constexpr MenuEntry<Real64, Dialogue> kMenu[] = {
    {1, &no_changes}, {2, &change_correction}, {3, &change_names_and_counts}, {4, &change_zone}};

// One group of settings at most; every choice leads on to the prediction run.
void choose_from_menu(EvtcastSettings& settings) {
  Real64 selection = 0;
  ask("MAKE SELECTION:  ", false, &selection);
  const auto* chosen = chosen_entry(selection, kMenu);
  (chosen ? chosen->action : &blank_lines_then_change_correction)(settings);
}

// ---- Event lines, on the screen and in the printer log ----------------------

constexpr TimeTexts kLoggedUtc{"HOURS    ", "MINUTES     ", "SECONDS--UTC "};

void log_local_line(const MaEventTime& time) {
  on_printer("LOCAL ZONE-", PrintSep::join);
  print_time(on_printer, time.local_hours, time, {"HOURS   ", " MINUTES ", " SECONDS-LOCAL ZONE"});
}

// ESC "W" 1 switches the printer to double-width characters, ESC "W" 0 back.
void log_double_width(bool on, PrintSep last = PrintSep::join) {
  on_printer(chr_text(27), PrintSep::join);
  on_printer("W", PrintSep::join);
  on_printer(chr_text(on ? 1 : 0), last);
}

// Where each event's lines stand among the blank lines of the run.
struct EventLayout {
  const char* label;
  int screen_blanks_before;
  int screen_blanks_after;  // between the screen lines and the log
  int log_blanks_before;
  int log_blanks_after;
};
constexpr EventLayout kEvents[] = {
    {"MA1: ", 2, 2, 0, 3},
    {"MA2: ", 1, 1, 1, 3},
    {"MA3: ", 3, 1, 0, 2},
    {"MA4: ", 3, 1, 0, 3},
};

void show_event(const EventLayout& layout, Real64 ma_count, const MaEventTime& time) {
  blank_lines(layout.screen_blanks_before);
  print_orbit_line(on_screen, layout.label, ma_count, "ORBIT #: ", time.orbit_shown);
  print_utc_line(on_screen, time, {"HOURS     ", "MINUTES       ", "SECONDS "});
  on_screen("LOCAL ZONE-", PrintSep::join);
  print_time(on_screen, time.local_hours, time, {"HOURS   ", " MINUTES ", "SECONDS-LOCAL ZONE"});
  blank_lines(layout.screen_blanks_after);
}

// The first log carries the heading and the correction in force; its double
// width is switched off at the start of the following line.
void log_first_event(const EventLayout& layout, Real64 ma_count, const Text& name,
                     const MaEventTime& time, Real64 working_correction) {
  log_heading();
  log_blank_lines(1);
  print_orbit_line(on_printer, layout.label, ma_count, "ORBIT #:  ", time.orbit_shown);
  log_blank_lines(1);
  on_printer("PREDICTED:", PrintSep::join);
  log_double_width(true);
  on_printer(name, PrintSep::newline);
  log_double_width(false);
  print_utc_line(on_printer, time, kLoggedUtc);
  log_blank_lines(1);
  log_local_line(time);
  log_blank_lines(1);
  log_actual_lines();
  on_printer("*********CORRECTION NOW IS:", PrintSep::join);
  on_printer(mode_events::shown_correction_of(working_correction), PrintSep::join);
  on_printer(" Second(s).**********", PrintSep::newline);
  log_blank_lines(layout.log_blanks_after);
}

void log_later_event(const EventLayout& layout, Real64 ma_count, const Text& name,
                     const MaEventTime& time) {
  log_blank_lines(layout.log_blanks_before);
  print_orbit_line(on_printer, layout.label, ma_count, "ORBIT #:  ", time.orbit_shown);
  log_blank_lines(1);
  on_printer("PREDICTED: ", PrintSep::join);
  log_double_width(true);
  on_printer(name, PrintSep::join);
  log_double_width(false, PrintSep::newline);
  print_utc_line(on_printer, time, kLoggedUtc);
  log_blank_lines(1);
  log_local_line(time);
  log_blank_lines(1);
  log_actual_lines();
  log_blank_lines(layout.log_blanks_after);
}

// ---- Prediction run ---------------------------------------------------------

// The working correction is formed once, before the orbit number is asked.
void predict_events(const EvtcastSettings& settings) {
  const Real64 working_correction = mode_events::working_correction_of(settings.stored_correction);
  Real64 orbit_number = 0;
  ask("ORBIT # USE NASA #--PROGRAM SUBTRACTS 3 ", true, &orbit_number);
  for (int k = 0; k < 4; ++k) {
    const Real64 ma_count = settings.ma_counts[k];
    const MaEventTime time = mode_events::predict_ma_event(orbit_number, ma_count,
                                                           working_correction, settings.zone_code);
    show_event(kEvents[k], ma_count, time);
    if (k == 0) {
      log_first_event(kEvents[k], ma_count, settings.event_names[k], time, working_correction);
    } else {
      log_later_event(kEvents[k], ma_count, settings.event_names[k], time);
    }
  }
}

// ---- The program ------------------------------------------------------------

// One pass from top to bottom over the settings; the run ends after the
// fourth event.
void body() {
  EvtcastSettings settings;
  show_instructions_and_wait(kInstructions);
  show_settings(settings);
  choose_from_menu(settings);
  predict_events(settings);
}

}  // namespace

// The program as the hosts run it.
namespace evtcast {
extern const console::Program program{
    "evtcast", "EVTCAST ", "Predicts the four mode events of one orbit", &body, kSettingsName};
}
