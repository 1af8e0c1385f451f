#include "console/unix/unix_host.h"

#include <gtest/gtest.h>

namespace console {
namespace {

TEST(KnownWindowSize, ADimensionOfZeroIsTakenFromTheEnvironmentElseTheLeastTheScreenNeeds) {
  struct Case {
    WindowSize reported;
    const char* lines;
    const char* columns;
    WindowSize known;
  };
  const Case cases[] = {
      {{30, 100}, "50", "200", {30, 100}},  // a reported size holds
      {{0, 0}, nullptr, nullptr, {24, 80}}, {{0, 0}, "40", "132", {40, 132}},
      {{0, 120}, "30", "90", {30, 120}},    {{0, 0}, "", "abc", {24, 80}},  // not numbers
      {{0, 0}, "-3", "0", {24, 80}},        {{0, 0}, "25x", "80", {24, 80}},
  };
  for (const Case& c : cases) {
    const WindowSize known = known_window_size(c.reported, c.lines, c.columns);
    EXPECT_EQ(known.rows, c.known.rows) << c.reported.rows << " " << (c.lines ? c.lines : "-");
    EXPECT_EQ(known.cols, c.known.cols) << c.reported.cols << " " << (c.columns ? c.columns : "-");
  }
}

}  // namespace
}  // namespace console
