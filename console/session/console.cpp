// The console statements the programs call, carried out by the running
// session. Each one starts as a statement: counted, and a break taken.
#include "console/session/console.h"

#include "console/session/session.h"

namespace console {
namespace {

Session& statement_session() {
  begin_statement();
  return current_session();
}

}  // namespace

void print_item(const Value& value, PrintSep sep) {
  write_item(statement_session().channel(), value, sep);
}

void print_using(const Text& pattern, const Value& value, PrintSep sep) {
  write_using(statement_session().channel(), pattern, value, sep);
}

void print_item(Channel& channel, const Value& value, PrintSep sep) {
  begin_statement();
  write_item(channel, value, sep);
}

void print_using(Channel& channel, const Text& pattern, const Value& value, PrintSep sep) {
  begin_statement();
  write_using(channel, pattern, value, sep);
}

void print_line(const Text& text) {
  print_item(Value(text), PrintSep::newline);
}

void blank_lines(int count) {
  for (int i = 0; i < count; ++i) print_line();
}

void print_lines(std::span<const char* const> lines) {
  for (const char* line : lines) print_line(line);
}

void clear_screen() {
  statement_session().model().clear();
}

Text chr_text(int code) {
  if (code < 0 || code > 255) raise_run_error(err::illegal_function_call);
  return Text(1, static_cast<char>(code));
}

void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets) {
  current_session().input_values(prompt, question_mark, targets);
}

void input_saved_values(const Text& prompt, bool question_mark,
                        std::initializer_list<Target> targets) {
  current_session().input_values(prompt, question_mark, targets, Session::AnswerUse::saved);
}

Text poll_key() {
  return current_session().poll_key();
}

Text wait_key() {
  return current_session().wait_key();
}

Channel& printer() {
  return current_session().printer();
}

void open_input(int number, const Text& name) {
  statement_session().files().open_input(number, name);
}

void open_output(int number, const Text& name) {
  statement_session().files().open_output(number, name);
}

void read_fields(int number, std::initializer_list<Target> targets) {
  statement_session().files().read_fields(number, targets);
}

void write_fields(int number, std::initializer_list<Value> values) {
  statement_session().files().write_fields(number, values);
}

Channel& file_channel(int number) {
  return current_session().files().channel(number);
}

void close_file(int number) {
  statement_session().files().close(number);
}

void line_label(int label) {
  current_session().mark_label(label);
}

void no_line_label() {
  current_session().mark_label(-1);
}

}  // namespace console
