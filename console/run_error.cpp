/*
 * Gives the text of a run-time error number and ends a program by throwing ProgramEnding. Neither
 * throwing function returns to its caller, and whoever catches the exception tells an error from a
 * normal end by its kind.
 */
#include "console/run_error.h"

namespace console {

// The views point at string literals, so they stay valid for the whole run.
std::string_view run_error_message(int number) {
  switch (number) {
    case 5:
      return "Illegal function call";
    case 6:
      return "Overflow";
    case 7:
      return "Out of memory";
    case 11:
      return "Division by zero";
    case 13:
      return "Type mismatch";
    case 14:
      return "Out of string space";
    case 24:
      return "Device timeout";
    case 25:
      return "Device fault";
    case 27:
      return "Out of paper";
    case 52:
      return "Bad file name or number";
    case 53:
      return "File not found";
    case 54:
      return "Bad file mode";
    case 55:
      return "File already open";
    case 57:
      return "Device I/O error";
    case 61:
      return "Disk full";
    case 62:
      return "Input past end of file";
    case 64:
      return "Bad file name";
    case 67:
      return "Too many files";
    case 68:
      return "Device unavailable";
    case 70:
      return "Permission denied";
    case 71:
      return "Disk not ready";
    case 75:
      return "Path/File access error";
    case 76:
      return "Path not found";
    // A number with no text of its own is accepted too: 99 gives this message.
    default:
      return "Unprintable error";
  }
}

void raise_run_error(int number) {
  throw ProgramEnding{ProgramEnding::Kind::error, number};
}

// The 0 only fills the number field.
void end_program() {
  throw ProgramEnding{ProgramEnding::Kind::normal, 0};
}

}  // namespace console
