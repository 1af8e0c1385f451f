// A fresh working folder for one test, removed with everything in it when the test ends.
//
//   TempDir dir;
//   dir.write_file("EVTCAST.DAT", "-1.5,\"AOS\",10,...\r\n");   // bytes as given, CR LF kept
//   run_program("evtcast", keys, dir.path());
//   EXPECT_EQ(dir.read_file("EVTCAST.DAT"), expected);
//   EXPECT_EQ(dir.entries(), (std::vector<std::string>{"EVTCAST.DAT", "LPT1"}));
//
// The console's printer and data files work on names in the current directory, so a unit
// test of them makes the folder current while it lives:
//
//   TempDir dir{kMadeCurrent};
//   open_output(1, "PHASE.DAT");
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace suite_testing {

struct MadeCurrent {};
inline constexpr MadeCurrent kMadeCurrent;

class TempDir {
 public:
  TempDir();  // a new folder /tmp/suite-XXXXXX (suite-<process>-<n> in Windows's temporary folder)
  // The same, and the current directory until it is removed.
  explicit TempDir(MadeCurrent);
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
  // Copies the sample data files of the source folder (samples/) into the folder.
  void copy_samples() const;
  // The names in the folder (or in `folder` inside it), sorted: shows a left-over temporary
  // file.
  std::vector<std::string> entries(std::string_view folder = "") const;

 private:
  std::filesystem::path path_;
  std::filesystem::path previous_;  // the current directory to go back to, if it was made one
};

}  // namespace suite_testing
