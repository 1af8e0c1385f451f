// What the screens cannot say on a first run: where the installed sample of a
// missing data file is, told on standard error after the ending, and the data
// file and guide named by --help. The Unix host's start gives the installed
// data folder.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace console {

// Remembers a data file that an open for input did not find; the program
// ends with "File not found" right after.
void note_missing_data_file(const Text& name);

// After the ending: when a data file was missing, one line on standard error
// that names it, the folder it was looked for in and the sample to copy.
void hint_missing_data_file(const char* command, const std::string& sample_folder);

// The lines --help adds about the program's data file and guide.
void print_file_help(const Program& program, const std::string& data_folder);

// The hint line (with its '\n') for the file `name` missing in `folder`; the
// sample of that name in `sample_folder` is named only where it exists.
std::string missing_file_hint(std::string_view command, const std::string& name,
                              const std::string& folder, const std::string& sample_folder,
                              bool sample_exists);

}  // namespace console
