// An answer edited key by key, typed after "Name? " as a terminal sends the keys: the tests
// that type it on the fake host and those that type it on a pseudo-terminal read the same
// cases.
//
//   const AnswerEdit edit{"Del", {"abcd", key::home, key::right, key::del},
//                         {"Name? acd"}, {1, 8}, "acd"};
#pragma once

#include <cstddef>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/emulated_screen.h"

namespace suite_testing {

// Keys as a terminal sends them.
namespace key {
inline const std::string enter = "\r";
inline const std::string left = "\x1b[D";
inline const std::string right = "\x1b[C";
inline const std::string up = "\x1b[A";
inline const std::string home = "\x1b[H";
inline const std::string ins = "\x1b[2~";
inline const std::string del = "\x1b[3~";
inline const std::string ctrl_left = "\x1b[1;5D";
inline const std::string ctrl_right = "\x1b[1;5C";
inline const std::string ctrl_end = "\x1b[1;5F";
inline const std::string backspace = "\x7f";
inline const std::string ctrl_c = "\x03";
inline const std::string esc = "\x1b";
}  // namespace key

struct AnswerEdit {
  const char* what;
  std::vector<std::string> keys;  // each sent once the one before has been drawn
  std::vector<std::string> rows;  // the screen before Enter
  CursorPos cursor;
  std::string answer;  // as the program reads it
  int beeps = 0;
};

// Test names show what the case edits, not the struct's bytes.
inline void PrintTo(const AnswerEdit& edit, std::ostream* os) {
  *os << edit.what;
}

// `top` followed by empty rows: a whole screen of `count` rows, to compare in one go.
inline std::vector<std::string> whole_screen(std::vector<std::string> top, int count) {
  top.resize(static_cast<std::size_t>(count));
  return top;
}

inline std::string repeated(char c, int count) {
  return std::string(static_cast<std::size_t>(count), c);
}

}  // namespace suite_testing
