// Random answer lines against random target lists: parse_answer must never
// throw, and what it accepts must be what the targets can hold.
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "console/core/answer.h"
#include "console/core/number_grammar.h"

namespace {

using console::TargetKind;
using console::Value;

// The trap ends the process in any build, where an assert would vanish under NDEBUG, so the fuzzer
// reports the input as a crash.
void require(bool condition) {
  if (!condition) __builtin_trap();
}

// 1 to 4 targets, their kinds drawn from the choice byte.
std::vector<TargetKind> kinds_from(std::uint8_t choice) {
  // The remainder sets the count and the quotient is read as base 3 digits, lowest first: choice
  // 23 gives 4 targets and rest 5, hence kinds 2, 1, 0, 0.
  std::vector<TargetKind> kinds(1 + choice % 4);
  unsigned rest = choice / 4;
  for (TargetKind& kind : kinds) {
    kind = static_cast<TargetKind>(rest % 3);
    rest /= 3;
  }
  return kinds;
}

bool holds_kind(const Value& value, TargetKind kind) {
  switch (kind) {
    case TargetKind::real32:
      return std::holds_alternative<console::Real32>(value);
    case TargetKind::real64:
      return std::holds_alternative<console::Real64>(value);
    case TargetKind::text:
      return std::holds_alternative<console::Text>(value);
  }
  // Reached only by a kind outside the three cases; the caller's require then traps.
  return false;
}

bool finite_or_text(const Value& value) {
  if (const auto* single = std::get_if<console::Real32>(&value)) return std::isfinite(*single);
  if (const auto* dual = std::get_if<console::Real64>(&value)) return std::isfinite(*dual);
  return true;
}

console::AnswerResult parse_or_trap(std::string_view line, const std::vector<TargetKind>& kinds) {
  try {
    return console::parse_answer(line, kinds);
  } catch (...) {
    __builtin_trap();
  }
}

void check_accepted(std::string_view line, const std::vector<TargetKind>& kinds,
                    const std::vector<Value>& values) {
  require(values.size() == kinds.size());
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    require(holds_kind(values[i], kinds[i]));
    require(finite_or_text(values[i]));
    // Parsing only cuts a Text out of the line and never rewrites it, so it must occur there
    // unbroken. An empty Text is found at once.
    if (const auto* text = std::get_if<console::Text>(&values[i]))
      require(line.find(*text) != std::string_view::npos);
  }
}

// The wider type holds whatever the narrower one took, and rounds to the same value.
void check_wider_type_agrees(std::string_view line, std::vector<TargetKind> kinds,
                             const std::vector<Value>& values) {
  // Text kinds stay as they are, so the line splits at the same commas as before.
  for (TargetKind& kind : kinds)
    if (kind == TargetKind::real32) kind = TargetKind::real64;
  const console::AnswerResult result = parse_or_trap(line, kinds);
  const auto* wide = std::get_if<std::vector<Value>>(&result);
  require(wide != nullptr);
  // A Real32 must equal the double result rounded once more. A conversion straight from decimal to
  // float could differ in the last bit and trap here.
  for (std::size_t i = 0; i < values.size(); ++i)
    if (const auto* single = std::get_if<console::Real32>(&values[i]))
      require(static_cast<console::Real32>(std::get<console::Real64>((*wide)[i])) == *single);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Without a choice byte there is nothing to draw the kinds from, and size - 1 below would wrap
  // around.
  if (size == 0) return 0;
  const std::vector<TargetKind> kinds = kinds_from(data[0]);
  const std::string_view line(reinterpret_cast<const char*>(data + 1), size - 1);
  const console::AnswerResult result = parse_or_trap(line, kinds);
  if (const auto* fault = std::get_if<console::AnswerFault>(&result)) {
    const int error = fault->conversion_error;
    require(error == 0 || error == 6 || error == 13);
    return 0;
  }
  const auto& values = std::get<std::vector<Value>>(result);
  check_accepted(line, kinds, values);
  check_wider_type_agrees(line, kinds, values);
  (void)console::hex_value(line);
  return 0;
}
