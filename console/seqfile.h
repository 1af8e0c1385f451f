// Numbered sequential data files (1 to 255). The facade functions in
// console.h (open_input, read_fields, ...) are implemented beside this.
#pragma once

#include "console/types.h"

namespace console {

// The write form of a value: a number without blanks, a Text in double quotes.
Text write_form(const Value& value);

// The program end closes every open file as close() does.
void close_all_files();

}  // namespace console
