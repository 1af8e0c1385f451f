#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "console/files/atomic_replace.h"
#include "console/files/paths.h"
#include "console/io/fd_write.h"

namespace console {
namespace {

// ---- Temporaries a signal handler removes -------------------------------------

// A slot takes a name once it is written whole and gives it up before it is
// freed, so a handler never reads a name being written or freed.
char* volatile g_registered[8] = {};

void register_temporary(const std::string& path) {
  for (char* volatile& slot : g_registered) {
    if (slot) continue;
    slot = ::strdup(path.c_str());
    return;
  }
}

void unregister_temporary(const std::string& path) {
  for (char* volatile& slot : g_registered) {
    char* const name = slot;
    if (!name || path != name) continue;
    slot = nullptr;
    std::free(name);
  }
}

// ---- Names ------------------------------------------------------------------------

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
std::string temporary_prefix(const std::string& target) {
  return "." + base_name(target).substr(0, 200) + ".";
}

constexpr std::size_t random_part = 6;  // mkostemp's XXXXXX

std::string temporary_for(const std::string& target) {
  return directory_prefix(target) + temporary_prefix(target) + std::string(random_part, 'X');
}

std::string backup_for(const std::string& target) {
  return directory_prefix(target) + base_name(target).substr(0, 200) + ".bak-XXXXXX";
}

// Some file systems cannot sync a directory and say so with EINVAL.
int sync_directory_of(const std::string& path) {
  const int fd = ::open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return errno;
  const int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  return error == EINVAL ? 0 : error;
}

// ---- Temporaries left by a killed writer ------------------------------------------

// A temporary whose lock can be taken has no writer any more; it is removed
// only while it is still the file that was locked.
void remove_if_abandoned(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat opened, named;
  if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
      ::lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
      named.st_dev == opened.st_dev)
    ::unlink(path.c_str());
  ::close(fd);
}

void remove_abandoned_temporaries(const std::string& target) {
  DIR* folder = ::opendir(directory_of(target).c_str());
  if (!folder) return;
  const std::string prefix = temporary_prefix(target);
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + random_part && name.starts_with(prefix))
      remove_if_abandoned(directory_prefix(target) + std::string(name));
  }
  ::closedir(folder);
}

// ---- Copying text ---------------------------------------------------------------

// Makes `to` hold exactly what `from` holds, on disk.
int copy_contents(int from, int to) {
  char block[65536];
  off_t at = 0;
  for (;;) {
    const ssize_t n = ::pread(from, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (::lseek(to, at, SEEK_SET) < 0) return errno;
    if (const WriteOutcome outcome = write_fully(to, {block, static_cast<std::size_t>(n)});
        !outcome.ok())
      return outcome.error;
    at += n;
  }
  if (::ftruncate(to, at) != 0 || ::fsync(to) != 0) return errno;
  return 0;
}

// A copy of the file `source` in a new file named after `pattern`, on disk.
int make_copy(const std::string& source, std::string& pattern) {
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return errno;
  const int to = ::mkostemp(pattern.data(), O_CLOEXEC);
  int error = to < 0 ? errno : copy_contents(from, to);
  ::close(from);
  if (to >= 0) ::close(to);
  if (error != 0 && to >= 0) ::unlink(pattern.c_str());
  if (error == 0) error = sync_directory_of(pattern);
  return error;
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

void remove_temporaries_from_signal() {
  for (char* const name : g_registered)
    if (name) ::unlink(name);
}

int ReplacingFile::create(const std::string& target, mode_t mode) {
  discard();
  target_ = target;
  in_place_ = false;
  remove_abandoned_temporaries(target);
  if (const int error = open_temporary()) return error;
  keep_identity_of_target();
  if (::fchmod(fd_, mode) != 0) {
    const int error = errno;
    discard();
    return error;
  }
  return 0;
}

// The lock is taken once the file exists; a file that another save removed as
// abandoned before it was locked is made again.
int ReplacingFile::open_temporary() {
  for (;;) {
    temporary_ = temporary_for(target_);
    fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
    if (fd_ < 0) {
      temporary_.clear();
      return errno;
    }
    // A file system without locks leaves the temporary unlocked, and so never
    // taken for an abandoned one.
    ::flock(fd_, LOCK_EX);
    struct stat info;
    if (::fstat(fd_, &info) != 0 || info.st_nlink > 0) break;
    ::close(fd_);
    fd_ = -1;
  }
  register_temporary(temporary_);
  return 0;
}

// The owner and group of the old file, where the user may give them; where
// not (a rename would give the file another owner), or where the name is one
// of several links, only a rewrite in place keeps the file what it was.
void ReplacingFile::keep_identity_of_target() {
  struct stat old;
  if (::stat(target_.c_str(), &old) != 0 || !S_ISREG(old.st_mode)) return;
  in_place_ = ::fchown(fd_, old.st_uid, old.st_gid) != 0 || old.st_nlink > 1;
}

ReplacingFile::Failure ReplacingFile::commit() {
  if (::fsync(fd_) != 0) {
    const int error = errno;
    discard();
    return {error, Stage::flush};
  }
  if (!in_place_) {
    // A file system may report a failed write only when a descriptor is
    // closed; a copy keeps the file open (and locked) for a rewrite in place.
    const int kept = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
    const int closed = ::close(fd_) == 0 || errno == EINTR ? 0 : errno;
    fd_ = kept;
    if (closed != 0 || kept < 0) {
      const int error = closed != 0 ? closed : errno;
      discard();
      return {error, Stage::flush};
    }
    if (::rename(temporary_.c_str(), target_.c_str()) == 0) {
      unregister_temporary(temporary_);
      temporary_.clear();
      ::close(fd_);
      fd_ = -1;
      return {sync_directory_of(target_), Stage::rename};
    }
    const int error = errno;
    // A mount point cannot be renamed over; its file is rewritten instead.
    if (error != EBUSY && error != EXDEV) {
      discard();
      return {error, Stage::rename};
    }
  }
  const int error = rewrite_in_place();
  discard();
  return {error, Stage::rename};
}

// The old text is copied aside first; should writing the new one fail, the
// old one is put back, and the copy is kept if even that fails.
int ReplacingFile::rewrite_in_place() {
  std::string backup = backup_for(target_);
  if (const int error = make_copy(target_, backup)) return error;
  const int fd = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    ::unlink(backup.c_str());
    return error;
  }
  const int error = copy_contents(fd_, fd);
  bool restored = error == 0;
  if (error != 0) {
    const int old = ::open(backup.c_str(), O_RDONLY | O_CLOEXEC);
    restored = old >= 0 && copy_contents(old, fd) == 0;
    if (old >= 0) ::close(old);
  }
  ::close(fd);
  if (restored) ::unlink(backup.c_str());
  return error;
}

void ReplacingFile::discard() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    unregister_temporary(temporary_);
    ::unlink(temporary_.c_str());
  }
  temporary_.clear();
}

}  // namespace console
