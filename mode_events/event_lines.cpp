/*
 * Writes an event's report item by item through a Print function the caller hands in, so one order
 * of items and separators serves both the screen and the printer log, while the lines that only
 * the log has go straight to on_printer.
 */
#include "mode_events/event_lines.h"

namespace mode_events {

void on_screen(const Value& value, PrintSep sep) {
  console::print_item(value, sep);
}

void on_printer(const Value& value, PrintSep sep) {
  console::print_item(console::printer(), value, sep);
}

void log_blank_lines(int count) {
  // An empty text with a newline ends a row that holds nothing; a count of zero or less prints
  // nothing.
  for (int i = 0; i < count; ++i) on_printer(Text(), PrintSep::newline);
}

void print_orbit_line(Print print, const Text& label, Real64 ma_count, const Text& orbit_text,
                      Real64 orbit_shown) {
  print(label, PrintSep::join);
  print(ma_count, PrintSep::zone);
  print(orbit_text, PrintSep::join);
  print(orbit_shown, PrintSep::newline);
}

// The hours come apart from the event because the UTC and local lines share its minutes and
// seconds and differ only there.
void print_time(Print print, Real64 hours, const MaEventTime& time, const TimeTexts& after) {
  print(hours, PrintSep::join);
  print(after.hours, PrintSep::join);
  print(time.minutes, PrintSep::join);
  print(after.minutes, PrintSep::join);
  print(time.seconds, PrintSep::join);
  print(after.seconds, PrintSep::newline);
}

void print_utc_line(Print print, const MaEventTime& time, const TimeTexts& after) {
  print("DAY #: ", PrintSep::join);
  print(time.day, PrintSep::zone);
  print_time(print, time.utc_hours, time, after);
}

void log_heading() {
  on_printer(Text(), PrintSep::zone);
  on_printer(Text(), PrintSep::zone);
  on_printer("TRV MAEVENT", PrintSep::newline);
}

void log_actual_lines() {
  on_printer("ACTUAL:", PrintSep::newline);
  on_printer(Text(), PrintSep::zone);
  on_printer("HOURS_______  MINUTES_______  SECONDS_____", PrintSep::newline);
}

}  // namespace mode_events
