// What the console may send to a terminal, for the tests that read a session's raw bytes.
//
//   EXPECT_EQ(foreign_control(term.raw_output()), "");
#pragma once

#include <string>

namespace suite_testing {

// The first thing in what reached the terminal that the console does not send itself, with
// where it stands, or "": ESC starts only the console's own sequences (cursor moves, clear,
// erase of a row, scroll region, automatic wrap); CR, LF, BEL and BS are the only other
// control bytes; the text is UTF-8 without C1 controls.
std::string foreign_control(const std::string& raw);

}  // namespace suite_testing
