// The text print_using writes for one number through a template such as
// "     ###.##": the literal text, the field, the text after it.
#pragma once

#include "console/core/types.h"

namespace console {

// Raises "Illegal function call" for a template without a # field, an empty
// one or a field of more than 24 positions, and "Type mismatch" for a Text.
Text format_using(const Text& pattern, const Value& value);

}  // namespace console
