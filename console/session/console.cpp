// The console statements the programs call, carried out by the running
// session. Each one starts as a statement: counted, and a break taken.
#include "console/session/console.h"

#include "console/session/session.h"

namespace console {
namespace {

// The running session, the statement begun on it: counted, and a break taken.
Session& begin_statement() {
  // Callers chain on the returned session, so the statement is counted and a break taken before
  // its channel, model or files are used.
  Session& session = current_session();
  session.begin_statement();
  return session;
}

}  // namespace

void print_item(const Value& value, PrintSep sep) {
  write_item(begin_statement().channel(), value, sep);
}

void print_using(const Text& pattern, const Value& value, PrintSep sep) {
  write_using(begin_statement().channel(), pattern, value, sep);
}

void print_item(Channel& channel, const Value& value, PrintSep sep) {
  // The returned session is not needed, because the output goes to the channel the caller passed
  // in; the call still counts as a statement.
  begin_statement();
  write_item(channel, value, sep);
}

void print_line(const Text& text) {
  print_item(Value(text), PrintSep::newline);
}

// Each line is a statement of its own: a count of 3 begins three, and a break can take effect
// between two lines. Zero or a negative count prints nothing. print_lines works the same way.
void blank_lines(int count) {
  for (int i = 0; i < count; ++i) print_line();
}

void print_lines(std::span<const char* const> lines) {
  for (const char* line : lines) print_line(line);
}

void clear_screen() {
  begin_statement().model().clear();
}

Text chr_text(int code) {
  // The check has to come before the cast, which would silently wrap: 256 would become the byte 0.
  if (code < 0 || code > 255) raise_run_error(err::illegal_function_call);
  return Text(1, static_cast<char>(code));
}

void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets) {
  // Unlike the printing and file calls, this one does not go through begin_statement() here; the
  // session's own method receives it directly, as with the key calls and printer().
  current_session().input_values(prompt, question_mark, targets);
}

void ask(const Text& prompt, bool question_mark, Target answer) {
  input_values(prompt, question_mark, {answer});
}

void input_saved_values(const Text& prompt, bool question_mark,
                        std::initializer_list<Target> targets) {
  // Differs from input_values only in passing AnswerUse::saved to the same session method.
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
  begin_statement().files().open_input(number, name);
}

void open_output(int number, const Text& name) {
  begin_statement().files().open_output(number, name);
}

void read_fields(int number, std::initializer_list<Target> targets) {
  begin_statement().files().read_fields(number, targets);
}

void write_fields(int number, std::initializer_list<Value> values) {
  begin_statement().files().write_fields(number, values);
}

void close_file(int number) {
  begin_statement().files().close(number);
}

void line_label(int label) {
  current_session().mark_label(label);
}

void no_line_label() {
  // -1 stands for "no label", so a real label must never have that value.
  current_session().mark_label(-1);
}

}  // namespace console
