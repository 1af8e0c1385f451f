// The time calculator: a menu of six time calculations for satellite
// operators, and a notice pointing to the guide file.
#include <string_view>

#include "console/core/menu.h"
#include "console/session/console.h"
#include "timekit/time_calc.h"

namespace {

using console::ask;
using console::blank_lines;
using console::chosen_entry;
using console::clear_screen;
using console::is_one_of;
using console::line_label;
using console::MenuEntry;
using console::poll_key;
using console::print_item;
using console::print_line;
using console::PrintSep;
using console::Real32;
using console::Real64;
using console::Text;
using console::wait_key;
using timekit::Period;

// ---- Shared steps -----------------------------------------------------------

// The three prompts are equally long, so the typed values line up.
Period enter_period() {
  // Value-initialised, so every field is zero before ask is handed its address.
  Period period{};
  ask("ENTER WHOLE HOUR(s):     ", false, &period.hours);
  ask("ENTER WHOLE MINUTE(s):   ", false, &period.minutes);
  ask("ENTER WHOLE SECOND(s):   ", false, &period.seconds);
  return period;
}

// The blank line after an entry comes before the calculation that uses it.
Real32 entered_decimal_hours() {
  const Period period = enter_period();
  print_line();
  // The caller gets decimal hours only; the hours, minutes and seconds as typed are not kept.
  // hms_dec calls enter_period directly because it also needs the period itself.
  return timekit::decimal_hours(period);
}

// The value comes first and the label follows on the same line; the newline separator of the
// second item ends that line.
void print_number_line(Real32 value, const Text& label) {
  print_item(value, PrintSep::join);
  print_item(label, PrintSep::newline);
}

// Takes decimal hours rather than a Period, so a typed value (dec_hms) and a computed one
// (two_periods) end in the same layout. The split is timekit::break_down's work; only the printing
// is done here.
void print_breakdown(Real32 decimal_hours) {
  const Period period = timekit::break_down(decimal_hours);
  print_line();
  // The two empty items print nothing themselves. Their zone separators move the figures two print
  // zones in from the left margin.
  print_item(Text(), PrintSep::zone);
  print_item(Text(), PrintSep::zone);
  print_item(period.hours, PrintSep::join);
  print_item("HOURS,  ", PrintSep::join);
  print_item(period.minutes, PrintSep::join);
  print_item("MINUTES,  ", PrintSep::join);
  print_item(period.seconds, PrintSep::join);
  print_item("SECONDS", PrintSep::newline);
}

// The opening shared by two_periods and hms_dec. It clears the screen first, so a caller sets its
// line label before the call if that label is to cover the clearing.
void open_period_screen(const Text& title) {
  clear_screen();
  print_line(title);
  print_line();
  print_line("Entry is made in hours, minutes and seconds on separate lines.");
  print_line();
}

// Any key, an extended one too, goes back to the menu.
void any_key_ending(const Text& press_line) {
  print_line();
  print_line(press_line);
  wait_key();
}

// ---- The menu ---------------------------------------------------------------

void show_menu() {
  // Label 5 covers the menu text only: chosen_screen sets 2 before it prompts.
  line_label(5);
  print_line("     Prepared by QM4TRV, Orvandale, CA");
  print_line();
  print_line("A. ADDHOURS-Totals two time periods.  Entry is hrs., min., sec.");
  print_line();
  print_line("B. SUBHOURS-Subtracts two time periods.  Entry is hrs., min., sec.");
  print_line();
  print_line("C. DECHMS---Converts decimal hrs. to hrs., min., sec.");
  print_line();
  print_line("D. HMSDEC---Converts hrs., min., sec. to decimal hours.");
  print_line();
  print_line("E. MACALC---Time calculation/MA unit (phase 256).");
  print_line("                 Entry is orbits per day. ");
  print_line();
  print_line("F. ORBITNO--Determines orbit #.");
  print_line();
  print_line("G. KITGUIDE-Text file describing this program.");
  print_line();
  print_line("Q. Enter Q to return to DOS");
}

// ---- ADDHOURS and SUBHOURS --------------------------------------------------

struct TwoPeriodScreen {
  int opening_label;  // in force from the clear screen to the first prompt
  // Set once the opening text is out, and left in force through both entries, the result and the
  // key wait.
  int entry_label;
  const char* title;
  // Receives the entries in the order they were typed, which matters for a difference.
  Real32 (*combine)(Real32 first_hours, Real32 second_hours);
  const char* result_label;
  // Kept per screen because the texts differ: the SUBHOURS line ends in two extra blanks.
  const char* press_line;
};

// Runs ADDHOURS and SUBHOURS alike; the labels, texts and combining function in `screen` are all
// that differ. Both entries are turned into decimal hours before they are combined, so no carry or
// borrow between seconds, minutes and hours is handled here: 1 h 45 min and 30 min are 1.75 and
// 0.5, which total 2.25 hours, or 2 h 15 min.
void two_periods(const TwoPeriodScreen& screen) {
  line_label(screen.opening_label);
  open_period_screen(screen.title);
  line_label(screen.entry_label);
  const Real32 first = entered_decimal_hours();
  print_number_line(first, "  DECIMAL HOURS");
  print_line();
  print_line("Second entry is made in hours, minutes and seconds on separate lines.");
  print_line();
  const Real32 second = entered_decimal_hours();
  print_number_line(second, "  SECOND ENTRY ----- DECIMAL HOURS");
  print_line();
  const Real32 result = screen.combine(first, second);
  print_number_line(result, screen.result_label);
  // Breaks down the same value that was just printed as decimal hours, so both lines describe one
  // result.
  print_breakdown(result);
  any_key_ending(screen.press_line);
}

// Label 20 is this screen's entry label and also the opening label of sub_hours, so a label alone
// does not tell which screen is running.
void add_hours() {
  two_periods({2, 20, "TOTALS TWO TIME PERIODS                      QM4TRV", &timekit::sum_of,
               "-DECIMAL TOTAL     GRAND TOTAL HOURS:", "Press any key to continue."});
}

void sub_hours() {
  two_periods({20, 40, "SUBTRACTS TWO TIME PERIODS                          QM4TRV",
               &timekit::difference_of,
               "-DEC. DIF         TOTAL DIFFERENCE:", "Press any key to continue.  "});
}

// ---- DECHMS and HMSDEC ------------------------------------------------------

void dec_hms() {
  line_label(40);
  clear_screen();
  print_line("CONVERTS HOURS IN DECIMAL TO HOURS, MINUTES, SECONDS.   QM4TRV");
  print_line();
  // The title is printed under label 40; the prompt and everything after it run under 100.
  line_label(100);
  Real32 decimal_hours = 0;
  ask("Enter hours as decimal: ", false, &decimal_hours);
  print_breakdown(decimal_hours);
  any_key_ending("Press any key to continue.");
}

void hms_dec() {
  line_label(100);
  open_period_screen("CONVERTS HOURS, MINUTES AND SECONDS  TO HOUR AND DECIMAL.  QM4TRV");
  const Period period = enter_period();
  print_line();
  // The total is kept in a variable because it is printed and then also converted. 1 h 30 min 0 s
  // is 5400 seconds, or 1.5 decimal hours.
  const Real32 seconds = timekit::total_seconds(period);
  print_item("TOTAL SECONDS: ", PrintSep::join);
  print_item(seconds, PrintSep::newline);
  print_line();
  print_number_line(timekit::hours_of(seconds), "  DECIMAL HOURS");
  any_key_ending("Press any key to continue.");
}

// ---- MACALC -----------------------------------------------------------------

void ma_calc() {
  line_label(100);
  clear_screen();
  print_line();
  print_line("    MEAN ANOMALY TIME CALCULATION (PHASE 256) per MA UNIT  QM4TRV");
  print_line();
  Real32 orbits_per_day = 0;
  ask("  ORBITS PER DAY       ", false, &orbits_per_day);
  // With 256 units to an orbit, 2 orbits a day make 720 minutes an orbit and 2.8125 minutes a
  // unit.
  const Real32 minutes_per_unit = timekit::minutes_per_unit(orbits_per_day);
  print_line();
  // This split into minutes and seconds is for display only. The mode calculation below goes on
  // with the undivided minutes_per_unit.
  const timekit::UnitTime unit = timekit::unit_time(minutes_per_unit);
  print_line();
  print_line("MINUTES/PHASE ANGLE:");
  print_line();
  print_item(Text(), PrintSep::zone);
  print_item(unit.whole_minutes, PrintSep::join);
  print_item("MINUTES", PrintSep::zone);
  print_item(unit.seconds, PrintSep::join);
  print_item("SECONDS", PrintSep::newline);
  print_line();
  Real32 ma_units = 0;
  ask("MA UNITS PER MODE (B or JL) PERIOD: ", false, &ma_units);
  print_line();
  // At 2.8125 minutes a unit, 64 units last 180 minutes, which is 3 hours.
  const Real32 mode_hours = timekit::mode_hours(ma_units, minutes_per_unit);
  print_line();
  // Uses mode_period and its own print lines, not print_breakdown, so a change to the shared
  // breakdown does not reach this screen.
  const Period period = timekit::mode_period(mode_hours);
  print_line("TOTAL TIME FOR JL PERIOD:");
  print_line();
  print_item(Text(), PrintSep::zone);
  print_item(period.hours, PrintSep::join);
  print_item("HOURS  ", PrintSep::join);
  print_item(period.minutes, PrintSep::join);
  print_item(" MINUTES  ", PrintSep::join);
  print_item(period.seconds, PrintSep::join);
  print_item(" SECONDS  ", PrintSep::newline);
  any_key_ending("Press any key to continue.");
}

// ---- ORBITNO ----------------------------------------------------------------

void orbit_number_entry() {
  // Set on every pass; it stays in force while rerun_chosen waits for a key.
  line_label(700);
  print_line("CONVERTS AN OBSERVED OR CALCULATED EVENT TIME TO AN ORBIT #--- QM4TRV");
  print_line();
  print_line("Entry is made in hours, minutes, seconds (of the event); Julian day;");
  print_line("and the MA (mean anomoly).");
  print_line();
  print_line("Entries are all made on separate lines.");
  print_line("Enter GMT.");
  print_line();
  const Period utc = enter_period();
  Real32 day = 0;
  ask("ENTER WHOLE JULIAN DAY:  ", false, &day);
  Real32 ma = 0;
  ask("ENTER MA (EVENT)         ", false, &ma);
  const Real32 day_count = timekit::day_count(day);
  print_line();
  const Real32 seconds = timekit::total_seconds(utc);
  print_line();
  // Held as Real64 although its inputs are Real32, while the NASA number below is Real32. The type
  // goes to print_item with the value, so changing either one can change the printed digits.
  const Real64 true_orbit = timekit::true_orbit(seconds, day_count, ma);
  print_item("TRUE ORBIT#: ", PrintSep::zone);
  print_item(true_orbit, PrintSep::join);
  print_item("(FEB 89 NASA ORBIT # - 3)", PrintSep::newline);
  const Real32 nasa_orbit = timekit::nasa_orbit(true_orbit);
  print_line();
  print_item("NASA ORBIT#: ", PrintSep::zone);
  print_item(nasa_orbit, PrintSep::newline);
  print_line();
  print_line("          Round to nearest whole number.");
  print_line("  Use NASA number for these programs.");
}

// Whether the key reruns ORBITNO (R) or goes back to the menu (M).
constexpr MenuEntry<std::string_view, bool> kRerunKeys[] = {
    {"R", true}, {"M", false}, {"r", true}, {"m", false}};

// Any other key, and no key at all, is ignored.
bool rerun_chosen() {
  print_line();
  print_line("    Press R to RERUN, press M for MENU.");
  for (;;) {
    // The test is on the entry pointer, not on its action: M's action is false, and testing that
    // would treat M like an unknown key.
    if (const auto* key = chosen_entry(poll_key(), kRerunKeys)) return key->action;
  }
}

// A rerun starts again at the title, below the last result: no clear.
void orbit_no() {
  // Label 100 covers only the clearing, since each pass of orbit_number_entry begins by setting
  // 700.
  line_label(100);
  clear_screen();
  do {
    orbit_number_entry();
  } while (rerun_chosen());
}

// ---- The guide screen and the end -------------------------------------------

void kit_guide() {
  // Unlike the calculation screens, this one does not end on any key: only M or m leaves it.
  line_label(700);
  clear_screen();
  blank_lines(3);
  print_line("        See KITGUIDE.TXT for brief instructions.");
  blank_lines(2);
  print_line("        TIMEKIT is one of six small programs for operators who");
  print_line("        work a satellite whose transponder modes follow its orbit.");
  print_line("        The others predict mode events and convert clock counts.");
  print_line();
  print_line("        Copies may be given freely to other radio amateurs.");
  print_line("        Reports of faults and ideas for new calculations are");
  print_line("        welcome on the air, addressed to QM4TRV.");
  print_line();
  print_line("        73 and good passes.");
  blank_lines(2);
  print_line("            Press M for MENU.");
  // The condition does all the work: each pass takes one poll, and a key other than M is dropped.
  while (!is_one_of(poll_key(), {"M", "m"})) {
  }
}

// ---- The program ------------------------------------------------------------

using Screen = void (*)();

// Q leads to no screen: it leaves the menu loop.
constexpr MenuEntry<std::string_view, Screen> kMenu[] = {
    {"A", &add_hours}, {"a", &add_hours}, {"B", &sub_hours}, {"b", &sub_hours},
    {"C", &dec_hms},   {"c", &dec_hms},   {"D", &hms_dec},   {"d", &hms_dec},
    {"E", &ma_calc},   {"e", &ma_calc},   {"F", &orbit_no},  {"f", &orbit_no},
    {"G", &kit_guide}, {"g", &kit_guide}, {"Q", nullptr},    {"q", nullptr},
};

// An answer that is no menu letter gets the bare prompt again, without a message.
Screen chosen_screen() {
  for (;;) {
    // Inside the loop, so the prompt starts under label 2 both after the menu and after a refused
    // answer.
    line_label(2);
    // A new Text for each try, so nothing of a refused answer is carried into the next one.
    Text selection;
    ask("ENTER SELECTION: ", false, &selection);
    print_line();
    // A found entry may hold a null action, as Q does. Testing the entry pointer keeps Q apart
    // from an unknown answer, which repeats the prompt.
    if (const auto* entry = chosen_entry(selection, kMenu)) return entry->action;
  }
}

// Every screen comes back here and the menu is printed below what it left,
// until Q ends the program.
void body() {
  clear_screen();
  for (;;) {
    show_menu();
    const Screen screen = chosen_screen();
    // Must come before the call, because Q's null screen cannot be called. The break leads to the
    // closing label below.
    if (screen == nullptr) break;
    screen();
  }
  line_label(999);  // Q's end
}

}  // namespace

// The program as the hosts run it.
namespace timekit {
// A const object at namespace scope has internal linkage by default; extern makes this one visible
// to the other source files, such as the browser's main, which declares it by name and picks it by
// its command.
extern const console::Program program{
    "timekit", "TIMEKIT ", "Time periods, decimal hours, MA-unit timing and orbit numbers",
    &body,     nullptr,    "KITGUIDE.TXT"};
}
