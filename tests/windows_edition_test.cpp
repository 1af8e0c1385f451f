// The Windows edition against the Linux build: each program's key scripts run
// as the .exe under wine with keys from a pipe and as the Linux program, and
// the transcript, the status, standard error, the data files and the printer
// file (PRINTER.TXT there, LPT1 here) are the same bytes. Then one start of
// the interactive path, wine on a pseudo-terminal, its screen read through the
// terminal emulator.
//
// Run by scripts/windows --test with SUITE_WINDOWS_BIN naming the cross
// build's bin folder; without it every test is skipped.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/key_scripts.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wine_run.h"

namespace suite_testing {
namespace {

namespace fs = std::filesystem;

// Every file the run left in its folder, the printer file under its Unix name.
std::map<std::string, std::string> files_of(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& name : dir.entries()) {
    files[name == "PRINTER.TXT" ? "LPT1" : name] = dir.read_file(name);
  }
  return files;
}

// Standard error names the run's folder, which differs between the two runs
// and is written the Windows way there (Z:\tmp\...).
std::string with_folder_masked(std::string text, const fs::path& folder) {
  std::string windows_form = "Z:" + folder.string();
  for (char& c : windows_form)
    if (c == '/') c = '\\';
  for (const std::string& form : {windows_form, folder.string()}) {
    for (std::size_t at; (at = text.find(form)) != std::string::npos;)
      text.replace(at, form.size(), "<folder>");
  }
  // The sample folders differ (the installed data folder, the .exe's folder).
  for (std::size_t at = text.find("; a sample is "); at != std::string::npos;
       at = text.find("; a sample is ")) {
    text.erase(at, text.find('\n', at) - at);
  }
  return text;
}

// A run of one program: a script of tests/key_scripts.txt, or keys of its own.
struct EditionRun {
  const char* name;
  const char* program;
  const char* keys;  // a shared script's name when `shared`
  bool shared = false;
  bool samples = true;  // the sample data files in the folder at the start
};

EditionRun shared(const char* name, const char* program, const char* script) {
  return {name, program, script, true};
}

std::string keys_of(const EditionRun& run) {
  return run.shared ? key_script(run.program, run.keys).whole_run() : run.keys;
}

void PrintTo(const EditionRun& run, std::ostream* os) {
  *os << run.name;
}

struct Outcome {
  RunResult run;
  std::map<std::string, std::string> files;
  std::string err;
};

Outcome run_in_fresh_folder(const EditionRun& run, const std::vector<std::string>& argv) {
  TempDir dir;
  if (run.samples) dir.copy_samples();
  Outcome outcome{run_command(argv, keys_of(run), dir.path(), 20s), {}, {}};
  outcome.files = files_of(dir);
  outcome.err = with_folder_masked(outcome.run.err, dir.path());
  return outcome;
}

class WindowsEdition : public testing::TestWithParam<EditionRun> {
 protected:
  void SetUp() override {
    if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  }
};

TEST_P(WindowsEdition, RunsAsTheLinuxBuildDoes) {
  const EditionRun& run = GetParam();
  const Outcome linux_run = run_in_fresh_folder(run, {run.program});
  const std::string exe = (windows_bin() / (std::string(run.program) + ".exe")).string();
  const Outcome windows_run = run_in_fresh_folder(run, {wine_run(), exe});
  ASSERT_FALSE(windows_run.run.timed_out);
  EXPECT_EQ(windows_run.run.status, linux_run.run.status) << windows_run.run.err;
  EXPECT_EQ(windows_run.run.out, linux_run.run.out);
  EXPECT_EQ(windows_run.err, linux_run.err);
  EXPECT_EQ(windows_run.files, linux_run.files);
}

// Worked examples, settings changes, printing, refused answers, fatal errors
// and the break, for each program.
INSTANTIATE_TEST_SUITE_P(
    KeyScripts, WindowsEdition,
    testing::Values(
        shared("EvtcastWorkedExample", "evtcast", "worked example"),
        EditionRun{"EvtcastTimeCorrectionSaved", "evtcast", " 2\r10\r2000\r"},
        EditionRun{"EvtcastEventNamesSaved", "evtcast", " 3\r\"A B\",C,D,E\r1,2,3,4\r2000\r"},
        EditionRun{"EvtcastRefusedAnswer", "evtcast", " 2\rten\r10\r2000\r"},
        EditionRun{"EvtcastInputPastEnd", "evtcast", " 1\r"},
        EditionRun{"EvtcastBreak", "evtcast", " 1\r20\x03"},
        EditionRun{"EvtcastWithoutItsDataFile", "evtcast", " 1\r2000\r", false, false},
        shared("SolocastWorkedExample", "solocast", "worked example"),
        shared("SolocastManualPage", "solocast", "manual page"),
        EditionRun{"SolocastCorrectionSaved", "solocast", " Y\r10\r165\r2000\rrN\r165\r2000\rpq"},
        EditionRun{"SolocastRefusedAnswer", "solocast", " N\r1x\r165\r2000\rQ"},
        EditionRun{"SolocastPrintedTwice", "solocast", " N\r165\r2000\rPpQ"},
        EditionRun{"SolocastWithoutItsDataFile", "solocast", " N\r165\r2000\rQ", false, false},
        shared("TimekitWorkedExample", "timekit", "worked example"),
        shared("TimekitManualPage", "timekit", "manual page"),
        EditionRun{"TimekitBreak", "timekit", "A\r1\r\x03"},
        EditionRun{"TimekitGuide", "timekit", "G\r M Q\r"},
        shared("StampcnvWorkedExample", "stampcnv", "worked example"),
        shared("StampcnvManualPage", "stampcnv", "manual page"),
        EditionRun{"StampcnvPrinted", "stampcnv", "1\r1,0,1\ry3\r"},
        shared("FeedzWorkedExample", "feedz", "worked example"),
        shared("FeedzManualPage", "feedz", "manual page"),
        EditionRun{"FeedzRefusedAnswer", "feedz", "4\r.2.8\r.285\r.081\r\x03"},
        shared("DriftfixWorkedExample", "driftfix", "worked example"),
        shared("DriftfixManualPage", "driftfix", "manual page"),
        EditionRun{"DriftfixInputPastEnd", "driftfix", "14.2963\r"}),
    [](const testing::TestParamInfo<EditionRun>& info) { return std::string(info.param.name); });

TEST(WindowsEditionOptions, VersionAndAWrongArgument) {
  if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  TempDir dir;
  for (const std::string& program : suite_programs()) {
    const std::string exe = (windows_bin() / (program + ".exe")).string();
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"--frobnicate"}}) {
      std::vector<std::string> linux_argv{program};
      std::vector<std::string> windows_argv{wine_run(), exe};
      linux_argv.insert(linux_argv.end(), args.begin(), args.end());
      windows_argv.insert(windows_argv.end(), args.begin(), args.end());
      const RunResult linux_run = run_command(linux_argv, "", dir.path());
      const RunResult windows_run = run_command(windows_argv, "", dir.path(), 20s);
      EXPECT_EQ(windows_run.status, linux_run.status) << program << " " << args[0];
      EXPECT_EQ(windows_run.out, linux_run.out) << program << " " << args[0];
      EXPECT_EQ(windows_run.err, linux_run.err) << program << " " << args[0];
    }
  }
}

// A data file Notepad saved as "Unicode" (UTF-16 little-endian after a byte
// order mark) reads on the .exe as on the Linux build, and a change saves it
// in the program's own form on both.
TEST(WindowsEditionDataFiles, AFileSavedAsUnicodeReadsAsOnLinux) {
  if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  const struct {
    const char* program;
    const char* file;
    std::string_view text;
    const char* keys;
    const char* shown;  // the row that shows what was read
  } runs[] = {
      {"evtcast", "EVTCAST.DAT", "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n",
       " 4\r9\r2000\r", "CURRENT TIME CORRECTION:    -7 \n"},
      {"solocast", "PHASE.DAT", "-7\r\n", " N\r165\r2000\rPq", "PRESENT CORRECTION IS:      -7 \n"},
  };
  for (const auto& run : runs) {
    std::string unicode = "\xFF\xFE";
    for (const char c : run.text) unicode += std::string{c, '\0'};
    const auto outcome = [&](const std::vector<std::string>& argv) {
      TempDir dir;
      dir.write_file(run.file, unicode);
      Outcome outcome{run_command(argv, run.keys, dir.path(), 20s), {}, {}};
      outcome.files = files_of(dir);
      outcome.err = with_folder_masked(outcome.run.err, dir.path());
      return outcome;
    };
    const Outcome linux_run = outcome({run.program});
    const Outcome windows_run =
        outcome({wine_run(), (windows_bin() / (std::string(run.program) + ".exe")).string()});
    EXPECT_EQ(linux_run.run.status, 0) << run.program << linux_run.run.out;
    EXPECT_NE(windows_run.run.out.find(run.shown), std::string::npos) << windows_run.run.out;
    EXPECT_EQ(windows_run.run.status, linux_run.run.status) << run.program;
    EXPECT_EQ(windows_run.run.out, linux_run.run.out) << run.program;
    EXPECT_EQ(windows_run.err, linux_run.err) << run.program;
    EXPECT_EQ(windows_run.files, linux_run.files) << run.program;
  }
}

// wine gives a program on a pseudo-terminal a console of its own, which it
// draws on the terminal: the program's first screen arrives through that
// console as the Linux build draws it. (Keys typed on that terminal do not
// reach a wait on wine's console, so the keys are tested with records written
// into a console instead: console_keys_test.)
TEST(WindowsEditionInAConsole, TimekitDrawsItsMenuAsTheLinuxBuild) {
  if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  TempDir dir;
  PtySession linux_term({"timekit"}, dir.path());
  ASSERT_TRUE(linux_term.wait_for_text("ENTER SELECTION:")) << linux_term.screen_dump();
  PtySession windows_term({wine_run(), (windows_bin() / "timekit.exe").string()}, dir.path());
  ASSERT_TRUE(windows_term.wait_for_text("ENTER SELECTION:", 10s)) << windows_term.screen_dump();
  EXPECT_EQ(windows_term.rows(), linux_term.rows()) << windows_term.screen_dump();
}

}  // namespace
}  // namespace suite_testing
