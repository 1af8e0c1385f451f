#include "console/files/paths.h"

namespace console {

std::string directory_prefix(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string base_name(const std::string& path) {
  return path.substr(directory_prefix(path).size());
}

std::string directory_of(const std::string& path) {
  const std::string prefix = directory_prefix(path);
  if (prefix.empty()) return ".";
  return prefix.size() == 1 ? prefix : prefix.substr(0, prefix.size() - 1);
}

}  // namespace console
