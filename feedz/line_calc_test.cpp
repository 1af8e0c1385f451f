/*
 * Checks the six line calculations without the console screens, from tables of two inputs and an
 * expected outcome. The calculations share one signature, so a single loop can call any of them
 * through a function pointer. The three tables cover results to a number of significant digits,
 * exact Real32 values, and the error number raised when a logarithm or a store fails.
 */
#include "feedz/line_calc.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "console/core/run_error.h"
#include "tests/support/error_number.h"

namespace feedz {
namespace {

using Operation = Real32 (*)(Real32, Real32);

// A result known to the significant digits of its text.
struct ShownCase {
  const char* name;
  Operation operation;
  // In the callee's own order: the wanted impedance comes first in the four dimension solves, the
  // spacing or outer ID in the two impedance ones.
  Real32 first, second;
  const char* shown;
  int digits;
};

// %g drops trailing zeros, so an expected text must not end in padding zeros after the point.
std::string with_digits(Real32 value, int digits) {
  char text[32];
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return text;
}

TEST(LineCalc, GivesTheResultsToTheirShownDigits) {
  // The last case has exponent log10(2) + 10550/276, about 38.526, just below Real32's limit near
  // 38.532. Rounding so large an exponent shifts the result by millionths of its value, hence five
  // digits.
  const ShownCase cases[] = {
      {"parallel Z, S 1 d 0.1", parallel_impedance, 1, 0.1f, "359.0843", 7},
      {"parallel Z, S 2 d 0.1", parallel_impedance, 2, 0.1f, "442.1686", 7},
      {"parallel Z, d above 2S", parallel_impedance, 0.25f, 1, "-83.08428", 7},
      {"parallel d, Z 300 S 1", parallel_diameter, 300, 1, "0.1637093", 7},
      {"parallel S, Z 300 d 0.1", parallel_spacing, 300, 0.1f, "0.6108387", 7},
      {"coax Z, D 0.285 d 0.081", coax_impedance, 0.285f, 0.081f, "75.39765", 7},
      {"coax d, Z 50 D 0.5", coax_inner_diameter, 50, 0.5f, "0.2170957", 7},
      {"coax D, Z 50 d 0.2", coax_outer_diameter, 50, 0.2f, "0.4606264", 7},
      {"parallel d, Z -10550: near the top of Real32", parallel_diameter, -10550, 1, "3.3548e+38",
       5},
  };
  for (const ShownCase& c : cases)
    EXPECT_EQ(with_digits(c.operation(c.first, c.second), c.digits), c.shown) << c.name;
}

// One unit in the last place tells a rounded intermediate from an unrounded one.
TEST(LineCalc, GivesExactlyTheValueOfItsRoundedSteps) {
  // With Z 0 and S 3, log10(6) is rounded to Real32 before the antilog, which gives 6.0000005 and
  // not 6. Keeping that step in double would break the case.
  const struct {
    const char* name;
    Operation operation;
    Real32 first, second;
    Real32 exact;
  } cases[] = {
      {"parallel Z, 2S equals d", parallel_impedance, 0.5f, 1, 0.0f},
      {"parallel d, Z 0 S 1", parallel_diameter, 0, 1, 2.0f},
      {"parallel d, Z 0 S 3", parallel_diameter, 0, 3, 6.0000005f},
      {"parallel S, Z 0 d 0.5", parallel_spacing, 0, 0.5f, 0.24999999f},
      {"parallel d, Z 20000: silent underflow", parallel_diameter, 20000, 1, 0.0f},
  };
  for (const auto& c : cases) EXPECT_EQ(c.operation(c.first, c.second), c.exact) << c.name;
}

TEST(LineCalc, EndsWithTheErrorOfTheFirstFailingStep) {
  // Z -10560 gives an exponent near 38.56, which double holds but Real32 cannot, so the store
  // overflows. Z 1e6 gives about 7246, beyond double as well.
  const struct {
    const char* name;
    Operation operation;
    Real32 first, second;
    int error;
  } cases[] = {
      {"parallel Z, S 0", parallel_impedance, 0, 0.1f, console::err::illegal_function_call},
      {"parallel Z, S 0 before d -1", parallel_impedance, 0, -1,
       console::err::illegal_function_call},
      {"parallel Z, d 0", parallel_impedance, 1, 0, console::err::illegal_function_call},
      {"parallel d, S negative", parallel_diameter, 300, -1, console::err::illegal_function_call},
      {"parallel S, d 0", parallel_spacing, 300, 0, console::err::illegal_function_call},
      {"coax Z, d -1", coax_impedance, 1, -1, console::err::illegal_function_call},
      {"coax d, D 0", coax_inner_diameter, 50, 0, console::err::illegal_function_call},
      {"coax D, d 0", coax_outer_diameter, 50, 0, console::err::illegal_function_call},
      {"parallel d, Z -10560", parallel_diameter, -10560, 1, console::err::overflow},
      {"parallel S, large Z", parallel_spacing, 11000, 1, console::err::overflow},
      {"coax d, strongly negative Z", coax_inner_diameter, -5400, 1, console::err::overflow},
      {"coax D, large Z beyond double", coax_outer_diameter, 1e6f, 1, console::err::overflow},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suite_testing::error_number_of([&] { c.operation(c.first, c.second); }), c.error)
        << c.name;
}

}  // namespace
}  // namespace feedz
