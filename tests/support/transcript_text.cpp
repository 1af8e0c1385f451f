// The transcript read as rows: the half of scripted_run.h that needs no child process, so
// the Windows build's tests have it too.
#include <algorithm>
#include <regex>

#include "tests/support/scripted_run.h"

namespace suite_testing {

std::vector<std::string> transcript_rows(std::string_view out) {
  std::vector<std::string> rows;
  std::string row;
  for (const char c : out) {
    if (c == '\n') {
      rows.push_back(std::move(row));
      // A moved-from string holds an unspecified value; the clear makes the next row start empty.
      row.clear();
    } else if (c == '\f') {
      // A clear in mid-row ends that row first, but adds no blank one: "AB\fC" gives AB,
      // kClearRow, C.
      if (!row.empty()) rows.push_back(std::move(row));
      row.clear();
      rows.push_back(kClearRow);
    } else {
      row.push_back(c);
    }
  }
  // Text after the last line feed still counts as a row; a final line feed adds no empty one.
  if (!row.empty()) rows.push_back(std::move(row));
  return rows;
}

std::vector<std::vector<std::string>> transcript_screens(std::string_view out) {
  // One screen exists from the start, so back() is valid here and in last_screen even for empty
  // output.
  std::vector<std::vector<std::string>> screens(1);
  for (auto& row : transcript_rows(out)) {
    if (row == kClearRow) {
      screens.emplace_back();
    } else {
      screens.back().push_back(std::move(row));
    }
  }
  return screens;
}

std::vector<std::string> last_screen(std::string_view out) {
  return transcript_screens(out).back();
}

std::string with_address_masked(const std::string& row) {
  // Matches upper-case hex at the row's end only; other rows come back unchanged.
  static const std::regex address(" at address [0-9A-F]{4}:[0-9A-F]{4}$");
  return std::regex_replace(row, address, " at address XXXX:XXXX");
}

std::vector<std::string> with_addresses_masked(std::vector<std::string> rows) {
  for (std::string& row : rows) row = with_address_masked(row);
  return rows;
}

std::string fatal_error_row(std::string_view message, int line, std::string_view module) {
  std::string row(message);
  row += " in ";
  if (line != 0) row += "line " + std::to_string(line) + " of ";
  row.append("module ").append(module).append(" at address XXXX:XXXX");
  return row;
}

std::string crlf_lines(std::initializer_list<std::string_view> lines) {
  std::string bytes;
  for (std::string_view line : lines) bytes.append(line).append("\r\n");
  return bytes;
}

}  // namespace suite_testing
