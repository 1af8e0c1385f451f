// Numbered sequential data files (1 to 255). The facade functions in
// console.h (open_input, read_fields, ...) are implemented beside this.
#pragma once

#include "console/types.h"

namespace console {

// The write form of a value: a number without blanks, a Text in double quotes.
Text write_form(const Value& value);

// The normal end closes every open file as close() does; it raises the error
// of the first file that cannot be closed (that file is dropped, the others
// stay open).
void close_all_files();

// The end after a fatal error or the break key: input files are closed, and
// every file open for output is dropped with its old content kept, so a record
// cut short by the failure never replaces a whole one.
void abandon_all_files();

}  // namespace console
