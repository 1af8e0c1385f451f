// Numbered sequential data files. An input file is read as far as its fields
// need. An output file is written through a
// ReplacingFile, so a rewrite that fails or is killed leaves the old file whole.
#include "console/files/data_files.h"

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "console/core/answer.h"
#include "console/core/field_reader.h"
#include "console/core/number_text.h"
#include "console/core/run_error.h"
#include "console/files/atomic_replace.h"
#include "console/files/data_file_access.h"
#include "console/files/data_file_text.h"

namespace console {

// ---- Host failures ---------------------------------------------------------

int error_of_failure(int error, const std::string& path) {
  switch (error) {
    case ENOENT:
      return directory_exists(path) ? err::file_not_found : err::path_not_found;
    case ENOTDIR:
      return err::path_not_found;
    case ENAMETOOLONG:
    case ELOOP:
      return err::bad_file_name;
    case EMFILE:
    case ENFILE:
      return err::too_many_files;
    case EACCES:
    case EPERM:
    case EROFS:
      return err::permission_denied;
    case EISDIR:
      return err::path_file_access_error;
    case EWOULDBLOCK:  // locked by another run all the while
      return err::permission_denied;
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EFBIG:  // past the file-size limit
      return err::disk_full;
    default:
      return err::device_io_error;
  }
}

namespace {

// The file system cannot take an empty name, and a NUL byte would cut it short.
void check_name(const Text& name) {
  if (name.empty() || name.find('\0') != Text::npos) raise_run_error(err::bad_file_name);
}

// ---- Open files ------------------------------------------------------------

// An input file is read a block at a time, only as far as its fields need: a
// huge file with a short record costs one block. Its text is code page 437
// bytes, or UTF-16 with a byte order mark (DataFileText).
class InputFile {
 public:
  InputFile(const Text& name, FileEvents& events, std::chrono::milliseconds lock_patience)
      : name_(name), fd_(open_data_file(name, events, lock_patience)) {}
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() { close_data_file(fd_); }

  Value read(TargetKind kind) {
    while (!ended_ && !reader_.holds_field(kind)) read_block();
    return reader_.read(kind);
  }

 private:
  void read_block() {
    char block[65536];
    const std::string_view bytes(block, read_data_block(fd_, block, sizeof block, name_));
    ended_ = bytes.empty();
    decoded_.clear();
    text_.decode(bytes, decoded_);
    reader_.append(decoded_);
  }

  Text name_;
  int fd_;
  bool ended_ = false;
  DataFileText text_;
  std::string decoded_;  // the block's text, its room kept from block to block
  FieldReader reader_;
};

class OutputFile : public Channel {
 public:
  OutputFile(const Text& name, FileEvents& events, std::chrono::milliseconds lock_patience)
      : target_(final_target(name)), events_(events), file_(lock_patience) {
    const mode_t mode = mode_for_rewrite(target_);
    if (const int error = file_.create(target_, mode)) raise_failure(error);
  }

  int column() const override { return column_; }
  int width() const override { return 0; }

  void write(const Text& bytes) override {
    if (const int error = file_.write(bytes)) {
      file_.discard();
      raise_failure(error);
    }
    for (char byte : bytes) {
      if (byte == '\r') {
        column_ = 0;
      } else if (static_cast<unsigned char>(byte) >= 32) {
        ++column_;
      }
    }
  }

  void end_line() override { write("\r\n"); }

  // Puts the written text in place of the old file. A file whose writing
  // already failed has nothing to put there.
  void commit() {
    if (file_.fd() < 0) return;
    if (const ReplacingFile::Failure failure = file_.commit()) raise_failure(failure.error);
    events_.file_committed(target_);
  }

 private:
  [[noreturn]] void raise_failure(int error) const {
    raise_run_error(error_of_failure(error, target_));
  }

  std::string target_;
  FileEvents& events_;
  ReplacingFile file_;
  int column_ = 0;
};

using OpenFileKind = std::variant<InputFile, OutputFile>;

OutputFile& output_file(OpenFileKind& file) {
  auto* output = std::get_if<OutputFile>(&file);
  if (!output) raise_run_error(err::bad_file_mode);
  return *output;
}

InputFile& input_file(OpenFileKind& file) {
  auto* input = std::get_if<InputFile>(&file);
  if (!input) raise_run_error(err::input_past_end);
  return *input;
}

}  // namespace

class DataFiles::OpenFile : public OpenFileKind {
  using OpenFileKind::OpenFileKind;
};

// ---- The open files -----------------------------------------------------------

Text write_form(const Value& value) {
  if (const auto* text = std::get_if<Text>(&value)) return '"' + *text + '"';
  Text number = render_number(value);
  return number.front() == ' ' ? number.substr(1) : number;
}

bool reads_back_as_itself(const Value& value, TargetKind kind) {
  FieldReader reader(write_form(value) + "\r\n");
  try {
    return reader.read(kind) == value;
  } catch (const ProgramEnding&) {
    return false;
  }
}

DataFiles::DataFiles(FileEvents& events, std::chrono::milliseconds lock_patience)
    : events_(events), lock_patience_(lock_patience) {}

DataFiles::~DataFiles() = default;

DataFiles::Slot& DataFiles::slot_of(int number) {
  if (number < 1 || number > highest_number) raise_run_error(err::bad_file_number);
  return slots_[number];
}

DataFiles::Slot& DataFiles::free_slot(int number) {
  Slot& slot = slot_of(number);
  if (slot) raise_run_error(err::file_already_open);
  return slot;
}

DataFiles::Slot& DataFiles::open_slot(int number) {
  Slot& slot = slot_of(number);
  if (!slot) raise_run_error(err::bad_file_number);
  return slot;
}

// Frees the number first, so a file whose closing fails is dropped with it.
void DataFiles::close_slot(Slot& slot) {
  Slot file = std::move(slot);
  if (auto* output = std::get_if<OutputFile>(file.get())) output->commit();
}

void DataFiles::open_input(int number, const Text& name) {
  Slot& slot = free_slot(number);
  check_name(name);
  slot = std::make_unique<OpenFile>(std::in_place_type<InputFile>, name, events_, lock_patience_);
}

void DataFiles::open_output(int number, const Text& name) {
  Slot& slot = free_slot(number);
  check_name(name);
  slot = std::make_unique<OpenFile>(std::in_place_type<OutputFile>, name, events_, lock_patience_);
}

void DataFiles::read_fields(int number, std::initializer_list<Target> targets) {
  InputFile& file = input_file(*open_slot(number));
  for (const Target& target : targets) assign(target, file.read(kind_of(target)));
}

void DataFiles::write_fields(int number, std::initializer_list<Value> values) {
  OutputFile& file = output_file(*open_slot(number));
  Text line;
  const char* separator = "";
  for (const Value& value : values) {
    line += separator;
    line += write_form(value);
    separator = ",";
  }
  file.write(line + "\r\n");
}

Channel& DataFiles::channel(int number) {
  return output_file(*open_slot(number));
}

void DataFiles::close(int number) {
  close_slot(open_slot(number));
}

void DataFiles::close_all() {
  for (Slot& slot : slots_) {
    if (slot) close_slot(slot);
  }
}

void DataFiles::abandon_all() {
  for (Slot& slot : slots_) slot.reset();
}

}  // namespace console
