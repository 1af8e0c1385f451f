#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/files/atomic_replace.h"
#include "console/files/paths.h"

namespace console {
namespace {

// Links followed before a name counts as one the file system cannot take.
constexpr int most_link_hops = 40;

int read_link(const std::string& path, std::string& target) {
  target.assign(256, '\0');
  for (;;) {
    const ssize_t n = ::readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return 0;
    }
    target.resize(target.size() * 2);
  }
}

// The temporary is hidden beside the target; the name is cut so that it
// stays within the file system's limit.
std::string temporary_for(const std::string& target) {
  return directory_prefix(target) + "." + base_name(target).substr(0, 200) + ".XXXXXX";
}

// Some file systems cannot sync a directory and say so with EINVAL.
int sync_directory_of(const std::string& path) {
  const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL ? 0 : error;
}

}  // namespace

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int follow_links(std::string& path) {
  for (int hops = 0; hops < most_link_hops; ++hops) {
    struct stat info;
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
    std::string target;
    if (const int error = read_link(path, target)) return error;
    path = target.starts_with('/') ? target : directory_prefix(path) + target;
  }
  return ELOOP;
}

int ReplacingFile::create(const std::string& target, mode_t mode) {
  discard();
  target_ = target;
  temporary_ = temporary_for(target);
  fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
  if (fd_ < 0) {
    temporary_.clear();
    return errno;
  }
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    discard();
    return error;
  }
  return 0;
}

ReplacingFile::Failure ReplacingFile::commit() {
  int error = ::fsync(fd_) == 0 ? 0 : errno;
  if (::close(fd_) != 0 && error == 0 && errno != EINTR) error = errno;
  fd_ = -1;
  if (error != 0) {
    discard();
    return {error, Stage::flush};
  }
  if (::rename(temporary_.c_str(), target_.c_str()) != 0) {
    error = errno;
    discard();
    return {error, Stage::rename};
  }
  temporary_.clear();
  return {sync_directory_of(target_), Stage::rename};
}

void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

}  // namespace console
