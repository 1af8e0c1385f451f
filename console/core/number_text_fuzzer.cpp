// Arbitrary bit patterns through render_number and format_using. The text
// must keep its layout rules and read back, through the answer grammar, as the
// value rounded to the digits it shows. The digits expected are worked out
// here the slow way, from the value's exact decimal expansion.
//
// Input: a mode byte (bits 0-1: Real64, Real32, a whole Real32 of 16 bits,
// Real64; bit 2: a
// template), the value's bytes (8, 4 or 2, little-endian), and for a template
// the count of '#' before the point (0 gives no field), after it, the length of
// the literal text in front, that text and the text after the field.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "console/core/answer.h"
#include "console/core/number_text.h"
#include "console/core/print_template.h"
#include "console/core/run_error.h"

namespace {

using console::Real32;
using console::Real64;
using console::TargetKind;
using console::Text;
using console::Value;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// ---- The reference: exact digits, rounded half up ----------------------------

// A non-negative decimal 0.digits x 10^point without trailing zeros; no
// digits is zero.
struct Decimal {
  std::string digits;
  int point = 0;
  friend bool operator==(const Decimal&, const Decimal&) = default;
};

void drop_trailing_zeros(Decimal& number) {
  while (!number.digits.empty() && number.digits.back() == '0') number.digits.pop_back();
  if (number.digits.empty()) number.point = 0;
}

// Every double has at most 767 significant digits; the C library prints them all.
Decimal exact_decimal(double magnitude) {
  Decimal number;
  if (magnitude == 0) return number;
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, "%.800e", magnitude);
  const char* printed = buffer;
  const char* e = std::strchr(printed, 'e');
  number.digits = printed[0] + std::string(printed + 2, e);
  number.point = std::atoi(e + 1) + 1;
  drop_trailing_zeros(number);
  return number;
}

// Keeps `keep` significant digits, half up; a carry past the top gives "1" one
// place higher. With keep 0 the value becomes one unit of its leading place
// or zero, below that always zero.
Decimal rounded(Decimal number, int keep) {
  if (keep >= static_cast<int>(number.digits.size())) return number;
  if (keep < 0) return {};
  const bool up = number.digits[keep] >= '5';
  number.digits.resize(keep);
  int i = keep - 1;
  for (; up && i >= 0 && number.digits[i] == '9'; --i) number.digits[i] = '0';
  if (up && i < 0) {
    number.digits.insert(0, "1");
    ++number.point;
  } else if (up) {
    ++number.digits[i];
  }
  drop_trailing_zeros(number);
  return number;
}

double value_of(const Decimal& number, bool negative) {
  if (number.digits.empty()) return 0;
  const std::string literal =
      std::string(negative ? "-" : "") + "0." + number.digits + "e" + std::to_string(number.point);
  return std::strtod(literal.c_str(), nullptr);
}

// ---- Reading the text back ---------------------------------------------------

// An answer of this text gives a target of the kind the value expected, as
// that type holds it. The 16 digits of the largest doubles lie beyond the
// range, so their text reads back as "Overflow".
void require_reads_back(std::string_view text, TargetKind kind, double expected) {
  const TargetKind kinds[] = {kind};
  const console::AnswerResult result = console::parse_answer(text, kinds);
  const double stored = kind == TargetKind::real32 ? double(Real32(expected)) : expected;
  if (!std::isfinite(stored)) {
    const auto* fault = std::get_if<console::AnswerFault>(&result);
    require(fault != nullptr && fault->conversion_error == console::err::overflow);
    return;
  }
  const auto* values = std::get_if<std::vector<Value>>(&result);
  require(values != nullptr);
  const Value& read = values->front();
  require((kind == TargetKind::real32 ? std::get<Real32>(read) : std::get<Real64>(read)) == stored);
}

// The digits of a written number ("-1.25E+07", " .0042", "86400"), without
// the zeros that only place them.
Decimal digits_written(std::string_view text) {
  Decimal number;
  int before_point = 0;
  bool point_seen = false;
  std::size_t i = 0;
  for (; i < text.size() && text[i] != 'E' && text[i] != 'D'; ++i) {
    const char c = text[i];
    if (c == '.') point_seen = true;
    if (c < '0' || c > '9') continue;
    if (number.digits.empty() && c == '0') {
      if (point_seen) --before_point;  // a zero just after the point
      continue;
    }
    number.digits += c;
    if (!point_seen) ++before_point;
  }
  const int exponent = i < text.size() ? std::atoi(text.data() + i + 1) : 0;
  number.point = before_point + exponent;
  drop_trailing_zeros(number);
  return number;
}

// ---- render_number -----------------------------------------------------------

struct NumberType {
  TargetKind kind;  // the kind that reads it back
  int precision;
  char exponent_letter;
};

void check_exponent(std::string_view exponent) {
  require(exponent.size() >= 3 && (exponent[0] == '+' || exponent[0] == '-'));
  const std::string_view digits = exponent.substr(1);
  require(digits.find_first_not_of("0123456789") == std::string_view::npos);
  require(digits.size() == 2 || (digits.size() == 3 && digits[0] != '0'));
}

void check_rendered(const Text& text, double value, const NumberType& type) {
  if (!std::isfinite(value)) return;
  if (value == 0) {
    require(text == " 0");
    return;
  }
  const Decimal expected = rounded(rounded(exact_decimal(std::fabs(value)), 16), type.precision);
  require(text.size() >= 2 && text[0] == (value < 0 ? '-' : ' '));
  require(text[1] != '0' && text.back() != ' ');
  const int n = static_cast<int>(expected.digits.size());
  const int k = expected.point - n;
  const bool fixed_point = std::abs(k) <= type.precision && k + n <= type.precision;
  const std::size_t letter = text.find(type.exponent_letter);
  require(fixed_point == (letter == Text::npos));
  if (letter != Text::npos) check_exponent(std::string_view(text).substr(letter + 1));
  require(digits_written(text) == expected);
  require_reads_back(text, type.kind, value_of(expected, value < 0));
}

// ---- format_using ------------------------------------------------------------

struct Template {
  Text before;
  int whole = 0;
  int decimals = 0;
  Text after;

  Text pattern() const {
    Text text = before + Text(whole, '#');
    if (whole > 0 && decimals > 0) text += '.' + Text(decimals, '#');
    return text + after;
  }
};

// The field of `value` as the template shows it, checked against the reference.
void check_field(std::string_view field, double value, const Template& shape) {
  const bool negative = value < 0;
  const Decimal sixteen = rounded(exact_decimal(std::fabs(value)), 16);
  const Decimal to_places = rounded(sixteen, sixteen.point + shape.decimals);
  const int whole_digits = to_places.digits.empty() ? 0 : std::max(to_places.point, 0);
  const int needed = whole_digits + negative;
  require((field.find('-') != std::string_view::npos) == negative);
  if (needed <= shape.whole) {
    require(field.size() == std::size_t(shape.whole + (shape.decimals ? shape.decimals + 1 : 0)));
    require_reads_back(field, TargetKind::real64, value_of(to_places, negative));
    return;
  }
  require(field[0] == '%');
  const std::string_view number = field.substr(1);
  if (needed <= shape.whole + 4) {
    require(number.find('E') == std::string_view::npos &&
            number.find('D') == std::string_view::npos);
    require_reads_back(number, TargetKind::real64, value_of(to_places, negative));
    return;
  }
  const int significant =
      shape.whole == 1 && shape.decimals == 0 ? 1 : shape.whole - 1 + shape.decimals;
  require(number[0] == (negative ? '-' : ' '));
  require_reads_back(number, TargetKind::real64, value_of(rounded(sixteen, significant), negative));
}

void check_template(const Template& shape, const Value& value, double number) {
  const bool valid = shape.whole > 0 && shape.whole + shape.decimals <= 24;
  Text text;
  try {
    text = console::format_using(shape.pattern(), value);
  } catch (const console::ProgramEnding& ending) {
    require(!valid && ending.kind == console::ProgramEnding::Kind::error &&
            ending.error_number == console::err::illegal_function_call);
    return;
  }
  require(valid);
  require(text.size() >= shape.before.size() + shape.after.size());
  require(text.starts_with(shape.before) && text.ends_with(shape.after));
  if (!std::isfinite(number)) return;
  const std::string_view field = std::string_view(text).substr(
      shape.before.size(), text.size() - shape.before.size() - shape.after.size());
  check_field(field, number, shape);
}

// ---- Input -------------------------------------------------------------------

class Input {
 public:
  Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
  template <typename T>
  T bits() {
    unsigned char raw[sizeof(T)];
    for (unsigned char& b : raw) b = byte();
    T value;
    std::memcpy(&value, raw, sizeof value);
    return value;
  }
  // Up to `count` bytes, '#' left out so that the field stays the template's only one.
  Text literal(std::size_t count) {
    Text text;
    for (; count > 0 && at_ < size_; --count, ++at_)
      if (data_[at_] != '#') text += static_cast<char>(data_[at_]);
    return text;
  }
  Text rest() { return literal(size_); }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

Template template_from(Input& input) {
  Template shape;
  shape.whole = input.byte() % 21;
  shape.decimals = input.byte() % 16;
  shape.before = input.literal(input.byte() % 48);
  shape.after = input.rest();
  return shape;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Input input(data, size);
  const std::uint8_t mode = input.byte();
  Value value;
  double number = 0;
  NumberType type{TargetKind::real64, 16, 'D'};
  switch (mode & 3) {
    case 1:
      number = input.bits<Real32>();
      value = Real32(number);
      type = {TargetKind::real32, 7, 'E'};
      break;
    case 2:
      number = input.bits<std::int16_t>();
      value = Real32(number);
      type = {TargetKind::real32, 7, 'E'};
      break;
    default:
      number = input.bits<Real64>();
      value = number;
  }
  if (mode & 4) {
    check_template(template_from(input), value, number);
  } else {
    check_rendered(console::render_number(value), number, type);
  }
  return 0;
}
