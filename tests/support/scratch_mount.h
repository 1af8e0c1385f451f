// A small tmpfs mounted over a test folder, for data files on a full or read-only file system.
//
//   TempDir dir;
//   ScratchMount mount(dir.path(), "size=64k,mode=0755");
//   if (!mount.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << mount.error();
//
// The mount is made in the test process's own mount namespace (entered once per process), so
// only the test and the programs it starts see it, and it cannot outlive the test even if the
// test is killed. Mounting needs root.
#pragma once

#include <filesystem>
#include <string>

namespace suite_testing {

class ScratchMount {
 public:
  ScratchMount(const std::filesystem::path& where, const std::string& options);
  ScratchMount(const ScratchMount&) = delete;
  ScratchMount& operator=(const ScratchMount&) = delete;
  ~ScratchMount();

  bool mounted() const { return mounted_; }
  // Why the mount could not be made.
  const std::string& error() const { return error_; }
  bool make_read_only();

 private:
  std::filesystem::path where_;
  bool mounted_ = false;
  std::string error_;
};

}  // namespace suite_testing
