// The Windows edition's programs, run under wine beside this build's by the
// tests that compare the two (scripts/windows --test).
#pragma once

#include <filesystem>
#include <string>

namespace suite_testing {

// The cross build's bin folder, $SUITE_WINDOWS_BIN; empty when it is not set
// (the tests skip then).
std::filesystem::path windows_bin();

// scripts/wine-run, which runs a Windows program under wine: the first word
// of such a test's command line.
std::string wine_run();

}  // namespace suite_testing
