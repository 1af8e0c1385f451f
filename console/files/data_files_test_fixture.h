// The fixture of the data files' tests: one run's open files, as a session holds them, and a
// fresh current folder for each test.
#pragma once

#include <gtest/gtest.h>

#include "console/files/data_files.h"
#include "tests/support/temp_dir.h"

namespace console {
namespace {

FileEvents no_events;
DataFiles files{no_events};

class SeqFileTest : public ::testing::Test {
 protected:
  void TearDown() override { files.abandon_all(); }
  suite_testing::TempDir dir_{suite_testing::kMadeCurrent};
};

}  // namespace
}  // namespace console
