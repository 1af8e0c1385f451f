// The decimal digits of a number, rounded half up, which the number text and
// the print templates both build on. Internal to the console library.
#pragma once

#include <array>

#include "console/core/types.h"

namespace console {

// A non-negative decimal: value = 0.d1 d2 ... d(count) x 10^point. The digits
// past count are zeros; count 0 is the value zero.
struct DecimalDigits {
  static constexpr int capacity = 16;
  std::array<char, capacity> digit{};  // '0' to '9'
  int count = 0;
  int point = 0;

  // The i-th digit (0-based), '0' outside the digits held.
  char at(int i) const { return i >= 0 && i < count ? digit[i] : '0'; }
};

// The magnitude of a finite value to 16 significant digits, rounded half up
// on its exact binary value.
DecimalDigits sixteen_digits(double value);

// Keeps the first `keep` digits, rounding half up on the first dropped one; a
// carry out of the top gives "1" one place higher. With keep 0 the number
// becomes one unit of its leading place or zero, below that always zero.
void round_half_up(DecimalDigits& number, int keep);

// "E+07", "D-100": the letter, the sign, at least two digits.
void append_exponent(Text& text, char letter, int exponent);

// What an infinity or not-a-number shows, should one ever get this far: the
// checked arithmetic stops them with "Overflow" before they are printed.
Text non_finite_text(double value);

}  // namespace console
