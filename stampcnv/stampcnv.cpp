// stampcnv: a day of 1991 with hours and minutes to the satellite's clock count
// in hexadecimal, and such a count back, each with an optional one-line
// print-out. A loop of menu passes until the user picks "Back to DOS".
#include "console/console.h"
#include "stampcnv/stamp_calc.h"

namespace {

using console::print_item;
using console::print_line;
using console::PrintSep;
using console::Real32;
using console::Real64;
using console::Text;
using console::whole_part;

Real32 selection;
Real32 day, hours, minutes;
Real32 total, stamp;
Text hex;
Text entry;
stampcnv::DayTime day_time;

// Keys other than n and N print: only a clear no skips the print-out.
bool print_out_wanted() {
  const Text key = console::wait_key();
  return key != "n" && key != "N";
}

void decimal_to_hex() {
  print_line("Decimal to Hex conversion.  QM4TRV");
  print_line();
  print_line("Result will be pg.hightime for that entry.");
  print_line();
  print_line("You will be entering julian day, hours, minutes.");
  print_line();
  print_line("Separate numbers with commas:  ");
  print_line();
  console::input_values("julian day, hours, minutes:  ", true, {&day, &hours, &minutes});
  // The whole calculation runs right after the answer, so its failure
  // follows the answer's row.
  total = stampcnv::total_seconds(day, hours, minutes);
  stamp = stampcnv::stamp_of(total);
  hex = stampcnv::hex_text(console::round_to_int32(stamp));
  print_line();
  print_line();
  print_item(stamp, PrintSep::join);
  print_item(Text("  decimal is "), PrintSep::join);
  print_item(hex, PrintSep::join);
  print_item(Text("  hexadecimal"), PrintSep::newline);
  print_line("   Do you want a print-out? y or n ");
  console::line_label(66);
  if (!print_out_wanted()) return;
  console::Channel& paper = console::printer();
  print_item(paper, day, PrintSep::join);
  print_item(paper, Text("Julian Day,"), PrintSep::join);
  print_item(paper, hours, PrintSep::join);
  print_item(paper, Text("Hours,"), PrintSep::join);
  print_item(paper, minutes, PrintSep::join);
  print_item(paper, Text("Minutes is: "), PrintSep::join);
  print_item(paper, hex, PrintSep::join);
  print_item(paper, Text("   Hexadecimal  "), PrintSep::newline);
}

void hex_to_decimal() {
  // Laid out after Decimal to Hex, so a failure here reports its label.
  console::line_label(66);
  print_line("        HEX TIME CONVERTER FOR 1991   QM4TRV, Orvandale, CA");
  print_line();
  console::input_values("ENTER HIGHTIME.PG (or any time in seconds in hex): ", true, {&entry});
  print_line();
  day_time = stampcnv::day_time_of(stampcnv::seconds_after_day_zero(entry));
  print_item(Text("ENTRY IN HEX: "), PrintSep::join);
  print_item(entry, PrintSep::newline);
  print_line();
  print_item(Text("JULIAN DAY:"), PrintSep::join);
  print_item(whole_part(day_time.days), PrintSep::join);
  print_item(Text(" HOURS:"), PrintSep::join);
  print_item(whole_part(day_time.hours_of_day), PrintSep::join);
  print_item(Text(" MINUTES:"), PrintSep::join);
  print_item(whole_part(day_time.minutes_of_hour), PrintSep::newline);
  print_line();
  print_line("        Do you want print-out? y or n   :       ");
  console::line_label(100);
  if (!print_out_wanted()) return;
  console::Channel& paper = console::printer();
  print_item(paper, entry, PrintSep::join);
  print_item(paper, Text(" HEX TIME is "), PrintSep::join);
  print_item(paper, whole_part(day_time.days), PrintSep::join);
  print_item(paper, Text("JULIAN DAY, "), PrintSep::join);
  print_item(paper, whole_part(day_time.hours_of_day), PrintSep::join);
  print_item(paper, Text("HOURS, "), PrintSep::join);
  print_item(paper, whole_part(day_time.minutes_of_hour), PrintSep::join);
  print_item(paper, Text("MINUTES"), PrintSep::newline);
}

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

void menu_pass() {
  console::no_line_label();
  console::clear_screen();
  show_menu();
  console::input_values("       Select now: ", true, {&selection});
  if (selection == 1) {
    print_line();
    decimal_to_hex();
  } else if (selection == 2) {
    hex_to_decimal();
  } else if (selection == 3) {
    console::end_program();
  } else {
    decimal_to_hex();
  }
}

void body() {
  console::clear_screen();
  for (;;) menu_pass();
}

constexpr console::Program kProgram{
    "stampcnv", "STAMPCNV",
    "Day, hours and minutes of 1991 to a satellite clock count in hex, and back", &body};

}  // namespace

int main(int argc, char** argv) {
  return console::run(kProgram, argc, argv);
}
