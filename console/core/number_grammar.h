// The one number grammar behind typed answers and data-file fields:
//   decimal   [+|-] digits [. digits] [E|D [+|-] digits]   (letters in either case;
//             blanks, TABs, CR and LF anywhere inside are ignored; no digits reads 0)
//   &H hex    &O octal    & octal                           (a blank ends them)
// followed by one optional type suffix % & ! #. The two readers differ only in
// how they find a field and what they do with a conversion error.
#pragma once

#include <cstddef>
#include <string_view>

#include "console/core/types.h"

namespace console {

// A number as written, before it is stored in a target.
struct ScannedNumber {
  double value = 0;           // correctly rounded; +-infinity beyond double range
  bool written_real = false;  // a point or an exponent was written
  char suffix = 0;            // '%', '&', '!', '#' or 0 for none
  std::size_t end = 0;        // index of the first byte that does not belong to it
};

// Reads the number that starts at `from` (leading blanks, TABs, CR and LF
// skipped). Never fails: the number ends at the first byte that cannot
// continue it, which is left at `end`.
ScannedNumber scan_number(std::string_view text, std::size_t from = 0);

// The outcome of storing a scanned number in a Real32 or Real64 target.
struct Conversion {
  int error = 0;  // 0, err::overflow or err::type_mismatch
  Value value;    // Real32 or Real64 as the kind asks, when error is 0
};

// Checks the suffix against the number ("%" or "&" after a point or an
// exponent, "%" outside -32768..32767: type mismatch), then rounds the value to
// the kind's type: infinity after rounding is overflow; tiny values become a
// subnormal or zero without an error. `kind` must be a numeric kind.
Conversion convert_number(const ScannedNumber& number, TargetKind kind);

// The value of the text that follows "&H": the hexadecimal digits (either case)
// up to the first other byte, a blank included; the rest is ignored and no
// digit at all gives 0. Never fails. The digits accumulate as an unsigned
// 32-bit pattern (beyond 8 significant digits only the low 32 bits are kept);
// up to FFFF it is read as a signed 16-bit number (8000..FFFF give
// -32768..-1), above that as a signed 32-bit one (80000000..FFFFFFFF give
// -2147483648..-1). &O and & octal numbers follow the same rule.
// Examples: hex_value("0000FFFF") is -1, hex_value("277E 7F80") is 10110.
double hex_value(std::string_view text_after_ampersand_h);

}  // namespace console
