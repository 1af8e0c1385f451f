// The console statements the programs call, carried out by the running session.
#include "console/console.h"
#include "console/session.h"

namespace console {

void print_item(const Value& value, PrintSep sep) {
  // The unqualified call picks the overload that takes a channel, here the running session's own.
  print_item(current_session().channel(), value, sep);
}

void print_using(const Text& pattern, const Value& value, PrintSep sep) {
  print_using(current_session().channel(), pattern, value, sep);
}

void print_line(const Text& text) {
  print_item(Value(text), PrintSep::newline);
}

void blank_lines(int count) {
  // A count of zero or less prints nothing.
  for (int i = 0; i < count; ++i) print_line();
}

void print_lines(std::span<const char* const> lines) {
  for (const char* line : lines) print_line(line);
}

void clear_screen() {
  // The break is checked before the model is touched, so a run that ends here keeps its screen as
  // it was.
  check_for_break();
  current_session().model().clear();
}

Text chr_text(int code) {
  // A Text character is one byte: 255 passes, while 256 or -1 is refused before the cast could
  // wrap it into another character.
  if (code < 0 || code > 255) raise_run_error(err::illegal_function_call);
  return Text(1, static_cast<char>(code));
}

void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets) {
  current_session().input_values(prompt, question_mark, targets);
}

Text poll_key() {
  return current_session().poll_key();
}

Text wait_key() {
  return current_session().wait_key();
}

void line_label(int label) {
  current_session().mark_label(label);
}

void no_line_label() {
  // -1 takes the place of a label number.
  current_session().mark_label(-1);
}

}  // namespace console
