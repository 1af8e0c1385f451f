// A file that takes the place of its target only once it is complete: the
// text goes to a temporary file beside the target, which commit() flushes to
// disk and renames over the target, so a failed or killed run leaves the old
// file whole. The data files and lptpdf's PDF are both written this way; each
// caller turns a failure (an errno) into its own kind of report.
//
// The target stays the file it was: its owner, group (where the user may set
// them), permission bits and extended attributes (its POSIX ACL among them).
// Where a rename would give the name another file (the target has several
// hard links, is a mount point, its owner or an attribute cannot be given, or
// the folder takes no new file) the text is written into the target itself
// instead, under an exclusive lock on it, after a copy of the old text has
// been put beside it (`NAME.bak-XXXXXX`, named after the temporary
// `.NAME.XXXXXX` that holds the new text). The copy is removed once the new
// text is on disk. A rewrite killed in between leaves both: the next reader
// reads the old text from the copy unless the target holds the new text
// whole, and the next save puts the old text back first and removes both.
//
// A temporary is locked while its writer lives: the next replace of the same
// target removes one whose writer was killed, and a handled signal removes
// the temporaries of its own process (the rewrite in place keeps the signals
// waiting until it is done).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <string_view>

namespace console {

// How long a reader or a rewrite in place waits for another's lock on a file
// before it takes the file for locked.
inline constexpr std::chrono::milliseconds default_lock_patience{5000};

// The permission bits of a new file, as the umask leaves them.
mode_t new_file_mode();

// Makes `path` the file it finally stands for: a symbolic link is followed to
// its end, so a file replaced through a link keeps the link a link. Returns 0,
// or the errno of a link that cannot be read (ELOOP for a chain too long).
int follow_links(std::string& path);

class ReplacingFile {
 public:
  // Where a commit failed: the text did not reach the disk, or it did but the
  // target's name could not be moved to it.
  enum class Stage { flush, rename };
  struct Failure {
    int error = 0;  // errno; 0 when there was none
    Stage stage = Stage::flush;
    explicit operator bool() const { return error != 0; }
  };

  explicit ReplacingFile(std::chrono::milliseconds lock_patience = default_lock_patience)
      : lock_patience_(lock_patience) {}
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A file that was never committed is dropped: the old content stays.
  ~ReplacingFile() { discard(); }

  // Makes the temporary for `target` with the permission bits `mode` (and the
  // owner, group and attributes of an existing target); returns 0 or the
  // errno of the failure (nothing is left behind then). A rewrite in place
  // that was killed midway is undone first.
  int create(const std::string& target, mode_t mode);
  int fd() const { return fd_; }
  // Writes every byte to the temporary: 0, or the errno of the failure.
  int write(std::string_view bytes);
  // Flushes the text to disk, puts it in place of the target and syncs the
  // directory, which makes the change itself durable.
  Failure commit();
  void discard();

 private:
  int open_temporary();
  int keep_identity_of_target(mode_t mode);
  int rewrite_in_place();

  std::string target_;
  std::string temporary_;  // empty for one without a name (in a folder that takes no new file)
  int fd_ = -1;
  bool in_place_ = false;  // the target's identity outlives a rename only this way
  std::chrono::milliseconds lock_patience_;
};

// Removes the temporaries this process is writing; safe in a signal handler
// that ends the process.
void remove_temporaries_from_signal();

// POSIX: waits up to `patience` for the lock `operation` (LOCK_SH or LOCK_EX)
// on the open file `fd`: 0 once it is held (or the file system has no locks),
// EWOULDBLOCK when another held it all that time.
int lock_file(int fd, int operation, std::chrono::milliseconds patience);

// POSIX: what a reader of `target`, open as `fd` under a shared lock, should
// read: `fd` itself, or, where a rewrite in place was killed midway and the
// file is not whole, the copy of the old text it left (and `fd` is closed).
int whole_text_of(const std::string& target, int fd);

}  // namespace console
