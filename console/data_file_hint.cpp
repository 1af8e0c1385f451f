#include "console/data_file_hint.h"

#include <cstdio>
#include <system_error>

namespace console {
namespace {

Text& missing_data_file() {
  static Text name;
  return name;
}

}  // namespace

void note_missing_data_file(const Text& name) {
  missing_data_file() = name;
}

std::string missing_file_hint(std::string_view command, const std::filesystem::path& missing,
                              const std::filesystem::path& sample_folder, bool sample_exists) {
  const std::string file = missing.filename().string();
  std::string hint =
      std::string(command) + ": " + file + " not found in " + missing.parent_path().string();
  if (sample_exists) hint += "; a sample is " + (sample_folder / file).string();
  return hint + "\n";
}

void hint_missing_data_file(const char* command, const std::filesystem::path& sample_folder) {
  if (missing_data_file().empty()) return;
  std::error_code error;
  const std::filesystem::path missing = std::filesystem::absolute(missing_data_file(), error);
  if (error) return;
  const bool sample_exists =
      std::filesystem::is_regular_file(sample_folder / missing.filename(), error);
  std::fputs(missing_file_hint(command, missing, sample_folder, sample_exists).c_str(), stderr);
}

void print_file_help(const Program& program, const std::filesystem::path& data_folder) {
  if (program.data_file)
    std::printf("Data file: %s in the current directory; a sample to copy is %s\n",
                program.data_file, (data_folder / program.data_file).c_str());
  if (program.guide) std::printf("Guide: %s\n", (data_folder / program.guide).c_str());
}

}  // namespace console
