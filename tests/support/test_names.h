// Names of the cases of a parameterised test, from the words that describe them.
//
//   INSTANTIATE_TEST_SUITE_P(Console, EditsTheAnswer, ::testing::ValuesIn(answer_edits()),
//                            [](const auto& info) { return test_name(info.param.what); });
#pragma once

#include <cctype>
#include <string>
#include <string_view>

namespace suite_testing {

// "Backspace at 0 deletes" -> "Backspace_at_0_deletes": letters and digits kept, the rest '_'.
inline std::string test_name(std::string_view words) {
  std::string name(words);
  for (char& c : name) {
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  }
  return name;
}

}  // namespace suite_testing
