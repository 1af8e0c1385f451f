/*
 * Finds one program's key script in a text file and decodes it into the bytes to type.
 * key_script() reads the file anew at each call, splits each line at its bars, compares the
 * trimmed first two fields, and only for the match decodes the quoted steps of the other two. The
 * fields are views into the current line, so they must be used before the next one is read.
 */
#include "tests/support/key_scripts.h"

#include <fstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace suite_testing {
namespace {

// Only spaces are trimmed; a tab stays part of the name.
std::string trimmed(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return "";
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// The text of one step between its quotes, with \r, \\ and \xHH read.
std::string unescaped(std::string_view text) {
  std::string keys;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash that ends the text stands for itself.
    if (text[i] != '\\' || i + 1 == text.size()) {
      keys += text[i];
    } else if (text[i + 1] == 'r') {
      keys += '\r';
      ++i;
    } else if (text[i + 1] == 'x' && i + 3 < text.size()) {
      keys += static_cast<char>(std::stoi(std::string(text.substr(i + 2, 2)), nullptr, 16));
      // With the loop's own step this passes all four characters: \x1b at index 0 continues at 4.
      i += 3;
    } else {
      keys += text[i + 1];
      ++i;
    }
  }
  return keys;
}

// The quoted steps of one field: "1\r" "2000\r".
std::vector<std::string> steps_of(std::string_view field, const std::string& line) {
  std::vector<std::string> steps;
  for (std::size_t at = field.find_first_not_of(' '); at != std::string_view::npos;
       at = field.find_first_not_of(' ', at)) {
    // The next quote closes the step even after a backslash, so a quote among the keys is written
    // \x22.
    const std::size_t close = field.find('"', at + 1);
    if (field[at] != '"' || close == std::string_view::npos)
      throw std::runtime_error("tests/key_scripts.txt: unquoted step in: " + line);
    steps.push_back(unescaped(field.substr(at + 1, close - at - 1)));
    at = close + 1;
  }
  return steps;
}

// A line's four fields, split at its bars: program, script, steps, finish.
std::vector<std::string_view> fields_of(std::string_view line) {
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    // Bars split before quotes are looked at, so a bar among the keys is written \x7c.
    const std::size_t bar = line.find('|', start);
    fields.push_back(line.substr(start, bar == std::string_view::npos ? bar : bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

}  // namespace

std::string KeyScript::whole_run() const {
  std::string keys;
  for (const std::string& step : steps) keys += step;
  for (const std::string& step : finish) keys += step;
  return keys;
}

KeyScript key_script(std::string_view program, std::string_view name) {
  std::ifstream file(suite_source() / "tests/key_scripts.txt");
  if (!file) throw std::runtime_error("cannot read tests/key_scripts.txt");
  for (std::string line; std::getline(file, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::vector<std::string_view> fields = fields_of(line);
    // Checked before the names, so a malformed line above the wanted script also throws.
    if (fields.size() != 4)
      throw std::runtime_error("tests/key_scripts.txt: not four fields in: " + line);
    if (trimmed(fields[0]) == program && trimmed(fields[1]) == name)
      return {steps_of(fields[2], line), steps_of(fields[3], line)};
  }
  throw std::runtime_error("tests/key_scripts.txt has no script \"" + std::string(name) +
                           "\" for " + std::string(program));
}

}  // namespace suite_testing
