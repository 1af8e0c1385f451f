// The README's screen pictures and the manual pages' example sessions are the programs' own
// output: each block is drawn again from the built programs, as scripts/readme-pictures draws
// it, and compared with what the document holds. A mismatch means a program's screen changed;
// run scripts/readme-pictures to redraw the blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/document_blocks.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_names.h"

namespace suite_testing {
namespace {

namespace fs = std::filesystem;

class DocumentBlocks : public ::testing::TestWithParam<DocumentBlock> {};

TEST_P(DocumentBlocks, MatchWhatTheProgramShows) {
  const DocumentBlock& block = GetParam();
  const std::string held = held_block(read_text(suite_source() / block.document), block);
  EXPECT_EQ(held, drawn_block(block))
      << block.document << " is out of date: run scripts/readme-pictures";
}

INSTANTIATE_TEST_SUITE_P(ReadmeAndManualPages, DocumentBlocks,
                         ::testing::ValuesIn(document_blocks()),
                         [](const auto& info) { return test_name(info.param.name); });

// --help sends the user to the manual page, which must then exist.
TEST(HelpText, NamesItsManualPage) {
  for (const std::string& program : suite_programs()) {
    SCOPED_TRACE(program);
    TempDir dir;
    const RunResult help = run_command({program, "--help"}, "", dir.path());
    EXPECT_EQ(help.status, 0) << help.err;
    EXPECT_NE(help.out.find("man " + program), std::string::npos) << help.out;
    EXPECT_TRUE(fs::exists(suite_source() / "man" / (program + ".1")));
  }
}

}  // namespace
}  // namespace suite_testing
