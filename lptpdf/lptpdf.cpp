// lptpdf: the printer file LPT1 turned into PDF pages, laid out as the
// dot-matrix printer would have printed it.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/files/atomic_replace.h"
#include "console/files/data_file_hint.h"
#include "console/files/paths.h"
#include "console/files/printer_file.h"
#include "console/files/process_start.h"
#include "console/io/fd_write.h"
#include "lptpdf/content_digest.h"
#include "lptpdf/pdf_pages.h"
#include "lptpdf/printer_stream.h"

namespace {

using lptpdf::Paper;

constexpr const char* kUsage = R"(Usage: lptpdf [--tear-off] [--paper a4|letter] [-o OUTPUT] [INPUT]
Turns the printer file of the satkit programs into PDF pages, laid out as a
dot-matrix printer prints it: 80 columns, 66 lines a page, double width where
the file switches it on.

  INPUT           the printer file, a regular file (default LPT1; - reads
                  standard input)
  -o OUTPUT       the PDF to write (default INPUT.pdf beside INPUT, LPT1.pdf
                  for standard input; - writes standard output)
  --paper SIZE    a4 (default) or letter
  --tear-off      once the PDF is complete, remove what it holds from the
                  printer file LPT1, so the next PDF starts with the next
                  print-out; without -o it never replaces an earlier PDF
                  (LPT1_0002.pdf, ...) and shows the name it wrote
  --help          show this help and end
  --version       show the version and end

Exit status: 0 done, 1 the input or the output failed, 2 a wrong command line.
See the manual page: man lptpdf
)";

constexpr std::string_view kStandardStream = "-";

struct Options {
  std::string input = "LPT1";
  std::optional<std::string> output;
  Paper paper = Paper::a4;
  bool tear_off = false;
};

enum class Request { convert, help, version };

struct CommandLine {
  Request request = Request::convert;
  Options options;
};

// A wrong command line; the run ends with status 2.
struct UsageError {
  std::string message;
};

// The input or the output failed; the run ends with status 1.
struct RunFailure {
  std::string message;
};

std::string quoted(std::string_view text) {
  return "'" + std::string(text) + "'";
}

Paper paper_named(std::string_view name) {
  if (const std::optional<Paper> paper = lptpdf::paper_named(name)) return *paper;
  throw UsageError{"unknown paper size " + quoted(name) + " (a4 or letter)"};
}

CommandLine parse_command_line(std::span<char* const> args) {
  CommandLine line;
  Options& options = line.options;
  bool input_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value_of = [&](std::string_view option) -> std::string_view {
      if (i + 1 == args.size())
        throw UsageError{"option " + std::string(option) + " needs a value"};
      return args[++i];
    };
    if (!options_ended && arg.starts_with('-') && arg != kStandardStream) {
      if (arg == "--help") return {Request::help, {}};
      if (arg == "--version") return {Request::version, {}};
      if (arg == "--") {
        options_ended = true;
      } else if (arg == "-o") {
        options.output = value_of(arg);
      } else if (arg == "--tear-off") {
        options.tear_off = true;
      } else if (arg == "--paper") {
        options.paper = paper_named(value_of(arg));
      } else if (arg.starts_with("--paper=")) {
        options.paper = paper_named(arg.substr(arg.find('=') + 1));
      } else {
        throw UsageError{"unknown option " + quoted(arg)};
      }
      continue;
    }
    if (input_given) throw UsageError{"more than one input file: " + quoted(arg)};
    options.input = arg;
    input_given = true;
  }
  // The printer file is emptied only once a PDF file holds what it printed.
  if (options.tear_off && (options.input == kStandardStream || options.output == kStandardStream))
    throw UsageError{"--tear-off needs the printer file and a PDF file, not a standard stream"};
  return line;
}

std::string failure_text(const std::string& what, int error) {
  return what + ": " + std::strerror(error);
}

// How long lptpdf waits for a program to finish the print-out it is writing.
constexpr std::chrono::seconds kPrinterPatience(10);
// Where a long conversion shows how far it has come.
constexpr std::chrono::milliseconds kProgressAfter(500);
constexpr std::chrono::milliseconds kProgressEvery(250);
constexpr std::size_t kBlock = 1 << 16;

// ---- The input --------------------------------------------------------------

// The open input: standard input, read to its end, or a regular file, read up
// to the length it had when lptpdf took it (a program may append meanwhile).
struct Input {
  int fd = -1;
  std::string name;             // as the messages show it
  std::optional<off_t> length;  // a file's; none for standard input
  ~Input() {
    if (fd > STDERR_FILENO) ::close(fd);
  }
};

// Only the printer file is emptied: a file named LPT1, or one a name LPT1
// links to. A data file, or any other file, is never taken for it.
bool is_printer_file(const std::string& input) {
  std::string target = input;
  return console::base_name(input) == console::printer_file_name ||
         (console::follow_links(target) == 0 &&
          console::base_name(target) == console::printer_file_name);
}

// The digest of the file's first `length` bytes as they are now; none when
// they cannot all be read.
std::optional<lptpdf::ContentDigest> digest_of_front(int fd, off_t length) {
  lptpdf::ContentDigest digest;
  std::string block(kBlock, '\0');
  for (off_t done = 0; done < length;) {
    const auto want = static_cast<std::size_t>(std::min<off_t>(length - done, kBlock));
    const ssize_t got = ::pread(fd, block.data(), want, done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return std::nullopt;
    digest.add({block.data(), static_cast<std::size_t>(got)});
    done += got;
  }
  return digest;
}

// The file's length, taken under the printer lock so that no print-out is
// half in it.
void take_length(Input& in) {
  if (!console::lock_printer_file(in.fd, kPrinterPatience))
    throw RunFailure{in.name + " is being printed to and stays so; try again later"};
  struct stat info {};
  const int error = ::fstat(in.fd, &info) == 0 ? 0 : errno;
  if (error == 0) in.length = info.st_size;
  console::unlock_printer_file(in.fd);
  if (error != 0) throw RunFailure{failure_text("cannot read " + in.name, error)};
}

// Tear-offs of one printer file take turns, so that no two convert the same
// print-outs: the turn is a record lock on the file, which the printer's flock
// does not meet, held to the end of the run. A file system without record
// locks gives no turns; the check before the bytes are removed still holds.
bool take_tear_off_turn(int fd) {
  struct flock turn {};
  turn.l_type = F_WRLCK;
  turn.l_whence = SEEK_SET;
  for (;;) {
    if (::fcntl(fd, F_OFD_SETLK, &turn) == 0) return true;
    if (errno != EINTR) return errno != EAGAIN && errno != EACCES;
  }
}

// A FIFO or a device would block or never end, so only a regular file is
// opened as one (a spooler's FIFO is read with -).
void open_input(Input& in, const Options& options) {
  if (options.input == kStandardStream) {
    in.fd = STDIN_FILENO;
    in.name = "standard input";
    return;
  }
  in.name = options.input;
  if (options.tear_off && !is_printer_file(options.input))
    throw RunFailure{"--tear-off empties only the printer file " +
                     std::string(console::printer_file_name) + "; " + in.name +
                     " is kept as it is"};
  const int access = options.tear_off ? O_RDWR : O_RDONLY;
  in.fd = ::open(options.input.c_str(), access | O_NONBLOCK | O_CLOEXEC);
  if (in.fd < 0) throw RunFailure{failure_text("cannot open " + in.name, errno)};
  struct stat info {};
  if (::fstat(in.fd, &info) != 0) throw RunFailure{failure_text("cannot read " + in.name, errno)};
  if (!S_ISREG(info.st_mode))
    throw RunFailure{in.name + " is not a regular file (- reads standard input)"};
  if (options.tear_off && !take_tear_off_turn(in.fd))
    throw RunFailure{in.name + " is being torn off by another lptpdf; try again later"};
  take_length(in);
}

// The next block of the input into `block`; false at its end.
bool read_block(Input& in, off_t done, std::string& block) {
  std::size_t want = kBlock;
  if (in.length) want = static_cast<std::size_t>(std::min<off_t>(*in.length - done, kBlock));
  block.resize(want);
  for (;;) {
    if (want == 0) return false;
    const ssize_t got = ::read(in.fd, block.data(), want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw RunFailure{failure_text("cannot read " + in.name, errno)};
    block.resize(static_cast<std::size_t>(got));
    return got > 0;
  }
}

// ---- The output -------------------------------------------------------------

std::string default_output(const Options& options) {
  if (options.input == kStandardStream) return "LPT1.pdf";
  return options.input + ".pdf";
}

// "LPT1_0002.pdf" beside "LPT1.pdf": the first number above every one there,
// so the names sort in the order the PDFs were made.
std::string numbered_name(const std::string& first, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "_%04d", number);
  return first.substr(0, first.size() - 4) + digits + ".pdf";
}

// The name a tear-off has claimed, for the ending-signal handler to remove.
char g_claimed_name[4096];
volatile sig_atomic_t g_claimed = 0;

// A torn-off print-out is the only copy there is: its PDF never replaces an
// earlier one. The name is claimed with an empty file that this run keeps
// locked, so a second lptpdf at the same moment takes the next one, and the
// claim of a run that was killed is seen as abandoned by the next.
class Claim {
 public:
  explicit Claim(const std::string& first);
  ~Claim();
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;

  const std::string& name() const { return name_; }
  // The PDF has taken the name.
  void keep() {
    g_claimed = 0;
    kept_ = true;
  }

 private:
  bool try_claim(const std::string& name);

  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

// A claim whose lock can be taken is empty and has no run any more: it is
// removed while it is still the file that was locked. Its PDF's temporary goes
// with the next PDF made under its name.
void remove_if_abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened {};
  struct stat named {};
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_size == 0 &&
      ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::lstat(path.c_str(), &named) == 0 &&
      named.st_ino == opened.st_ino && named.st_dev == opened.st_dev)
    ::unlink(path.c_str());
  ::close(fd);
}

// The highest number among the PDFs beside `first` (1 for `first` itself),
// once the abandoned claims are gone.
int highest_number(const std::string& first) {
  const std::string stem = console::base_name(first.substr(0, first.size() - 4)) + "_";
  const std::string folder = console::directory_of(first);
  int highest = 1;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
    const std::string name = entry.path().filename().string();
    if (name == console::base_name(first)) remove_if_abandoned(entry.path().string());
    if (!name.starts_with(stem) || !name.ends_with(".pdf")) continue;
    const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
    if (number.empty() || number.size() >= 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    remove_if_abandoned(entry.path().string());
    if (std::filesystem::exists(entry.path(), error))
      highest = std::max(highest, std::stoi(number));
  }
  return highest;
}

Claim::Claim(const std::string& first) {
  for (int number = highest_number(first);; ++number) {
    if (try_claim(number == 1 ? first : numbered_name(first, number))) break;
  }
  if (name_.size() < sizeof g_claimed_name) {
    std::memcpy(g_claimed_name, name_.c_str(), name_.size() + 1);
    g_claimed = 1;
  }
}

// False when the name is taken; a claim removed as abandoned before it was
// locked is made again.
bool Claim::try_claim(const std::string& name) {
  for (;;) {
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, console::new_file_mode());
    if (fd < 0 && errno == EEXIST) return false;
    if (fd < 0) throw RunFailure{failure_text("cannot create " + name, errno)};
    ::flock(fd, LOCK_EX);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      name_ = name;
      fd_ = fd;
      return true;
    }
    ::close(fd);
  }
}

Claim::~Claim() {
  if (!kept_) {
    g_claimed = 0;
    ::unlink(name_.c_str());
  }
  ::close(fd_);
}

struct Output {
  std::string name;            // as given or chosen
  std::string target;          // the file written: the end of any link
  std::optional<Claim> claim;  // the name a tear-off chose
  bool standard() const { return name == kStandardStream; }
};

bool same_file(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Refused before anything is written: the input itself, and a device or FIFO
// (renaming a file over it would put a regular file in its place).
void check_output(const Output& out, const Input& in) {
  struct stat info {};
  if (::stat(out.target.c_str(), &info) != 0) return;
  struct stat input {};
  if (in.length && ::fstat(in.fd, &input) == 0 && same_file(info, input))
    throw RunFailure{out.name + " is the input itself; nothing is written"};
  if (!S_ISREG(info.st_mode))
    throw RunFailure{out.name + " is not a regular file (-o - writes to standard output)"};
}

void choose_output(const Options& options, const Input& in, Output& out) {
  if (options.output) {
    out.name = *options.output;
  } else if (options.tear_off) {
    out.name = out.claim.emplace(default_output(options)).name();
  } else {
    out.name = default_output(options);
  }
  out.target = out.name;
  if (!out.standard()) {
    if (const int error = console::follow_links(out.target))
      throw RunFailure{failure_text("cannot create " + out.name, error)};
    check_output(out, in);
  }
}

// ---- The conversion ---------------------------------------------------------

// A line on a terminal's standard error while a long conversion runs.
class Progress {
 public:
  explicit Progress(const Input& in)
      : total_(in.length.value_or(0)), shown_(::isatty(STDERR_FILENO) == 1) {}
  ~Progress() {
    if (drawn_) std::fputs("\r\x1b[K", stderr);
  }

  void update(off_t done) {
    if (!shown_) return;
    const auto now = Clock::now();
    if (now - start_ < kProgressAfter || now - last_ < kProgressEvery) return;
    last_ = now;
    drawn_ = true;
    constexpr double kMegabyte = 1 << 20;
    if (total_ > 0) {
      std::fprintf(stderr, "\rlptpdf: %d%% converted", static_cast<int>(done * 100 / total_));
    } else {
      std::fprintf(stderr, "\rlptpdf: %.1f MB converted", done / kMegabyte);
    }
  }

 private:
  using Clock = std::chrono::steady_clock;
  const off_t total_;
  const bool shown_;
  bool drawn_ = false;
  const Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

// What a conversion took from the input.
struct Converted {
  off_t bytes = 0;
  lptpdf::ContentDigest digest;
};

// The input, laid out and drawn a block at a time: memory stays that of one
// sheet and one block whatever the length.
Converted convert_stream(Input& in, std::string& first_block, Paper paper, int fd) {
  lptpdf::PdfDocument document(paper, fd);
  lptpdf::PrinterLayout layout([&](const lptpdf::Page& page) { document.add_page(page); });
  Progress progress(in);
  Converted converted;
  std::string& block = first_block;
  do {
    layout.feed(block);
    converted.digest.add(block);
    converted.bytes += static_cast<off_t>(block.size());
    progress.update(converted.bytes);
  } while (read_block(in, converted.bytes, block));
  layout.finish();
  document.finish();
  return converted;
}

RunFailure pdf_failure(const std::string& name, const lptpdf::PdfError& error) {
  return RunFailure{"cannot write " + name + ": " + error.what()};
}

void write_to_standard_output(Input& in, std::string& first_block, Paper paper) {
  try {
    convert_stream(in, first_block, paper, STDOUT_FILENO);
  } catch (const lptpdf::PdfError& error) {
    throw pdf_failure("standard output", error);
  }
}

// The PDF goes to a temporary beside its target first (the atomic replace the
// data files use): a failed run leaves no partial file, and an old one
// untouched, until commit() puts it in place.
Converted write_temporary(Input& in, std::string& first_block, const Output& out, Paper paper,
                          console::ReplacingFile& file) {
  if (const int error = file.create(out.target, console::new_file_mode()))
    throw RunFailure{failure_text("cannot create " + out.name, error)};
  try {
    return convert_stream(in, first_block, paper, file.fd());
  } catch (const lptpdf::PdfError& error) {
    throw pdf_failure(out.name, error);
  }
}

// Empty when the PDF took its place.
std::string commit(console::ReplacingFile& file, const Output& out) {
  const console::ReplacingFile::Failure failure = file.commit();
  if (!failure) return {};
  const char* what =
      failure.stage == console::ReplacingFile::Stage::flush ? "cannot write " : "cannot replace ";
  return failure_text(what + out.name, failure.error);
}

// ---- The tear-off -----------------------------------------------------------

// Moves the bytes after the first `converted` to the front and cuts the rest:
// the print-outs appended during the conversion stay for the next PDF.
int remove_front(int fd, off_t converted, off_t length) {
  std::string block(kBlock, '\0');
  off_t moved = 0;
  while (converted + moved < length) {
    const ssize_t got = ::pread(fd, block.data(), kBlock, converted + moved);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
    for (std::size_t put = 0; put < bytes.size();) {
      const ssize_t n = ::pwrite(fd, bytes.data() + put, bytes.size() - put, moved);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return errno;
      put += static_cast<std::size_t>(n);
      moved += n;
    }
  }
  if (::ftruncate(fd, moved) != 0) return errno;
  return ::fsync(fd) == 0 ? 0 : errno;
}

// Whether the printer file is still the file converted and begins, byte for
// byte, with what was converted.
bool unchanged(const Input& in, const std::string& input, const Converted& converted) {
  struct stat open_file {};
  struct stat named {};
  if (::fstat(in.fd, &open_file) != 0 || ::stat(input.c_str(), &named) != 0 ||
      !same_file(open_file, named) || open_file.st_size < converted.bytes)
    return false;
  const std::optional<lptpdf::ContentDigest> front = digest_of_front(in.fd, converted.bytes);
  return front && *front == converted.digest;
}

// Under the printer lock, so that no print-out is half written meanwhile: the
// PDF takes its name only once the printer file is seen to begin with what it
// holds, and then exactly that is removed, in place, so a program that keeps
// the file open prints its next print-out into the emptied file. A file
// replaced or changed by someone else is kept, and no PDF is left.
void tear_off(const Input& in, const std::string& input, const Converted& converted,
              console::ReplacingFile& file, Output& out) {
  ::fsync(file.fd());  // the PDF on disk before the lock, which keeps the lock short
  if (!console::lock_printer_file(in.fd, kPrinterPatience))
    throw RunFailure{in.name + " is being printed to and stays so; it is kept as it is"};
  std::string failure;
  if (!unchanged(in, input, converted)) {
    failure = in.name + " changed while it was converted; it is kept as it is";
  } else if (failure = commit(file, out); failure.empty()) {
    if (out.claim) out.claim->keep();
    struct stat info {};
    const int error =
        ::fstat(in.fd, &info) == 0 ? remove_front(in.fd, converted.bytes, info.st_size) : errno;
    if (error != 0) failure = failure_text("cannot empty " + in.name, error);
  }
  console::unlock_printer_file(in.fd);
  if (!failure.empty()) throw RunFailure{failure};
}

int convert(const Options& options) {
  Input in;
  open_input(in, options);
  std::string first_block;
  if (!read_block(in, 0, first_block))
    throw RunFailure{in.name + " is empty: nothing has been printed"};
  Output out;
  choose_output(options, in, out);
  if (out.standard()) {
    write_to_standard_output(in, first_block, options.paper);
  } else {
    console::ReplacingFile file;
    const Converted converted = write_temporary(in, first_block, out, options.paper, file);
    if (options.tear_off) {
      tear_off(in, options.input, converted, file, out);
    } else if (const std::string failure = commit(file, out); !failure.empty()) {
      throw RunFailure{failure};
    }
  }
  if (out.claim) std::printf("%s\n", console::shown_escaped(out.name).c_str());
  return console::status_after_writing("lptpdf");
}

// A conversion cut short leaves nothing behind: neither the PDF's temporary
// nor the name a tear-off claimed.
void on_ending_signal(int sig) {
  console::remove_temporaries_from_signal();
  if (g_claimed) ::unlink(g_claimed_name);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

int main(int argc, char** argv) {
  // Closed standard streams would let the printer file or the PDF take their
  // descriptors, and a message or the PDF's name go into it.
  console::open_closed_standard_streams();
  console::handle_ending_signals(on_ending_signal);
  ::signal(SIGINT, on_ending_signal);
  try {
    const CommandLine line = parse_command_line(std::span<char* const>(argv + 1, argc - 1));
    switch (line.request) {
      case Request::help:
        std::fputs(kUsage, stdout);
        return console::status_after_writing("lptpdf");
      case Request::version:
        std::printf("lptpdf %s\n", LPTPDF_VERSION);
        return console::status_after_writing("lptpdf");
      case Request::convert:
        return convert(line.options);
    }
  } catch (const UsageError& error) {
    std::fprintf(stderr, "lptpdf: %s (try 'lptpdf --help')\n",
                 console::shown_escaped(error.message).c_str());
    return 2;
  } catch (const RunFailure& error) {
    std::fprintf(stderr, "lptpdf: %s\n", console::shown_escaped(error.message).c_str());
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("lptpdf: out of memory\n", stderr);
    return 1;
  }
  return 0;
}
