// The session: one program's screen, keys and labels over a host, and the one
// place every program ends.
#include "console/session/session.h"

#include <cstdio>
#include <new>
#include <utility>
#include <vector>

#include "console/core/answer.h"
#include "console/files/data_files.h"
#include "console/io/fd_write.h"
#include "console/screen/dumb_terminal.h"
#include "console/screen/terminal_view.h"
#include "console/screen/transcript.h"
#include "console/session/program.h"

namespace console {
namespace {

// Set by run_session for the length of a run and restored after, so that
// runs in one process (the tests) follow one another or go side by side in
// threads without seeing each other's session.
thread_local Session* running_session = nullptr;

// Whether every value of an accepted answer would read back from a data file.
bool saved_as_typed(const AnswerResult& result, const std::vector<TargetKind>& kinds) {
  const auto* values = std::get_if<std::vector<Value>>(&result);
  if (!values) return true;
  for (std::size_t i = 0; i < kinds.size(); ++i)
    if (!reads_back_as_itself((*values)[i], kinds[i])) return false;
  return true;
}

std::unique_ptr<Drawing> drawing_for(ScreenKind kind, const ScreenModel& model, OutputBuffer& out) {
  switch (kind) {
    case ScreenKind::terminal:
      return std::make_unique<TerminalView>(model, out);
    case ScreenKind::dumb_terminal:
      return std::make_unique<DumbTerminalView>(model, out);
    case ScreenKind::transcript:
      break;
  }
  return std::make_unique<Transcript>(out);
}

std::string hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFFu);
  return text;
}

}  // namespace

Session::Session(Host& host, const Program& program)
    : host_(host),
      program_(program),
      out_([this](std::string_view bytes) { host_.write_screen(bytes); }),
      drawing_(drawing_for(host.screen_kind(), model_, out_)),
      keys_(host) {
  model_.set_sink(drawing_.get());
}

void Session::start() {
  host_.begin(keys_);
  fit_to_window();
  flush();
}

void Session::begin_statement() {
  if (ending_) return;
  ++statements_;
  empty_poll_before_ = false;
  look_at_host_events();
  if (!host_.keys_are_scripted()) {
    keys_.take_waiting();
    if (keys_.break_waiting()) take_break();
  }
}

void Session::mark_label(int label) {
  label_ = label;
  statements_ = 0;
}

Text Session::poll_key() {
  const bool block = empty_poll_before_;
  begin_statement();
  const std::optional<KeyEvent> key = take_key(block);
  empty_poll_before_ = !key;
  return key ? key_text(key->key) : Text();
}

Text Session::wait_key() {
  begin_statement();
  return key_text(take_key(true)->key);
}

void Session::input_values(const Text& prompt, bool question_mark,
                           std::initializer_list<Target> targets, AnswerUse use) {
  begin_statement();
  std::vector<TargetKind> kinds;
  for (const Target& target : targets) kinds.push_back(kind_of(target));
  for (;;) {
    model_.print(prompt);
    if (question_mark) model_.print("? ");
    AnswerResult result = parse_answer(read_answer(), kinds);
    if (use == AnswerUse::saved && !saved_as_typed(result, kinds)) result = AnswerFault{};
    if (const auto* values = std::get_if<std::vector<Value>>(&result)) {
      std::size_t i = 0;
      for (const Target& target : targets) assign(target, (*values)[i++]);
      return;
    }
    redo_from_start(std::get<AnswerFault>(result));
  }
}

void Session::fit_to_window() {
  const WindowSize size = host_.window_size();
  drawing_->set_size(size.rows, size.cols);
}

// Nothing goes on while the window is too small to show it: a user must not
// answer a question that the window hides.
void Session::wait_until_window_fits() {
  while (!drawing_->fits_window() && !ending_) {
    printer_.end_print_out();
    out_.flush();
    keys_.wait_for_more();
    if (keys_.break_waiting()) take_break();
    look_at_host_events();
  }
}

void Session::flush() {
  wait_until_window_fits();
  drawing_->sync_cursor();
  host_.set_restore_sequence(drawing_->ending_sequence());
  out_.flush();
}

void Session::look_at_host_events() {
  if (follow_host_events().break_requested) take_break();
}

// After a stop the terminal gets the program's modes back; after a stop or a
// resize the screen is drawn again.
HostEvents Session::follow_host_events() {
  const HostEvents events = host_.take_events();
  if (events.resumed) host_.resume();
  if (events.resized || events.resumed) fit_to_window();
  return events;
}

void Session::take_break() {
  // The break during an answer shows "*Break*" at the answer's end.
  if (editor_) editor_->show_final();
  editor_ = nullptr;
  throw ProgramEnding{ProgramEnding::Kind::brk};
}

// The next key; without `block` nothing when none is waiting.
std::optional<KeyEvent> Session::take_key(bool block) {
  printer_.end_print_out();  // a print-out ends where the program looks for a key
  for (;;) {
    look_at_host_events();
    keys_.take_waiting();
    while (keys_.has_key()) {
      KeyEvent event = keys_.next_key();
      if (event.kind == KeyEvent::Kind::brk) take_break();
      if (event.kind == KeyEvent::Kind::refused) {
        model_.beep();
        continue;
      }
      return event;
    }
    if (!block) return std::nullopt;
    if (keys_.exhausted()) {
      if (editor_) editor_->show_final();  // what was typed stays visible
      editor_ = nullptr;
      raise_run_error(err::input_past_end);
    }
    flush();
    keys_.wait();
  }
}

Text Session::read_answer() {
  LineEditor editor(model_, drawing_->answer_echo());
  editor_ = &editor;
  for (;;) {
    const KeyEvent event = *take_key(true);
    if (editor.key(event.key) == LineEditor::Outcome::accepted) break;
  }
  editor_ = nullptr;
  editor.show_final();
  model_.line_end();
  return editor.answer();
}

void Session::redo_from_start(const AnswerFault& fault) {
  if (fault.conversion_error != 0) {
    model_.line_end();
    model_.print(Text(run_error_message(fault.conversion_error)));
  }
  model_.line_end();
  model_.print("Redo from start");
  model_.line_end();
}

// ---- The endings ------------------------------------------------------------

int Session::finish(ProgramEnding ending) {
  ending_ = true;
  host_.begin_ending();
  editor_ = nullptr;
  if (ending.kind == ProgramEnding::Kind::normal) close_files_for_normal_end(ending);
  // Before the ending waits for a key: other programs may print meanwhile.
  if (ending.kind != ProgramEnding::Kind::normal) printer_.abandon();
  int status = 0;
  try {
    status = show_ending(ending);
  } catch (const ProgramEnding& lost) {  // the screen itself failed meanwhile
    ending = lost;
    status = 1;
  }
  if (ending.kind != ProgramEnding::Kind::normal) {
    // A record left half written by the failure must not replace the old file.
    files_.abandon_all();
  }
  if (const std::optional<ProgramEnding> lost = release_host(ending)) ending = *lost;
  if (ending.kind == ProgramEnding::Kind::output_lost) {
    report_write_error(program_.command, ending.error_number);
    status = 1;
  }
  return status;
}

void Session::close_files_for_normal_end(ProgramEnding& ending) {
  try {
    files_.close_all();
    printer_.release();
  } catch (const ProgramEnding& late) {
    ending = late;
  }
}

// What the screen shows of the ending; returns the exit status.
int Session::show_ending(const ProgramEnding& ending) {
  switch (ending.kind) {
    case ProgramEnding::Kind::normal:
      return 0;
    case ProgramEnding::Kind::output_lost:
      return 1;
    case ProgramEnding::Kind::error:
      show_ending_line(error_message(ending.error_number), true);
      return 1;
    case ProgramEnding::Kind::brk:
      keys_.discard_waiting();
      show_ending_line("*Break*", false);
      return 130;
  }
  return 1;
}

// The ending's line on the screen, then the pause. A window too small to draw
// in gets the line as plain text once the terminal is restored, and no pause:
// nothing it asks for could be seen.
void Session::show_ending_line(const Text& line, bool own_row) {
  if (own_row) model_.line_end();
  model_.print(line);
  if (own_row) model_.line_end();
  if (!drawing_->fits_window()) {
    unseen_ending_ = line;
    return;
  }
  pause_before_return();
}

Text Session::error_message(int number) const {
  Text message(run_error_message(number));
  message += " in ";
  if (label_ >= 0) message += "line " + std::to_string(label_) + " of ";
  message += "module ";
  message += program_.module;
  message += " at address " + hex4(label_ < 0 ? 0 : static_cast<unsigned>(label_)) + ':' +
             hex4(statements_);
  return message;
}

// "Hit any key", but only for a user at a terminal that shows it: a script
// must not hang. A key, the end of the input or a break (SIGINT) ends the wait.
void Session::pause_before_return() {
  if (host_.keys_are_scripted() || !drawing_->seen_live() || host_.screen_stalled()) return;
  model_.line_end();
  model_.print("Hit any key to return to system");
  flush();
  if (host_.screen_stalled()) return;  // the screen stopped taking output
  // Keys already on their way when the message appeared do not count.
  const std::int64_t discard_until = host_.now_ms() + 500;
  for (std::int64_t now = host_.now_ms(); now < discard_until; now = host_.now_ms()) {
    host_.wait_for_keys(static_cast<int>(discard_until - now));
    keys_.discard_waiting();
    follow_host_events();
    flush();
  }
  while (!keys_.has_key() && !keys_.exhausted()) {
    keys_.wait();
    const bool interrupted = follow_host_events().break_requested;
    flush();
    if (interrupted) break;
  }
  model_.line_end();
}

// The last of the screen (none once the screen's output has failed), then the
// host as it was found. The screen's output failing here is the ending that
// counts.
std::optional<ProgramEnding> Session::release_host(const ProgramEnding& ending) {
  std::optional<ProgramEnding> lost;
  if (ending.kind != ProgramEnding::Kind::output_lost) {
    try {
      out_.append(drawing_->ending_sequence());
      if (!unseen_ending_.empty()) out_.append(unseen_ending_ + "\r\n");
      out_.flush();
    } catch (const ProgramEnding& failure) {
      lost = failure;
    }
  }
  host_.set_restore_sequence({});
  host_.end();
  return lost;
}

// ---- The running session --------------------------------------------------------

Session& current_session() {
  return *running_session;
}

int run_session(Host& host, const Program& program) {
  Session session(host, program);
  // The statements act on this session until the run is over, however it ends.
  struct Binding {
    Session* outer;
    ~Binding() { running_session = outer; }
  } binding{std::exchange(running_session, &session)};
  ProgramEnding ending{ProgramEnding::Kind::normal};
  try {
    session.start();
    program.body();
  } catch (const ProgramEnding& caught) {
    ending = caught;
  } catch (const std::bad_alloc&) {
    ending = ProgramEnding{ProgramEnding::Kind::error, err::out_of_memory};
  }
  return session.finish(ending);
}

}  // namespace console
