// One running program as the console sees it: its screen, keys, line labels
// and ending, over whichever host runs it.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include "console/core/answer.h"
#include "console/core/run_error.h"
#include "console/core/types.h"
#include "console/files/data_files.h"
#include "console/files/printer.h"
#include "console/screen/drawing.h"
#include "console/screen/line_editor.h"
#include "console/screen/output_buffer.h"
#include "console/screen/screen.h"
#include "console/screen/screen_channel.h"
#include "console/session/host.h"
#include "console/session/key_source.h"

namespace console {

struct Program;

class Session;
// The session that the console statements of this thread act on: the one
// run_session is running here.
Session& current_session();

class Session {
 public:
  Session(Host& host, const Program& program);

  void start();
  ScreenModel& model() { return model_; }
  Channel& channel() { return channel_; }
  DataFiles& files() { return files_; }
  Printer& printer() { return printer_; }
  // Where every console statement starts: the statement is counted (the error
  // address names it) and a break the user asked for takes effect here.
  void begin_statement();
  void mark_label(int label);

  // The key waiting, or the empty Text. The second empty poll in a row blocks
  // until a key (or an event) arrives: a program polling in a loop sleeps.
  Text poll_key();
  Text wait_key();
  // An answer to be saved must also read back from the data file as typed.
  enum class AnswerUse { used, saved };
  void input_values(const Text& prompt, bool question_mark, std::initializer_list<Target> targets,
                    AnswerUse use = AnswerUse::used);

  // Every ending comes here; returns the exit status.
  int finish(ProgramEnding ending);

 private:
  void fit_to_window();
  void wait_until_window_fits();
  void flush();
  void look_at_host_events();
  HostEvents follow_host_events();
  [[noreturn]] void take_break();
  std::optional<KeyEvent> take_key(bool block);
  Text read_answer();
  void redo_from_start(const AnswerFault& fault);

  // The endings.
  void close_files_for_normal_end(ProgramEnding& ending);
  int show_ending(const ProgramEnding& ending);
  void show_ending_line(const Text& line, bool own_row);
  Text error_message(int number) const;
  void pause_before_return();
  std::optional<ProgramEnding> release_host(const ProgramEnding& ending);

  Host& host_;
  const Program& program_;
  OutputBuffer out_;
  ScreenModel model_;
  ScreenChannel channel_{model_};
  const std::unique_ptr<Drawing> drawing_;
  KeySource keys_;
  DataFiles files_{host_};
  Printer printer_{host_, Printer::default_patience, host_.write_watch()};
  LineEditor* editor_ = nullptr;
  int label_ = -1;
  unsigned statements_ = 0;
  bool empty_poll_before_ = false;
  bool ending_ = false;
  Text unseen_ending_;  // the ending's line, when the window was too small to show it
};

}  // namespace console
