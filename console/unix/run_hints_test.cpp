// The hints of a run on the Unix host: the missing data file named on
// standard error after the fatal ending, the data file and its sample in
// --help, and a folder's name as it reaches the terminal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "console/session/console.h"
#include "console/unix/run.h"
#include "suite_paths.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

void read_settings() {
  open_input(1, "EVTCAST.DAT");
}

constexpr Program reader_program{"reader",       "READER  ",    "Reads its settings",
                                 &read_settings, "EVTCAST.DAT", "KITGUIDE.TXT"};

struct Ran {
  int status = -1;
  std::string out;
  std::string err;
};

std::string contents_of(const char* name) {
  std::ifstream in(name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs the program as main() does, in a child process in the current
// directory with no keys, its streams caught in files.
Ran run_in_child(std::vector<const char*> args) {
  args.insert(args.begin(), reader_program.command);
  args.push_back(nullptr);
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    const int status = run_on_unix(reader_program, static_cast<int>(args.size() - 1),
                                   const_cast<char**>(args.data()));
    std::fflush(nullptr);
    ::_exit(status);
  }
  Ran ran;
  int status = 0;
  if (child > 0 && ::waitpid(child, &status, 0) == child && WIFEXITED(status))
    ran.status = WEXITSTATUS(status);
  ran.out = contents_of("out.txt");
  ran.err = contents_of("err.txt");
  return ran;
}

TEST(MissingFileHint, FollowsTheFatalEndingOnStandardError) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  const Ran ran = run_in_child({});
  EXPECT_EQ(ran.status, 1);
  EXPECT_NE(ran.out.find("File not found"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("reader:"), std::string::npos) << "the screen stays as it is";
  EXPECT_TRUE(ran.err.starts_with("reader: EVTCAST.DAT not found in " +
                                  std::filesystem::canonical(dir.path()).string()))
      << ran.err;
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 1) << ran.err;

  std::ofstream("EVTCAST.DAT") << "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n";
  EXPECT_EQ(run_in_child({}).err, "") << "no hint when the file is there";
}

// The sample is named only where it is installed, and no line is wider than
// the terminal.
TEST(MissingFileHint, HelpNamesTheDataFileAndASampleThatIsThere) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  const Ran ran = run_in_child({"--help"});
  EXPECT_EQ(ran.status, 0);
  EXPECT_NE(ran.out.find("Data file: EVTCAST.DAT, looked up in the current directory.\n"),
            std::string::npos)
      << ran.out;
  const bool installed = std::ifstream(std::string(SUITE_DATA_DIR) + "/EVTCAST.DAT").good();
  EXPECT_EQ(ran.out.find("A sample to copy: " + std::string(SUITE_DATA_DIR) + "/EVTCAST.DAT\n") !=
                std::string::npos,
            installed)
      << ran.out;
  const bool guide = std::ifstream(std::string(SUITE_DATA_DIR) + "/KITGUIDE.TXT").good();
  EXPECT_EQ(ran.out.find("Guide: " + std::string(SUITE_DATA_DIR) + "/KITGUIDE.TXT\n") !=
                std::string::npos,
            guide)
      << ran.out;
  EXPECT_EQ(ran.out.find("Guide:") != std::string::npos, guide) << ran.out;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A folder's name comes from outside: it reaches the terminal escaped.
TEST(MissingFileHint, ShowsTheFolderWithItsControlCharactersEscaped) {
  suite_testing::TempDir dir;
  const std::filesystem::path folder = dir.file("run\x1b]0;TITLE\x07");
  std::filesystem::create_directory(folder);
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder);
  const Ran ran = run_in_child({});
  const Ran wrong = run_in_child({"\x1b[2J"});
  std::filesystem::current_path(previous);
  EXPECT_EQ(ran.err.find('\x1b'), std::string::npos) << ran.err;
  EXPECT_NE(ran.err.find("/run\\x1B]0;TITLE\\x07\n"), std::string::npos) << ran.err;
  EXPECT_EQ(wrong.err, "reader: unexpected argument '\\x1B[2J' (try 'reader --help')\n");
}

// A current folder deeper than the longest path cannot be named: the hint
// still names the file, and says so.
TEST(MissingFileHint, InAFolderDeeperThanTheLongestPathStillNamesTheFile) {
  suite_testing::TempDir dir{suite_testing::kMadeCurrent};
  const std::string step(200, 'd');
  int depth = 0;
  for (; depth * (step.size() + 1) <= PATH_MAX; ++depth)
    ASSERT_TRUE(::mkdir(step.c_str(), 0700) == 0 && ::chdir(step.c_str()) == 0);
  const Ran ran = run_in_child({});
  for (const char* name : {"out.txt", "err.txt"}) ::unlink(name);
  for (; depth > 0; --depth) ASSERT_TRUE(::chdir("..") == 0 && ::rmdir(step.c_str()) == 0);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err,
            "reader: EVTCAST.DAT not found in the current folder, which could not be named\n");
}

}  // namespace
}  // namespace console
