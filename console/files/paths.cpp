#include "console/files/paths.h"

#include <string_view>

namespace console {
namespace {

// Windows takes either slash, and a drive letter's colon ends a prefix too
// ("C:NAME" is NAME in drive C's current folder).
#ifdef _WIN32
constexpr const char* separators = "/\\:";
constexpr char slash = '\\';
#else
constexpr const char* separators = "/";
constexpr char slash = '/';
#endif

// A prefix that names a folder only with its last character: the root ("/",
// "C:\") and a drive's current folder ("C:").
bool is_root_prefix(const std::string& prefix) {
#ifdef _WIN32
  if (prefix.back() == ':' || (prefix.size() == 3 && prefix[1] == ':')) return true;
#endif
  return prefix.size() == 1;
}

}  // namespace

std::string directory_prefix(const std::string& path) {
  const std::size_t slash = path.find_last_of(separators);
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_name(const std::string& path) {
  return path.substr(directory_prefix(path).size());
}

std::string directory_of(const std::string& path) {
  const std::string prefix = directory_prefix(path);
  if (prefix.empty()) return ".";
  return is_root_prefix(prefix) ? prefix : prefix.substr(0, prefix.size() - 1);
}

bool is_separator(char c) {
  return c != ':' && std::string_view(separators).find(c) != std::string_view::npos;
}

bool is_absolute(const std::string& path) {
#ifdef _WIN32
  if (path.size() >= 3 && path[1] == ':' && (path[2] == '\\' || path[2] == '/')) return true;
  if (path.starts_with('\\')) return true;
#endif
  return path.starts_with('/');
}

std::string path_in(const std::string& folder, const std::string& name) {
  return folder + slash + name;
}

}  // namespace console
