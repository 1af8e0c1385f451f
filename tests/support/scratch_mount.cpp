#include "tests/support/scratch_mount.h"

#include <sched.h>
#include <sys/mount.h>

#include <cerrno>
#include <cstring>

namespace suite_testing {
namespace {

// Once per test process: mounts made from then on are seen by this process and the programs
// it starts, and vanish with it.
bool entered_private_mount_namespace() {
  static const bool entered = ::unshare(CLONE_NEWNS) == 0 &&
                              ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return entered;
}

}  // namespace

ScratchMount::ScratchMount(const std::filesystem::path& where, const std::string& options)
    : where_(where) {
  if (!entered_private_mount_namespace()) {
    error_ = "no mount namespace of its own";
  } else if (::mount("tmpfs", where_.c_str(), "tmpfs", 0, options.c_str()) == 0) {
    mounted_ = true;
  } else {
    error_ = std::strerror(errno);
  }
}

ScratchMount::~ScratchMount() {
  if (mounted_) ::umount2(where_.c_str(), MNT_DETACH);
}

bool ScratchMount::make_read_only() {
  return ::mount(nullptr, where_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

}  // namespace suite_testing
