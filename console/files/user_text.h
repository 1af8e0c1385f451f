// The lines a program writes outside its screen: --help, --version, the hint
// for a missing data file and the error lines. Into a pipe or a file they go
// as their UTF-8 bytes; a Windows console is given its own characters, so
// that a folder's name shows as it is whatever the console's code page.
#pragma once

#include <cstdio>
#include <string_view>

namespace console {

// Writes `text` (UTF-8) to `stream`, standard output or standard error; a
// failure shows in the stream's error state.
void write_user_text(std::FILE* stream, std::string_view text);

}  // namespace console
