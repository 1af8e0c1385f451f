#include "console/core/print_template.h"

#include <algorithm>
#include <cmath>

#include "console/core/decimal_digits.h"
#include "console/core/run_error.h"

namespace console {

namespace {

constexpr int max_digit_positions = 24;
// How far the field may grow to the right before the scientific form is used.
constexpr int growth_allowed = 4;

// The numeric field: the first run of '#', with a '.' and more '#' when the
// point is followed by one. A '.' without a '#' after it is not part of the
// field but text after it, and so is everything else after the field, a
// second run of '#' included: only the first field is filled in.
struct Field {
  std::size_t begin = 0;
  std::size_t end = 0;
  int whole = 0;     // '#' before the point
  int decimals = 0;  // '#' after it; 0 when the field has no point
};

std::size_t end_of_hashes(const Text& pattern, std::size_t from) {
  return std::min(pattern.find_first_not_of('#', from), pattern.size());
}

Field find_field(const Text& pattern) {
  Field field;
  field.begin = pattern.find('#');
  if (field.begin == Text::npos) raise_run_error(err::illegal_function_call);
  field.end = end_of_hashes(pattern, field.begin);
  field.whole = static_cast<int>(field.end - field.begin);
  if (field.end + 1 < pattern.size() && pattern[field.end] == '.' &&
      pattern[field.end + 1] == '#') {
    const std::size_t point = field.end;
    field.end = end_of_hashes(pattern, point + 1);
    field.decimals = static_cast<int>(field.end - point - 1);
  }
  if (field.whole + field.decimals > max_digit_positions)
    raise_run_error(err::illegal_function_call);
  return field;
}

struct Number {
  double value;
  char exponent_letter;
};

Number number_of(const Value& value) {
  if (const auto* number = std::get_if<Real32>(&value)) return {double(*number), 'E'};
  if (const auto* number = std::get_if<Real64>(&value)) return {*number, 'D'};
  raise_run_error(err::type_mismatch);
}

// The first `whole` digits of `number`, then the point and `decimals` digits
// from index `first_decimal` on (negative indexes are the zeros after a point).
void append_digits(Text& text, const DecimalDigits& number, int whole, int first_decimal,
                   int decimals) {
  for (int i = 0; i < whole; ++i) text += number.at(i);
  if (decimals == 0) return;
  text += '.';
  for (int i = 0; i < decimals; ++i) text += number.at(first_decimal + i);
}

// The value in the field's own width: blanks in front, and a "0" before the
// point of a value below 1 when there is room for it.
void append_fitting(Text& text, const Field& field, const DecimalDigits& rounded, int whole,
                    bool negative) {
  const int needed = whole + negative;
  const bool zero_before_point = whole == 0 && needed < field.whole;
  text.append(field.whole - needed - zero_before_point, ' ');
  if (negative) text += '-';
  if (zero_before_point) text += '0';
  append_digits(text, rounded, whole, rounded.point, field.decimals);
}

// The field widened to the right to hold all the whole digits.
void append_grown(Text& text, const Field& field, const DecimalDigits& rounded, int whole,
                  bool negative) {
  text += '%';
  if (negative) text += '-';
  append_digits(text, rounded, whole, rounded.point, field.decimals);
}

// The field's digit positions in scientific form. A field of a single '#'
// still shows one digit.
void append_scientific(Text& text, const Field& field, const DecimalDigits& sixteen,
                       const Number& number) {
  const int before_point = field.whole == 1 && field.decimals == 0 ? 1 : field.whole - 1;
  DecimalDigits rounded = sixteen;
  round_half_up(rounded, before_point + field.decimals);
  text += '%';
  text += number.value < 0 ? '-' : ' ';
  append_digits(text, rounded, before_point, before_point, field.decimals);
  append_exponent(text, number.exponent_letter, rounded.point - before_point);
}

void append_field(Text& text, const Field& field, const Number& number) {
  if (!std::isfinite(number.value)) {
    text += '%' + non_finite_text(number.value);
    return;
  }
  const DecimalDigits sixteen = sixteen_digits(number.value);
  DecimalDigits rounded = sixteen;
  round_half_up(rounded, rounded.point + field.decimals);
  const int whole = rounded.count > 0 ? std::max(rounded.point, 0) : 0;
  // The sign is that of the value before rounding: -0.004 shows as -0.00.
  const bool negative = number.value < 0;
  const int needed = whole + negative;
  if (needed <= field.whole)
    append_fitting(text, field, rounded, whole, negative);
  else if (needed <= field.whole + growth_allowed)
    append_grown(text, field, rounded, whole, negative);
  else
    append_scientific(text, field, sixteen, number);
}

}  // namespace

Text format_using(const Text& pattern, const Value& value) {
  const Field field = find_field(pattern);
  const Number number = number_of(value);
  Text text = pattern.substr(0, field.begin);
  append_field(text, field, number);
  text.append(pattern, field.end);
  return text;
}

}  // namespace console
