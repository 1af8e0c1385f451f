// What the tear-off tests of the two editions share (tear_off_test.cpp, and
// lptpdf_windows_test.cpp, which runs the .exe under wine): a printer file
// long enough to be caught while it is converted, and a tear-off started in
// the background and watched.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

class TearOffRuns : public testing::Test {
 protected:
  using Lines = std::vector<std::string>;

  // `command` starts lptpdf, whose PDF's temporary starts with
  // `temporary_prefix` (".LPT1.pdf.").
  TearOffRuns(Lines command, std::string printer_file, std::string temporary_prefix)
      : printer_file_(std::move(printer_file)),
        command_(std::move(command)),
        temporary_prefix_(std::move(temporary_prefix)) {}

  void write_long_printer_file() {
    for (int line = 0; printed.size() < (2u << 20); ++line)
      printed += "MA1:  165          ORBIT #:   " + std::to_string(line) + "\r\n";
    dir.write_file(printer_file_, printed);
  }

  // A run started in the background, its standard output (the PDF's name) to
  // /dev/null.
  std::unique_ptr<suite_testing::ChildProcess> start(const Lines& args = {"--tear-off"}) {
    Lines argv = command_;
    argv.insert(argv.end(), args.begin(), args.end());
    return std::make_unique<suite_testing::ChildProcess>(
        argv, dir.path(), suite_testing::environment_with({}), [] {
          const int null = ::open("/dev/null", O_WRONLY);
          ::dup2(null, STDOUT_FILENO);
        });
  }

  // Waits until the run is converting (its PDF's temporary exists); false
  // when it ended first.
  bool wait_converting(suite_testing::ChildProcess& run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!converting() && !run.try_reap() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return converting() && !run.ended();
  }

  static int wait_end(suite_testing::ChildProcess& run) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!run.try_reap() && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(run.ended());
    return run.status();
  }

  suite_testing::TempDir dir;
  std::string printed;

 private:
  bool converting() const {
    for (const std::string& name : dir.entries())
      if (name.starts_with(temporary_prefix_)) return true;
    return false;
  }

  const std::string printer_file_;
  const Lines command_;
  const std::string temporary_prefix_;
};
