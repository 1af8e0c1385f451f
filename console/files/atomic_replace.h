// A file that takes the place of its target only once it is complete: the
// text goes to a temporary file beside the target, which commit() flushes to
// disk and renames over the target, so a failed or killed run leaves the old
// file whole. The data files and lptpdf's PDF are both written this way; each
// caller turns a failure (an errno) into its own kind of report.
//
// The target stays the file it was: its owner, group (where the user may set
// them) and permission bits. Where a rename would give the name another file
// (the target has several hard links, is a mount point, or its owner cannot be
// set on a new file) the text is written into the target itself instead, with
// a copy of the old text beside it (`NAME.bak-XXXXXX`) that is removed only once
// the new text is on disk; a crash in between leaves that whole copy.
//
// A temporary is locked while its writer lives: the next replace of the same
// target removes one whose writer was killed, and a handled signal removes
// the temporaries of its own process.
#pragma once

#include <sys/types.h>

#include <string>

namespace console {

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

  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  // A file that was never committed is dropped: the old content stays.
  ~ReplacingFile() { discard(); }

  // Makes the temporary for `target` with the permission bits `mode` (and the
  // owner and group of an existing target); returns 0 or the errno of the
  // failure (nothing is left behind then).
  int create(const std::string& target, mode_t mode);
  int fd() const { return fd_; }
  // Flushes the text to disk, puts it in place of the target and syncs the
  // directory, which makes the change itself durable.
  Failure commit();
  void discard();

 private:
  int open_temporary();
  void keep_identity_of_target();
  int rewrite_in_place();

  std::string target_;
  std::string temporary_;
  int fd_ = -1;
  bool in_place_ = false;  // the target's identity outlives a rename only this way
};

// Removes the temporaries this process is writing; safe in a signal handler
// that ends the process.
void remove_temporaries_from_signal();

}  // namespace console
