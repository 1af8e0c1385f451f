#include "console/files/data_file_hint.h"

#include <cstdio>

#include "console/files/data_file_access.h"
#include "console/files/paths.h"

namespace console {
namespace {

// The folder a file name is looked up in, as an absolute path ("" when the
// current directory cannot be named).
std::string absolute_folder_of(const std::string& name) {
  const std::string folder = directory_of(name);
  if (is_absolute(name)) return folder;
  const std::string current = current_folder();
  if (current.empty()) return "";
  return folder == "." ? current : path_in(current, folder);
}

}  // namespace

std::string missing_file_hint(std::string_view command, const std::string& name,
                              const std::string& folder, const std::string& sample_folder,
                              bool sample_exists) {
  std::string hint = std::string(command) + ": " + name + " not found in " + folder;
  if (sample_exists) hint += "; a sample is " + path_in(sample_folder, name);
  return hint + "\n";
}

void hint_missing_data_file(std::string_view command, const std::string& missing,
                            const std::string& sample_folder) {
  const std::string folder = absolute_folder_of(missing);
  if (folder.empty()) return;
  const std::string name = base_name(missing);
  const bool sample_exists = is_regular_file(path_in(sample_folder, name));
  std::fputs(missing_file_hint(command, name, folder, sample_folder, sample_exists).c_str(),
             stderr);
}

}  // namespace console
