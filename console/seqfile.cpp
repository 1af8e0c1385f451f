// Numbered sequential data files. An input file is read whole when it is
// opened and served from memory. An output file is written into a temporary
// file beside its target and renamed over it only when it is closed, so a
// rewrite that fails or is killed leaves the old file whole.
#include "console/seqfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <memory>
#include <string>
#include <utility>
#include <variant>

#include "console/answer.h"
#include "console/console.h"
#include "console/data_file_hint.h"
#include "console/fd_write.h"
#include "console/field_reader.h"
#include "console/host.h"
#include "console/number_text.h"
#include "console/session.h"

namespace console {
namespace {

constexpr int highest_file_number = 255;
// Links followed before a name counts as one the file system cannot take.
constexpr int most_link_hops = 40;

// ---- Paths -----------------------------------------------------------------

// The directory part of a path with its final slash, or "" for a bare name.
std::string directory_prefix(const std::string& path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_name(const std::string& path) {
  return path.substr(directory_prefix(path).size());
}

std::string directory_of(const std::string& path) {
  std::string prefix = directory_prefix(path);
  return prefix.empty() ? std::string(".") : prefix;
}

bool directory_exists(const std::string& path) {
  struct stat info;
  return ::stat(directory_of(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// ---- Host failures ---------------------------------------------------------

// The run error for a failed file operation on `path`.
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
    case ENOSPC:
    case EDQUOT:
    case EFBIG:  // past the file-size limit
      return err::disk_full;
    default:
      return err::device_io_error;
  }
}

[[noreturn]] void raise_failure(const std::string& path) {
  raise_run_error(error_of_failure(errno, path));
}

// The file system cannot take an empty name, and a NUL byte would cut it short.
void check_name(const Text& name) {
  if (name.empty() || name.find('\0') != Text::npos) raise_run_error(err::bad_file_name);
}

// Opens a data file for reading. Only a regular file (or a link to one) is a
// data file: a FIFO or a device would hang the start or never end.
int open_regular_file(const Text& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    const int error = error_of_failure(errno, name);
    if (error == err::file_not_found) note_missing_data_file(name);
    raise_run_error(error);
  }
  struct stat info;
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    raise_run_error(err::path_file_access_error);
  }
  return fd;
}

Text read_whole_file(const Text& name) {
  int fd = open_regular_file(name);
  Text bytes;
  char block[65536];
  for (;;) {
    ssize_t n = ::read(fd, block, sizeof block);
    if (n > 0) {
      bytes.append(block, static_cast<std::size_t>(n));
    } else if (n == 0) {
      break;
    } else if (errno != EINTR) {
      int error = errno;
      ::close(fd);
      raise_run_error(error_of_failure(error, name));
    }
  }
  ::close(fd);
  return bytes;
}

Text read_link(const std::string& path) {
  std::string target(256, '\0');
  for (;;) {
    ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) raise_failure(path);
    if (static_cast<std::size_t>(n) < target.size()) return target.substr(0, n);
    target.resize(target.size() * 2);
  }
}

// The file a name finally stands for: a symbolic link is followed to its end,
// so a rewrite replaces the link's target and the link stays a link.
std::string final_target(std::string path) {
  for (int hops = 0; hops < most_link_hops; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    std::string target = read_link(path);
    path = target.starts_with('/') ? target : directory_prefix(path) + target;
  }
  raise_run_error(err::bad_file_name);
}

mode_t new_file_mode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The permission bits the rewritten file takes. An existing file must be one
// the user may write and a regular file (a device or FIFO cannot be replaced
// by renaming).
mode_t mode_for_rewrite(const std::string& path) {
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return new_file_mode();
    raise_failure(path);
  }
  if (!S_ISREG(info.st_mode)) raise_run_error(err::path_file_access_error);
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) raise_failure(path);
  return info.st_mode & 0777;
}

void sync_directory(const std::string& path) {
  int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) raise_failure(path);
  int result = ::fsync(fd);
  int error = errno;
  ::close(fd);
  // Some file systems cannot sync a directory and say so with EINVAL.
  if (result != 0 && error != EINVAL) raise_run_error(error_of_failure(error, path));
}

// ---- Open files ------------------------------------------------------------

struct InputFile {
  FieldReader reader;
};

class OutputFile : public Channel {
 public:
  explicit OutputFile(const Text& name) : target_(final_target(name)) {
    mode_t mode = mode_for_rewrite(target_);
    // The prefix is cut so that the temporary's name stays within the limit.
    temporary_ = directory_prefix(target_) + "." + base_name(target_).substr(0, 200) + ".XXXXXX";
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) raise_failure(temporary_);
    if (::fchmod(fd_, mode) != 0) fail();
  }
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  // A file that was never closed is dropped: the old content stays.
  ~OutputFile() override { discard(); }

  int column() const override { return column_; }
  int width() const override { return 0; }

  void write(const Text& bytes) override {
    if (const WriteOutcome outcome = write_fully(fd_, bytes); !outcome.ok()) {
      errno = outcome.error;
      fail();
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
    if (fd_ < 0) return;
    if (::fsync(fd_) != 0) fail();
    int result = ::close(fd_);
    fd_ = -1;
    if (result != 0 && errno != EINTR) fail();
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) fail();
    temporary_.clear();
    sync_directory(target_);
    if (Host* host = current_host()) host->file_committed(target_);
  }

 private:
  [[noreturn]] void fail() {
    int error = errno;
    discard();
    raise_run_error(error_of_failure(error, target_));
  }

  void discard() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
  }

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  int column_ = 0;
};

using OpenFile = std::variant<InputFile, OutputFile>;
using Slot = std::unique_ptr<OpenFile>;

std::array<Slot, highest_file_number + 1>& slots() {
  static std::array<Slot, highest_file_number + 1> table;
  return table;
}

Slot& slot_of(int number) {
  if (number < 1 || number > highest_file_number) raise_run_error(err::bad_file_number);
  return slots()[number];
}

Slot& free_slot(int number) {
  Slot& slot = slot_of(number);
  if (slot) raise_run_error(err::file_already_open);
  return slot;
}

Slot& open_slot(int number) {
  Slot& slot = slot_of(number);
  if (!slot) raise_run_error(err::bad_file_number);
  return slot;
}

OpenFile& open_file(int number) {
  return *open_slot(number);
}

OutputFile& output_file(int number) {
  auto* file = std::get_if<OutputFile>(&open_file(number));
  if (!file) raise_run_error(err::bad_file_mode);
  return *file;
}

FieldReader& input_reader(int number) {
  auto* file = std::get_if<InputFile>(&open_file(number));
  if (!file) raise_run_error(err::input_past_end);
  return file->reader;
}

// Frees the number first, so a file whose closing fails is dropped with it.
void close_slot(Slot& slot) {
  Slot file = std::move(slot);
  if (auto* output = std::get_if<OutputFile>(file.get())) output->commit();
}

}  // namespace

// ---- Facade ----------------------------------------------------------------

Text write_form(const Value& value) {
  if (const auto* text = std::get_if<Text>(&value)) return '"' + *text + '"';
  Text number = render_number(value);
  return number.front() == ' ' ? number.substr(1) : number;
}

void open_input(int number, const Text& name) {
  check_for_break();
  Slot& slot = free_slot(number);
  check_name(name);
  slot = std::make_unique<OpenFile>(InputFile{FieldReader(read_whole_file(name))});
}

void open_output(int number, const Text& name) {
  check_for_break();
  Slot& slot = free_slot(number);
  check_name(name);
  slot = std::make_unique<OpenFile>(std::in_place_type<OutputFile>, name);
}

void read_fields(int number, std::initializer_list<Target> targets) {
  check_for_break();
  FieldReader& reader = input_reader(number);
  for (const Target& target : targets) assign(target, reader.read(kind_of(target)));
}

void write_fields(int number, std::initializer_list<Value> values) {
  check_for_break();
  OutputFile& file = output_file(number);
  Text line;
  const char* separator = "";
  for (const Value& value : values) {
    line += separator;
    line += write_form(value);
    separator = ",";
  }
  file.write(line + "\r\n");
}

Channel& file_channel(int number) {
  return output_file(number);
}

void close_file(int number) {
  check_for_break();
  close_slot(open_slot(number));
}

void close_all_files() {
  for (Slot& slot : slots()) {
    if (slot) close_slot(slot);
  }
}

void abandon_all_files() {
  for (Slot& slot : slots()) slot.reset();
}

}  // namespace console
