#include "console/files/data_file_hint.h"

#include <cstdio>

#include "console/files/data_file_access.h"
#include "console/files/paths.h"
#include "console/files/user_text.h"

namespace console {
namespace {

// The folder a file name is looked up in, as an absolute path where the
// current folder can be named (not where it is deeper than the longest path,
// or gone): else as the name gives it, "" for the current folder itself.
std::string absolute_folder_of(const std::string& name) {
  const std::string folder = directory_of(name);
  if (is_absolute(name)) return folder;
  const std::string current = current_folder();
  if (current.empty()) return folder == "." ? "" : folder;
  return folder == "." ? current : path_in(current, folder);
}

// The length of the UTF-8 sequence at `at` that stands for a printable
// character, or 0: a C1 control (U+0080 to U+009F) counts as none.
std::size_t printable_sequence(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned lead = byte(at);
  if (lead >= 0x20 && lead < 0x7F) return 1;
  // C0 and C1 could only begin overlong forms, so leads start at C2. A lead of F5 or more lands in
  // the 3 branch and is refused below.
  const std::size_t length = lead >= 0xF0 && lead < 0xF5 ? 4
                             : lead >= 0xE0              ? 3
                             : lead >= 0xC2              ? 2
                                                         : 0;
  if (length == 0 || lead >= 0xF5 || at + length > text.size()) return 0;
  for (std::size_t i = at + 1; i < at + length; ++i)
    if ((byte(i) & 0xC0) != 0x80) return 0;
  const bool c1_control = lead == 0xC2 && byte(at + 1) < 0xA0;
  return c1_control ? 0 : length;
}

}  // namespace

std::string shown_escaped(std::string_view text) {
  std::string shown;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = printable_sequence(text, at);
    if (length > 0 && (text[at] != '\\' || is_separator('\\'))) {
      shown.append(text.substr(at, length));
      at += length;
      continue;
    }
    // Bytes are escaped singly and the scan resumes at the next one, so C2 85 comes out as
    // \xC2\x85.
    char escaped[8];
    std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[at]));
    shown += text[at] == '\\' ? "\\\\" : escaped;
    ++at;
  }
  return shown;
}

std::string missing_file_hint(std::string_view command, const std::string& name,
                              const std::string& folder, const std::string& sample_folder,
                              bool sample_exists) {
  const std::string where =
      folder.empty() ? "the current folder, which could not be named" : shown_escaped(folder);
  std::string hint = std::string(command) + ": " + shown_escaped(name) + " not found in " + where;
  if (sample_exists) hint += "; a sample is " + shown_escaped(path_in(sample_folder, name));
  return hint + "\n";
}

void hint_missing_data_file(std::string_view command, const std::string& missing,
                            const std::string& sample_folder) {
  const std::string folder = absolute_folder_of(missing);
  const std::string name = base_name(missing);
  const bool sample_exists = is_regular_file(path_in(sample_folder, name));
  write_user_text(stderr, missing_file_hint(command, name, folder, sample_folder, sample_exists));
}

}  // namespace console
