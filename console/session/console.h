// Everything a program of the suite uses: screen output, typed answers and
// keys, the printer, data files, line labels and the endings.
//
// A program ends normally by returning from its body, wherever its screens
// leave it: a menu's way out leaves the menu loop and the body returns. The
// other endings (a fatal error, the break key) are the console's own and
// unwind from the statement where they happen.
#pragma once

#include <initializer_list>
#include <span>

#include "console/core/arith.h"
#include "console/core/channel.h"
#include "console/core/run_error.h"
#include "console/core/types.h"
#include "console/session/program.h"

namespace console {

// ---- Screen output -------------------------------------------------------
void print_item(const Value& value, PrintSep sep);  // to the screen
void print_using(const Text& pattern, const Value& value, PrintSep sep);
// A line of its own: the Text followed by newline; the empty Text is a blank line.
void print_line(const Text& text = Text());
void blank_lines(int count);
// Each text a line of its own, in order: a screen given as a table of its lines.
void print_lines(std::span<const char* const> lines);
void clear_screen();
Text chr_text(int code);

// ---- Keyboard ------------------------------------------------------------
void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets);
// The question with one answer: input_values with a single target.
void ask(const Text& prompt, bool question_mark, Target answer);
// input_values for an answer the program saves in a data file: one whose saved
// form would not read back as the same value (a name holding a quote or a
// Ctrl-Z, a number that overflows once rounded to the digits the file keeps)
// is refused like a malformed one, "Redo from start".
void input_saved_values(const Text& prompt, bool question_mark,
                        std::initializer_list<Target> targets);
// The key waiting, or the empty Text when none is. The second empty poll in a
// row blocks until a key arrives, so a program polling in a loop does not spin.
Text poll_key();
Text wait_key();

// ---- Printer and data files -----------------------------------------------
Channel& printer();
// A print statement to the printer or an open output file.
void print_item(Channel& channel, const Value& value, PrintSep sep);
void open_input(int number, const Text& name);
void open_output(int number, const Text& name);
void read_fields(int number, std::initializer_list<Target> targets);
void write_fields(int number, std::initializer_list<Value> values);
void close_file(int number);

// ---- Line labels -----------------------------------------------------------
// Marks the labelled place the program has reached; a fatal error from here on
// reports it, until the next mark.
void line_label(int label);
void no_line_label();

}  // namespace console
