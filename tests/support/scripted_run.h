// Scripted runs: a built program fed its keys through a pipe, its screen read as a transcript.
//
// With standard input and output redirected the programs read keys from the pipe and write the
// screen as a UTF-8 stream: '\n' for every move to the next row, '\f' for every clear_screen.
// A bare program name is looked up in $SUITE_BIN (set by ctest), else in the build's bin folder.
// The program runs in a session of its own, without a controlling terminal.
// A test folder links the library with add_unit_tests(<folder> suite_testing); the programs
// it runs must be built (cmake --build without --target builds them all).
//
//   #include "tests/support/scripted_run.h"
//   #include "tests/support/temp_dir.h"
//   using namespace suite_testing;
//
//   TEST(Evtcast, ShowsTheSettingsAfterTheInstructions) {
//     TempDir dir;
//     dir.write_file("EVTCAST.DAT", "0,\"A\",10,...\r\n");
//     RunResult run = run_program("evtcast", " \r1\r", dir.path());
//     ASSERT_FALSE(run.timed_out);
//     EXPECT_EQ(run.status, 0) << run.err;
//     std::vector<std::string> screen = last_screen(run.out);  // rows since the last clear
//     EXPECT_EQ(screen.at(0), "...");
//     EXPECT_EQ(dir.read_file("LPT1"), "...");
//   }
//
//   run_command({"evtcast", "--version"}, "", dir.path());  // with arguments
#pragma once

#include <chrono>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace suite_testing {

using namespace std::chrono_literals;

struct RunResult {
  std::string out;  // everything written to standard output
  std::string err;  // everything written to standard error
  int status = -1;  // exit code, or 128 + the signal that ended it (137 after a timeout)
  bool timed_out = false;
  std::chrono::milliseconds elapsed{0};
};

// Runs the program with `input` on its standard input (closed after the last byte), in
// `workdir`. Standard output and error are pipes, read separately. A run that has not ended
// within `timeout` is killed (with anything it started) and reported with timed_out set.
// Throws std::runtime_error when the program cannot be started (not built, wrong workdir).
RunResult run_program(const std::string& program, std::string_view input,
                      const std::filesystem::path& workdir,
                      std::chrono::milliseconds timeout = 10s);

// The same with a command line: argv[0] is the program, found as for run_program.
RunResult run_command(const std::vector<std::string>& argv, std::string_view input,
                      const std::filesystem::path& workdir,
                      std::chrono::milliseconds timeout = 10s);

// The row that stands for a '\f' (a clear_screen) in transcript_rows.
inline const std::string kClearRow = "\f";

// All rows of a transcript, in order. Rows end at '\n'. A '\f' ends a row that has text and
// then stands as a row of its own, kClearRow, so "A\n\fB\n" gives {"A", "\f", "B"}. The text
// after the last '\n' is a row only when it is not empty (a prompt left without its line end).
std::vector<std::string> transcript_rows(std::string_view out);

// The transcript cut into screens at every '\f', without the clear rows. The first screen
// holds what came before the first clear (usually nothing); the last is the screen left at
// the end. A screen keeps every row written since its clear, also rows that scrolled away.
std::vector<std::vector<std::string>> transcript_screens(std::string_view out);

// The rows written since the last clear_screen (all rows if there was none).
std::vector<std::string> last_screen(std::string_view out);

// A fatal error row with the two groups after " at address " shown as XXXX:XXXX, so a
// test compares the message and leaves the failing place's identification alone.
std::string with_address_masked(const std::string& row);
std::vector<std::string> with_addresses_masked(std::vector<std::string> rows);

// The fatal error row a program shows for `message` in line `line` of its `module` (8
// characters, "EVTCAST "), the address masked; line 0 for an error outside a numbered line.
std::string fatal_error_row(std::string_view message, int line, std::string_view module);
// The lines each ended by CR LF, as the printer and the data files end them.
std::string crlf_lines(std::initializer_list<std::string_view> lines);

}  // namespace suite_testing
