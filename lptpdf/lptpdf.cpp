// lptpdf: the printer file (LPT1, PRINTER.TXT on Windows) turned into PDF
// pages, laid out as the dot-matrix printer would have printed it.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/files/atomic_replace.h"
#include "console/files/data_file_hint.h"
#include "console/files/paths.h"
#include "console/files/printer_file.h"
#include "console/files/user_text.h"
#include "console/io/fd_write.h"
#include "lptpdf/content_digest.h"
#include "lptpdf/file_access.h"
#include "lptpdf/pdf_pages.h"
#include "lptpdf/printer_stream.h"

namespace {

using lptpdf::Paper;

constexpr std::string_view kStandardStream = "-";
constexpr int kStandardInput = 0;
constexpr int kStandardOutput = 1;

struct Options {
  std::string input = console::printer_file_name;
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

CommandLine parse_command_line(std::span<const std::string> args) {
  CommandLine line;
  Options& options = line.options;
  bool input_given = false;
  bool options_ended = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    const auto value_of = [&](std::string_view option) -> const std::string& {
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
  std::string name;                    // as the messages show it
  std::optional<std::int64_t> length;  // a file's; none for standard input
  ~Input() {
    if (length) lptpdf::close_file(fd);
  }
};

// Only the printer file is emptied: a file of the printer file's name, or the
// end of a link of that name. A data file, or any other file, is never taken
// for it.
bool is_printer_file(const std::string& input) {
  std::string target = input;
  return lptpdf::is_printer_file_name(console::base_name(input)) ||
         (console::follow_links(target) == 0 &&
          lptpdf::is_printer_file_name(console::base_name(target)));
}

// The digest of the file's first `length` bytes as they are now; none when
// they cannot all be read.
std::optional<lptpdf::ContentDigest> digest_of_front(int fd, std::int64_t length) {
  lptpdf::ContentDigest digest;
  std::string block(kBlock, '\0');
  for (std::int64_t done = 0; done < length;) {
    const auto want = static_cast<std::size_t>(std::min<std::int64_t>(length - done, kBlock));
    const std::int64_t got = lptpdf::read_at(fd, block.data(), want, done);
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
  const std::optional<std::int64_t> length = console::printer_file_length(in.fd);
  console::unlock_printer_file(in.fd);
  if (!length) throw RunFailure{failure_text("cannot read " + in.name, EIO)};
  in.length = length;
}

// A FIFO or a device would block or never end, so only a regular file is
// opened as one (a spooler's FIFO is read with -). Tear-offs of one printer
// file take turns, held to the end of the run, so that no two convert the
// same print-outs; where the file system gives no turns, the check before the
// bytes are removed still holds.
void open_input(Input& in, const Options& options) {
  if (options.input == kStandardStream) {
    in.fd = kStandardInput;
    in.name = "standard input";
    return;
  }
  in.name = options.input;
  if (options.tear_off && !is_printer_file(options.input))
    throw RunFailure{"--tear-off empties only the printer file " +
                     std::string(console::printer_file_name) + "; " + in.name +
                     " is kept as it is"};
  int error = 0;
  in.fd = lptpdf::open_input_file(options.input, options.tear_off, error);
  if (in.fd < 0) throw RunFailure{failure_text("cannot open " + in.name, error)};
  in.length = console::printer_file_length(in.fd);
  if (!in.length) {
    lptpdf::close_file(in.fd);
    throw RunFailure{in.name + " is not a regular file (- reads standard input)"};
  }
  if (options.tear_off && !console::take_tear_off_turn(in.fd))
    throw RunFailure{in.name + " is being torn off by another lptpdf; try again later"};
  take_length(in);
}

// The next block of the input into `block`; false at its end.
bool read_block(Input& in, std::int64_t done, std::string& block) {
  std::size_t want = kBlock;
  if (in.length) want = static_cast<std::size_t>(std::min<std::int64_t>(*in.length - done, kBlock));
  block.resize(want);
  if (want == 0) return false;
  const std::int64_t got = lptpdf::read_next(in.fd, block.data(), want);
  if (got < 0) throw RunFailure{failure_text("cannot read " + in.name, errno)};
  block.resize(static_cast<std::size_t>(got));
  return got > 0;
}

// ---- The output -------------------------------------------------------------

std::string default_output(const Options& options) {
  if (options.input == kStandardStream) return lptpdf::pdf_name_for(console::printer_file_name);
  return lptpdf::pdf_name_for(options.input);
}

// "LPT1_0002.pdf" beside "LPT1.pdf": the first number above every one there,
// so the names sort in the order the PDFs were made.
std::string numbered_name(const std::string& first, int number) {
  char digits[16];
  std::snprintf(digits, sizeof digits, "_%04d", number);
  return first.substr(0, first.size() - 4) + digits + ".pdf";
}

// The highest number among the PDFs beside `first` (1 for `first` itself),
// once the abandoned claims are gone.
int highest_number(const std::string& first) {
  const std::string stem = console::base_name(first.substr(0, first.size() - 4)) + "_";
  const std::string folder = console::directory_of(first);
  int highest = 1;
  for (const std::string& name : lptpdf::names_in(folder)) {
    const std::string path = console::path_in(folder, name);
    if (name == console::base_name(first)) lptpdf::remove_if_abandoned(path);
    if (!name.starts_with(stem) || !name.ends_with(".pdf")) continue;
    const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
    if (number.empty() || number.size() >= 9 ||
        number.find_first_not_of("0123456789") != std::string::npos)
      continue;
    if (!lptpdf::remove_if_abandoned(path)) highest = std::max(highest, std::stoi(number));
  }
  return highest;
}

// The first name free for a tear-off's PDF, claimed.
void claim_free_name(const std::string& first, lptpdf::Claim& claim) {
  for (int number = highest_number(first);; ++number) {
    const std::string name = number == 1 ? first : numbered_name(first, number);
    const int error = claim.take(name);
    if (error == 0) return;
    if (error != EEXIST) throw RunFailure{failure_text("cannot create " + name, error)};
  }
}

struct Output {
  std::string name;                    // as given or chosen
  std::string target;                  // the file written: the end of any link
  std::optional<lptpdf::Claim> claim;  // the name a tear-off chose
  bool standard() const { return name == kStandardStream; }
};

// Refused before anything is written: the input itself (the open input is the
// file the output's name stands for), and a device or FIFO (renaming a file
// over it would put a regular file in its place).
void check_output(const Output& out, const Input& in) {
  if (!lptpdf::exists(out.target)) return;
  if (in.length && console::is_current_printer_file(in.fd, out.target))
    throw RunFailure{out.name + " is the input itself; nothing is written"};
  if (!console::is_regular_file(out.target))
    throw RunFailure{out.name + " is not a regular file (-o - writes to standard output)"};
}

// A tear-off's own name is a new empty file of its own, which needs no check.
void choose_output(const Options& options, const Input& in, Output& out) {
  if (options.tear_off && !options.output) {
    claim_free_name(default_output(options), out.claim.emplace());
    out.name = out.target = out.claim->name();
    return;
  }
  out.name = options.output.value_or(default_output(options));
  out.target = out.name;
  if (out.standard()) return;
  if (const int error = console::follow_links(out.target))
    throw RunFailure{failure_text("cannot create " + out.name, error)};
  check_output(out, in);
}

// ---- The conversion ---------------------------------------------------------

// A line on a terminal's standard error while a long conversion runs.
class Progress {
 public:
  explicit Progress(const Input& in)
      : total_(in.length.value_or(0)), shown_(lptpdf::error_is_terminal()) {}
  // Blanks over the line, which any terminal or console takes.
  ~Progress() {
    if (width_ > 0) std::fprintf(stderr, "\r%*s\r", width_, "");
  }

  void update(std::int64_t done) {
    if (!shown_) return;
    const auto now = Clock::now();
    if (now - start_ < kProgressAfter || now - last_ < kProgressEvery) return;
    last_ = now;
    constexpr double kMegabyte = 1 << 20;
    const int width = total_ > 0
                          ? std::fprintf(stderr, "\rlptpdf: %d%% converted",
                                         static_cast<int>(done * 100 / total_))
                          : std::fprintf(stderr, "\rlptpdf: %.1f MB converted", done / kMegabyte);
    width_ = std::max(width_, width - 1);
  }

 private:
  using Clock = std::chrono::steady_clock;
  const std::int64_t total_;
  const bool shown_;
  int width_ = 0;  // of the widest line drawn
  const Clock::time_point start_ = Clock::now();
  Clock::time_point last_ = start_;
};

// What a conversion took from the input.
struct Converted {
  std::int64_t bytes = 0;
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
    converted.bytes += static_cast<std::int64_t>(block.size());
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
    convert_stream(in, first_block, paper, kStandardOutput);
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
int remove_front(int fd, std::int64_t converted) {
  const std::optional<std::int64_t> length = console::printer_file_length(fd);
  if (!length) return EIO;
  std::string block(kBlock, '\0');
  std::int64_t moved = 0;
  while (converted + moved < *length) {
    const std::int64_t got = lptpdf::read_at(fd, block.data(), kBlock, converted + moved);
    if (got <= 0) return got < 0 ? errno : EIO;
    const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
    if (const int error = lptpdf::write_at(fd, bytes, moved)) return error;
    moved += got;
  }
  if (const int error = lptpdf::cut_file(fd, moved)) return error;
  return lptpdf::sync_file(fd);
}

// Whether the printer file is still the file converted and begins, byte for
// byte, with what was converted.
bool unchanged(const Input& in, const std::string& input, const Converted& converted) {
  const std::optional<std::int64_t> length = console::printer_file_length(in.fd);
  if (!length || *length < converted.bytes || !console::is_current_printer_file(in.fd, input))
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
  lptpdf::sync_file(file.fd());  // the PDF on disk before the lock, which keeps the lock short
  if (!console::lock_printer_file(in.fd, kPrinterPatience))
    throw RunFailure{in.name + " is being printed to and stays so; it is kept as it is"};
  std::string failure;
  if (!unchanged(in, input, converted)) {
    failure = in.name + " changed while it was converted; it is kept as it is";
  } else {
    if (out.claim) out.claim->hand_over();
    if (failure = commit(file, out); failure.empty()) {
      if (out.claim) out.claim->keep();
      if (const int error = remove_front(in.fd, converted.bytes))
        failure = failure_text("cannot empty " + in.name, error);
    }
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
  if (out.claim) console::write_user_text(stdout, console::shown_escaped(out.name) + "\n");
  return console::status_after_writing("lptpdf");
}

// The help; the names in braces are this host's.
constexpr const char* kUsage = R"(Usage: lptpdf [--tear-off] [--paper a4|letter] [-o OUTPUT] [INPUT]
Turns the printer file of the satkit programs into PDF pages, laid out as a
dot-matrix printer prints it: 80 columns, 66 lines a page, double width where
the file switches it on.

  INPUT           the printer file, a regular file (default {printer};
                  - reads standard input)
  -o OUTPUT       the PDF to write (default INPUT.pdf beside INPUT, as
                  {pdf} for {printer} and for standard input;
                  - writes standard output)
  --paper SIZE    a4 (default) or letter
  --tear-off      once the PDF is complete, remove what it holds from the
                  printer file {printer}, so the next PDF starts with the
                  next print-out; without -o it never replaces an earlier PDF
                  ({next}, ...) and shows the name it wrote
  --help          show this help and end
  --version       show the version and end

Exit status: 0 done, 1 the input or the output failed, 2 a wrong command line.
See the manual page: {manual}
)";

// The help with the names the printer file, its PDFs and the manual page have
// on this host.
std::string usage() {
  const std::string pdf = lptpdf::pdf_name_for(console::printer_file_name);
  const std::pair<std::string_view, std::string> names[] = {
      {"{printer}", console::printer_file_name},
      {"{pdf}", pdf},
      {"{next}", numbered_name(pdf, 2)},
      {"{manual}", lptpdf::manual_page},
  };
  std::string text = kUsage;
  for (const auto& [mark, name] : names) {
    for (std::size_t at; (at = text.find(mark)) != std::string::npos;)
      text.replace(at, mark.size(), name);
  }
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> arguments = lptpdf::start_process(argc, argv);
  try {
    const CommandLine line = parse_command_line(arguments);
    switch (line.request) {
      case Request::help:
        console::write_user_text(stdout, usage());
        return console::status_after_writing("lptpdf");
      case Request::version:
        std::printf("lptpdf %s\n", LPTPDF_VERSION);
        return console::status_after_writing("lptpdf");
      case Request::convert:
        return convert(line.options);
    }
  } catch (const UsageError& error) {
    console::write_user_text(
        stderr, "lptpdf: " + console::shown_escaped(error.message) + " (try 'lptpdf --help')\n");
    return 2;
  } catch (const RunFailure& error) {
    console::write_user_text(stderr, "lptpdf: " + console::shown_escaped(error.message) + "\n");
    return 1;
  } catch (const std::bad_alloc&) {
    std::fputs("lptpdf: out of memory\n", stderr);
    return 1;
  }
  return 0;
}
