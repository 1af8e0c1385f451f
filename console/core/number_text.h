// How a number looks: the text of render_number, with its sign position and
// without the trailing blank.
#pragma once

#include "console/core/types.h"

namespace console {

Text render_number(Real64 value);
Text render_number(Real32 value);
// A Value holding a number; a Text is "Type mismatch".
Text render_number(const Value& value);

}  // namespace console
