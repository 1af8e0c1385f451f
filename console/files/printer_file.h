// Where the printer's bytes go on this host: the file's name and its opening.
// Unix keeps LPT1 (a user may link it to a device); on Windows LPT1, with any
// extension, is a device name itself, so the printer file is named otherwise.
#pragma once

namespace console {

extern const char* const printer_file_name;

// Opens the printer file for appending, created when missing; raises "Device
// unavailable" when it cannot be opened.
int open_printer_file();

}  // namespace console
