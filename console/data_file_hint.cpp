/*
 * Remembers the name of a data file that was not found and later turns it into one hint line on
 * standard error; the file lines of the help go to standard output instead. The name must be noted
 * before the hint is asked for, or nothing is printed. A relative name is resolved only when the
 * hint is made, against the current directory of that moment.
 */
#include "console/data_file_hint.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

namespace console {
namespace {

Text& missing_data_file() {
  static Text name;
  return name;
}

// The folder a file name is looked up in, as an absolute path ("" when the
// current directory cannot be named).
std::string folder_of(const Text& name) {
  const std::size_t slash = name.rfind('/');
  const std::string folder = slash == Text::npos ? "" : name.substr(0, slash);
  // The root needs its own case because the text before its slash is empty: "/PHASE.DAT" gives
  // "/", "/srv/log/PHASE.DAT" gives "/srv/log".
  if (name.starts_with('/')) return slash == 0 ? "/" : folder;
  char current[PATH_MAX];
  if (!::getcwd(current, sizeof current)) return "";
  return folder.empty() ? current : std::string(current) + "/" + folder;
}

bool is_regular_file(const std::string& path) {
  // stat follows symbolic links, so a link to a regular file counts; a directory or a failed stat
  // does not.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

}  // namespace

void note_missing_data_file(const Text& name) {
  // A later name replaces an earlier one, so the hint is about the last.
  missing_data_file() = name;
}

std::string missing_file_hint(std::string_view command, const std::string& name,
                              const std::string& folder, const std::string& sample_folder,
                              bool sample_exists) {
  std::string hint = std::string(command) + ": " + name + " not found in " + folder;
  if (sample_exists) hint += "; a sample is " + sample_folder + "/" + name;
  return hint + "\n";
}

void hint_missing_data_file(const char* command, const std::string& sample_folder) {
  const Text& missing = missing_data_file();
  if (missing.empty()) return;
  const std::string folder = folder_of(missing);
  if (folder.empty()) return;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, which keeps the whole name.
  const std::string name = missing.substr(missing.rfind('/') + 1);
  const bool sample_exists = is_regular_file(sample_folder + "/" + name);
  std::fputs(missing_file_hint(command, name, folder, sample_folder, sample_exists).c_str(),
             stderr);
}

void print_file_help(const Program& program, const std::string& data_folder) {
  if (program.data_file) {
    std::printf("Data file: %s, looked up in the current directory.\n", program.data_file);
    // Only a sample that is there: a build run from its tree has none installed.
    const std::string sample = data_folder + "/" + program.data_file;
    if (is_regular_file(sample)) std::printf("A sample to copy: %s\n", sample.c_str());
  }
  if (program.guide) std::printf("Guide: %s/%s\n", data_folder.c_str(), program.guide);
}

}  // namespace console
