// What lptpdf asks of the host's files and process, one source for each host
// (file_access_posix.cpp, file_access_windows.cpp); lptpdf.cpp holds what
// they share. Failures come back as errno values, which the messages name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace lptpdf {

// ---- The process ------------------------------------------------------------

// Sets the process up before anything is opened and returns its arguments
// (UTF-8 on every host): the standard streams carry bytes as they are and
// cannot be taken by a file lptpdf opens, and a run ended from outside (the
// break, a signal, a closed window) leaves neither the PDF's temporary nor a
// claimed name (POSIX: removed by a handler; Windows: both are files the
// system removes with the process). The break ends the run with 130.
std::vector<std::string> start_process(int argc, char** argv);

// Whether standard error shows on a terminal or a console.
bool error_is_terminal();

// Where the manual page is: "man lptpdf", or the text beside the program.
extern const char* const manual_page;

// ---- Names ------------------------------------------------------------------

// The PDF's name for `input`: LPT1.pdf for LPT1 on POSIX; on Windows, where a
// file's type is its extension, PRINTER.pdf for PRINTER.TXT.
std::string pdf_name_for(const std::string& input);

// Whether a file's base name is the printer file's (on Windows in any case).
bool is_printer_file_name(const std::string& base_name);

// Whether `path` names a file of any kind (a link: its end).
bool exists(const std::string& path);
// The names in `folder`, "." and ".." left out; none when it cannot be read.
std::vector<std::string> names_in(const std::string& folder);

// ---- The input --------------------------------------------------------------

// Opens `name` to read it, or to read and rewrite it (a tear-off), without
// waiting for a FIFO or a device: a descriptor, or -1 with the errno in
// `error`.
int open_input_file(const std::string& name, bool rewrite, int& error);
void close_file(int fd);

// Reads the next bytes of a file or a stream, up to `size`: how many (0 at the
// end), or -1 and errno.
std::int64_t read_next(int fd, char* block, std::size_t size);
// Reads up to `size` bytes at `at`: how many (0 at the end), or -1 and errno.
std::int64_t read_at(int fd, char* block, std::size_t size, std::int64_t at);
// Writes every byte at `at`: 0 or errno.
int write_at(int fd, std::string_view bytes, std::int64_t at);
// Cuts the file to `length`: 0 or errno.
int cut_file(int fd, std::int64_t length);
// Puts what was written to the file on the disk: 0 or errno.
int sync_file(int fd);

// ---- The name a tear-off claims ---------------------------------------------

// A torn-off print-out is the only copy there is, so its PDF never replaces
// an earlier one: the name is claimed before the conversion with a new empty
// file, which only this run holds, and a second lptpdf at the same moment
// takes the next name. The claim goes when the run fails or is ended.
class Claim {
 public:
  Claim() = default;
  ~Claim();
  Claim(const Claim&) = delete;
  Claim& operator=(const Claim&) = delete;

  // 0 once `name` is claimed; EEXIST when a file has it, or the errno of the
  // failure.
  int take(const std::string& name);
  const std::string& name() const { return name_; }
  // The PDF is about to be renamed onto the name (Windows renames no file
  // over one that is open, so the claim lets its file go, empty, first).
  void hand_over();
  // The PDF has the name.
  void keep();

 private:
  std::string name_;
  int fd_ = -1;
  bool kept_ = false;
};

// A claim left by a run that was killed, an empty file that no run holds, is
// removed, while it is still the file that was looked at; true when it was.
bool remove_if_abandoned(const std::string& path);

}  // namespace lptpdf
