/*
 * Checks what a run says when its data file is missing: the text of the hint, the escaping of
 * bytes bound for a terminal, and whole runs from start to exit status. The first two tests call
 * the formatting functions directly. The others fork a child that goes through run_on_unix, then
 * look at its status and at the two files that caught its output. Those files and the data file go
 * by relative names, so a test has to be in a directory of its own before it starts a child.
 */
#include "console/files/data_file_hint.h"

#include <fcntl.h>
#include <gtest/gtest.h>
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

// The last argument decides whether a sample is named: with true the data folder and the file name
// are joined, with false the line ends after the folder.
TEST(MissingFileHint, NamesTheFileTheFolderAndTheSampleWhereOneIsInstalled) {
  EXPECT_EQ(
      missing_file_hint("evtcast", "EVTCAST.DAT", "/home/op", "/usr/share/satkit", true),
      "evtcast: EVTCAST.DAT not found in /home/op; a sample is /usr/share/satkit/EVTCAST.DAT\n");
  EXPECT_EQ(missing_file_hint("solocast", "PHASE.DAT", "/srv/log", "/opt/share/satkit", false),
            "solocast: PHASE.DAT not found in /srv/log\n");
}

TEST(ShownEscaped, ControlCharactersBytesThatAreNoUtf8AndBackslashesAreEscaped) {
  // Some literals are split because a hex escape takes in every hex digit after it: \x9f followed
  // by e would run on. The two bytes E2 82 begin a three-byte character that never ends, so both
  // are escaped. A backslash is doubled so that a name spelling out \x1B cannot pass for an
  // escaped ESC byte.
  const struct {
    const char* text;
    const char* shown;
  } cases[] = {
      {"/home/op/run", "/home/op/run"},
      {"/tmp/\x1b]0;TITLE\x07", "/tmp/\\x1B]0;TITLE\\x07"},
      {"a\tb\nc\rd\x7f", "a\\x09b\\x0Ac\\x0Dd\\x7F"},
      {"Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac \xf0\x9f\x93\xa1",
       "Gr\xc3\xbc\xc3\x9f"
       "e \xe2\x82\xac \xf0\x9f\x93\xa1"},
      {"\xc2\x9b"
       "31m",
       "\\xC2\\x9B31m"},  // a C1 control: CSI
      {"\x9b"
       "31m \xff \xe2\x82",
       "\\x9B31m \\xFF \\xE2\\x82"},
      {"C:\\x1B", "C:\\\\x1B"},
  };
  for (const auto& c : cases) EXPECT_EQ(shown_escaped(c.text), c.shown) << c.text;
}

// Opening the file is the whole program: without the file the run ends at this statement.
void read_settings() {
  open_input(1, "EVTCAST.DAT");
}

constexpr Program reader_program{"reader",       "READER  ",    "Reads its settings",
                                 &read_settings, "EVTCAST.DAT", "KITGUIDE.TXT"};

// The status stays -1 when the fork or the wait fails or a signal kills the child, so a crash is
// not taken for an exit status.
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
  // The command goes first and a null pointer last, as in main's argv. The null is not counted:
  // {"--help"} makes three entries and an argc of 2.
  args.insert(args.begin(), reader_program.command);
  args.push_back(nullptr);
  // Output still buffered here would be copied into the child and written a second time by its own
  // flush.
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    ::dup2(::open("/dev/null", O_RDONLY), 0);
    ::dup2(::open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600), 1);
    ::dup2(::open("err.txt", O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
    const int status = run_on_unix(reader_program, static_cast<int>(args.size() - 1),
                                   const_cast<char**>(args.data()));
    // _exit skips the flush of the standard streams along with the test runner's exit handlers, so
    // the output has to be flushed by hand.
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
  // Only the start is compared, as a sample may follow the folder. The path is made canonical
  // because the temporary directory may be reached through a symbolic link.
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
  // The test looks on the disk itself, so it holds both where the samples are installed and where
  // they are not.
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
  // Without a guide installed, this also catches a guide line that names some other path.
  EXPECT_EQ(ran.out.find("Guide:") != std::string::npos, guide) << ran.out;
  std::istringstream lines(ran.out);
  for (std::string line; std::getline(lines, line);) EXPECT_LE(line.size(), 80u) << line;
}

// A folder's name comes from outside: it reaches the terminal escaped.
TEST(MissingFileHint, ShowsTheFolderWithItsControlCharactersEscaped) {
  // Not made current here: the test enters the folder below by itself, and leaves it again before
  // the directory is removed.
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
  // The whole output is compared, so a refused argument brings no hint about the data file with
  // it.
  EXPECT_EQ(wrong.err, "reader: unexpected argument '\\x1B[2J' (try 'reader --help')\n");
}

}  // namespace
}  // namespace console
