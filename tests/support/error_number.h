// The fatal error a call of the console or of a calculation ends with, for the unit tests.
//
//   EXPECT_EQ(error_number_of([] { ma_unit_time(0); }), console::err::division_by_zero);
#pragma once

#include <gtest/gtest.h>

#include "console/core/run_error.h"

namespace suite_testing {

// The number of the fatal error `body` ends with, or 0 when it returns. An ending that is
// not an error (the normal end, the break) fails the test and gives -1.
template <class Body>
int error_number_of(Body&& body) {
  try {
    body();
  } catch (const console::ProgramEnding& ending) {
    if (ending.kind == console::ProgramEnding::Kind::error) return ending.error_number;
    ADD_FAILURE() << "ended without an error";
    return -1;
  }
  return 0;
}

}  // namespace suite_testing
