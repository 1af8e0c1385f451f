// A rewrite keeps the file what it was (owner, group, mode, links, a mount on
// it) and leaves no temporary behind, even after a kill.
#include "console/files/atomic_replace.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "console/files/data_files.h"
#include "tests/support/error_number.h"
#include "tests/support/scratch_mount.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

using suite_testing::error_number_of;
using suite_testing::kMadeCurrent;
using suite_testing::ScratchMount;
using suite_testing::TempDir;
using Names = std::vector<std::string>;

constexpr uid_t nobody = 65534;
constexpr gid_t users = 100;

FileEvents no_events;

int rewrite(const char* name, const Text& text) {
  DataFiles files{no_events};
  return error_number_of([&] {
    files.open_output(1, name);
    files.write_fields(1, {Text(text)});
    files.close(1);
  });
}

// The exit status of a child that ran `body`, or -1 when a signal ended it.
int in_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  if (child == 0) ::_exit(body());
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct stat stat_of(const char* name) {
  struct stat info {};
  ::stat(name, &info);
  return info;
}

class KeptIdentity : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    dir_.write_file("PHASE.DAT", "\"old\"\r\n");
  }
  TempDir dir_{kMadeCurrent};
};

TEST_F(KeptIdentity, OwnerGroupAndModeOfAnotherUsersFile) {
  ASSERT_EQ(::chown("PHASE.DAT", nobody, users), 0);
  ASSERT_EQ(::chmod("PHASE.DAT", 0660), 0);
  EXPECT_EQ(rewrite("PHASE.DAT", "new"), 0);
  const struct stat after = stat_of("PHASE.DAT");
  EXPECT_EQ(after.st_uid, nobody);
  EXPECT_EQ(after.st_gid, users);
  EXPECT_EQ(after.st_mode & 07777, 0660u);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "\"new\"\r\n");
  EXPECT_EQ(dir_.entries(), Names{"PHASE.DAT"});
}

// A user who may write a file but not give a new one its owner gets the
// file rewritten in place.
TEST_F(KeptIdentity, AnOwnerTheWriterCannotGiveIsKeptByARewriteInPlace) {
  ASSERT_EQ(::chown("PHASE.DAT", 0, nobody), 0);
  ASSERT_EQ(::chmod("PHASE.DAT", 0664), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  const ino_t inode = stat_of("PHASE.DAT").st_ino;
  EXPECT_EQ(in_child([] {
              if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) return 99;
              return rewrite("PHASE.DAT", "new");
            }),
            0);
  const struct stat after = stat_of("PHASE.DAT");
  EXPECT_EQ(after.st_uid, 0u);
  EXPECT_EQ(after.st_gid, nobody);
  EXPECT_EQ(after.st_ino, inode);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "\"new\"\r\n");
  EXPECT_EQ(dir_.entries(), Names{"PHASE.DAT"});
}

// A POSIX ACL as the kernel keeps it in system.posix_acl_access: the owner
// rw-, the user nobody rw-, the group r--, the mask rw-, others nothing.
std::string acl_granting_nobody() {
  struct [[gnu::packed]] Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  constexpr std::uint32_t version = 2, any = ~0u;
  const Entry entries[] = {
      {0x01, 6, any}, {0x02, 6, nobody}, {0x04, 4, any}, {0x10, 6, any}, {0x20, 0, any}};
  std::string value(reinterpret_cast<const char*>(&version), sizeof version);
  value.append(reinterpret_cast<const char*>(entries), sizeof entries);
  return value;
}

std::string attribute_of(const char* name, const char* attribute) {
  char value[256];
  const ssize_t n = ::getxattr(name, attribute, value, sizeof value);
  return n < 0 ? "<none>" : std::string(value, static_cast<std::size_t>(n));
}

// Root's save keeps another user's access through the ACL, and an attribute
// of the user's own; that user can save the file next.
TEST_F(KeptIdentity, ExtendedAttributesAndTheAclStayWithTheFile) {
  const std::string acl = acl_granting_nobody();
  if (::setxattr("PHASE.DAT", "system.posix_acl_access", acl.data(), acl.size(), 0) != 0 ||
      ::setxattr("PHASE.DAT", "user.note", "kept", 4, 0) != 0)
    GTEST_SKIP() << "no ACL or user attribute here: " << std::strerror(errno);
  ASSERT_EQ(stat_of("PHASE.DAT").st_mode & 0777, 0660u);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0777), 0);
  EXPECT_EQ(rewrite("PHASE.DAT", "by root"), 0);
  EXPECT_EQ(attribute_of("PHASE.DAT", "system.posix_acl_access"), acl);
  EXPECT_EQ(attribute_of("PHASE.DAT", "user.note"), "kept");
  EXPECT_EQ(stat_of("PHASE.DAT").st_mode & 0777, 0660u) << "the group's access not widened";
  EXPECT_EQ(in_child([] {
              if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) return 99;
              return rewrite("PHASE.DAT", "by nobody");
            }),
            0);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "\"by nobody\"\r\n");
  EXPECT_EQ(dir_.entries(), Names{"PHASE.DAT"});
}

// A file the user may write in a folder the user may not: saved in place,
// the same file; a new file there is still refused.
TEST_F(KeptIdentity, AWritableFileInAFolderTheUserMayNotWriteIsRewrittenInPlace) {
  ASSERT_EQ(::chmod("PHASE.DAT", 0666), 0);
  ASSERT_EQ(::chmod(dir_.path().c_str(), 0555), 0);
  const ino_t inode = stat_of("PHASE.DAT").st_ino;
  const auto as_nobody = [](const char* name, const char* text) {
    return in_child([&] {
      if (::setgid(nobody) != 0 || ::setuid(nobody) != 0) return 99;
      return rewrite(name, text);
    });
  };
  EXPECT_EQ(as_nobody("PHASE.DAT", "a longer new text"), 0);
  EXPECT_EQ(as_nobody("PHASE.DAT", "new"), 0);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "\"new\"\r\n");
  EXPECT_EQ(stat_of("PHASE.DAT").st_ino, inode);
  EXPECT_EQ(as_nobody("NEW.DAT", "new"), err::permission_denied);
  EXPECT_EQ(dir_.entries(), Names{"PHASE.DAT"});
}

TEST_F(KeptIdentity, EveryHardLinkSeesTheNewText) {
  ASSERT_EQ(::link("PHASE.DAT", "COPY.DAT"), 0);
  EXPECT_EQ(rewrite("PHASE.DAT", "a longer new text"), 0);
  EXPECT_EQ(dir_.read_file("COPY.DAT"), "\"a longer new text\"\r\n");
  EXPECT_EQ(rewrite("COPY.DAT", "new"), 0);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "\"new\"\r\n");
  EXPECT_EQ(stat_of("PHASE.DAT").st_nlink, 2u);
  EXPECT_EQ(dir_.entries(), (Names{"COPY.DAT", "PHASE.DAT"}));
}

TEST_F(KeptIdentity, AFileMountedOnTheNameIsRewritten) {
  std::filesystem::create_directory(dir_.file("outside"));
  ScratchMount outside(dir_.file("outside"), "size=64k,mode=0755");
  if (!outside.mounted()) GTEST_SKIP() << "cannot mount a tmpfs: " << outside.error();
  dir_.write_file("outside/REAL.DAT", "\"old\"\r\n");
  ASSERT_EQ(::mount(dir_.file("outside/REAL.DAT").c_str(), dir_.file("PHASE.DAT").c_str(), nullptr,
                    MS_BIND, nullptr),
            0);
  EXPECT_EQ(rewrite("PHASE.DAT", "new"), 0);
  ::umount2(dir_.file("PHASE.DAT").c_str(), MNT_DETACH);
  EXPECT_EQ(dir_.read_file("outside/REAL.DAT"), "\"new\"\r\n");
  EXPECT_EQ(dir_.entries(), (Names{"PHASE.DAT", "outside"}));
  EXPECT_EQ(dir_.entries("outside"), Names{"REAL.DAT"});
}

// A kill at any moment of rewrites in place leaves the file whole, or a whole
// copy of its old text beside it. Long and short versions take turns, so a
// kill can fall while the file holds part of each; most of a rewrite is the
// copying in place.
Text text_of_version(int version) {
  return std::to_string(version) + Text(version % 2 == 1 ? 1 << 21 : 60, '.');
}

TEST(KilledRewritesInPlace, LeaveAWholeFileOrAWholeCopy) {
  TempDir dir{kMadeCurrent};
  const auto record = [](int version) { return "\"" + text_of_version(version) + "\"\r\n"; };
  const auto whole = [&](const std::string& text) {
    return text == record(std::atoi(text.c_str() + 1));
  };
  dir.write_file("PHASE.DAT", record(0));
  ASSERT_EQ(::link("PHASE.DAT", "LINK.DAT"), 0);
  const int trials = 25;
  int copies_needed = 0;
  for (int trial = 0; trial < trials; ++trial) {
    const pid_t child = ::fork();
    if (child == 0) {
      DataFiles files{no_events};
      error_number_of([&] {
        for (int version = 1;; ++version) {
          files.open_output(1, "PHASE.DAT");
          files.write_fields(1, {text_of_version(version)});
          files.close(1);
        }
      });
      ::_exit(1);
    }
    // After the start and the first rewrites, at moments spread over a few rewrites.
    ::usleep(static_cast<useconds_t>(10000 + trial % 10 * 2700));
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    const bool file_whole = whole(dir.read_file("PHASE.DAT"));
    bool copy_whole = false;
    for (const std::string& name : dir.entries()) {
      if (name.find(".bak-") == std::string::npos) continue;
      copy_whole = copy_whole || whole(dir.read_file(name));
      std::filesystem::remove(name);
    }
    EXPECT_TRUE(file_whole || copy_whole) << "trial " << trial;
    if (!file_whole) {
      ++copies_needed;
      std::ofstream("PHASE.DAT", std::ios::binary) << record(0);
    }
  }
  EXPECT_EQ(dir.read_file("LINK.DAT"), dir.read_file("PHASE.DAT"));
  std::printf("%d of %d kills needed the copy of the old text\n", copies_needed, trials);
}

// ---- Temporaries ----------------------------------------------------------------

// A save killed midway leaves its temporary; the next save of the file
// removes it, but never the temporary of a save still running.
TEST(Temporaries, LeftByAKillAreRemovedByTheNextSaveAndThoseInUseAreKept) {
  TempDir dir{kMadeCurrent};
  dir.write_file("PHASE.DAT", "\"old\"\r\n");
  const auto save_then = [](const std::function<void()>& next) {
    return in_child([&] {
      DataFiles files{no_events};
      files.open_output(1, "PHASE.DAT");
      files.write_fields(1, {Text("killed")});
      next();
      return 0;
    });
  };
  EXPECT_EQ(save_then([] { ::raise(SIGKILL); }), -1);
  ASSERT_EQ(dir.entries().size(), 2u) << "the killed save's temporary";
  EXPECT_EQ(rewrite("PHASE.DAT", "next"), 0);
  EXPECT_EQ(dir.entries(), Names{"PHASE.DAT"});

  int ready[2], go[2];
  ASSERT_EQ(::pipe(ready), 0);
  ASSERT_EQ(::pipe(go), 0);
  const pid_t writer = ::fork();
  if (writer == 0) {
    DataFiles files{no_events};
    files.open_output(1, "PHASE.DAT");
    files.write_fields(1, {Text("slow")});
    char byte = 0;
    if (::write(ready[1], &byte, 1) != 1 || ::read(go[0], &byte, 1) != 1) ::_exit(2);
    ::_exit(error_number_of([&] { files.close(1); }));
  }
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  EXPECT_EQ(rewrite("PHASE.DAT", "fast"), 0);
  ASSERT_EQ(::write(go[1], &byte, 1), 1);
  int status = 0;
  ::waitpid(writer, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  EXPECT_EQ(dir.read_file("PHASE.DAT"), "\"slow\"\r\n");
  EXPECT_EQ(dir.entries(), Names{"PHASE.DAT"});
  for (int fd : {ready[0], ready[1], go[0], go[1]}) ::close(fd);
}

}  // namespace
}  // namespace console
