// Random file bytes read field after field with random kinds: the only way
// out is a fatal error of the reader's own (62, 14, 6 or 13), every field read
// moves forward, and what it gives is what the target can hold.
#include <cmath>
#include <cstdint>
#include <string>

#include "console/core/field_reader.h"
#include "console/core/run_error.h"

namespace {

using console::TargetKind;
using console::Value;

void require(bool condition) {
  if (!condition) __builtin_trap();
}

// A cycle of four kinds drawn from the choice byte.
TargetKind kind_for(std::uint8_t choice, std::size_t field) {
  return static_cast<TargetKind>(((choice >> (2 * (field % 4))) & 3) % 3);
}

void check_value(const Value& value, TargetKind kind) {
  switch (kind) {
    case TargetKind::real32:
      require(std::holds_alternative<console::Real32>(value) &&
              std::isfinite(std::get<console::Real32>(value)));
      break;
    case TargetKind::real64:
      require(std::holds_alternative<console::Real64>(value) &&
              std::isfinite(std::get<console::Real64>(value)));
      break;
    case TargetKind::text:
      require(std::holds_alternative<console::Text>(value));
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  console::FieldReader reader(bytes);
  // Each field read consumes at least one byte, so the file runs out in time.
  for (std::size_t field = 0; field <= bytes.size(); ++field) {
    const std::size_t before = reader.position();
    const TargetKind kind = kind_for(data[0], field);
    try {
      check_value(reader.read(kind), kind);
    } catch (const console::ProgramEnding& ending) {
      const int error = ending.error_number;
      require(ending.kind == console::ProgramEnding::Kind::error);
      require(error == console::err::input_past_end || error == console::err::out_of_string_space ||
              error == console::err::overflow || error == console::err::type_mismatch);
      return 0;
    }
    require(reader.position() > before && reader.position() <= bytes.size());
  }
  __builtin_trap();  // more fields than bytes
}
