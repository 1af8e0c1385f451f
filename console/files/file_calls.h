// The POSIX calls through which the data files and the replacing file reach
// the file system, one table, so that a test can make any of them fail (the
// Nth call, with the errno it chooses) and see what a save leaves behind.
// The programs never change it.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "console/io/fd_write.h"

namespace console {

struct FileCalls {
  int (*open)(const char* path, int flags, mode_t mode);
  int (*mkostemp)(char* pattern, int flags);
  int (*close)(int fd);
  ssize_t (*read)(int fd, void* block, std::size_t size);
  ssize_t (*pread)(int fd, void* block, std::size_t size, off_t at);
  int (*write)(int fd, std::string_view bytes);  // every byte, or the errno of the failure
  off_t (*lseek)(int fd, off_t at, int whence);
  int (*ftruncate)(int fd, off_t length);
  int (*fsync)(int fd);
  int (*fstat)(int fd, struct stat* info);
  int (*stat)(const char* path, struct stat* info);
  int (*lstat)(const char* path, struct stat* info);
  ssize_t (*readlink)(const char* path, char* target, std::size_t size);
  int (*faccessat)(int folder, const char* path, int mode, int flags);
  int (*fchown)(int fd, uid_t owner, gid_t group);
  int (*fchmod)(int fd, mode_t mode);
  int (*flock)(int fd, int operation);
  int (*dup)(int fd);  // a copy that is closed on exec
  int (*rename)(const char* from, const char* to);
  int (*unlink)(const char* path);
  DIR* (*opendir)(const char* path);
  ssize_t (*listxattr)(const char* path, char* names, std::size_t size);
  ssize_t (*getxattr)(const char* path, const char* name, void* value, std::size_t size);
  int (*fsetxattr)(int fd, const char* name, const void* value, std::size_t size, int flags);
};

#ifdef __EMSCRIPTEN__
// The page's file system keeps no extended attributes (and has no calls for them).
inline constexpr auto listxattr = [](const char*, char*, std::size_t) -> ssize_t {
  errno = ENOTSUP;
  return -1;
};
inline constexpr auto getxattr = [](const char*, const char*, void*, std::size_t) -> ssize_t {
  errno = ENOTSUP;
  return -1;
};
inline constexpr auto fsetxattr = [](int, const char*, const void*, std::size_t, int) {
  errno = ENOTSUP;
  return -1;
};
#else
using ::fsetxattr;
using ::getxattr;
using ::listxattr;
#endif

inline constexpr FileCalls system_file_calls = {
    [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::mkostemp,
    ::close,
    ::read,
    ::pread,
    [](int fd, std::string_view bytes) { return write_fully(fd, bytes).error; },
    ::lseek,
    ::ftruncate,
    ::fsync,
    ::fstat,
    ::stat,
    ::lstat,
    ::readlink,
    ::faccessat,
    ::fchown,
    ::fchmod,
    ::flock,
    [](int fd) { return ::fcntl(fd, F_DUPFD_CLOEXEC, 0); },
    ::rename,
    ::unlink,
    ::opendir,
    listxattr,
    getxattr,
    fsetxattr,
};

// The calls in use: the system's, unless a test put others in their place.
inline FileCalls file_calls = system_file_calls;

}  // namespace console
