// What the screens cannot say on a first run: where the installed sample of a
// missing data file is, told on standard error after the ending.
#pragma once

#include <string>
#include <string_view>

namespace console {

// After the ending: the data file `missing` was not found, so one line on
// standard error names it, the folder it was looked for in and the sample to
// copy.
void hint_missing_data_file(std::string_view command, const std::string& missing,
                            const std::string& sample_folder);

// The hint line (with its '\n') for the file `name` missing in `folder` (""
// for a current folder that could not be named); the sample of that name in
// `sample_folder` is named only where it exists.
std::string missing_file_hint(std::string_view command, const std::string& name,
                              const std::string& folder, const std::string& sample_folder,
                              bool sample_exists);

// Text from outside (a folder's name, an argument) as it may reach a
// terminal: a control character, a byte that is no UTF-8 and a backslash are
// shown as escapes ("\x1B", "\\"), so no name can send the terminal a command.
// On Windows the backslash separates folders and is shown as it is.
std::string shown_escaped(std::string_view text);

// Whether `path` names a regular file (or a link to one).
bool is_regular_file(const std::string& path);

}  // namespace console
