/*
 * Prints the rows of an event prediction one field at a time, with a separator after each field
 * that joins the next one, moves to the next print zone or ends the row. The row functions take
 * the output function as a parameter, so one layout serves both on_screen and on_printer. The log
 * functions are tied to the printer.
 */
#include "evtcast/event_lines.h"

namespace event_lines {

namespace {
constexpr PrintSep join = PrintSep::join;
constexpr PrintSep zone = PrintSep::zone;
constexpr PrintSep newline = PrintSep::newline;
}  // namespace

void on_screen(const Value& value, PrintSep sep) {
  console::print_item(value, sep);
}

void on_printer(const Value& value, PrintSep sep) {
  console::print_item(console::printer(), value, sep);
}

void log_blank_lines(int count) {
  for (int i = 0; i < count; ++i) on_printer(Text(), newline);
}

void print_orbit_line(Print print, const Text& label, Real64 ma_count, const Text& orbit_text,
                      Real64 orbit_shown) {
  print(label, join);
  print(ma_count, zone);
  print(orbit_text, join);
  print(orbit_shown, newline);
}

// The hours come separately so that one function serves UTC and local time; minutes and seconds
// are shared by both.
void print_time(Print print, Real64 hours, const MaEventTime& time, const TimeTexts& after) {
  print(hours, join);
  print(after.hours, join);
  print(time.minutes, join);
  print(after.minutes, join);
  print(time.seconds, join);
  print(after.seconds, newline);
}

void print_utc_line(Print print, const MaEventTime& time, const TimeTexts& after) {
  print("DAY #: ", join);
  print(time.day, zone);
  print_time(print, time.utc_hours, time, after);
}

void log_heading() {
  on_printer(Text(), zone);
  on_printer(Text(), zone);
  on_printer("TRV MAEVENT", newline);
}

void log_actual_lines() {
  on_printer("ACTUAL:", newline);
  on_printer(Text(), zone);
  on_printer("HOURS_______  MINUTES_______  SECONDS_____", newline);
}

}  // namespace event_lines
