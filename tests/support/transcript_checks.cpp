/*
 * Checks rows with gtest's non-fatal assertions, so the test carries on after a mismatch.
 */
#include "tests/support/transcript_checks.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/scripted_run.h"

namespace suite_testing {

void expect_fatal_error_row(const std::string& row, std::string_view message, int line,
                            std::string_view module) {
  EXPECT_EQ(with_address_masked(row), fatal_error_row(message, line, module));
}

std::vector<std::string> rows_from(const std::vector<std::string>& rows, std::string_view first) {
  const auto found = std::find(rows.begin(), rows.end(), first);
  if (found == rows.end()) ADD_FAILURE() << "no row \"" << first << "\"";
  // Without a match both ends are equal and the result is empty, so check it before taking a row
  // by index.
  return {found, rows.end()};
}

}  // namespace suite_testing
