// The figures a test measures (bytes drawn, delays), printed for the log and recorded as
// properties of the test.
//
//   report_figure("echo_bytes_median", median(bytes));
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace suite_testing {

inline void report_figure(const std::string& name, double value) {
  std::cout << "[figure] " << name << " = " << value << std::endl;
  testing::Test::RecordProperty(name, std::to_string(value));
}

inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace suite_testing
