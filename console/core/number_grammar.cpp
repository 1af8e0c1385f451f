#include "console/core/number_grammar.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "console/core/run_error.h"

namespace console {

namespace {

bool is_gap(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
bool is_sign(char c) {
  return c == '+' || c == '-';
}
bool is_exponent_mark(char c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool is_suffix(char c) {
  return c == '%' || c == '&' || c == '!' || c == '#';
}

std::size_t skip_gaps(std::string_view text, std::size_t at) {
  while (at < text.size() && is_gap(text[at])) ++at;
  return at;
}

// Walks a decimal number, for which gaps do not exist.
class DecimalReader {
 public:
  DecimalReader(std::string_view text, std::size_t at) : text_(text), at_(at) {}

  // The next byte that is not a gap; NUL at the end (NUL never continues a number).
  char peek() {
    at_ = skip_gaps(text_, at_);
    return at_ < text_.size() ? text_[at_] : '\0';
  }
  char take() {
    const char c = peek();
    ++at_;
    return c;
  }
  // Appends the digits that follow; true when there was at least one.
  bool take_digits(std::string& out) {
    const std::size_t before = out.size();
    while (is_digit(peek())) out += take();
    return out.size() > before;
  }
  std::size_t at() const { return skip_gaps(text_, at_); }

 private:
  std::string_view text_;
  std::size_t at_;
};

// The digits are gathered without their gaps into a clean literal, which
// strtod rounds correctly (the programs keep the "C" locale).
ScannedNumber scan_decimal(std::string_view text, std::size_t at) {
  DecimalReader reader(text, at);
  ScannedNumber number;
  std::string literal;
  if (is_sign(reader.peek())) literal += reader.take();
  bool has_digits = reader.take_digits(literal);
  if (reader.peek() == '.') {
    literal += reader.take();
    number.written_real = true;
    has_digits = reader.take_digits(literal) || has_digits;
  }
  if (is_exponent_mark(reader.peek())) {
    reader.take();
    number.written_real = true;
    std::string exponent = "e";
    if (is_sign(reader.peek())) exponent += reader.take();
    if (reader.take_digits(exponent)) literal += exponent;
  }
  if (has_digits) number.value = std::strtod(literal.c_str(), nullptr);
  number.end = reader.at();
  return number;
}

// The value of c as a digit in the base, or -1 when it is none.
int digit_value(char c, int base) {
  int value = base;  // not a digit
  if (is_digit(c)) value = c - '0';
  if (c >= 'A' && c <= 'F') value = c - 'A' + 10;
  if (c >= 'a' && c <= 'f') value = c - 'a' + 10;
  return value < base ? value : -1;
}

// The integer written by the digits of the base from `at` on, and where they
// stop. The pattern wraps, so only its low 32 bits are kept.
ScannedNumber scan_digits(std::string_view text, std::size_t at, int base) {
  std::uint32_t bits = 0;
  for (; at < text.size() && digit_value(text[at], base) >= 0; ++at)
    bits = bits * static_cast<std::uint32_t>(base) +
           static_cast<std::uint32_t>(digit_value(text[at], base));
  ScannedNumber number;
  number.value = bits <= 0xFFFF ? static_cast<std::int16_t>(bits) : static_cast<std::int32_t>(bits);
  number.end = at;
  return number;
}

// &H hex, &O or & octal; `at` is just after the ampersand.
ScannedNumber scan_ampersand(std::string_view text, std::size_t at) {
  const char letter = at < text.size() ? text[at] : '\0';
  if (letter == 'H' || letter == 'h') return scan_digits(text, at + 1, 16);
  if (letter == 'O' || letter == 'o') return scan_digits(text, at + 1, 8);
  return scan_digits(text, at, 8);
}

bool suffix_misfits(const ScannedNumber& number) {
  const bool integer_suffix = number.suffix == '%' || number.suffix == '&';
  if (integer_suffix && number.written_real) return true;
  return number.suffix == '%' && !(number.value >= -32768 && number.value <= 32767);
}

}  // namespace

ScannedNumber scan_number(std::string_view text, std::size_t from) {
  const std::size_t at = skip_gaps(text, from);
  ScannedNumber number =
      at < text.size() && text[at] == '&' ? scan_ampersand(text, at + 1) : scan_decimal(text, at);
  if (number.end < text.size() && is_suffix(text[number.end])) number.suffix = text[number.end++];
  return number;
}

Conversion convert_number(const ScannedNumber& number, TargetKind kind) {
  if (suffix_misfits(number)) return {err::type_mismatch, {}};
  // Zero is kept unsigned, so "-0" or an underflow never shows as "-0".
  if (kind == TargetKind::real32) {
    const Real32 stored = static_cast<Real32>(number.value);  // nearest, ties to even
    if (!std::isfinite(stored)) return {err::overflow, {}};
    return {0, stored == 0 ? Real32{0} : stored};
  }
  if (!std::isfinite(number.value)) return {err::overflow, {}};
  return {0, number.value == 0 ? Real64{0} : number.value};
}

double hex_value(std::string_view text_after_ampersand_h) {
  return scan_digits(text_after_ampersand_h, 0, 16).value;
}

}  // namespace console
