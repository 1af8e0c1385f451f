// stampcnv: a day of 1991 with hours and minutes to the satellite's clock count
// in hexadecimal, and such a count back, each with an optional one-line
// print-out. A loop of menu passes until the user picks "Back to DOS".
#include "console/core/menu.h"
#include "console/session/console.h"
#include "stampcnv/stamp_calc.h"

namespace {

using console::ask;
using console::Channel;
using console::chosen_entry;
using console::clear_screen;
using console::input_values;
using console::is_one_of;
using console::line_label;
using console::MenuEntry;
using console::no_line_label;
using console::print_item;
using console::print_line;
using console::printer;
using console::PrintSep;
using console::Real32;
using console::round_to_int32;
using console::Text;
using console::wait_key;

// ---- The menu ---------------------------------------------------------------

void show_menu() {
  print_line();
  print_line("stampcvs   by QM4TRV Orvandale,CA");
  print_line();
  print_line();
  print_line("     Conversions:");
  print_line();
  print_line("    1. Decimal to Hex.");
  print_line("    2. Hex to Decimal.");
  print_line("    3. Back to DOS.");
  print_line();
}

// ---- The print-out question -------------------------------------------------

// Keys other than n and N print: only a clear no skips the print-out.
bool print_out_wanted() {
  return !is_one_of(wait_key(), {"n", "N"});
}

// ---- Decimal to Hex ---------------------------------------------------------

void decimal_to_hex() {
  print_line("Decimal to Hex conversion.  QM4TRV");
  print_line();
  print_line("Result will be pg.hightime for that entry.");
  print_line();
  print_line("You will be entering julian day, hours, minutes.");
  print_line();
  print_line("Separate numbers with commas:  ");
  print_line();
  Real32 day = 0, hours = 0, minutes = 0;
  input_values("julian day, hours, minutes:  ", true, {&day, &hours, &minutes});
  const Real32 total = stampcnv::total_seconds(day, hours, minutes);
  print_line();
  const Real32 stamp = stampcnv::stamp_of(total);
  const Text hex = stampcnv::hex_text(round_to_int32(stamp));
  print_line();
  print_item(stamp, PrintSep::join);
  print_item("  decimal is ", PrintSep::join);
  print_item(hex, PrintSep::join);
  print_item("  hexadecimal", PrintSep::newline);
  print_line("   Do you want a print-out? y or n ");
  line_label(66);
  if (!print_out_wanted()) return;
  Channel& paper = printer();
  print_item(paper, day, PrintSep::join);
  print_item(paper, "Julian Day,", PrintSep::join);
  print_item(paper, hours, PrintSep::join);
  print_item(paper, "Hours,", PrintSep::join);
  print_item(paper, minutes, PrintSep::join);
  print_item(paper, "Minutes is: ", PrintSep::join);
  print_item(paper, hex, PrintSep::join);
  print_item(paper, "   Hexadecimal  ", PrintSep::newline);
}

// Selection 1 has a blank line before the conversion; other numbers do not.
void blank_line_then_decimal_to_hex() {
  print_line();
  decimal_to_hex();
}

// ---- Hex to Decimal ---------------------------------------------------------

void hex_to_decimal() {
  // Laid out after Decimal to Hex, so a failure here reports its label.
  line_label(66);
  print_line("        HEX TIME CONVERTER FOR 1991   QM4TRV, Orvandale, CA");
  print_line();
  Text entry;
  ask("ENTER HIGHTIME.PG (or any time in seconds in hex): ", true, &entry);
  print_line();
  const std::int64_t seconds = stampcnv::seconds_after_day_zero(entry);
  print_item("ENTRY IN HEX: ", PrintSep::join);
  print_item(entry, PrintSep::newline);
  print_line();
  const stampcnv::DayTime day_time = stampcnv::day_time_of(seconds);
  print_item("JULIAN DAY:", PrintSep::join);
  print_item(day_time.day, PrintSep::join);
  print_item(" HOURS:", PrintSep::join);
  print_item(day_time.hours, PrintSep::join);
  print_item(" MINUTES:", PrintSep::join);
  print_item(day_time.minutes, PrintSep::newline);
  print_line();
  print_line("        Do you want print-out? y or n   :       ");
  line_label(100);
  if (!print_out_wanted()) return;
  Channel& paper = printer();
  print_item(paper, entry, PrintSep::join);
  print_item(paper, " HEX TIME is ", PrintSep::join);
  print_item(paper, day_time.day, PrintSep::join);
  print_item(paper, "JULIAN DAY, ", PrintSep::join);
  print_item(paper, day_time.hours, PrintSep::join);
  print_item(paper, "HOURS, ", PrintSep::join);
  print_item(paper, day_time.minutes, PrintSep::join);
  print_item(paper, "MINUTES", PrintSep::newline);
}

// ---- The program ------------------------------------------------------------

using Conversion = void (*)();

// Back to DOS leads to no conversion: it leaves the menu loop.
constexpr MenuEntry<Real32, Conversion> kMenu[] = {
    {1, &blank_line_then_decimal_to_hex}, {2, &hex_to_decimal}, {3, nullptr}};

// Any number the menu does not list runs Decimal to Hex.
Conversion chosen_conversion() {
  no_line_label();
  clear_screen();
  show_menu();
  Real32 selection = 0;
  ask("       Select now: ", true, &selection);
  const auto* chosen = chosen_entry(selection, kMenu);
  return chosen ? chosen->action : &decimal_to_hex;
}

// Menu pass after menu pass, until Back to DOS ends the program.
void body() {
  clear_screen();
  for (;;) {
    const Conversion conversion = chosen_conversion();
    if (conversion == nullptr) break;
    conversion();
  }
}

}  // namespace

// The program as the hosts run it.
namespace stampcnv {
extern const console::Program program{
    "stampcnv", "STAMPCNV",
    "Day, hours and minutes of 1991 to a satellite clock count in hex, and back", &body};
}
