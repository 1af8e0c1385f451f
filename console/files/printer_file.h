// Where the printer's bytes go on this host: the file's name, its opening and
// its lock. Unix keeps LPT1 (a user may link it to a device); on Windows LPT1,
// with any extension, is a device name itself, so the printer file is named
// otherwise.
//
// Programs and lptpdf share the printer file through one exclusive advisory
// lock: a program holds it from the first byte of a print-out to its next
// wait for a key (or its end), so print-outs of programs running at once
// follow one another whole; lptpdf holds it while it takes the file's length
// and while it removes what it has converted. A print-out cut short is taken
// back under the lock too, so the file holds only whole print-outs. Tear-offs
// of the file take turns under a second lock, which the first does not meet.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "console/io/fd_write.h"

namespace console {

extern const char* const printer_file_name;

// Opens the printer file for appending, created when missing; raises "Device
// unavailable" when it cannot be opened.
int open_printer_file();

// Whether the open printer file is still the one its name stands for: a file
// renamed away or removed must not take another print-out. lptpdf asks it of
// the name it was given.
bool is_current_printer_file(int fd, const std::string& name = printer_file_name);

// Takes the printer lock on `fd`, waiting while another program prints, up to
// `patience`; false when it was not taken in time. A file that takes no lock
// (a device, a file system without locks) counts as locked.
// A `watch` (fd_write.h) may end the wait by throwing, as it ends a stalled write.
bool lock_printer_file(int fd, std::chrono::milliseconds patience, WriteWatch* watch = nullptr);
void unlock_printer_file(int fd);

// Takes a tear-off's turn on the open printer file, held until `fd` is closed:
// false while another tear-off holds it. A file system without such locks
// gives every tear-off its turn.
bool take_tear_off_turn(int fd);

// Writes every byte of a print-out's line (write_fully's outcomes: ETIMEDOUT
// when the file takes no byte for `patience`); a `watch` may end a wait by
// throwing.
WriteOutcome write_printer_file(int fd, std::string_view bytes, std::chrono::milliseconds patience,
                                WriteWatch* watch);

// The length of the open printer file, where a print-out starting now begins;
// nothing for a device or a FIFO, which cannot give back what they took.
std::optional<std::int64_t> printer_file_length(int fd);
// Cuts the printer file back to `length`, never lengthening it (the file may
// have been emptied meanwhile).
void cut_printer_file(int fd, std::int64_t length);

}  // namespace console
