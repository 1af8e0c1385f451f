// What the programs save: an answer is saved only in a form the next run can
// read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

using Rows = std::vector<std::string>;

// The blank the first key wait takes, the typed lines each ended by Enter,
// then Q for solocast's last menu.
std::string keys_of(const std::vector<std::string_view>& lines) {
  std::string keys = " ";
  for (std::string_view line : lines) keys.append(line).append("\r");
  return keys + "q";
}

long redo_rows(const std::string& out) {
  const Rows rows = transcript_rows(out);
  return std::count(rows.begin(), rows.end(), "Redo from start");
}

// ---- Answers whose saved form would not read back --------------------------------------

// A name holding Ctrl-Z would end the file there; the largest double is saved
// rounded to 16 digits, which overflows. Each is refused as typed, so the next
// run reads the file.
TEST(SavedAnswers, ThatWouldNotReadBackAreRefused) {
  struct Case {
    const char* program;
    std::vector<std::string_view> refused_run;  // answers until the refused one is retyped
    std::vector<std::string_view> next_run;     // a later run that reads the file
  };
  const Case cases[] = {
      {"evtcast",
       {"3",
        "A\x1A"
        "B,C,D,E",
        "A B,C,D,E", "1,2,3,4", "2000"},
       {"1", "2000"}},
      {"evtcast",
       {"3", "A,B,C,D", "1.7976931348623157e308,2,3,4", "1,2,3,4", "2000"},
       {"1", "2000"}},
      {"evtcast", {"2", "1.7976931348623157e308", "-3", "1", "2000"}, {"1", "2000"}},
      {"solocast", {"Y", "1.7976931348623157e308", "-3", "165", "2000"}, {"N", "165", "2000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.program) + " " + std::string(c.refused_run[1]));
    TempDir dir;
    dir.copy_samples();
    const RunResult run = run_program(c.program, keys_of(c.refused_run), dir.path(), 3s);
    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(redo_rows(run.out), 1) << run.out;
    EXPECT_EQ(run.status, 0) << run.out;
    const RunResult later = run_program(c.program, keys_of(c.next_run), dir.path(), 3s);
    EXPECT_EQ(later.status, 0) << later.out;
  }
}

// ---- A settings file from a Windows editor -----------------------------------------------

// ASCII text as Notepad's "Unicode" saves it: UTF-16 little-endian after a byte order mark.
std::string as_notepad_unicode(std::string_view text) {
  std::string bytes = "\xFF\xFE";
  for (const char c : text) bytes += std::string{c, '\0'};
  return bytes;
}

// Read as the same settings saved as bytes would be; the first change saves them in the
// program's own form. No NUL byte of the file reaches the screen or the printer.
TEST(SavedSettings, AFileSavedAsUtf16IsReadAsItsTextAndSavedInTheProgramsForm) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT",
                 as_notepad_unicode("-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n"));
  const RunResult run = run_program("evtcast", " 4\r9\r2000\r", dir.path(), 3s);
  EXPECT_EQ(run.status, 0) << run.out;
  const Rows rows = transcript_rows(run.out);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "CURRENT TIME CORRECTION:    -7 "), rows.end())
      << run.out;
  EXPECT_EQ(run.out.find('\0'), std::string::npos);
  EXPECT_EQ(dir.read_file("EVTCAST.DAT"),
            "-7,165,190,200,240,16,\"J ON\",\"J OFF\",\"B ON\",\"OMNIS ON\"\r\n");
  const std::string printed = dir.read_file("LPT1");
  EXPECT_NE(printed.find("PREDICTED:\x1BW\x01J ON\r\n"), std::string::npos) << printed;
}

}  // namespace
}  // namespace suite_testing
