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

}  // namespace console
