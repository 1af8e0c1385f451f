/*
 * Gives a test a new folder of its own and deletes it with its contents when the object goes. The
 * constructor may also make it the current directory, in which case the destructor first goes back
 * to the previous one. The file helpers throw on failure, while the destructor ignores errors so
 * that cleanup cannot end the test.
 */
#include "tests/support/temp_dir.h"

#include <stdlib.h>
#ifdef _WIN32
#include <process.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace suite_testing {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
// Windows's C library has no mkdtemp: a name of this process's own, taken where no folder is.
fs::path new_folder() {
  static unsigned made = 0;
  const fs::path base = fs::temp_directory_path();
  for (;;) {
    fs::path folder = base / ("suite-" + std::to_string(_getpid()) + "-" + std::to_string(++made));
    // create_directory returns false for a folder that already exists, so the loop tries the next
    // number; other errors throw.
    if (fs::create_directory(folder)) return folder;
  }
}
#else
fs::path new_folder() {
  std::string pattern = "/tmp/suite-XXXXXX";
  // mkdtemp replaces the X characters in place, so pattern then holds the real name.
  if (::mkdtemp(pattern.data()) == nullptr) {
    throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  }
  return pattern;
}
#endif

}  // namespace

TempDir::TempDir() : path_(new_folder()) {}

// Delegating first means the destructor runs even if changing directory throws, so the new folder
// is still removed.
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
  // Flushing here brings out errors such as a full disk, which the stream's destructor would
  // swallow.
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
  // symlink_status does not follow links, so a dangling link counts as existing.
  return fs::exists(fs::symlink_status(file(name), ignored));
}

std::vector<std::string> TempDir::entries(std::string_view folder) const {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(path_ / folder)) {
    names.push_back(entry.path().filename().string());
  }
  // Directory iteration has no fixed order; sorting lets tests compare whole lists.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace suite_testing
