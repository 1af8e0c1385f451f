#include "tests/support/temp_dir.h"

#include <stdlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace suite_testing {

namespace fs = std::filesystem;

TempDir::TempDir() {
  std::string pattern = "/tmp/suite-XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  path_ = pattern;
}

TempDir::TempDir(MadeCurrent) : TempDir() {
  previous_ = fs::current_path();
  fs::current_path(path_);
}

TempDir::~TempDir() {
  std::error_code ignored;
  if (!previous_.empty()) fs::current_path(previous_, ignored);
  // A test may have taken the write permission away to provoke an error.
  fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ignored);
  fs::remove_all(path_, ignored);
}

void TempDir::write_file(std::string_view name, std::string_view bytes) const {
  std::ofstream stream(file(name), std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!stream.flush()) throw std::runtime_error("cannot write " + file(name).string());
}

std::string TempDir::read_file(std::string_view name) const {
  std::ifstream stream(file(name), std::ios::binary);
  if (!stream) throw std::runtime_error("cannot read " + file(name).string());
  return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void TempDir::copy_samples() const {
  for (const auto& sample : fs::directory_iterator(suite_source() / "samples"))
    fs::copy(sample.path(), path_ / sample.path().filename());
}

bool TempDir::exists(std::string_view name) const {
  std::error_code ignored;
  return fs::exists(fs::symlink_status(file(name), ignored));
}

std::vector<std::string> TempDir::entries(std::string_view folder) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_ / folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace suite_testing
