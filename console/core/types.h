// The value types every program and every part of the console share.
#pragma once

#include <string>
#include <variant>

namespace console {

using Real32 = float;
using Real64 = double;
// A byte string in code page 437; std::string holds any byte, NUL included.
using Text = std::string;

// What follows a printed item.
enum class PrintSep { zone, join, newline };

// One printable value: a Text or a number of one of the two numeric types.
using Value = std::variant<Text, Real32, Real64>;

// A variable that typed answers and data-file fields are stored into.
using Target = std::variant<Real32*, Real64*, Text*>;

enum class TargetKind { real32, real64, text };

inline TargetKind kind_of(const Target& target) {
  return static_cast<TargetKind>(target.index());
}

}  // namespace console
