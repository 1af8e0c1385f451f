// What a test expects of a transcript's rows (scripted_run.h reads them), failing the test
// where they differ.
//
//   expect_fatal_error_row(rows.back(), "Division by zero", 100, "TIMEKIT ");
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace suite_testing {

// Expects `row` to be fatal_error_row(message, line, module) with some address.
void expect_fatal_error_row(const std::string& row, std::string_view message, int line,
                            std::string_view module);

// The rows from the first one equal to `first` to the end; fails the test when none is.
std::vector<std::string> rows_from(const std::vector<std::string>& rows, std::string_view first);

}  // namespace suite_testing
