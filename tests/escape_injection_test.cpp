// No escape injection: bytes from a data file or the keyboard never reach the
// terminal as control sequences. Event names in EVTCAST.DAT that hold a title
// change, a screen clear, a cursor move and other control bytes show as their
// glyphs, the terminal receives only the sequences the console sends itself,
// and the printer file still gets every byte of them unchanged.
#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <string>
#include <vector>

#include "tests/support/pty_session.h"
#include "tests/support/screen_bytes.h"
#include "tests/support/scripted_run.h"
#include "tests/support/temp_dir.h"

namespace suite_testing {
namespace {

// Answers the orbit question, which ends the run, and checks that the terminal received only
// the console's own sequences.
void answer_the_orbit_and_end(PtySession& term) {
  ASSERT_TRUE(term.wait_for_text("ORBIT # USE NASA")) << term.screen_dump();
  term.settle();
  term.send("2000\r");
  ASSERT_EQ(term.wait_exit(), 0) << term.screen_dump();
  EXPECT_EQ(foreign_control(term.raw_output()), "");
}

const std::string kEsc = "\x1b";
const std::string kDoubleWidthOn = kEsc + "W\x01";
const std::string kDoubleWidthOff = kEsc + "W" + std::string(1, '\0');

struct EventName {
  const char* what;
  std::string bytes;   // as EVTCAST.DAT holds it
  std::string glyphs;  // as the screen shows it
};

const EventName kNames[] = {
    {"a title change", kEsc + "]0;x\a", "←]0;x"},  // the BEL beeps
    {"a screen clear", kEsc + "[2J", "←[2J"},
    {"a cursor move", kEsc + "[5;5H", "←[5;5H"},
    // An 8-bit CSI, a device status query and the start of a device control string.
    {"other control bytes", std::string("\x01\x9b") + "6n" + kEsc + "P\x7f\x05", "☺¢6n←P⌂♣"},
};

std::string settings_with_the_names() {
  std::string record = "-7,165,190,200,240,16";
  for (const EventName& name : kNames) record += ",\"" + name.bytes + "\"";
  return record + "\r\n";
}

int characters_in(const std::string& utf8) {
  int count = 0;
  for (const unsigned char byte : utf8) count += (byte & 0xc0) != 0x80;
  return count;
}

// The names in their print zones, from column 14 on: each short name is
// padded to the start of the next zone.
std::string names_row() {
  std::string row(14, ' ');
  int column = 14;
  for (const EventName& name : kNames) {
    if (column > 14) {
      const int next = (column / 14 + 1) * 14;
      row.append(next - column, ' ');
      column = next;
    }
    row += name.glyphs;
    column += characters_in(name.glyphs);
  }
  return row;
}

TEST(EscapeInjection, EventNamesFromTheDataFileShowAsGlyphsAndReachThePrinterUnchanged) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", settings_with_the_names());
  PtySession term({"evtcast"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("press any key")) << term.screen_dump();
  term.settle();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text("MAKE SELECTION:")) << term.screen_dump();
  term.settle();
  const std::vector<std::string> rows = term.rows();
  const auto counts = std::find_if(rows.begin(), rows.end(), [](const std::string& row) {
    return row.starts_with("MA COUNTS:");
  });
  ASSERT_TRUE(counts != rows.begin() && counts != rows.end()) << term.screen_dump();
  EXPECT_EQ(*(counts - 1), names_row()) << term.screen_dump();
  term.send("1\r");
  ASSERT_NO_FATAL_FAILURE(answer_the_orbit_and_end(term));
  for (const EventName& name : kNames) {
    SCOPED_TRACE(name.what);
    EXPECT_NE(term.raw_output().find(name.glyphs), std::string::npos) << "not drawn as glyphs";
  }
  // The printer log names each event in double width, byte for byte.
  const std::string log = dir.read_file("LPT1");
  EXPECT_NE(log.find("PREDICTED:" + kDoubleWidthOn + kNames[0].bytes + "\r\n" + kDoubleWidthOff),
            std::string::npos);
  for (int k = 1; k < 4; ++k) {
    SCOPED_TRACE(kNames[k].what);
    EXPECT_NE(log.find("PREDICTED: " + kDoubleWidthOn + kNames[k].bytes + kDoubleWidthOff + "\r\n"),
              std::string::npos);
  }
}

// With its output going to a file or a pipe the screen is a UTF-8 transcript:
// there too the names are glyphs, and no byte but the line end and the form
// feed of a clear is a control byte.
TEST(EscapeInjection, EventNamesInATranscriptAreGlyphsToo) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", settings_with_the_names());
  const RunResult run = run_program("evtcast", " 1\r2000\r", dir.path());
  ASSERT_EQ(run.status, 0) << run.out;
  const std::vector<std::string> rows = transcript_rows(run.out);
  EXPECT_NE(std::find(rows.begin(), rows.end(), names_row()), rows.end());
  const auto control = std::find_if(run.out.begin(), run.out.end(), [](char c) {
    return (static_cast<unsigned char>(c) < 0x20 && c != '\n' && c != '\f') || c == 0x7f;
  });
  EXPECT_EQ(control, run.out.end()) << "control byte at " << control - run.out.begin();
  std::string without_clears = run.out;
  std::erase(without_clears, '\f');
  EXPECT_EQ(foreign_control(without_clears), "");
}

// Control keys typed into an answer are echoed as their glyphs and saved as
// typed; a character the code page lacks and an unknown key sequence never
// reach the terminal.
TEST(EscapeInjection, ControlKeysTypedIntoAnAnswerAreEchoedAsGlyphs) {
  TempDir dir;
  dir.write_file("EVTCAST.DAT", "-7,165,190,200,240,16,J ON,J OFF,B ON,OMNIS ON\r\n");
  PtySession term({"evtcast"}, dir.path());
  ASSERT_TRUE(term.wait_for_text("press any key")) << term.screen_dump();
  term.settle();
  term.send(" ");
  ASSERT_TRUE(term.wait_for_text("MAKE SELECTION:")) << term.screen_dump();
  term.settle();
  term.send("3\r");
  ASSERT_TRUE(term.wait_for_text("SAMPLE: MODE B")) << term.screen_dump();
  term.settle();
  // Ctrl-A Ctrl-D Ctrl-O, Ctrl-P Ctrl-Q Ctrl-S, an unknown sequence and U+009B (refused), ...
  term.send(
      "\x01\x04\x0f,\x10\x11\x13,A\x1b[99;99z\xc2\x9b"
      "B,\x16\x17\x18\x19\xc3\xa9\r");
  ASSERT_TRUE(term.wait_for_text("MEAN ANOMOLY COUNTS")) << term.screen_dump();
  const std::vector<std::string> rows = term.rows();
  EXPECT_NE(std::find(rows.begin(), rows.end(),
                      "SAMPLE: MODE B, MODE JL, MODE S, OFF   ☺♦☼,►◄‼,AB,▬↨↑↓é"),
            rows.end())
      << term.screen_dump();
  term.settle();
  term.send("1,2,3,4\r");
  ASSERT_NO_FATAL_FAILURE(answer_the_orbit_and_end(term));
  EXPECT_EQ(dir.read_file("EVTCAST.DAT"),
            "-7,1,2,3,4,16,\"\x01\x04\x0f\",\"\x10\x11\x13\",\"AB\",\"\x16\x17\x18\x19\x82\"\r\n");
}

}  // namespace
}  // namespace suite_testing
