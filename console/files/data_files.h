// Numbered sequential data files (1 to 255), the open ones of one run. An
// input file is read as far as its fields need; an output file replaces its target only when it is
// closed.
#pragma once

#include <array>
#include <chrono>
#include <initializer_list>
#include <memory>

#include "console/core/channel.h"
#include "console/core/types.h"
#include "console/files/atomic_replace.h"
#include "console/files/file_events.h"

namespace console {

// The write form of a value: a number without blanks, a Text in double quotes.
Text write_form(const Value& value);
// Whether the write form of `value` reads back from a data file as the same
// value of that kind: a Text holding a quote or a Ctrl-Z, or a number whose
// rounded form overflows, does not.
bool reads_back_as_itself(const Value& value, TargetKind kind);

class DataFiles {
 public:
  // Another run's lock on a file (its rewrite in place) is waited for up to
  // `lock_patience`, then the file counts as locked ("Permission denied").
  explicit DataFiles(FileEvents& events,
                     std::chrono::milliseconds lock_patience = default_lock_patience);
  ~DataFiles();
  DataFiles(const DataFiles&) = delete;
  DataFiles& operator=(const DataFiles&) = delete;

  void open_input(int number, const Text& name);
  void open_output(int number, const Text& name);
  void read_fields(int number, std::initializer_list<Target> targets);
  void write_fields(int number, std::initializer_list<Value> values);
  Channel& channel(int number);  // print statements to an open output file
  void close(int number);

  // The normal end closes every open file as close() does; it raises the
  // error of the first file that cannot be closed (that file is dropped, the
  // others stay open).
  void close_all();
  // The end after a fatal error or the break key: input files are closed, and
  // every file open for output is dropped with its old content kept, so a
  // record cut short by the failure never replaces a whole one.
  void abandon_all();

  static constexpr int highest_number = 255;

 private:
  class OpenFile;
  using Slot = std::unique_ptr<OpenFile>;

  Slot& slot_of(int number);
  Slot& free_slot(int number);
  Slot& open_slot(int number);
  void close_slot(Slot& slot);

  FileEvents& events_;
  std::chrono::milliseconds lock_patience_;
  std::array<Slot, highest_number + 1> slots_;
};

}  // namespace console
