// The data files' calls of a POSIX file system.
#include <fcntl.h>
#include <limits.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/core/run_error.h"
#include "console/files/atomic_replace.h"
#include "console/files/data_file_access.h"
#include "console/files/data_file_hint.h"
#include "console/files/file_calls.h"
#include "console/files/paths.h"

namespace console {
namespace {

[[noreturn]] void raise_failure(const std::string& path) {
  raise_run_error(error_of_failure(errno, path));
}

}  // namespace

bool directory_exists(const std::string& path) {
  struct stat info;
  return ::stat(directory_of(path).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Opens a data file for reading. Only a regular file (or a link to one) is a
// data file: a FIFO or a device would hang the start or never end. The shared
// lock keeps a rewrite in place by another run out while the file is read;
// where such a rewrite was killed midway, its copy of the old text is read.
int open_data_file(const Text& name, FileEvents& events, std::chrono::milliseconds lock_patience) {
  const int fd = file_calls.open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK, 0);
  if (fd < 0) {
    const int error = error_of_failure(errno, name);
    if (error == err::file_not_found) events.data_file_missing(name);
    raise_run_error(error);
  }
  struct stat info;
  int error = file_calls.fstat(fd, &info) != 0 ? error_of_failure(errno, name)
              : !S_ISREG(info.st_mode)         ? err::path_file_access_error
                                               : 0;
  if (error == 0) {
    if (const int locked = lock_file(fd, LOCK_SH, lock_patience))
      error = error_of_failure(locked, name);
  }
  if (error != 0) {
    file_calls.close(fd);
    raise_run_error(error);
  }
  std::string target = name;
  follow_links(target);
  return whole_text_of(target, fd);
}

std::size_t read_data_block(int fd, char* block, std::size_t size, const Text& name) {
  for (;;) {
    const ssize_t n = file_calls.read(fd, block, size);
    if (n >= 0) return static_cast<std::size_t>(n);
    if (errno != EINTR) raise_failure(name);
  }
}

void close_data_file(int fd) {
  file_calls.close(fd);
}

// The file a name finally stands for: a symbolic link is followed to its end,
// so a rewrite replaces the link's target and the link stays a link.
std::string final_target(std::string path) {
  if (const int error = follow_links(path))
    raise_run_error(error == ELOOP ? err::bad_file_name : error_of_failure(error, path));
  return path;
}

// The permission bits the rewritten file takes. An existing file must be one
// the user may write and a regular file (a device or FIFO cannot be replaced
// by renaming).
mode_t mode_for_rewrite(const std::string& path) {
  struct stat info;
  if (file_calls.stat(path.c_str(), &info) != 0) {
    if (errno == ENOENT) return new_file_mode();
    raise_failure(path);
  }
  if (!S_ISREG(info.st_mode)) raise_run_error(err::path_file_access_error);
  if (file_calls.faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) raise_failure(path);
  return info.st_mode & 0777;
}

std::string current_folder() {
  char current[PATH_MAX];
  return ::getcwd(current, sizeof current) ? current : "";
}

bool is_regular_file(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace console
