// A fatal run-time error, the break key and a screen whose output failed
// travel as one exception, ProgramEnding, so that each unwinds from the
// statement where it happens to the one place where every program ends. The
// normal end is the program's body returning; it reaches that place as the
// kind `normal` without being thrown.
#pragma once

#include <string_view>

namespace console {

struct ProgramEnding {
  // output_lost: the screen's own output failed; error_number holds its errno.
  enum class Kind { normal, error, brk, output_lost };
  Kind kind;
  int error_number = 0;
};

// The message of a numbered fatal error ("Unprintable error" for unknown numbers).
std::string_view run_error_message(int number);

// Shows the message and ends the program; it does not return.
[[noreturn]] void raise_run_error(int number);

namespace err {
inline constexpr int illegal_function_call = 5;
inline constexpr int overflow = 6;
inline constexpr int out_of_memory = 7;
inline constexpr int division_by_zero = 11;
inline constexpr int type_mismatch = 13;
inline constexpr int out_of_string_space = 14;
inline constexpr int device_timeout = 24;
inline constexpr int device_fault = 25;
inline constexpr int out_of_paper = 27;
inline constexpr int bad_file_number = 52;
inline constexpr int file_not_found = 53;
inline constexpr int bad_file_mode = 54;
inline constexpr int file_already_open = 55;
inline constexpr int device_io_error = 57;
inline constexpr int disk_full = 61;
inline constexpr int input_past_end = 62;
inline constexpr int bad_file_name = 64;
inline constexpr int too_many_files = 67;
inline constexpr int device_unavailable = 68;
inline constexpr int permission_denied = 70;
inline constexpr int path_file_access_error = 75;
inline constexpr int path_not_found = 76;
}  // namespace err

}  // namespace console
