// A test-only program that puts the console through short scripts, so the
// terminal and ending tests can watch a real session from outside. The script
// is named by CONSOLE_DRIVER_SCENARIO (the programs take no arguments); where a
// script leaves something for the test to read (the screen model, an answer)
// it writes it to the file named by CONSOLE_DRIVER_DUMP.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "console/core/cp437.h"
#include "console/session/console.h"
#include "console/session/session.h"

namespace {

using console::PrintSep;
using console::Text;
using console::Value;

void say(const Text& text) {
  console::print_line(text);
}

std::ofstream open_dump() {
  const char* path = std::getenv("CONSOLE_DRIVER_DUMP");
  return path ? std::ofstream(path, std::ios::binary) : std::ofstream();
}

// The screen model as the test compares it with the terminal: how often it
// scrolled, its cursor (row, column, pending wrap) and its 25 rows in UTF-8.
void dump_screen_model() {
  std::ofstream out = open_dump();
  const console::ScreenModel& model = console::current_session().model();
  out << "scrolls " << model.scroll_count() << '\n'
      << "cursor " << model.cursor_row() << ' ' << model.cursor_col() << ' ' << model.pending_wrap()
      << '\n';
  for (int row = 1; row <= console::ScreenModel::rows; ++row) {
    std::string text;
    for (int col = 0; col < console::ScreenModel::columns; ++col)
      console::append_utf8(text, console::cp437_to_unicode(model.cell(row, col)));
    out << text << '\n';
  }
}

Text bytes_from(int first, int last) {
  Text text;
  for (int code = first; code <= last; ++code) text += static_cast<char>(code);
  return text;
}

Text numbered(const char* what, int n) {
  char text[32];
  std::snprintf(text, sizeof text, "%s %02d", what, n);
  return text;
}

// 30 rows after the second clear, so the print area scrolls six times and the
// six "Scrolled" rows are the ones that leave the top.
void screen() {
  console::clear_screen();
  say("Erased by the clear below");
  console::clear_screen();
  for (int n = 1; n <= 6; ++n) say(numbered("Scrolled", n));
  say(Text(100, '='));  // wraps at the edge
  for (console::Real32 n = 1; n <= 6; ++n) console::print_item(Value(n), PrintSep::zone);
  console::print_line();
  say(bytes_from(128, 255));
  // The bytes below 32 that the screen does not act on, and 127, as glyphs.
  say(bytes_from(0, 6) + bytes_from(14, 27) + '\x7f');
  // Terminal controls that arrive as data must show as glyphs, never act.
  say("Data: \x1b[2J title \x1b]0;title\x07 move \x1b[5;5H end");
  // The controls the screen does act on: left, right, tab, backspace.
  say("Moves: abc\x1d\x1dZ\x1c!\tT\bB");
  for (int n = 16; n <= 29; ++n) say(numbered("Row", n));
  console::print_item(Text(80, '-'), PrintSep::join);  // leaves the pending wrap
  console::wait_key();
  dump_screen_model();
}

// 23 rows, a key, then 100 rows that each scroll the print area.
void scroll() {
  console::clear_screen();
  char text[16];
  for (int n = 1; n <= 123; ++n) {
    std::snprintf(text, sizeof text, "Row %03d", n);
    say(text);
    if (n == 23) console::wait_key();
  }
  console::wait_key();
}

void answer() {
  console::clear_screen();
  Text name;
  console::input_values("Name", true, {&name});
  open_dump() << name;
  say("[" + name + "]");
}

void answers() {
  console::clear_screen();
  for (;;) {
    Text text;
    console::input_values("A", true, {&text});
    if (text == "end") return;
    say("[" + text + "]");
  }
}

void number() {
  console::clear_screen();
  console::Real32 value = 0;
  console::input_values("Number", true, {&value});
  console::print_item(Value(value), PrintSep::newline);
}

void poll() {
  console::clear_screen();
  say("Polling");
  while (console::poll_key() != "q") {
  }
  say("Done");
}

void wait() {
  console::clear_screen();
  console::print_item(Text("Press a key "), PrintSep::join);
  say("then " + console::wait_key());
}

void labelled_error() {
  console::clear_screen();
  say("Before the label");
  console::line_label(30);
  say("After the label");
  console::raise_run_error(console::err::file_not_found);
}

void unlabelled_error() {
  console::clear_screen();
  say("No label here");
  console::raise_run_error(console::err::division_by_zero);
}

// A print-out ended by a signal it did not choose, after its first line reached the printer.
void print_out_cut_by_sigterm() {
  console::print_item(console::printer(), Value(Text("FIRST LINE")), PrintSep::newline);
  std::raise(SIGTERM);
  console::print_item(console::printer(), Value(Text("SECOND LINE")), PrintSep::newline);
}

void print_forever() {
  console::clear_screen();
  for (long n = 1;; ++n) say("line " + std::to_string(n));
}

// After a key, far more rows than a terminal's buffers hold, then a
// question: a terminal left unread makes the rows wait.
void flood_then_answer() {
  console::clear_screen();
  say("Ready");
  console::wait_key();
  for (int n = 1; n <= 20000; ++n) say("line " + std::to_string(n));
  answer();
}

struct Scenario {
  std::string_view name;
  void (*body)();
};

constexpr Scenario scenarios[] = {
    {"screen", screen},
    {"scroll", scroll},
    {"answer", answer},
    {"answers", answers},
    {"number", number},
    {"poll", poll},
    {"wait", wait},
    {"error", labelled_error},
    {"error-unlabelled", unlabelled_error},
    {"break", print_forever},
    {"flood", flood_then_answer},
    {"print-out-sigterm", print_out_cut_by_sigterm},
};

// The script CONSOLE_DRIVER_SCENARIO names; a run given none it knows says so.
void run_scenario() {
  const char* wanted = std::getenv("CONSOLE_DRIVER_SCENARIO");
  for (const Scenario& scenario : scenarios)
    if (wanted && scenario.name == wanted) return scenario.body();
  say("console_driver: set CONSOLE_DRIVER_SCENARIO to a known script");
}

}  // namespace

namespace console_driver {
extern const console::Program program{"console_driver", "DRIVER  ",
                                      "Runs the console through a test script.", &run_scenario};
}
