/*
 * Checks format_using on tables of template, value and complete output. The rows follow a number
 * through the three layouts it can get: padded inside the field, grown to the right behind a '%',
 * or scientific behind a '%'. Others cover which characters count as the field, the rounding
 * through 16 digits, the literal text around the field, the errors raised, and infinities and NaN.
 */
#include "console/core/print_template.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "console/core/run_error.h"
#include "tests/support/error_number.h"

namespace console {
namespace {

struct Case {
  const char* pattern;
  Value value;
  const char* text;
};

void expect_texts(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("template [") + c.pattern + "] expected [" + c.text + "]");
    EXPECT_EQ(format_using(c.pattern, c.value), c.text);
  }
}

TEST(PrintTemplate, TheWorkedExamples) {
  // 123456789 needs 9 places where 3 + 4 are allowed, so it turns scientific. One '#' goes to the
  // sign, leaving 2 + 2 digits: 12.35, with exponent 9 - 2 = 7.
  expect_texts({
      {"###.##", Real32(12.345), " 12.35"},
      {"###.##", Real32(0.004), "  0.00"},
      {"###.##", Real32(0.006), "  0.01"},
      {"###.##", Real32(0.5), "  0.50"},
      {"###.##", Real32(-0.05), " -0.05"},
      {"###.##", Real32(-12.345), "-12.35"},
      {"###.##", Real32(999.996), "%1000.00"},
      {"###.##", Real32(-123.45), "%-123.45"},
      {"###.##", Real32(123456789), "% 12.35E+07"},
      {"##.########", Real64(14.29345678123), "14.29345678"},
      {"##.########", Real64(0.123456789), " 0.12345679"},
      {"##.########", Real64(-1.5), "-1.50000000"},
  });
}

TEST(PrintTemplate, ZeroAndTheSignOfTheUnroundedValue) {
  // The minus comes from comparing the unrounded value with zero, so -0.004 keeps it and -0.0 has
  // none. In "#.##" the sign of -0.5 uses up the only place before the point.
  expect_texts({
      {"###.##", Real32(0), "  0.00"},
      {"###.##", Real64(-0.0), "  0.00"},
      {"###.##", Real32(-0.004), " -0.00"},
      {"###.##", Real64(-0.00000001), " -0.00"},
      {"###.##", Real32(0.996), "  1.00"},
      {"#.##", Real32(-0.5), "-.50"},  // no room for the "0"
      {"#.##", Real32(0.5), "0.50"},
      {"###", Real32(0.2), "  0"},
      {"###", Real32(12.5), " 13"},
      {"###", Real32(-7), " -7"},
  });
}

// The field is rounded from the 16-digit form, never from the 7-digit one,
// and that form is itself rounded half up: two roundings, not one.
TEST(PrintTemplate, RoundsTheSixteenDigitForm) {
  // Seven digits would turn the Real32 1.005 into 1.005000 and then 1.01. The Real64 1.005 does
  // become 1.005000000000000 at 16 digits, hence 1.01. Places beyond the 16th digit are filled
  // with zeros.
  expect_texts({
      {"###.##", Real32(1.005), "  1.00"},          // held as 1.00499999523...
      {"###.##", Real64(1.005), "  1.01"},          // 1.004999999999999|89...
      {"###.##", Real64(0.995), "  1.00"},          // .9949999999999999|955...
      {"###.##", Real64(99999.995), "%100000.00"},  // 99999.99499999999|5...
      {"##.########", Real64(0.1234567849999999996), " 0.12345679"},
      {"#.#######################", Real64(1.0 / 3.0), "0.33333333333333330000000"},
  });
}

TEST(PrintTemplate, OverflowGrowsThenTurnsScientific) {
  expect_texts({
      {"###.##", Real32(1234.5), "%1234.50"},
      {"###.##", Real32(-999.999), "%-1000.00"},
      {"###.##", Real32(9999999), "%9999999.00"},   // N = I + 4
      {"###.##", Real32(-999999), "%-999999.00"},   // N = I + 4 with the sign
      {"###.##", Real32(12345678), "% 12.35E+06"},  // N = I + 5
      {"###.##", Real32(-1234567), "%-12.35E+05"},
      {"###.##", Real32(-9999999), "%-10.00E+06"},  // the rounding carries
      {"###.##", Real32(-32768), "%-32768.00"},
      {"##.########", Real64(1234567), "% 1.23456700D+06"},
      {"###.##", Real64(1e300), "% 10.00D+299"},
      {"###.##", Real64(-2.5e100), "%-25.00D+99"},
      {"###.##", Real32(3e38), "% 30.00E+37"},
      {"#", Real32(123456), "% 1E+05"},  // a single '#' still shows a digit
      {"##", Real32(1234567), "% 1E+06"},
  });
}

// Literal text is written as it stands, before and after the field, even when
// the field overflows; a '.' belongs to the field only when a '#' follows it.
TEST(PrintTemplate, TextAroundTheField) {
  // In ".##" the point is literal and the field is "##", where 0.25 rounds to no digits and shows
  // as " 0". In "#.##.##" the field ends after the first two decimals.
  expect_texts({
      {"     ###.##", Real32(1.5), "       1.50"},
      {"     ###.##", Real32(123456789), "     % 12.35E+07"},
      {"               ##.########", Real64(-1.5), "               -1.50000000"},
      {"Az ###.## deg", Real32(123.4), "Az 123.40 deg"},
      {"###.", Real32(12.3), " 12."},
      {".##", Real32(0.25), ". 0"},
      {"##.# ##", Real32(1.25), " 1.3 ##"},
      {"#.##.##", Real32(1.5), "1.50.##"},
  });
}

// The field has at most 24 digit positions.
TEST(PrintTemplate, LargestField) {
  // Both templates have exactly 24 positions, the second as 12 + 12; the point isn't counted.
  expect_texts({
      {"########################", Real64(1e22), " 10000000000000000000000"},
      {"############.############", Real64(-0.5), "          -0.500000000000"},
  });
}

TEST(PrintTemplate, Errors) {
  // The template is examined before the value, so the Text row needs a valid field to reach the
  // type mismatch. The two long templates have 25 positions, one past the limit.
  const struct {
    const char* pattern;
    Value value;
    int error;
  } cases[] = {
      {"", Real32(1), err::illegal_function_call},
      {"   ", Real32(1), err::illegal_function_call},
      {"...", Real64(1), err::illegal_function_call},
      {"#########################", Real64(1), err::illegal_function_call},
      {"#############.############", Real64(1), err::illegal_function_call},
      {"###.##", Text("1.5"), err::type_mismatch},
  };
  for (const auto& c : cases)
    EXPECT_EQ(suite_testing::error_number_of([&] { format_using(c.pattern, c.value); }), c.error)
        << c.pattern;
}

TEST(PrintTemplate, ValuesThatAreNotNumbersStaySafe) {
  // The field's width plays no part here: '%' and the name replace it, and the text on either side
  // is kept.
  expect_texts({
      {"###.##", std::numeric_limits<Real64>::infinity(), "% Inf"},
      {"###.##", -std::numeric_limits<Real32>::infinity(), "%-Inf"},
      {"x###.##x", std::numeric_limits<Real64>::quiet_NaN(), "x% NaNx"},
  });
}

}  // namespace
}  // namespace console
