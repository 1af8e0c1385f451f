// The programs' real bodies run in this process on the fake host, its keys scripted and
// its screen a transcript, and give what the built programs give on a Unix host: the same
// transcript, exit status and printer file, for every key script the documents use.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "console/session/host.h"
#include "console/session/program.h"
#include "tests/support/fake_host.h"
#include "tests/support/key_scripts.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace evtcast {
// Without `extern`, a const at namespace scope would have internal linkage and could not refer to
// the object defined in the program's own sources.
extern const console::Program program;
}
namespace solocast {
extern const console::Program program;
}
namespace timekit {
extern const console::Program program;
}
namespace stampcnv {
extern const console::Program program;
}
namespace feedz {
extern const console::Program program;
}
namespace driftfix {
extern const console::Program program;
}

namespace suite_testing {
namespace {

// GoogleTest copies each case, but the reference keeps it tied to the one program object. The
// program's command and `name` together pick the key script.
struct Script {
  const console::Program& program;
  const char* name;
};

const Script kScripts[] = {
    {evtcast::program, "worked example"},  {solocast::program, "worked example"},
    {solocast::program, "manual page"},    {timekit::program, "worked example"},
    {timekit::program, "manual page"},     {stampcnv::program, "worked example"},
    {stampcnv::program, "manual page"},    {feedz::program, "worked example"},
    {feedz::program, "manual page"},       {driftfix::program, "worked example"},
    {driftfix::program, "manual page"},
};

// GoogleTest finds this by argument-dependent lookup when it prints a failing case.
void PrintTo(const Script& script, std::ostream* out) {
  *out << script.program.command << ", " << script.name;
}

class ProgramsInProcess : public ::testing::TestWithParam<Script> {};

// A run that printed nothing may leave no LPT1, so a missing file and an empty one compare equal.
std::string printer_file_of(const TempDir& dir) {
  return dir.exists("LPT1") ? dir.read_file("LPT1") : "";
}

TEST_P(ProgramsInProcess, GiveWhatTheBuiltProgramsGive) {
  const Script& script = GetParam();
  const std::string keys = key_script(script.program.command, script.name).whole_run();

  // Each run gets its own folder with fresh samples, so files written by the first cannot change
  // what the second reads or prints.
  TempDir built;
  built.copy_samples();
  const RunResult expected = run_program(script.program.command, keys, built.path());
  // Output cut short by a timeout is no standard to compare with, so the test stops here.
  ASSERT_FALSE(expected.timed_out);

  TempDir here{kMadeCurrent};
  here.copy_samples();
  FakeHost host(FakeHost::Screen::transcript, FakeHost::Keys::scripted);
  // The whole script is queued beforehand, because run_session returns only once the session is
  // over.
  host.type(keys);
  EXPECT_EQ(console::run_session(host, script.program), expected.status);
  EXPECT_EQ(host.screen_bytes(), expected.out);
  EXPECT_EQ(printer_file_of(here), printer_file_of(built));
}

// Test names must be unique and hold no spaces: "manual page" recurs across programs, so the
// command goes in front, and the name ends in "manual_page".
std::string script_name(const ::testing::TestParamInfo<Script>& info) {
  std::string name = std::string(info.param.program.command) + "_" + info.param.name;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
}

INSTANTIATE_TEST_SUITE_P(KeyScripts, ProgramsInProcess, ::testing::ValuesIn(kScripts),
                         script_name);

}  // namespace
}  // namespace suite_testing
