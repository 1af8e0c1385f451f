#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "console/files/atomic_replace.h"
#include "console/files/printer_file.h"
#include "console/files/process_start.h"
#include "lptpdf/file_access.h"

namespace lptpdf {
namespace {

// The name a tear-off has claimed, for the ending-signal handler to remove.
char g_claimed_name[4096];
volatile sig_atomic_t g_claimed = 0;

// A conversion cut short leaves nothing behind: neither the PDF's temporary
// nor the name a tear-off claimed.
void on_ending_signal(int sig) {
  console::remove_temporaries_from_signal();
  if (g_claimed) ::unlink(g_claimed_name);
  ::signal(sig, SIG_DFL);
  ::raise(sig);
}

}  // namespace

const char* const manual_page = "man lptpdf";

std::vector<std::string> start_process(int argc, char** argv) {
  // Closed standard streams would let the printer file or the PDF take their
  // descriptors, and a message or the PDF's name go into it.
  console::open_closed_standard_streams();
  console::handle_ending_signals(on_ending_signal);
  ::signal(SIGINT, on_ending_signal);
  return {argv + 1, argv + argc};
}

bool error_is_terminal() {
  return ::isatty(STDERR_FILENO) == 1;
}

std::string pdf_name_for(const std::string& input) {
  return input + ".pdf";
}

bool is_printer_file_name(const std::string& base_name) {
  return base_name == console::printer_file_name;
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(folder.c_str());
  if (!listing) return names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  ::closedir(listing);
  return names;
}

int open_input_file(const std::string& name, bool rewrite, int& error) {
  const int fd = ::open(name.c_str(), (rewrite ? O_RDWR : O_RDONLY) | O_NONBLOCK | O_CLOEXEC);
  error = fd < 0 ? errno : 0;
  return fd;
}

void close_file(int fd) {
  ::close(fd);
}

std::int64_t read_next(int fd, char* block, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, block, size);
    if (got >= 0 || errno != EINTR) return got;
  }
}

std::int64_t read_at(int fd, char* block, std::size_t size, std::int64_t at) {
  for (;;) {
    const ssize_t got = ::pread(fd, block, size, at);
    if (got >= 0 || errno != EINTR) return got;
  }
}

int write_at(int fd, std::string_view bytes, std::int64_t at) {
  for (std::size_t put = 0; put < bytes.size();) {
    const ssize_t n = ::pwrite(fd, bytes.data() + put, bytes.size() - put, at + put);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    put += static_cast<std::size_t>(n);
  }
  return 0;
}

int cut_file(int fd, std::int64_t length) {
  return ::ftruncate(fd, length) == 0 ? 0 : errno;
}

int sync_file(int fd) {
  return ::fsync(fd) == 0 ? 0 : errno;
}

// ---- Claims -----------------------------------------------------------------

// The claim is kept locked: its lock can be taken only once its run is gone.
// A claim removed as abandoned before it was locked is made again.
int Claim::take(const std::string& name) {
  for (;;) {
    const int fd =
        ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, console::new_file_mode());
    if (fd < 0) return errno;
    ::flock(fd, LOCK_EX);
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_nlink > 0) {
      name_ = name;
      fd_ = fd;
      break;
    }
    ::close(fd);
  }
  if (name_.size() < sizeof g_claimed_name) {
    std::memcpy(g_claimed_name, name_.c_str(), name_.size() + 1);
    g_claimed = 1;
  }
  return 0;
}

// A file renamed over the claim takes its name while the claim is open.
void Claim::hand_over() {}

void Claim::keep() {
  g_claimed = 0;
  kept_ = true;
}

Claim::~Claim() {
  if (fd_ < 0) return;
  if (!kept_) {
    g_claimed = 0;
    ::unlink(name_.c_str());
  }
  ::close(fd_);
}

// Its PDF's temporary goes with the next PDF made under its name.
bool remove_if_abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat opened {};
  struct stat named {};
  const bool abandoned = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
                         opened.st_size == 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
                         ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
                         named.st_dev == opened.st_dev && ::unlink(path.c_str()) == 0;
  ::close(fd);
  return abandoned;
}

}  // namespace lptpdf
