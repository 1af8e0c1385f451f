// The replacing file on POSIX. A rewrite in place runs under an exclusive
// lock on the target, with the ending signals held:
//   1. the old text is copied into a hidden temporary, flushed, and renamed
//      NAME.bak-S, where S is the suffix of the temporary .NAME.S that holds
//      the new text;
//   2. the new text is copied over the target, which is cut to its length and
//      flushed;
//   3. NAME.bak-S is removed (from then on the new text stands), then .NAME.S.
// A kill during 2 leaves the pair, and the target holding the first bytes of
// the new text over the old one; a reader then reads the old text from the
// copy, and the next save puts it back and removes the pair.
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "console/files/atomic_replace.h"
#include "console/files/file_calls.h"
#include "console/files/paths.h"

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

// While the old text is out of its file, or a temporary has a name no
// handler knows yet, the signals that end a program wait: their handler then
// finds only whole files and the temporaries it knows. A fault of the
// program itself cannot wait.
class EndingSignalsHeld {
 public:
  EndingSignalsHeld() {
    sigset_t held;
    sigfillset(&held);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS})
      sigdelset(&held, fault);
    pthread_sigmask(SIG_BLOCK, &held, &previous_);
  }
  ~EndingSignalsHeld() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  EndingSignalsHeld(const EndingSignalsHeld&) = delete;
  EndingSignalsHeld& operator=(const EndingSignalsHeld&) = delete;

 private:
  sigset_t previous_;
};

// A descriptor closed when it goes out of scope.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  ~Descriptor() {
    if (fd_ >= 0) file_calls.close(fd_);
  }
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }
  explicit operator bool() const { return fd_ >= 0; }

 private:
  int fd_;
};

// ---- Names ------------------------------------------------------------------------

// Links followed before a name counts as one the file system cannot take.
constexpr int most_link_hops = 40;

int read_link(const std::string& path, std::string& target) {
  target.assign(256, '\0');
  for (;;) {
    const ssize_t n = file_calls.readlink(path.c_str(), target.data(), target.size());
    if (n < 0) return errno;
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return 0;
    }
    target.resize(target.size() * 2);
  }
}

constexpr std::size_t random_part = 6;  // mkostemp's XXXXXX

// The temporary .NAME.XXXXXX and the copy of the old text NAME.bak-XXXXXX
// beside the target; the name is cut so that they stay within the file
// system's limit.
std::string temporary_prefix(const std::string& target) {
  return "." + base_name(target).substr(0, 200) + ".";
}

std::string backup_prefix(const std::string& target) {
  return base_name(target).substr(0, 200) + ".bak-";
}

std::string suffix_of(const std::string& path) {
  return path.substr(path.size() - random_part);
}

// A temporary and the copy of the old text made for it share their suffix.
std::string backup_for(const std::string& target, const std::string& temporary) {
  return directory_prefix(target) + backup_prefix(target) + suffix_of(temporary);
}

std::string temporary_for(const std::string& target, const std::string& backup) {
  return directory_prefix(target) + temporary_prefix(target) + suffix_of(backup);
}

// The paths beside `target` whose names are `prefix` and a random part.
std::vector<std::string> names_beside(const std::string& target, const std::string& prefix) {
  std::vector<std::string> paths;
  DIR* folder = file_calls.opendir(directory_of(target).c_str());
  if (!folder) return paths;
  while (const dirent* entry = ::readdir(folder)) {
    const std::string_view name = entry->d_name;
    if (name.size() == prefix.size() + random_part && name.starts_with(prefix))
      paths.push_back(directory_prefix(target) + std::string(name));
  }
  ::closedir(folder);
  return paths;
}

// Some file systems cannot sync a directory and say so with EINVAL.
int sync_directory_of(const std::string& path) {
  const Descriptor folder(
      file_calls.open(directory_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
  if (!folder) return errno;
  const int error = file_calls.fsync(folder.get()) == 0 ? 0 : errno;
  return error == EINVAL ? 0 : error;
}

// A file another save removed first counts as removed.
int remove_durably(const std::string& path) {
  if (file_calls.unlink(path.c_str()) != 0 && errno != ENOENT) return errno;
  return sync_directory_of(path);
}

// ---- Temporaries ------------------------------------------------------------------

// A new temporary beside `target`, locked while this process lives: its
// descriptor with `name` set, or -1 and errno. One that another save removed
// as abandoned before it was locked is made again.
int open_locked_temporary(const std::string& target, std::string& name) {
  for (;;) {
    name = directory_prefix(target) + temporary_prefix(target) + std::string(random_part, 'X');
    const int fd = file_calls.mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    // A file system without locks leaves it unlocked, and so never taken for
    // an abandoned one.
    file_calls.flock(fd, LOCK_EX);
    struct stat info;
    if (file_calls.fstat(fd, &info) != 0 || info.st_nlink > 0) return fd;
    file_calls.close(fd);
  }
}

// Where the folder takes no new file: a temporary without a name, in the
// system's folder for temporary files.
int open_unnamed_temporary() {
  std::string name = P_tmpdir "/.satkit-XXXXXX";
  const int fd = file_calls.mkostemp(name.data(), O_CLOEXEC);
  if (fd < 0 || file_calls.unlink(name.c_str()) == 0) return fd;
  const int error = errno;
  file_calls.close(fd);
  errno = error;
  return -1;
}

bool is_writable_file(const std::string& path) {
  struct stat info;
  return file_calls.stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         file_calls.faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// ---- Left by a killed writer --------------------------------------------------------

// The file `path` open for reading where its writer is gone (its lock can be
// had), or invalid. Only a regular file counts, and only while it is still
// the file that was locked.
Descriptor open_abandoned(const std::string& path) {
  Descriptor fd(file_calls.open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0));
  if (!fd) return fd;
  struct stat opened, named;
  if (file_calls.fstat(fd.get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
      file_calls.flock(fd.get(), LOCK_SH | LOCK_NB) == 0 &&
      file_calls.lstat(path.c_str(), &named) == 0 && named.st_ino == opened.st_ino &&
      named.st_dev == opened.st_dev)
    return fd;
  return Descriptor();
}

// A temporary that goes with a copy of the old text is kept for the undoing
// of its rewrite.
void remove_abandoned_temporaries(const std::string& target) {
  for (const std::string& path : names_beside(target, temporary_prefix(target))) {
    struct stat backup;
    if (file_calls.lstat(backup_for(target, path).c_str(), &backup) == 0) continue;
    if (open_abandoned(path)) file_calls.unlink(path.c_str());
  }
}

// What a rewrite in place killed midway left beside its target: the copy of
// the old text, and the temporary that held the new one (invalid when gone).
struct InterruptedRewrite {
  std::string backup;
  std::string temporary;
  Descriptor old_text;
  Descriptor new_text;
};

std::vector<InterruptedRewrite> interrupted_rewrites(const std::string& target) {
  std::vector<InterruptedRewrite> found;
  for (std::string& backup : names_beside(target, backup_prefix(target))) {
    Descriptor old_text = open_abandoned(backup);
    if (!old_text) continue;
    std::string temporary = temporary_for(target, backup);
    Descriptor new_text = open_abandoned(temporary);
    found.push_back(
        {std::move(backup), std::move(temporary), std::move(old_text), std::move(new_text)});
  }
  return found;
}

// ---- Comparing and copying text -----------------------------------------------------

off_t size_of(int fd) {
  struct stat info;
  return file_calls.fstat(fd, &info) == 0 ? info.st_size : -1;
}

// The number of bytes from `at` on that two files have in common.
off_t common_run(int a, int b, off_t at) {
  char block_a[4096], block_b[4096];
  for (off_t same = 0;;) {
    const ssize_t n = file_calls.pread(a, block_a, sizeof block_a, at + same);
    const ssize_t m = file_calls.pread(b, block_b, sizeof block_b, at + same);
    const ssize_t both = std::min(n, m);
    if (both <= 0) return same;
    const auto differ = std::mismatch(block_a, block_a + both, block_b).first - block_a;
    same += differ;
    if (differ < both || n != m) return same;
  }
}

// Whether two files hold the same bytes from `at` to their ends.
bool same_from(int a, int b, off_t at) {
  const off_t length = size_of(a);
  return length >= 0 && length == size_of(b) && at + common_run(a, b, at) == length;
}

// Whether the target, open as `fd`, holds what a rewrite in place cut short
// leaves: the first bytes of the new text over the old text, not yet cut to
// the new text's length. The old text whole counts too. A copy whose new text
// is gone cannot tell; neither can a target another save has rewritten since.
bool cut_short(int fd, const InterruptedRewrite& rewrite) {
  if (!rewrite.new_text) return false;
  if (same_from(fd, rewrite.new_text.get(), 0)) return false;
  const off_t written = common_run(fd, rewrite.new_text.get(), 0);
  return size_of(fd) == std::max(size_of(rewrite.old_text.get()), written) &&
         same_from(fd, rewrite.old_text.get(), written);
}

// Makes `to` hold exactly what `from` holds, on disk.
int copy_contents(int from, int to) {
  char block[65536];
  if (file_calls.lseek(to, 0, SEEK_SET) < 0) return errno;
  off_t at = 0;
  for (;;) {
    const ssize_t n = file_calls.pread(from, block, sizeof block, at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    if (const int error = file_calls.write(to, {block, static_cast<std::size_t>(n)})) return error;
    at += n;
  }
  if (file_calls.ftruncate(to, at) != 0 || file_calls.fsync(to) != 0) return errno;
  return 0;
}

// Where a killed rewrite left the target cut short, the old text is put
// back; then what it left is removed. A copy of the old text without its
// temporary is removed only where the target holds the same text. Runs under
// the exclusive lock on the target: 0, or the errno of a failure (what is
// left then stays for the next save).
int undo_interrupted_rewrites(const std::string& target, std::chrono::milliseconds patience) {
  if (interrupted_rewrites(target).empty()) return 0;
  const Descriptor fd(file_calls.open(target.c_str(), O_RDWR | O_CLOEXEC, 0));
  if (!fd) return 0;  // gone, or not this user's to write: nothing to undo here
  if (const int error = lock_file(fd.get(), LOCK_EX, patience)) return error;
  const EndingSignalsHeld held;
  for (const InterruptedRewrite& rewrite : interrupted_rewrites(target)) {
    if (!rewrite.new_text && !same_from(fd.get(), rewrite.old_text.get(), 0)) continue;
    if (cut_short(fd.get(), rewrite))
      if (const int error = copy_contents(rewrite.old_text.get(), fd.get())) return error;
    if (const int error = remove_durably(rewrite.backup)) return error;
    if (rewrite.new_text) file_calls.unlink(rewrite.temporary.c_str());
  }
  return 0;
}

// ---- Extended attributes ------------------------------------------------------------

// Fills `out` by `call(buffer, size)` (a list of attribute names, a value),
// asking first for the size: the length, or -1 and errno.
template <class Call>
ssize_t read_sized(std::string& out, Call call) {
  for (;;) {
    const ssize_t needed = call(nullptr, 0);
    if (needed < 0) return -1;
    out.resize(static_cast<std::size_t>(needed));
    const ssize_t got = call(out.data(), out.size());
    if (got >= 0) {
      out.resize(static_cast<std::size_t>(got));
      return got;
    }
    if (errno != ERANGE) return -1;  // it grew meanwhile
  }
}

// Gives `to` the extended attributes of the file `from`, its POSIX ACL
// (system.posix_acl_access) among them: false when one cannot be read or
// given. A file system without them has none to keep.
bool copy_extended_attributes(const std::string& from, int to) {
  std::string names;
  if (read_sized(names, [&](char* list, std::size_t size) {
        return file_calls.listxattr(from.c_str(), list, size);
      }) < 0)
    return errno == ENOTSUP;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1) {
    const char* const name = names.c_str() + at;
    std::string value;
    if (read_sized(value,
                   [&](char* bytes, std::size_t size) {
                     return file_calls.getxattr(from.c_str(), name, bytes, size);
                   }) < 0 ||
        file_calls.fsetxattr(to, name, value.data(), value.size(), 0) != 0)
      return false;
  }
  return true;
}

// ---- The copy of the old text -------------------------------------------------------

// The old text of a file rewritten in place, on disk until the new text is:
// beside it, named after the temporary `temporary`, where the next reader and
// the next save find it should the rewrite be killed; in a file without a
// name where the temporary has none either.
class Backup {
 public:
  int make(const std::string& target, const std::string& temporary, int target_fd) {
    if (temporary.empty()) {
      fd_ = Descriptor(open_unnamed_temporary());
      return fd_ ? copy_contents(target_fd, fd_.get()) : errno;
    }
    std::string copy;
    fd_ = Descriptor(open_locked_temporary(target, copy));
    if (!fd_) return errno;
    const std::string name = backup_for(target, temporary);
    int error = copy_contents(target_fd, fd_.get());
    if (error == 0 && file_calls.rename(copy.c_str(), name.c_str()) != 0) error = errno;
    if (error != 0) {
      file_calls.unlink(copy.c_str());
      return error;
    }
    name_ = name;
    error = sync_directory_of(name_);
    if (error != 0) remove();
    return error;
  }

  int put_back(int target_fd) const { return copy_contents(fd_.get(), target_fd); }

  int remove() {
    if (name_.empty()) return 0;
    const int error = remove_durably(name_);
    if (error == 0) name_.clear();
    return error;
  }

 private:
  Descriptor fd_;
  std::string name_;  // empty once removed, or for a copy without a name
};

}  // namespace

mode_t new_file_mode() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

int follow_links(std::string& path) {
  for (int hops = 0; hops < most_link_hops; ++hops) {
    struct stat info;
    if (file_calls.lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return 0;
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

int lock_file(int fd, int operation, std::chrono::milliseconds patience) {
  constexpr auto poll = std::chrono::milliseconds(2);
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    if (file_calls.flock(fd, operation | LOCK_NB) == 0) return 0;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return 0;  // no locks here: nobody to wait for
    if (std::chrono::steady_clock::now() >= deadline) return EWOULDBLOCK;
    std::this_thread::sleep_for(poll);
  }
}

int whole_text_of(const std::string& target, int fd) {
  for (InterruptedRewrite& rewrite : interrupted_rewrites(target)) {
    if (!cut_short(fd, rewrite)) continue;
    file_calls.close(fd);
    return rewrite.old_text.release();
  }
  return fd;
}

int ReplacingFile::create(const std::string& target, mode_t mode) {
  discard();
  target_ = target;
  in_place_ = false;
  if (const int error = undo_interrupted_rewrites(target, lock_patience_)) return error;
  remove_abandoned_temporaries(target);
  if (const int error = open_temporary()) return error;
  if (temporary_.empty()) return 0;  // rewritten in place: the file keeps what it has
  if (const int error = keep_identity_of_target(mode)) {
    discard();
    return error;
  }
  return 0;
}

// Beside the target; where the folder takes no new file but the target may
// be written, a temporary without a name for a rewrite in place.
int ReplacingFile::open_temporary() {
  const EndingSignalsHeld held;
  fd_ = open_locked_temporary(target_, temporary_);
  if (fd_ >= 0) {
    register_temporary(temporary_);
    return 0;
  }
  const int error = errno;
  temporary_.clear();
  if ((error != EACCES && error != EPERM) || !is_writable_file(target_)) return error;
  fd_ = open_unnamed_temporary();
  in_place_ = fd_ >= 0;
  return in_place_ ? 0 : error;
}

// The owner, group, permission bits and extended attributes of the old file,
// where the user may give them; where not (a rename would change the file),
// or where the name is one of several links, only a rewrite in place keeps
// the file what it was.
int ReplacingFile::keep_identity_of_target(mode_t mode) {
  struct stat old;
  const bool exists = file_calls.stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  if (exists) in_place_ = file_calls.fchown(fd_, old.st_uid, old.st_gid) != 0 || old.st_nlink > 1;
  if (file_calls.fchmod(fd_, mode) != 0) return errno;
  if (exists && !in_place_) in_place_ = !copy_extended_attributes(target_, fd_);
  return 0;
}

ReplacingFile::Failure ReplacingFile::commit() {
  if (file_calls.fsync(fd_) != 0) {
    const int error = errno;
    discard();
    return {error, Stage::flush};
  }
  if (!in_place_) {
    // A file system may report a failed write only when a descriptor is
    // closed; a copy keeps the file open (and locked) for a rewrite in place.
    const int kept = file_calls.dup(fd_);
    const int closed = file_calls.close(fd_) == 0 || errno == EINTR ? 0 : errno;
    fd_ = kept;
    if (closed != 0 || kept < 0) {
      const int error = closed != 0 ? closed : errno;
      discard();
      return {error, Stage::flush};
    }
    if (file_calls.rename(temporary_.c_str(), target_.c_str()) == 0) {
      unregister_temporary(temporary_);
      temporary_.clear();
      discard();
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

// Should writing the new text fail, the old one is put back; the copy is
// kept if even that fails.
int ReplacingFile::rewrite_in_place() {
  const Descriptor target(file_calls.open(target_.c_str(), O_RDWR | O_CLOEXEC, 0));
  if (!target) return errno;
  if (const int error = lock_file(target.get(), LOCK_EX, lock_patience_)) return error;
  const EndingSignalsHeld held;
  Backup backup;
  if (const int error = backup.make(target_, temporary_, target.get())) return error;
  int error = copy_contents(fd_, target.get());
  if (error == 0) error = backup.remove();
  if (error != 0 && backup.put_back(target.get()) == 0) backup.remove();
  return error;
}

int ReplacingFile::write(std::string_view bytes) {
  return file_calls.write(fd_, bytes);
}

// The temporary's name goes first, so that a handler meanwhile finds nothing
// or removes what is gone already.
void ReplacingFile::discard() {
  if (fd_ >= 0) file_calls.close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) {
    file_calls.unlink(temporary_.c_str());
    unregister_temporary(temporary_);
  }
  temporary_.clear();
}

}  // namespace console
