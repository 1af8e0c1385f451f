// The file system's side of the data files, one implementation per host
// (data_file_access_posix.cpp, data_file_access_windows.cpp); data_files.cpp
// holds what the hosts share. Each call raises the run error of a failure.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>

#include "console/core/types.h"
#include "console/files/file_events.h"

namespace console {

// The run error for a failed file operation on `path`, from its errno.
int error_of_failure(int error, const std::string& path);
// Whether the folder that holds `path` exists.
bool directory_exists(const std::string& path);

// A data file opened for reading (a descriptor); a missing one is told to
// `events` first. Only a regular file is a data file. A rewrite in place by
// another run is waited for up to `lock_patience`, so that no half-written
// file is read.
int open_data_file(const Text& name, FileEvents& events, std::chrono::milliseconds lock_patience);
// Reads the next bytes of the file into `block`; 0 at its end.
std::size_t read_data_block(int fd, char* block, std::size_t size, const Text& name);
void close_data_file(int fd);
// The file a name finally stands for: a symbolic link is followed to its end,
// so a rewrite replaces the link's target and the link stays a link.
std::string final_target(std::string path);
// The permission bits the rewritten file takes; an existing file must be a
// regular file the user may write.
mode_t mode_for_rewrite(const std::string& path);

// The current folder as an absolute path, "" when it cannot be named (for
// the missing-file hint; is_regular_file of data_file_hint.h is here too).
std::string current_folder();

}  // namespace console
