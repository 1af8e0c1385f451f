// lptpdf: the printer file LPT1 turned into PDF pages, laid out as the
// dot-matrix printer would have printed it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "console/files/atomic_replace.h"
#include "console/files/fd_write.h"
#include "lptpdf/pdf_pages.h"
#include "lptpdf/printer_stream.h"

namespace {

using lptpdf::Paper;

constexpr const char* kUsage = R"(Usage: lptpdf [--tear-off] [--paper a4|letter] [-o OUTPUT] [INPUT]
Turns the printer file of the satkit programs into PDF pages, laid out as a
dot-matrix printer prints it: 80 columns, 66 lines a page, double width where
the file switches it on.

  INPUT           the printer file (default LPT1; - reads standard input)
  -o OUTPUT       the PDF to write (default INPUT.pdf beside INPUT, LPT1.pdf
                  for standard input; - writes standard output)
  --paper SIZE    a4 (default) or letter
  --tear-off      once the PDF is complete, empty INPUT, so the next PDF starts
                  with the next print-out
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

std::string read_all(int fd, const std::string& name) {
  std::string bytes;
  char buffer[65536];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got == 0) return bytes;
    if (got < 0) {
      if (errno == EINTR) continue;
      throw RunFailure{failure_text("cannot read " + name, errno)};
    }
    bytes.append(buffer, static_cast<std::size_t>(got));
  }
}

std::string read_input(const std::string& input) {
  if (input == kStandardStream) return read_all(STDIN_FILENO, "standard input");
  const int fd = ::open(input.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw RunFailure{failure_text("cannot open " + input, errno)};
  try {
    std::string bytes = read_all(fd, input);
    ::close(fd);
    return bytes;
  } catch (...) {
    ::close(fd);
    throw;
  }
}

// Writes `target` through the atomic replace the data files use: a failed run
// leaves no partial file, and an old one untouched.
void replace_file(const std::string& target, mode_t mode, const std::function<void(int)>& write) {
  console::ReplacingFile file;
  if (const int error = file.create(target, mode))
    throw RunFailure{failure_text("cannot create " + target, error)};
  write(file.fd());
  if (const console::ReplacingFile::Failure failure = file.commit()) {
    const char* what =
        failure.stage == console::ReplacingFile::Stage::flush ? "cannot write " : "cannot replace ";
    throw RunFailure{failure_text(what + target, failure.error)};
  }
}

// Empties the printer file whose first `converted` bytes are in the PDF, the
// way a data file is rewritten: an empty file with its permission bits takes
// its place. A link is followed, so a link to the printer file stays a link.
// A file that grew since it was read keeps everything.
void tear_off(const std::string& input, std::size_t converted) {
  char* resolved = ::realpath(input.c_str(), nullptr);
  if (!resolved) throw RunFailure{failure_text("cannot empty " + input, errno)};
  const std::string target = resolved;
  std::free(resolved);
  struct stat info {};
  if (::stat(target.c_str(), &info) != 0)
    throw RunFailure{failure_text("cannot empty " + input, errno)};
  if (!S_ISREG(info.st_mode))
    throw RunFailure{"cannot empty " + input + ": not a regular file; it is kept as it is"};
  if (static_cast<std::size_t>(info.st_size) != converted)
    throw RunFailure{input + " changed while it was converted; it is kept as it is"};
  replace_file(target, info.st_mode & 07777, [](int) {});
}

std::string input_name(const Options& options) {
  return options.input == kStandardStream ? "standard input" : options.input;
}

std::string output_of(const Options& options) {
  if (options.output) return *options.output;
  if (options.input == kStandardStream) return "LPT1.pdf";
  return options.input + ".pdf";
}

// A device or FIFO cannot be replaced by renaming a file over it: that would
// put a regular file in its place.
void refuse_unless_regular(const std::string& output) {
  struct stat info {};
  if (::stat(output.c_str(), &info) == 0 && !S_ISREG(info.st_mode))
    throw RunFailure{output + " is not a regular file (-o - writes to standard output)"};
}

void write_output(const std::vector<lptpdf::Page>& pages, const Options& options) {
  const std::string output = output_of(options);
  try {
    if (output == kStandardStream) {
      lptpdf::write_pdf(pages, options.paper, STDOUT_FILENO);
      return;
    }
    refuse_unless_regular(output);
    replace_file(output, console::new_file_mode(),
                 [&](int fd) { lptpdf::write_pdf(pages, options.paper, fd); });
  } catch (const lptpdf::PdfError& error) {
    const std::string name = output == kStandardStream ? "standard output" : output;
    throw RunFailure{"cannot write " + name + ": " + error.what()};
  }
}

int convert(const Options& options) {
  const std::string bytes = read_input(options.input);
  if (bytes.empty()) {
    throw RunFailure{input_name(options) + " is empty: nothing has been printed"};
  }
  write_output(lptpdf::lay_out_printer_stream(bytes), options);
  if (options.tear_off) tear_off(options.input, bytes.size());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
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
    std::fprintf(stderr, "lptpdf: %s (try 'lptpdf --help')\n", error.message.c_str());
    return 2;
  } catch (const RunFailure& error) {
    std::fprintf(stderr, "lptpdf: %s\n", error.message.c_str());
    return 1;
  }
  return 0;
}
