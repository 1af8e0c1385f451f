// The data files where POSIX decides: the mode a file keeps or is given, a rewrite
// through links, a name longer than a name may be, and the memory a huge sparse file costs.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console/files/data_files.h"
#include "data_files_test_fixture.h"
#include "tests/support/error_number.h"
#include "tests/support/proc_stat.h"

namespace console {
namespace {

mode_t mode_of(const char* name) {
  struct stat info;
  return ::stat(name, &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(SeqFileTest, RewriteReplacesTheOldFileOnlyAtClose) {
  dir_.write_file("PHASE.DAT", "old\r\n");
  ASSERT_EQ(::chmod("PHASE.DAT", 0640), 0);
  files.open_output(1, "PHASE.DAT");
  files.write_fields(1, {Real64(1.5)});
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "old\r\n");
  files.close(1);
  EXPECT_EQ(dir_.read_file("PHASE.DAT"), "1.5\r\n");
  EXPECT_EQ(mode_of("PHASE.DAT"), 0640u);
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{"PHASE.DAT"});
}

TEST_F(SeqFileTest, NewFileTakesTheUmask) {
  mode_t previous = ::umask(027);
  files.open_output(1, "NEW.DAT");
  files.close(1);
  ::umask(previous);
  EXPECT_EQ(mode_of("NEW.DAT"), 0640u);
}

TEST_F(SeqFileTest, RewriteThroughALinkReplacesItsTargetAndKeepsTheLink) {
  std::filesystem::create_directories("store/deep");
  dir_.write_file("store/deep/real.dat", "old\r\n");
  std::filesystem::create_symlink("real.dat", "store/deep/hop");
  std::filesystem::create_symlink("store/deep/hop", "PHASE.DAT");
  files.open_output(1, "PHASE.DAT");
  files.write_fields(1, {Text("new")});
  files.close(1);
  EXPECT_TRUE(std::filesystem::is_symlink("PHASE.DAT"));
  EXPECT_TRUE(std::filesystem::is_symlink("store/deep/hop"));
  EXPECT_EQ(dir_.read_file("store/deep/real.dat"), "\"new\"\r\n");
  EXPECT_EQ(dir_.entries("store/deep"), (std::vector<std::string>{"hop", "real.dat"}));
}

// A huge file whose record is short costs no more memory than the record.
TEST_F(SeqFileTest, AHugeFileIsReadOnlyAsFarAsItsFieldsNeed) {
  const std::string record = "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n";
  dir_.write_file("EVTCAST.DAT", record);
  ASSERT_EQ(::truncate("EVTCAST.DAT", off_t{1} << 30), 0);  // a GiB, sparse
  const long peak_before = suite_testing::status_kib(::getpid(), "VmHWM");
  Real64 counts[6];
  Text names[4];
  files.open_input(1, "EVTCAST.DAT");
  files.read_fields(1, {&counts[0], &counts[1], &counts[2], &counts[3], &counts[4], &counts[5],
                        &names[0], &names[1], &names[2], &names[3]});
  files.close(1);
  EXPECT_EQ(counts[5], 16);
  EXPECT_EQ(names[3], "OMNIS ON");
  EXPECT_LT(suite_testing::status_kib(::getpid(), "VmHWM") - peak_before, 8 * 1024);
}

// A field or a run of blanks that never ends costs one pass over the file and
// no more memory than the longest field, whatever the file's length.
TEST_F(SeqFileTest, EndlessFieldsAndBlanksAreReadInOnePassWithLittleMemory) {
  constexpr std::size_t length = std::size_t{16} << 20;
  const struct {
    const char* what;
    char filler;
    const char* before;
    const char* after;
    int error;
    std::vector<Real64> values;
  } cases[] = {
      {"blanks before a field", ' ', "", "5", 0, {5}},
      {"line ends before a field", '\n', "", "5", 0, {5}},
      {"blanks after a field", ' ', "5", ",6", 0, {5, 6}},
      {"digits without a separator", '7', "", "", err::out_of_string_space, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      std::ofstream file("PHASE.DAT", std::ios::binary);
      file << c.before;
      const std::string block(1 << 16, c.filler);
      for (std::size_t written = 0; written < length; written += block.size()) file << block;
      file << c.after;
    }
    const long peak_before = suite_testing::status_kib(::getpid(), "VmHWM");
    const auto start = std::chrono::steady_clock::now();
    std::vector<Real64> values(c.values.size() + (c.error != 0 ? 1 : 0));
    const int error = suite_testing::error_number_of([&] {
      files.open_input(1, "PHASE.DAT");
      for (Real64& value : values) files.read_fields(1, {&value});
      files.close(1);
    });
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
    EXPECT_LT(suite_testing::status_kib(::getpid(), "VmHWM") - peak_before, 1024);
    EXPECT_EQ(error, c.error);
    if (c.error == 0) {
      EXPECT_EQ(values, c.values);
    }
    files.abandon_all();
  }
}

// Under wine on this file system such a name reads as missing, and its output is opened
// (the rewrite's temporary takes only the first 200 characters).
TEST_F(SeqFileTest, ANameTooLongIsRefused) {
  const struct {
    const char* what;
    void (*operation)();
  } cases[] = {
      {"name too long", [] { files.open_input(4, Text(300, 'N')); }},
      {"output name too long", [] { files.open_output(4, Text(300, 'N')); }},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suite_testing::error_number_of(c.operation), err::bad_file_name) << c.what;
  EXPECT_EQ(dir_.entries(), std::vector<std::string>{});
}

}  // namespace
}  // namespace console
