// A file that takes the place of its target only once it is complete: the
// text goes to a temporary file beside the target, which commit() flushes to
// disk and renames over the target, so a failed or killed run leaves the old
// file whole. The data files and lptpdf's PDF are both written this way; each
// caller turns a failure (an errno) into its own kind of report.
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

  // Makes the temporary for `target` with the permission bits `mode`; returns
  // 0 or the errno of the failure (nothing is left behind then).
  int create(const std::string& target, mode_t mode);
  int fd() const { return fd_; }
  // Flushes the text to disk, renames it over the target and syncs the
  // directory, which makes the rename itself durable.
  Failure commit();
  void discard();

 private:
  std::string target_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace console
