#include "console/core/number_text.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "console/core/decimal_digits.h"
#include "console/core/run_error.h"

namespace console {

namespace {

// ---- Exact digits -----------------------------------------------------------

// 767 significant digits hold the full expansion of every double.
constexpr int exact_precision = 766;

// One unit more in the place of the last digit held, carrying leftwards.
void add_unit_to_last(DecimalDigits& number) {
  int i = number.count - 1;
  while (i >= 0 && number.digit[i] == '9') --i;
  if (i < 0) {
    number.digit[0] = '1';
    number.count = 1;
    ++number.point;
    return;
  }
  ++number.digit[i];
  number.count = i + 1;  // the nines that carried are now trailing zeros
}

// The scientific digits of `magnitude` with `precision` digits after the
// first, rounded to nearest. The point is overwritten by the first digit so
// that the digits lie together; returns them with the decimal exponent.
// printf's "%.*e" rounds exactly (the C library of every build does, the
// page's too, whose C++ library lacks the floating-point to_chars), and the
// programs never leave the C locale, so the point is always '.'.
std::string_view scientific_digits(char* buffer, std::size_t size, double magnitude, int precision,
                                   int& exponent) {
  const int length = std::snprintf(buffer, size, "%.*e", precision, magnitude);
  char* end = buffer + length;
  const char* e = std::find(buffer, end, 'e');
  std::from_chars(e + 2, end, exponent);  // the printed exponent always has a sign
  if (e[1] == '-') exponent = -exponent;
  buffer[1] = buffer[0];
  return {buffer + 1, static_cast<std::size_t>(e - buffer - 1)};
}

// Whether the digits after the first 16 of a rounded print decide the half-up
// rounding of the exact value. A print rounded to nearest is within half a
// unit of its last place of the exact value, so only a tail of "5" and zeros
// leaves open whether the exact value lies below the half-way point.
bool tail_decides(std::string_view tail, int precision) {
  return precision == exact_precision || tail[0] != '5' ||
         tail.find_first_not_of('0', 1) != std::string_view::npos;
}

// ---- Number text ------------------------------------------------------------

void drop_trailing_zeros(DecimalDigits& number) {
  while (number.count > 0 && number.digit[number.count - 1] == '0') --number.count;
}

// Fixed point when at most P digits come before the point and the last
// digit lies at most P places after it.
bool fixed_point_fits(const DecimalDigits& number, int precision) {
  const int last_place = number.point - number.count;
  return std::abs(last_place) <= precision && number.point <= precision;
}

void append_fixed_point(Text& text, const DecimalDigits& number) {
  const std::string_view digits(number.digit.data(), number.count);
  if (number.point >= number.count) {
    text.append(digits);
    text.append(number.point - number.count, '0');
  } else if (number.point > 0) {
    text.append(digits.substr(0, number.point));
    text += '.';
    text.append(digits.substr(number.point));
  } else {
    text += '.';
    text.append(-number.point, '0');
    text.append(digits);
  }
}

void append_scientific(Text& text, const DecimalDigits& number, char letter) {
  text += number.digit[0];
  if (number.count > 1) {
    text += '.';
    text.append(number.digit.data() + 1, number.count - 1);
  }
  append_exponent(text, letter, number.point - 1);
}

Text render(double value, int precision, char letter) {
  if (!std::isfinite(value)) return non_finite_text(value);
  if (value == 0) return " 0";
  DecimalDigits number = sixteen_digits(value);
  round_half_up(number, precision);
  drop_trailing_zeros(number);
  Text text(1, value < 0 ? '-' : ' ');
  if (fixed_point_fits(number, precision))
    append_fixed_point(text, number);
  else
    append_scientific(text, number, letter);
  return text;
}

}  // namespace

// ---- Shared with the print templates -------------------------------------------

DecimalDigits sixteen_digits(double value) {
  DecimalDigits number;
  const double magnitude = std::fabs(value);
  if (magnitude == 0) return number;
  constexpr int kept = DecimalDigits::capacity;
  char buffer[exact_precision + 16];
  // A short print settles almost every value; a tail of exactly "5" and zeros
  // needs more digits, and a true tie needs them all.
  for (int precision : {kept, 40, exact_precision}) {
    int exponent = 0;
    const std::string_view digits =
        scientific_digits(buffer, sizeof buffer, magnitude, precision, exponent);
    const std::string_view tail = digits.substr(kept);
    if (!tail_decides(tail, precision)) continue;
    std::copy_n(digits.data(), kept, number.digit.data());
    number.count = kept;
    number.point = exponent + 1;
    if (tail[0] >= '5') add_unit_to_last(number);
    break;
  }
  return number;
}

void round_half_up(DecimalDigits& number, int keep) {
  if (keep >= number.count) return;
  const bool up = keep >= 0 && number.digit[keep] >= '5';
  number.count = std::max(keep, 0);
  if (up) add_unit_to_last(number);
}

void append_exponent(Text& text, char letter, int exponent) {
  text += letter;
  text += exponent < 0 ? '-' : '+';
  const int magnitude = std::abs(exponent);
  if (magnitude < 10) text += '0';
  char digits[8];
  text.append(digits, std::to_chars(digits, digits + sizeof digits, magnitude).ptr);
}

Text non_finite_text(double value) {
  if (std::isnan(value)) return " NaN";
  return value < 0 ? "-Inf" : " Inf";
}

// ---- Number text ------------------------------------------------------------

Text render_number(Real64 value) {
  return render(value, 16, 'D');
}
Text render_number(Real32 value) {
  return render(value, 7, 'E');
}

Text render_number(const Value& value) {
  if (const auto* number = std::get_if<Real32>(&value)) return render_number(*number);
  if (const auto* number = std::get_if<Real64>(&value)) return render_number(*number);
  raise_run_error(err::type_mismatch);
}

}  // namespace console
