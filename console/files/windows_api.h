// What the Windows sources of the files and of the host share: the suite's
// UTF-8 names through the wide-character calls, and a Windows error as the
// errno value the suite's error tables and messages know.
#pragma once

#include <string>
#include <string_view>

namespace console {

std::wstring widened(std::string_view utf8);
std::string narrowed(std::wstring_view wide);

// ERROR_SHARING_VIOLATION -> EACCES, ERROR_DISK_FULL -> ENOSPC, ...; EIO for
// an error of no known kind.
int errno_of_windows_error(unsigned long error);
// The same for GetLastError().
int last_windows_errno();

}  // namespace console
