// The lines both predictors print for an event, on the screen and in the
// printer log. What differs between the programs and between the screen and
// the log (labels, the texts after the numbers) is passed in.
#pragma once

#include "console/session/console.h"
#include "mode_events/ma_event.h"

namespace mode_events {

using console::PrintSep;
using console::Real64;
using console::Text;
using console::Value;
using mode_events::MaEventTime;

// Where a line goes: one item with its separator.
using Print = void (*)(const Value&, PrintSep);
void on_screen(const Value& value, PrintSep sep);
void on_printer(const Value& value, PrintSep sep);

void log_blank_lines(int count);

// The label, the MA count (then a zone), the orbit text and the orbit shown.
void print_orbit_line(Print print, const Text& label, Real64 ma_count, const Text& orbit_text,
                      Real64 orbit_shown);

// The texts after the hours, the minutes and the seconds.
struct TimeTexts {
  const char* hours;
  const char* minutes;
  const char* seconds;
};

// The hours given, then the event's minutes and seconds, each with its text.
void print_time(Print print, Real64 hours, const MaEventTime& time, const TimeTexts& after);

// "DAY #: ", the day and a zone, then the UTC time.
void print_utc_line(Print print, const MaEventTime& time, const TimeTexts& after);

// The log's heading, from the third print zone.
void log_heading();

// "ACTUAL:" and the line on which the user writes the observed time.
void log_actual_lines();

}  // namespace mode_events
