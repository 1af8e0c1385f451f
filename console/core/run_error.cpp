/*
 * Ties error numbers to their texts and starts the unwinding that ends a program; the exception
 * carries only the number, so the text has to be looked up from it.
 */
#include "console/core/run_error.h"

namespace console {

// The views point at string literals, so they stay valid for the whole run. A constant added to
// err without a case here still compiles, but reads as the default text.
std::string_view run_error_message(int number) {
  switch (number) {
    case err::illegal_function_call:
      return "Illegal function call";
    case err::overflow:
      return "Overflow";
    case err::out_of_memory:
      return "Out of memory";
    case err::division_by_zero:
      return "Division by zero";
    case err::type_mismatch:
      return "Type mismatch";
    case err::out_of_string_space:
      return "Out of string space";
    case err::device_timeout:
      return "Device timeout";
    case err::device_fault:
      return "Device fault";
    case err::out_of_paper:
      return "Out of paper";
    case err::bad_file_number:
      return "Bad file name or number";
    case err::file_not_found:
      return "File not found";
    case err::bad_file_mode:
      return "Bad file mode";
    case err::file_already_open:
      return "File already open";
    case err::device_io_error:
      return "Device I/O error";
    case err::disk_full:
      return "Disk full";
    case err::input_past_end:
      return "Input past end of file";
    case err::bad_file_name:
      return "Bad file name";
    case err::too_many_files:
      return "Too many files";
    case err::device_unavailable:
      return "Device unavailable";
    case err::permission_denied:
      return "Permission denied";
    case err::path_file_access_error:
      return "Path/File access error";
    case err::path_not_found:
      return "Path not found";
    // Gaps in the numbering, such as 10, land here, as do zero and negative numbers.
    default:
      return "Unprintable error";
  }
}

// Prints nothing itself, and passes the number on unchecked. ProgramEnding has no std::exception
// base, so a handler for that type lets it through.
void raise_run_error(int number) {
  throw ProgramEnding{ProgramEnding::Kind::error, number};
}

}  // namespace console
