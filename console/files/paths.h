// The parts of a path name, one way for every file the suite writes. On
// Windows a backslash is a slash too, and a drive letter ("C:") a prefix.
#pragma once

#include <string>

namespace console {

// The directory part with its final slash, or "" for a bare name.
std::string directory_prefix(const std::string& path);
// The name after the last slash.
std::string base_name(const std::string& path);
// The directory a path's file is in: "." for a bare name, "/" at the root.
std::string directory_of(const std::string& path);
// Whether `c` separates folders on this host: '/', and '\\' on Windows.
bool is_separator(char c);
// Whether the path starts at a root: /x, and on Windows C:\x and \x too.
bool is_absolute(const std::string& path);
// `name` in `folder`, joined with the host's own slash ('\\' on Windows).
std::string path_in(const std::string& folder, const std::string& name);

}  // namespace console
