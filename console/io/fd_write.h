// The one loop that carries bytes to a file descriptor. It only reports: each
// caller decides what a failure means (the printer raises its device errors, a
// data file abandons its rewrite, standard output ends the program).
#pragma once

#include <array>
#include <chrono>
#include <string_view>

namespace console {

// What a wait for a slow reader watches besides it while a program runs: a
// break must end the program even while the terminal or the printer takes
// nothing.
class WriteWatch {
 public:
  virtual ~WriteWatch() = default;
  // Descriptors whose input may end the wait (-1 for none).
  virtual std::array<int, 2> watched() = 0;
  // How long a wait may go on before check() is called anyway (-1: no limit).
  virtual int check_within_ms() = 0;
  // Called after every wait: takes what is there, and ends the write by
  // throwing (the break key).
  virtual void check() = 0;
};

struct WriteOutcome {
  int error = 0;  // 0 when every byte was written, else the errno of the failure
  bool ok() const { return error == 0; }
};

// Writes every byte, retrying interrupted and short writes. A descriptor that
// is not ready (EAGAIN) is waited for until `patience` passes with no byte
// taken, then the outcome is ETIMEDOUT; with no patience it is EAGAIN at once.
// A `watch` is watched meanwhile and may end any wait by throwing.
// A write that takes no byte is ENOSPC: a regular file that has no room left.
WriteOutcome write_fully(int fd, std::string_view bytes,
                         std::chrono::milliseconds patience = std::chrono::milliseconds(0),
                         WriteWatch* watch = nullptr);

// Standard output's policy, as a filter's: a failed write is named on
// standard error ("feedz: write error: Broken pipe") and the run fails.
void report_write_error(std::string_view command, int error);
// After text written with stdio: 0 when it all reached standard output, else
// the failure reported and 1.
int status_after_writing(std::string_view command);

}  // namespace console
