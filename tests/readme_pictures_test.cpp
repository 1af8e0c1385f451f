// The README's screen pictures and the manual pages' example sessions are the programs' own
// output: each block is drawn again from the built programs by scripts/readme-pictures and
// compared with what the document holds. A mismatch means a program's screen changed; run
// scripts/readme-pictures to redraw the blocks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

namespace fs = std::filesystem;

// The suite's programs as the build lists them, separated by blanks.
std::vector<std::string> suite_programs() {
  std::istringstream names(SUITE_PROGRAMS);
  std::vector<std::string> programs;
  for (std::string name; names >> name;) programs.push_back(name);
  return programs;
}

const std::vector<std::string> kPrograms = suite_programs();

fs::path source_dir() {
  const char* dir = std::getenv("SUITE_SOURCE");
  if (dir != nullptr && *dir != '\0') return dir;
  return fs::path(__FILE__).parent_path().parent_path();
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Where a block stands: the document, and the whole lines that open and close it.
struct Block {
  std::string name;  // as the script knows it, "picture:evtcast"
  fs::path document;
  std::string begin;
  std::string end;
};

std::vector<Block> all_blocks() {
  std::vector<Block> blocks;
  for (const std::string& program : kPrograms) {
    blocks.push_back({"picture:" + program, "README.md", "<!-- picture: " + program + " -->",
                      "<!-- end of picture -->"});
    blocks.push_back({"session:" + program, "man/" + program + ".1", ".\\\" session: " + program,
                      ".\\\" end of session"});
  }
  return blocks;
}

// The lines between `begin` and the next `end`, each with its '\n'.
::testing::AssertionResult block_text(const std::string& document, const Block& block,
                                      std::string& text) {
  const std::string begin = block.begin + "\n";
  const std::size_t open = document.find(begin);
  if (open == std::string::npos || (open > 0 && document[open - 1] != '\n'))
    return ::testing::AssertionFailure() << "no line \"" << block.begin << "\"";
  const std::size_t start = open + begin.size();
  const std::size_t close = document.find(block.end + "\n", start);
  if (close == std::string::npos || (close > start && document[close - 1] != '\n'))
    return ::testing::AssertionFailure() << "no line \"" << block.end << "\" after it";
  text = document.substr(start, close - start);
  return ::testing::AssertionSuccess();
}

// Test names show the block, not the struct's bytes.
void PrintTo(const Block& block, std::ostream* os) {
  *os << block.name;
}

class DocumentBlock : public ::testing::TestWithParam<Block> {};

TEST_P(DocumentBlock, MatchesWhatTheProgramShows) {
  const Block& block = GetParam();
  std::string held;
  ASSERT_TRUE(block_text(read_text(source_dir() / block.document), block, held))
      << "in " << block.document;

  TempDir dir;
  const fs::path script = source_dir() / "scripts" / "readme-pictures";
  const RunResult drawn = run_command({script.string(), "--show", block.name, suite_bin().string()},
                                      "", dir.path(), 60s);
  ASSERT_FALSE(drawn.timed_out);
  ASSERT_EQ(drawn.status, 0) << drawn.err;
  EXPECT_EQ(held, drawn.out) << block.document << " is out of date: run scripts/readme-pictures";
}

std::string test_name(const ::testing::TestParamInfo<Block>& info) {
  std::string name = info.param.name;
  name[name.find(':')] = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(ReadmeAndManualPages, DocumentBlock, ::testing::ValuesIn(all_blocks()),
                         test_name);

// --help sends the user to the manual page, which must then exist.
TEST(HelpText, NamesItsManualPage) {
  for (const std::string& program : kPrograms) {
    SCOPED_TRACE(program);
    TempDir dir;
    const RunResult help = run_command({program, "--help"}, "", dir.path());
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("man " + program), std::string::npos) << help.out;
    EXPECT_TRUE(fs::exists(source_dir() / "man" / (program + ".1")));
  }
}

}  // namespace
}  // namespace suite_testing
