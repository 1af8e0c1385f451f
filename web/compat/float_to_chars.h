// Emscripten 3.1.6's libc++ has std::chars_format but not yet the floating-point
// std::to_chars. The number text uses only its scientific form with a
// precision, which the standard defines as printf's "%.*e" in the C locale;
// musl's printf writes that exactly (correctly rounded from the binary value).
// Force-included by the browser build only.
#pragma once

#include <charconv>
#include <cstdio>

namespace std {

inline to_chars_result to_chars(char* first, char* last, double value, chars_format format,
                                int precision) {
  if (format != chars_format::scientific) return {last, errc::invalid_argument};
  const int length = snprintf(first, static_cast<size_t>(last - first), "%.*e", precision, value);
  if (length < 0 || length >= last - first) return {last, errc::value_too_large};
  return {first + length, errc{}};
}

}  // namespace std
