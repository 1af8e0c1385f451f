// A fresh working folder for one test, removed with everything in it when the test ends.
//
//   TempDir dir;
//   dir.write_file("EVTCAST.DAT", "-1.5,\"AOS\",10,...\r\n");   // bytes as given, CR LF kept
//   run_program("evtcast", keys, dir.path());
//   EXPECT_EQ(dir.read_file("EVTCAST.DAT"), expected);
//   EXPECT_EQ(dir.entries(), (std::vector<std::string>{"EVTCAST.DAT", "LPT1"}));
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace suite_testing {

class TempDir {
 public:
  TempDir();  // a new folder /tmp/suite-XXXXXX
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir();

  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(std::string_view name) const { return path_ / name; }

  // Writes `bytes` exactly (binary), replacing the file.
  void write_file(std::string_view name, std::string_view bytes) const;
  // The file's bytes; throws std::runtime_error when it cannot be read.
  std::string read_file(std::string_view name) const;
  bool exists(std::string_view name) const;
  // The names in the folder, sorted: shows a left-over temporary file.
  std::vector<std::string> entries() const;

 private:
  std::filesystem::path path_;
};

}  // namespace suite_testing
