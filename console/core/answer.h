// Reading a typed answer: the line split into fields, one per target, each
// converted to its target's type. Pure: nothing is printed or assigned.
#pragma once

#include <span>
#include <string_view>
#include <variant>
#include <vector>

#include "console/core/types.h"

namespace console {

// Why a line was refused: 0 for a structure fault ("Redo from start" alone),
// otherwise the conversion error shown first (6 "Overflow", 13 "Type mismatch").
struct AnswerFault {
  int conversion_error = 0;
};

using AnswerResult = std::variant<std::vector<Value>, AnswerFault>;

// The values hold Real32, Real64 or Text as the kinds ask.
AnswerResult parse_answer(std::string_view line, std::span<const TargetKind> kinds);

// Stores a value parsed for `target` into it.
void assign(const Target& target, const Value& value);

}  // namespace console
