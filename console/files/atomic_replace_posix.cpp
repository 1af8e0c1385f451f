#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "console/files/atomic_replace.h"
#include "console/files/paths.h"

namespace console {
namespace {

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
