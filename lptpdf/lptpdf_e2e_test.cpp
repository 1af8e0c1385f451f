// lptpdf run as a program: its command line, its files, and the PDF read back
// with the poppler tools (pdftotext, pdfinfo).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/pty_session.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;
using suite_testing::crlf_lines;
using suite_testing::program_path;
using suite_testing::run_command;
using suite_testing::RunResult;
using suite_testing::TempDir;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

const std::string kWideOn = "\x1bW\x01";
const std::string kWideOff = "\x1bW\x00"s;

// The log of the first two events of an evtcast run, byte for byte.
const std::string kEvtcastLog = crlf_lines({
    "                            TRV MAEVENT",
    "",
    "MA1:  165          ORBIT #:   2000 ",
    "",
    "PREDICTED:" + kWideOn + "J ON",
    kWideOff + "DAY #:  22    20 HOURS     48 MINUTES      11 SECONDS--UTC ",
    "",
    "LOCAL ZONE- 12 HOURS    48  MINUTES  11  SECONDS-LOCAL ZONE",
    "",
    "ACTUAL:",
    "              HOURS_______  MINUTES_______  SECONDS_____",
    "*********CORRECTION NOW IS:-7  Second(s).**********",
    "",
    "",
    "",
    "",
    "MA2:  190          ORBIT #:   2000 ",
    "",
    "PREDICTED: " + kWideOn + "J OFF" + kWideOff,
    "DAY #:  22     21 HOURS     55 MINUTES      15 SECONDS--UTC ",
});

// A program on the PATH, or an empty path.
std::filesystem::path tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::istringstream folders(path ? path : "");
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::filesystem::path candidate = std::filesystem::path(folder) / name;
    if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return {};
}

std::string collapsed(const std::string& line) {
  std::string text = std::regex_replace(line, std::regex(" +"), " ");
  text = std::regex_replace(text, std::regex("^ | $"), "");
  return text;
}

// The PDF's text page by page, each line with its runs of blanks made one and
// the empty lines left out: pdftotext's spacing is its own guess from the glyph
// positions, the words and their order are the PDF's.
std::vector<Lines> text_pages(const std::string& layout_text) {
  std::vector<Lines> pages;
  std::istringstream in(layout_text);
  for (std::string page; std::getline(in, page, '\f');) {
    Lines& lines = pages.emplace_back();
    std::istringstream page_in(page);
    for (std::string line; std::getline(page_in, line);) {
      if (!collapsed(line).empty()) lines.push_back(collapsed(line));
    }
  }
  if (!pages.empty() && pages.back().empty()) pages.pop_back();  // after the last '\f'
  return pages;
}

struct Word {
  std::string text;
  double x_min, y_min, x_max;
  double width() const { return x_max - x_min; }
};

// The words of `pdftotext -bbox`, in reading order.
std::vector<Word> words_of(const std::string& bbox_html) {
  const std::regex word(
      R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)" xMax="([0-9.]+)" yMax="[0-9.]+">([^<]*)</word>)re");
  std::vector<Word> words;
  for (auto it = std::sregex_iterator(bbox_html.begin(), bbox_html.end(), word);
       it != std::sregex_iterator(); ++it) {
    words.push_back({(*it)[4], std::stod((*it)[1]), std::stod((*it)[2]), std::stod((*it)[3])});
  }
  return words;
}

class Lptpdf : public testing::Test {
 protected:
  RunResult lptpdf(const Lines& args, std::string_view input = "") {
    Lines argv{"lptpdf"};
    argv.insert(argv.end(), args.begin(), args.end());
    RunResult run = run_command(argv, input, dir.path());
    EXPECT_FALSE(run.timed_out);
    return run;
  }

  // Converts `printed` from LPT1 to LPT1.pdf.
  void convert(const std::string& printed, const Lines& args = {}) {
    dir.write_file("LPT1", printed);
    const RunResult run = lptpdf(args);
    ASSERT_EQ(run.status, 0) << run.err;
  }

  TempDir dir;
};

// The tests that read the PDF back need the poppler tools.
class LptpdfOutput : public Lptpdf {
 protected:
  void SetUp() override {
    if (tool("pdftotext").empty() || tool("pdfinfo").empty())
      GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are not installed";
  }

  std::string run_tool(const std::string& name, Lines args) {
    args.insert(args.begin(), tool(name).string());
    const RunResult run = run_command(args, "", dir.path());
    EXPECT_EQ(run.status, 0) << name << ": " << run.err;
    return run.out;
  }

  // The value pdfinfo shows for `key` ("Pages", "Page size"), its blanks made one.
  std::string pdf_info(const std::string& key) {
    std::istringstream info(run_tool("pdfinfo", {"LPT1.pdf"}));
    for (std::string line; std::getline(info, line);) {
      if (line.starts_with(key + ":")) return collapsed(line.substr(key.size() + 1));
    }
    return "no " + key;
  }

  std::vector<Lines> pdf_pages() {
    return text_pages(run_tool("pdftotext", {"-layout", "LPT1.pdf", "-"}));
  }
};

// kEvtcastLog's text as the PDF gives it back, line by line.
const Lines kEvtcastLogText = {
    "TRV MAEVENT",
    "MA1: 165 ORBIT #: 2000",
    "PREDICTED:J ON",
    "DAY #: 22 20 HOURS 48 MINUTES 11 SECONDS--UTC",
    "LOCAL ZONE- 12 HOURS 48 MINUTES 11 SECONDS-LOCAL ZONE",
    "ACTUAL:",
    "HOURS_______ MINUTES_______ SECONDS_____",
    "*********CORRECTION NOW IS:-7 Second(s).**********",
    "MA2: 190 ORBIT #: 2000",
    "PREDICTED: J OFF",
    "DAY #: 22 21 HOURS 55 MINUTES 15 SECONDS--UTC",
};

TEST_F(LptpdfOutput, AnEvtcastLogShowsItsLinesInOrder) {
  convert(kEvtcastLog);
  EXPECT_EQ(pdf_pages(), std::vector<Lines>{kEvtcastLogText});
}

// Text copied from the PDF, or read aloud, comes in the order printed: each
// double-width event name on its own line, after the words before it.
TEST_F(LptpdfOutput, TextComesOutInTheOrderPrinted) {
  convert(kEvtcastLog);
  EXPECT_EQ(text_pages(run_tool("pdftotext", {"-raw", "LPT1.pdf", "-"})),
            std::vector<Lines>{kEvtcastLogText});
}

// The PDF reaches its file in blocks, not in the few bytes cairo hands over
// at a time. The write calls are counted by the kernel for the shell that
// waited for lptpdf (a reaped child's count is added to its parent's).
TEST_F(LptpdfOutput, ThePdfIsWrittenInBlocks) {
  std::string printed;
  while (printed.size() < (1u << 20)) printed += kEvtcastLog;
  dir.write_file("LPT1", printed);
  const RunResult run = run_command(
      {"/bin/sh", "-c", "\"$0\" -o out.pdf && grep syscw /proc/$$/io", program_path("lptpdf")}, "",
      dir.path(), 2s);
  ASSERT_EQ(run.status, 0) << run.err;
  const long writes = std::stol(run.out.substr(run.out.find(':') + 1));
  const auto size = static_cast<long>(std::filesystem::file_size(dir.file("out.pdf")));
  EXPECT_LE(writes, size / 4096 + 200) << size << " bytes of PDF";
}

TEST_F(LptpdfOutput, ColumnsAndDoubleWidthAreMeasurable) {
  convert(kEvtcastLog);
  const std::vector<Word> words = words_of(run_tool("pdftotext", {"-bbox", "LPT1.pdf", "-"}));
  const auto word = [&](const std::string& text) {
    for (const Word& w : words)
      if (w.text == text) return w;
    ADD_FAILURE() << "no word " << text;
    return Word{};
  };
  const double column = word("MAEVENT").width() / 7;
  ASSERT_GT(column, 0);
  EXPECT_NEAR((word("TRV").x_min - word("MA1:").x_min) / column, 28, 0.01)
      << "the heading starts in column 28";
  EXPECT_NEAR(word("OFF").width() / 3, 2 * column, 0.01 * column) << "double width";
  EXPECT_NEAR((word("OFF").x_min - word("MA2:").x_min) / column, 11 + 2 * 2, 0.01)
      << "\"J \" in double width takes four columns";
  EXPECT_NEAR(word("PREDICTED:").width() / 10, column, 0.01 * column)
      << "normal width again after ESC W 0";
  EXPECT_LT(word("TRV").y_min, word("MA1:").y_min);
}

TEST_F(LptpdfOutput, ARealEvtcastRunConverts) {
  const std::filesystem::path evtcast = suite_testing::suite_bin() / "evtcast";
  if (!std::filesystem::exists(evtcast)) GTEST_SKIP() << "evtcast is not built";
  dir.write_file("EVTCAST.DAT", "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n");
  const RunResult run = run_command({"evtcast"}, " 1\r2000\r", dir.path());
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_EQ(lptpdf({}).status, 0);

  const std::vector<Lines> pages = pdf_pages();
  ASSERT_EQ(pages.size(), 1u);
  Lines events;
  for (const std::string& line : pages[0]) {
    if (line.starts_with("MA") || line.starts_with("PREDICTED")) events.push_back(line);
  }
  EXPECT_EQ(events, (Lines{"MA1: 165 ORBIT #: 2000", "PREDICTED:J ON", "MA2: 190 ORBIT #: 2000",
                           "PREDICTED: J OFF", "MA3: 200 ORBIT #: 2000", "PREDICTED: B ON",
                           "MA4: 240 ORBIT #: 2000", "PREDICTED: OMNIS ON"}));
  EXPECT_EQ(pages[0].front(), "TRV MAEVENT");
}

std::string numbered_lines(int first, int last) {
  std::string bytes;
  for (int n = first; n <= last; ++n) bytes += "LINE " + std::to_string(n) + "\r\n";
  return bytes;
}

Lines numbered_texts(int first, int last) {
  Lines texts;
  for (int n = first; n <= last; ++n) texts.push_back("LINE " + std::to_string(n));
  return texts;
}

TEST_F(LptpdfOutput, PagesBreakAfterSixtySixLinesAndOnFormFeed) {
  struct Case {
    const char* name;
    std::string printed;
    std::vector<Lines> pages;
    const char* page_count;
  };
  const Case cases[] = {
      {"66 lines, then a line, a FF and a line",
       numbered_lines(1, 67) + "\fAFTER FF\r\n",
       {numbered_texts(1, 66), {"LINE 67"}, {"AFTER FF"}},
       "3"},
      {"a blank page between two FFs", "A\f\fB", {{"A"}, {}, {"B"}}, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    convert(c.printed);
    EXPECT_EQ(pdf_info("Pages"), c.page_count);
    EXPECT_EQ(pdf_pages(), c.pages);
  }
}

TEST_F(LptpdfOutput, PaperSizes) {
  const std::pair<Lines, std::string> cases[] = {
      {{}, "595.276 x 841.89 pts (A4)"},
      {{"--paper", "letter"}, "612 x 792 pts (letter)"},
      {{"--paper=a4"}, "595.276 x 841.89 pts (A4)"},
  };
  for (const auto& [args, size] : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    convert("A\r\n", args);
    EXPECT_EQ(pdf_info("Page size"), size);
  }
}

TEST_F(LptpdfOutput, RandomBytesConvert) {
  std::mt19937 random(2000);
  std::string bytes(1 << 16, '\0');
  for (char& byte : bytes) byte = static_cast<char>(random());
  convert(bytes);
  EXPECT_EQ(dir.read_file("LPT1.pdf").substr(0, 5), "%PDF-");
  EXPECT_FALSE(pdf_pages().empty());
}

TEST_F(Lptpdf, HelpAndVersion) {
  const RunResult help = lptpdf({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.starts_with("Usage: lptpdf ")) << help.out;
  const RunResult version = lptpdf({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "lptpdf 1.0.0\n");
}

// One line on standard error, nothing on standard output, no file written.
void expect_refused(const RunResult& run, int status, const TempDir& dir, const Lines& files) {
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.out, "");
  EXPECT_TRUE(std::regex_match(run.err, std::regex("lptpdf: [^\n]+\n"))) << run.err;
  EXPECT_EQ(dir.entries(), files);
}

TEST_F(Lptpdf, AWrongCommandLineIsRefusedWithStatus2) {
  dir.write_file("LPT1", "A\r\n");
  const Lines cases[] = {
      {"--bogus"},
      {"-x"},
      {"--paper", "a5"},
      {"--paper"},
      {"-o"},
      {"LPT1", "LPT2"},
      {"--tear-off", "-"},
      {"--tear-off", "-o", "-"},  // a stream cannot be emptied or kept
  };
  for (const Lines& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    expect_refused(lptpdf(args), 2, dir, {"LPT1"});
  }
}

TEST_F(Lptpdf, AnInputOrOutputFailureEndsWithStatus1AndNoFile) {
  expect_refused(lptpdf({}), 1, dir, {});  // no LPT1
  dir.write_file("LPT1", "");
  expect_refused(lptpdf({}), 1, dir, {"LPT1"});
  expect_refused(lptpdf({"-"}), 1, dir, {"LPT1"});  // empty standard input
  dir.write_file("LPT1", "A\r\n");
  expect_refused(lptpdf({"-o", "missing/out.pdf"}), 1, dir, {"LPT1"});
  std::filesystem::create_directory(dir.file("folder"));
  expect_refused(lptpdf({"folder"}), 1, dir, {"LPT1", "folder"});
  expect_refused(lptpdf({"-o", "folder"}), 1, dir, {"LPT1", "folder"});  // cannot replace a folder
}

// A name from the command line reaches the terminal only as printable text:
// a control sequence in it is shown escaped, never sent.
TEST_F(Lptpdf, ANameInAMessageCannotSendTheTerminalACommand) {
  const RunResult missing = lptpdf({"\x1b]0;TITLE\a"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err.find('\x1b'), std::string::npos) << missing.err;
  EXPECT_NE(missing.err.find("\\x1B]0;TITLE\\x07"), std::string::npos) << missing.err;
  const RunResult wrong = lptpdf({"--paper",
                                  "\x9b"
                                  "2J"});
  EXPECT_EQ(wrong.status, 2);
  EXPECT_NE(wrong.err.find("\\x9B2J"), std::string::npos) << wrong.err;
}

// A device or FIFO named as the output is refused, never replaced by a file,
// and the printer file is then kept.
TEST_F(Lptpdf, AnOutputThatIsNoRegularFileIsRefusedAndKept) {
  dir.write_file("LPT1", "A\r\n");
  ASSERT_EQ(::mkfifo(dir.file("spool").c_str(), 0600), 0);
  for (const Lines& args : {Lines{"-o", "spool"}, Lines{"--tear-off", "-o", "spool"}}) {
    SCOPED_TRACE(testing::PrintToString(args));
    expect_refused(lptpdf(args), 1, dir, {"LPT1", "spool"});
    EXPECT_EQ(std::filesystem::status(dir.file("spool")).type(), std::filesystem::file_type::fifo);
    EXPECT_EQ(dir.read_file("LPT1"), "A\r\n");
  }
}

TEST_F(Lptpdf, HelpAndVersionThatCannotBeWrittenFail) {
  for (const char* option : {"--help", "--version"}) {
    const RunResult run = run_command(
        {"/bin/sh", "-c", "exec \"$0\" \"$1\" >/dev/full", program_path("lptpdf"), option}, "",
        dir.path());
    EXPECT_EQ(run.status, 1) << option;
    EXPECT_EQ(run.err, "lptpdf: write error: No space left on device\n") << option;
  }
}

TEST_F(Lptpdf, AFailedConversionLeavesTheOldPdfAlone) {
  dir.write_file("LPT1", "A\r\n");
  dir.write_file("LPT1.pdf", "old");
  dir.write_file("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  // A fontconfig that knows no font: the PDF fails after its file was begun.
  ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
  const RunResult run = lptpdf({});
  ::unsetenv("FONTCONFIG_FILE");
  expect_refused(run, 1, dir, {"LPT1", "LPT1.pdf", "fonts.conf"});
  EXPECT_EQ(dir.read_file("LPT1.pdf"), "old");
}

mode_t mode_of(const std::filesystem::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST_F(Lptpdf, TearOffEmptiesThePrinterFileOnceThePdfIsComplete) {
  dir.write_file("LPT1", "A\r\n");
  ::chmod(dir.file("LPT1").c_str(), 0640);
  ASSERT_EQ(lptpdf({"--tear-off"}).status, 0);
  EXPECT_EQ(dir.read_file("LPT1.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(dir.read_file("LPT1"), "");
  EXPECT_EQ(mode_of(dir.file("LPT1")), 0640u) << "the printer file keeps its permission bits";
  EXPECT_EQ(dir.entries(), (Lines{"LPT1", "LPT1.pdf"})) << "no temporary file left";

  // A link to the printer file stays a link; the file it names is emptied.
  dir.write_file("paper", "B\r\n");
  std::filesystem::remove(dir.file("LPT1"));
  std::filesystem::create_symlink("paper", dir.file("LPT1"));
  ASSERT_EQ(lptpdf({"--tear-off"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("LPT1")));
  EXPECT_EQ(dir.read_file("paper"), "");
}

TEST_F(Lptpdf, TearOffKeepsThePrinterFileWhenThePdfFails) {
  dir.write_file("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  dir.write_file("LPT1", "A\r\n");
  EXPECT_EQ(lptpdf({"--tear-off", "-o", "missing/out.pdf"}).status, 1);
  EXPECT_EQ(dir.read_file("LPT1"), "A\r\n");
  // A fontconfig that knows no font: the PDF fails after its file was begun.
  ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
  const RunResult run = lptpdf({"--tear-off"});
  ::unsetenv("FONTCONFIG_FILE");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(dir.read_file("LPT1"), "A\r\n");
  EXPECT_EQ(dir.entries(), (Lines{"LPT1", "fonts.conf"}));
}

TEST_F(Lptpdf, WhereThePdfGoes) {
  dir.write_file("LPT1", "A\r\n");
  ASSERT_EQ(lptpdf({}).status, 0);
  EXPECT_EQ(dir.entries(), (Lines{"LPT1", "LPT1.pdf"})) << "no temporary file left";
  struct stat made {};
  ASSERT_EQ(::stat(dir.file("LPT1.pdf").c_str(), &made), 0);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask) << "as readable as any new file";

  std::filesystem::create_directory(dir.file("old"));
  dir.write_file("old/LPT1", "B\r\n");
  ASSERT_EQ(lptpdf({"old/LPT1"}).status, 0);
  EXPECT_TRUE(dir.exists("old/LPT1.pdf")) << "beside its input";

  ASSERT_EQ(lptpdf({"-o", "chosen.pdf", "--", "LPT1"}).status, 0);
  EXPECT_TRUE(dir.exists("chosen.pdf"));

  dir.write_file("caf\xe9", "C\r\n");
  ASSERT_EQ(lptpdf({"caf\xe9"}).status, 0) << "a file name that is not UTF-8";
  EXPECT_TRUE(dir.exists("caf\xe9.pdf"));

  std::filesystem::remove(dir.file("LPT1.pdf"));
  ASSERT_EQ(lptpdf({"-"}, "D\r\n").status, 0);
  EXPECT_TRUE(dir.exists("LPT1.pdf")) << "standard input gives LPT1.pdf here";

  const RunResult piped = lptpdf({"-o", "-", "-"}, "E\r\n");
  EXPECT_EQ(piped.status, 0);
  EXPECT_EQ(piped.out.substr(0, 5), "%PDF-");
}

// The README's workflow run again and again: a torn-off print-out is the only
// copy there is, so each tear-off gets a PDF of its own, named so that the
// names sort in the order they were made, and says which.
TEST_F(Lptpdf, ATearOffNeverReplacesAnEarlierPdf) {
  dir.write_file("LPT1", "FIRST\r\n");
  const RunResult first = lptpdf({"--tear-off"});
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "LPT1.pdf\n");
  const std::string first_pdf = dir.read_file("LPT1.pdf");
  for (const std::string name : {"LPT1_0002.pdf", "LPT1_0003.pdf"}) {
    dir.write_file("LPT1", "NEXT\r\n");
    const RunResult next = lptpdf({"--tear-off"});
    ASSERT_EQ(next.status, 0) << next.err;
    EXPECT_EQ(next.out, name + "\n");
    EXPECT_EQ(dir.read_file(name).substr(0, 5), "%PDF-");
  }
  EXPECT_EQ(dir.read_file("LPT1.pdf"), first_pdf);
  EXPECT_EQ(dir.entries(), (Lines{"LPT1", "LPT1.pdf", "LPT1_0002.pdf", "LPT1_0003.pdf"}));

  // A tear-off that fails leaves no name claimed.
  dir.write_file("LPT1", "LAST\r\n");
  dir.write_file("fonts.conf", "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n");
  ::setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
  const RunResult failed = lptpdf({"--tear-off"});
  ::unsetenv("FONTCONFIG_FILE");
  expect_refused(failed, 1, dir,
                 {"LPT1", "LPT1.pdf", "LPT1_0002.pdf", "LPT1_0003.pdf", "fonts.conf"});
  EXPECT_EQ(dir.read_file("LPT1"), "LAST\r\n");
}

// Refused before anything is written: a tear-off of a file that is not the
// printer file, and a PDF that would take the input's place.
TEST_F(Lptpdf, AFileThatIsNotItsOwnIsLeftAlone) {
  dir.write_file("LPT1", "A\r\n");
  dir.write_file("EVTCAST.DAT", "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n");
  std::filesystem::create_symlink("LPT1", dir.file("printer"));
  const Lines cases[] = {
      {"--tear-off", "EVTCAST.DAT"},
      {"-o", "LPT1"},
      {"--tear-off", "-o", "LPT1"},
      {"-o", "./LPT1", "LPT1"},
      {"-o", "printer"},  // a link to the input
      {"-o", "EVTCAST.DAT", "EVTCAST.DAT"},
  };
  for (const Lines& args : cases) {
    SCOPED_TRACE(testing::PrintToString(args));
    expect_refused(lptpdf(args), 1, dir, {"EVTCAST.DAT", "LPT1", "printer"});
    EXPECT_EQ(dir.read_file("LPT1"), "A\r\n");
    EXPECT_EQ(dir.read_file("EVTCAST.DAT"), "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n");
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("printer")));
  }
}

// An input that is no regular file could block in its opening (a FIFO with no
// writer) or never end (a device): it is refused at once, and - reads one.
TEST_F(Lptpdf, AnInputThatIsNoRegularFileIsRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(dir.file("spool").c_str(), 0600), 0);
  std::filesystem::create_symlink("/dev/zero", dir.file("LPT1"));
  for (const char* input : {"LPT1", "spool"}) {
    SCOPED_TRACE(input);
    const RunResult run = run_command({"lptpdf", input}, "", dir.path(), 2s);
    ASSERT_FALSE(run.timed_out);
    expect_refused(run, 1, dir, {"LPT1", "spool"});
    EXPECT_EQ(run.err, "lptpdf: "s + input + " is not a regular file (- reads standard input)\n");
  }
}

// -o through a symbolic link writes the file it names, as the data files are
// rewritten: the link stays a link.
TEST_F(Lptpdf, AnOutputThroughALinkWritesTheFileItNames) {
  dir.write_file("LPT1", "A\r\n");
  std::filesystem::create_directory(dir.file("pdfs"));
  std::filesystem::create_symlink("pdfs/kept.pdf", dir.file("out.pdf"));
  dir.write_file("pdfs/kept.pdf", "old");
  ASSERT_EQ(lptpdf({"-o", "out.pdf"}).status, 0);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.file("out.pdf")));
  EXPECT_EQ(dir.read_file("pdfs/kept.pdf").substr(0, 5), "%PDF-");
  EXPECT_EQ(dir.entries("pdfs"), Lines{"kept.pdf"}) << "no temporary file left";
}

// The conversion goes a sheet at a time: a print-out many times larger than
// the memory lptpdf may take converts, and so does one that overprints a
// line for ever. The limit is on the data segment, which a sanitizer's own
// shadow memory would exceed.
TEST_F(Lptpdf, ABigPrintOutConvertsInBoundedMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's shadow memory does not fit a data limit";
#endif
  std::string text;
  while (text.size() < 3'000'000) text += kEvtcastLog;
  std::string overprinted;
  for (int i = 0; i < 4'000'000; ++i) overprinted += "X\r";
  for (const std::string* printed : {&text, &overprinted}) {
    dir.write_file("LPT1", *printed);
    const RunResult run =
        run_command({"/bin/sh", "-c", "ulimit -d 24576 && exec \"$0\"", program_path("lptpdf")}, "",
                    dir.path(), 2s);
    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(dir.read_file("LPT1.pdf").substr(0, 5), "%PDF-");
  }
  // With too little memory for anything it says so and fails, never aborts.
  const RunResult starved = run_command(
      {"/bin/sh", "-c", "ulimit -d 500 && exec \"$0\" -o small.pdf", program_path("lptpdf")}, "",
      dir.path(), 2s);
  EXPECT_EQ(starved.status, 1);
  EXPECT_TRUE(std::regex_match(starved.err, std::regex("lptpdf: (.*: )?out of memory\n")))
      << starved.err;
  EXPECT_FALSE(dir.exists("small.pdf"));
}

// A conversion that runs long shows how far it has come on a terminal's
// standard error, and takes the line away at its end; a log file gets none.
// Standard input that keeps coming makes it long.
TEST_F(Lptpdf, ALongConversionShowsItsProgressOnATerminal) {
  const std::string slow_input =
      "(printf 'A\\r\\n'; sleep 0.6; printf 'B\\r\\n') | exec \"$0\" -o out.pdf -";
  suite_testing::PtySession term({"/bin/sh", "-c", slow_input, program_path("lptpdf").string()},
                                 dir.path());
  EXPECT_EQ(term.wait_exit(), 0);
  EXPECT_NE(term.raw_output().find("\rlptpdf: 0.0 MB converted"), std::string::npos)
      << term.raw_output();
  EXPECT_EQ(term.row(0), "") << "the progress line is taken away";

  const RunResult logged =
      run_command({"/bin/sh", "-c", slow_input, program_path("lptpdf")}, "", dir.path(), 2s);
  EXPECT_EQ(logged.status, 0);
  EXPECT_EQ(logged.err, "");
}

}  // namespace
