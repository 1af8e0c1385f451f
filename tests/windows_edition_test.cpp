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
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/key_scripts.h"
#include "tests/support/prompt_answers.h"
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

// Keys that the pipe holds are found by every look for a key, also while
// the next block of them is being read: the fatal error's address counts the
// looks (five blocks of 64 bytes crossed, none of them an M).
const std::string kGuideKeysAcrossBlocks = "G\r" + std::string(5 * 64, ' ');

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
        EditionRun{"TimekitGuideKeysAcrossBlocks", "timekit", kGuideKeysAcrossBlocks.c_str()},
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

// Windows users ask for the help with "/?"; "/?" among other arguments is
// wrong as any other.
TEST(WindowsEditionOptions, SlashQuestionMarkIsTheHelp) {
  if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  TempDir dir;
  const std::string exe = (windows_bin() / "evtcast.exe").string();
  const RunResult help = run_command({wine_run(), exe, "--help"}, "", dir.path(), 20s);
  const RunResult slash = run_command({wine_run(), exe, "/?"}, "", dir.path(), 20s);
  EXPECT_EQ(slash.status, 0) << slash.err;
  EXPECT_EQ(slash.out, help.out);
  const RunResult twice = run_command({wine_run(), exe, "/?", "/?"}, "", dir.path(), 20s);
  EXPECT_EQ(twice.status, 2);
  EXPECT_EQ(twice.err, "evtcast: unexpected argument '/?' (try 'evtcast --help')\n");
}

// ---- On a console -------------------------------------------------------------
// wine gives a program on a pseudo-terminal a console of its own, which it
// draws on the terminal, and turns the keys typed there into the console's
// key records.

std::string exe_of(const std::string& program) {
  return (windows_bin() / (program + ".exe")).string();
}

// `path` as the programs under wine see it (Z:\tmp\...).
std::string windows_path(const fs::path& path) {
  std::string windows_form = "Z:" + path.string();
  for (char& c : windows_form)
    if (c == '/') c = '\\';
  return windows_form;
}

// wine's console takes the terminal over (no line mode, no CR made LF) when
// the program first looks for a key: wait for that before typing, once the
// program's first prompt shows.
bool console_took_the_terminal(PtySession& term) {
  for (int look = 0; look < 500; ++look) {
    if ((term.current_termios().c_lflag & ICANON) == 0) return true;
    term.pump(10ms);
  }
  return false;
}

void answer_on_the_console(PtySession& term, std::initializer_list<PromptAndKeys> answers) {
  ASSERT_TRUE(term.wait_for_text(answers.begin()->prompt, 10s)) << term.screen_dump();
  ASSERT_TRUE(console_took_the_terminal(term)) << "wine's console left the terminal in line mode";
  ASSERT_TRUE(answer_in_turn(term, answers));
}

class WindowsEditionInAConsole : public testing::Test {
 protected:
  void SetUp() override {
    if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  }
};

// The program's first screen arrives through that console as the Linux build draws it.
TEST_F(WindowsEditionInAConsole, TimekitDrawsItsMenuAsTheLinuxBuild) {
  TempDir dir;
  PtySession linux_term({"timekit"}, dir.path());
  ASSERT_TRUE(linux_term.wait_for_text("ENTER SELECTION:")) << linux_term.screen_dump();
  PtySession windows_term({wine_run(), exe_of("timekit")}, dir.path());
  ASSERT_TRUE(windows_term.wait_for_text("ENTER SELECTION:", 10s)) << windows_term.screen_dump();
  EXPECT_EQ(windows_term.rows(), linux_term.rows()) << windows_term.screen_dump();
}

// Started on its own (wine on the terminal: as from Explorer, the program is
// the only process on its console), the program keeps its window until a key
// is pressed; started from a command prompt it ends at once.
TEST_F(WindowsEditionInAConsole, AloneOnItsConsoleItWaitsForAKeyBeforeTheWindowCloses) {
  TempDir dir;
  PtySession term({wine_run(), exe_of("timekit")}, dir.path());
  answer_on_the_console(term, {{"ENTER SELECTION:", "Q\r"}});
  ASSERT_TRUE(term.wait_for_text("Press any key to close this window")) << term.screen_dump();
  EXPECT_EQ(term.wait_exit(200ms), -1) << "the window closed without a key";
  term.send(" ");
  EXPECT_EQ(term.wait_exit(), 0);
}

TEST_F(WindowsEditionInAConsole, StartedFromACommandPromptItEndsAtOnce) {
  TempDir dir;
  PtySession term({wine_run(), "cmd", "/c", windows_path(exe_of("timekit"))}, dir.path());
  answer_on_the_console(term, {{"ENTER SELECTION:", "Q\r"}});
  EXPECT_EQ(term.wait_exit(), 0) << term.screen_dump();
  EXPECT_EQ(term.raw_output().find("Press any key to close"), std::string::npos);
}

// Folder names with letters beyond ASCII show on the console as they are,
// in --help and in the hint for a missing data file, whatever the console's
// code page (wine's is 437, where UTF-8 bytes would show as "S\u251c\u00f1tkit").
void expect_shown_as_they_are(const PtySession& term, const char* letter) {
  std::string screen;
  for (const std::string& row : term.rows()) screen += row + "\n";
  EXPECT_NE(screen.find(letter), std::string::npos) << term.screen_dump();
  EXPECT_EQ(screen.find("\u251c"), std::string::npos) << term.screen_dump();
}

TEST_F(WindowsEditionInAConsole, TheHelpNamesTheProgramsFolderAsItIs) {
  TempDir dir;
  const fs::path folder = dir.path() / "Ham Tools" / "S\u00e4tkit";
  fs::create_directories(folder);
  fs::copy_file(exe_of("evtcast"), folder / "evtcast.exe");
  fs::copy_file(suite_source() / "samples" / "EVTCAST.DAT", folder / "EVTCAST.DAT");
  PtySession term({wine_run(), (folder / "evtcast.exe").string(), "--help"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("A sample to copy:", 10s)) << term.screen_dump();
  expect_shown_as_they_are(term, "\u00e4");
}

TEST_F(WindowsEditionInAConsole, AWrongArgumentShowsAsTyped) {
  TempDir dir;
  PtySession term({wine_run(), exe_of("evtcast"), "\u00dcbung"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("unexpected argument", 10s)) << term.screen_dump();
  EXPECT_TRUE(term.wait_for_text("'\u00dcbung'")) << term.screen_dump();
}

TEST_F(WindowsEditionInAConsole, TheHintNamesTheCurrentFolderAsItIs) {
  TempDir dir;
  const fs::path folder = dir.path() / "\u00dcbungsordner";
  fs::create_directories(folder);
  PtySession term({wine_run(), exe_of("evtcast")}, folder);
  answer_on_the_console(term, {{"press any key", " "}, {"Hit any key", ""}});
  std::this_thread::sleep_for(600ms);  // keys within half a second of the pause do not count
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text("EVTCAST.DAT not found in")) << term.screen_dump();
  expect_shown_as_they_are(term, "\u00dc");
  ASSERT_TRUE(answer_in_turn(term, {{"Press any key to close this window", " "}}));
  EXPECT_EQ(term.wait_exit(), 1);
}

// A printer that takes nothing (the printer file a FIFO, already full) gives
// way to the break at once, as on Unix: Ctrl-C typed on the console ends the
// wait for the write.
TEST_F(WindowsEditionInAConsole, AStalledPrinterGivesWayToTheBreak) {
  TempDir dir;
  dir.write_file("PHASE.DAT", "-7\r\n");
  const FullFifo spooler(dir.file("PRINTER.TXT"));
  PtySession term({wine_run(), exe_of("solocast")}, dir.path());
  answer_on_the_console(
      term, {{"press any key", " "}, {"(Y or N)", "N\r165\r2000\r"}, {"PRESS P TO PRINT", "P"}});
  std::this_thread::sleep_for(300ms);  // the print-out's write waits meanwhile
  const auto start = std::chrono::steady_clock::now();
  term.send("\x03");
  ASSERT_TRUE(term.wait_for_text("*Break*")) << term.screen_dump();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  ASSERT_TRUE(term.wait_for_text("Hit any key")) << term.screen_dump();
  std::this_thread::sleep_for(600ms);  // keys within half a second of the pause do not count
  term.send(" ");
  ASSERT_TRUE(answer_in_turn(term, {{"Press any key to close this window", " "}}));
  EXPECT_EQ(term.wait_exit(), 130);
}

// What a wine program writes, the line ends of Windows dropped.
std::string wine_output(const std::vector<std::string>& args) {
  std::vector<std::string> argv{wine_run()};
  argv.insert(argv.end(), args.begin(), args.end());
  std::string out = run_command(argv, "", fs::temp_directory_path(), 20s).out;
  std::erase(out, '\r');
  if (out.ends_with('\n')) out.pop_back();
  return out;
}

fs::path linux_path(const std::string& windows_form) {
  return wine_output({"winepath", "-u", windows_form});
}

// ---- The zip -------------------------------------------------------------------

fs::path package(const std::string& extension) {
  for (const auto& entry : fs::directory_iterator(windows_bin().parent_path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with("satkit-") && name.ends_with("-win64" + extension)) return entry.path();
  }
  return {};
}

std::string bytes_of(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The command on README.TXT's line that starts at `at`, its indent left out.
std::string command_at(const std::string& readme, std::size_t at) {
  return readme.substr(at + 4, readme.find('\r', at) - at - 4);
}

// The commands README.TXT gives, unpacked as it says into wine's C:\, with
// keys from a pipe: the folder it names is the zip's, the program starts,
// "/?" shows the help, and lptpdf tears off what the program printed.
TEST(WindowsEditionZip, ReadmeTxtsCommandsRunInTheFolderTheZipHolds) {
  if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  TempDir dir;
  const fs::path drive_c = linux_path("C:\\");
  ASSERT_EQ(run_command({"/usr/bin/env", "cmake", "-E", "tar", "xf", package(".zip").string()}, "",
                        dir.path())
                .status,
            0);
  const std::vector<std::string> folders = dir.entries();
  ASSERT_EQ(folders.size(), 1u);
  const std::string readme = bytes_of(dir.path() / folders[0] / "README.TXT");
  const std::size_t cd = readme.find("    cd C:\\");
  ASSERT_NE(cd, std::string::npos) << readme;
  const std::string folder = readme.substr(cd + 10, readme.find('\r', cd) - cd - 10);
  EXPECT_EQ(folder, folders[0]);
  const std::string start = command_at(readme, readme.find("\r\n", cd) + 2);
  EXPECT_EQ(start, ".\\evtcast");
  const std::size_t print = readme.find("    .\\lptpdf ");
  ASSERT_NE(print, std::string::npos) << readme;
  fs::remove_all(drive_c / folder);  // what a run cut short left
  fs::rename(dir.path() / folders[0], drive_c / folder);
  const std::string cd_command = "cd C:\\" + folder;
  // A console window opens on drive C:, in the user's folder.
  const RunResult run = run_command({wine_run(), "cmd", "/c", cd_command + " && " + start},
                                    " 1\r2000\r", drive_c, 20s);
  const RunResult help =
      run_command({wine_run(), "cmd", "/c", cd_command + " && " + start + " /?"}, "", drive_c, 20s);
  const RunResult tear_off = run_command(
      {wine_run(), "cmd", "/c", cd_command + " && " + command_at(readme, print)}, "", drive_c, 20s);
  const std::string printed = bytes_of(drive_c / folder / "PRINTER.TXT");
  const std::string pdf = bytes_of(drive_c / folder / "PRINTER.pdf");
  fs::remove_all(drive_c / folder);
  EXPECT_EQ(tear_off.status, 0) << tear_off.err;
  EXPECT_EQ(tear_off.out, "PRINTER.pdf\n");
  EXPECT_EQ(printed, "") << "the print-out torn off";
  EXPECT_TRUE(pdf.starts_with("%PDF-"));
  EXPECT_EQ(run.status, 0) << run.out << run.err;
  EXPECT_NE(run.out.find("MA4:  240"), std::string::npos) << run.out;
  EXPECT_EQ(help.status, 0) << help.err;
  EXPECT_NE(help.out.find("A sample to copy: C:\\" + folder + "\\EVTCAST.DAT"), std::string::npos)
      << help.out;
}

// The text files of the zip are Windows text: ASCII (as "type" shows it
// whatever the code page), CR LF, and they give no Unix advice.
TEST(WindowsEditionZip, ItsTextFilesAreWindowsText) {
  if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
  TempDir dir;
  ASSERT_EQ(run_command({"/usr/bin/env", "cmake", "-E", "tar", "xf", package(".zip").string()}, "",
                        dir.path())
                .status,
            0);
  int pages = 0;
  for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".txt") && !name.ends_with(".TXT")) continue;
    ++pages;
    SCOPED_TRACE(name);
    const std::string text = bytes_of(entry.path());
    for (std::size_t at = 0; at < text.size(); ++at) {
      ASSERT_LT(static_cast<unsigned char>(text[at]), 0x80) << "at " << at;
      if (text[at] == '\n') {
        ASSERT_TRUE(at > 0 && text[at - 1] == '\r') << "at " << at;
      }
    }
    for (const char* unix_advice : {"ln -sf", "/dev/", "lptpdf(1)", "LPT1 a link", "SIGINT",
                                    "tee(1)", "the folder of the programs/", "thefolder"})
      EXPECT_EQ(text.find(unix_advice), std::string::npos) << unix_advice;
  }
  EXPECT_EQ(pages, 10);  // README, LICENSE, KITGUIDE and a page for each program and lptpdf
}

// ---- The installer ----------------------------------------------------------------
// Run silently, as an administrator installs (wine runs as one): into a folder
// of the test, its Start menu entries and uninstall entry in the prefix.

std::string utf16(std::string_view ascii) {
  std::string wide;
  for (char c : ascii) wide += {c, '\0'};
  return wide;
}

const char* const kUninstallKey =
    "HKLM\\Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\satkit";

class WindowsEditionInstaller : public testing::Test {
 protected:
  void SetUp() override {
    if (windows_bin().empty()) GTEST_SKIP() << "SUITE_WINDOWS_BIN names no Windows build";
    installer_ = package(".exe");
    if (installer_.empty()) GTEST_SKIP() << "no installer (makensis is not installed)";
    if (start_menu_.empty()) {
      start_menu_ = linux_path("C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\satkit");
      user_folder_ = linux_path(wine_output({"cmd", "/c", "echo %USERPROFILE%"}) + "\\satkit");
    }
    fs::remove_all(user_folder_);
    const RunResult install =
        run_command({wine_run(), installer_.string(), "/S", "/D=" + windows_path(folder())}, "",
                    dir_.path(), 20s);
    ASSERT_EQ(install.status, 0) << install.err;
  }
  void TearDown() override {
    if (installer_.empty()) return;
    if (fs::exists(folder() / "Uninstall.exe")) uninstall();
    fs::remove_all(user_folder_);
  }

  fs::path folder() const { return dir_.path() / "ProgramFiles" / "satkit"; }
  int uninstall() const {
    // _?= keeps the uninstaller in place, so that its end is the end of the uninstall.
    return run_command({wine_run(), (folder() / "Uninstall.exe").string(), "/S",
                        "_?=" + windows_path(folder())},
                       "", dir_.path(), 20s)
        .status;
  }
  RunResult start_from_the_start_menu(const std::string& program, const std::string& keys) const {
    return run_command({wine_run(), (folder() / "satkit-start.exe").string(), program}, keys,
                       dir_.path(), 20s);
  }

  TempDir dir_;
  fs::path installer_;
  // The places in the prefix, the same for every test.
  static inline fs::path start_menu_;
  static inline fs::path user_folder_;
};

TEST_F(WindowsEditionInstaller, GivesEachProgramAStartMenuEntryAndNamesItsPublisher) {
  for (const std::string& program : suite_programs()) {
    EXPECT_TRUE(fs::exists(folder() / (program + ".exe"))) << program;
    const std::string link = bytes_of(start_menu_ / (program + ".lnk"));
    EXPECT_NE(link.find(utf16("satkit-start.exe")), std::string::npos) << program;
    EXPECT_NE(link.find(utf16(program + ".exe")), std::string::npos) << program << "'s icon";
  }
  const std::string entry = wine_output({"reg", "query", kUninstallKey});
  EXPECT_NE(entry.find("Publisher    REG_SZ    The satkit authors"), std::string::npos) << entry;
  EXPECT_NE(entry.find("DisplayIcon    REG_SZ    " + windows_path(folder() / "satkit-start.exe")),
            std::string::npos)
      << entry;
}

// The first start makes the user's folder with the samples; the program runs
// there, in its own window, which waits for a key when the program has ended.
TEST_F(WindowsEditionInstaller, AStartMenuEntryRunsTheProgramInTheUsersOwnFolder) {
  PtySession term({wine_run(), (folder() / "satkit-start.exe").string(), "evtcast"}, dir_.path());
  answer_on_the_console(term, {{"press any key", " "}, {"MAKE SELECTION:", "1\r"}});
  ASSERT_TRUE(answer_in_turn(term, {{"ORBIT #", "2000\r"}, {"Press any key to close", " "}}));
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_EQ(bytes_of(user_folder_ / "EVTCAST.DAT"), bytes_of(folder() / "EVTCAST.DAT"));
  EXPECT_EQ(bytes_of(user_folder_ / "PHASE.DAT"), bytes_of(folder() / "PHASE.DAT"));
  EXPECT_NE(bytes_of(user_folder_ / "PRINTER.TXT").find("TRV MAEVENT"), std::string::npos);
  EXPECT_FALSE(fs::exists(folder() / "PRINTER.TXT"));
}

TEST_F(WindowsEditionInstaller, ALaterStartKeepsTheUsersFilesAndAddsTheMissingSample) {
  const std::string changed = "10,165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n";
  fs::create_directories(user_folder_);
  std::ofstream(user_folder_ / "EVTCAST.DAT", std::ios::binary) << changed;
  const RunResult run = start_from_the_start_menu("evtcast", " 1\r2000\r");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("CURRENT TIME CORRECTION:     10 \n"), std::string::npos) << run.out;
  EXPECT_EQ(bytes_of(user_folder_ / "EVTCAST.DAT"), changed);
  EXPECT_EQ(bytes_of(user_folder_ / "PHASE.DAT"), bytes_of(folder() / "PHASE.DAT"));
}

TEST_F(WindowsEditionInstaller, TheUninstallerLeavesTheUsersFolder) {
  fs::create_directories(user_folder_);
  std::ofstream(user_folder_ / "EVTCAST.DAT", std::ios::binary) << "changed by the user\r\n";
  ASSERT_EQ(uninstall(), 0);
  for (const std::string& program : suite_programs())
    EXPECT_FALSE(fs::exists(folder() / (program + ".exe"))) << program;
  EXPECT_FALSE(fs::exists(start_menu_));
  EXPECT_NE(run_command({wine_run(), "reg", "query", kUninstallKey}, "", dir_.path()).status, 0);
  EXPECT_EQ(bytes_of(user_folder_ / "EVTCAST.DAT"), "changed by the user\r\n");
}

}  // namespace
}  // namespace suite_testing
