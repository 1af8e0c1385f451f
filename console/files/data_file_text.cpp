#include "console/files/data_file_text.h"

#include "console/core/cp437.h"

namespace console {
namespace {

constexpr std::string_view utf8_mark = "\xEF\xBB\xBF";
constexpr std::string_view utf16_little_mark = "\xFF\xFE";
constexpr std::string_view utf16_big_mark = "\xFE\xFF";
constexpr char unknown_character = '?';

bool is_high_surrogate(char16_t unit) {
  return unit >= 0xD800 && unit <= 0xDBFF;
}

bool is_low_surrogate(char16_t unit) {
  return unit >= 0xDC00 && unit <= 0xDFFF;
}

// ASCII, control bytes included, stays as it is: a CR, an LF and a Ctrl-Z
// keep their meaning in the fields.
char cp437_byte_of(char32_t code_point) {
  if (code_point < 0x80) return static_cast<char>(code_point);
  const auto byte = unicode_to_cp437(code_point);
  return byte ? static_cast<char>(*byte) : unknown_character;
}

}  // namespace

void DataFileText::detect(std::string_view& bytes) {
  form_ = Form::bytes;
  if (bytes.starts_with(utf8_mark)) {
    bytes.remove_prefix(utf8_mark.size());
  } else if (bytes.starts_with(utf16_little_mark)) {
    form_ = Form::utf16_little;
    bytes.remove_prefix(utf16_little_mark.size());
  } else if (bytes.starts_with(utf16_big_mark)) {
    form_ = Form::utf16_big;
    bytes.remove_prefix(utf16_big_mark.size());
  }
}

// A code unit from its two bytes in the file's order.
void DataFileText::append_unit(std::string& text, unsigned char first, unsigned char second) {
  const auto unit = static_cast<char16_t>(form_ == Form::utf16_little ? first | second << 8
                                                                      : first << 8 | second);
  if (high_surrogate_ != 0) {
    const char16_t high = high_surrogate_;
    high_surrogate_ = 0;
    if (is_low_surrogate(unit)) {
      text += cp437_byte_of(0x10000 + ((high - 0xD800) << 10) + (unit - 0xDC00));
      return;
    }
    text += unknown_character;
  }
  if (is_high_surrogate(unit)) {
    high_surrogate_ = unit;
  } else {
    text += is_low_surrogate(unit) ? unknown_character : cp437_byte_of(unit);
  }
}

// The form is told by the first three bytes (or fewer, in a shorter file).
void DataFileText::decode(std::string_view bytes, std::string& text) {
  if (form_ == Form::unknown) {
    start_ += bytes;
    if (start_.size() < utf8_mark.size() && !bytes.empty()) return;
    bytes = start_;
    detect(bytes);
  }
  if (form_ != Form::utf16_little && form_ != Form::utf16_big) {
    text += bytes;
  } else if (bytes.empty()) {  // the end: what waits for a second half has none
    if (high_surrogate_ != 0 || odd_byte_ >= 0) text += unknown_character;
    high_surrogate_ = 0;
    odd_byte_ = -1;
  } else {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(bytes[at]); };
    std::size_t at = 0;
    if (odd_byte_ >= 0) append_unit(text, static_cast<unsigned char>(odd_byte_), byte(at++));
    for (; at + 1 < bytes.size(); at += 2) append_unit(text, byte(at), byte(at + 1));
    odd_byte_ = at < bytes.size() ? byte(at) : -1;
  }
  start_.clear();
}

}  // namespace console
